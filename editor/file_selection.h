#pragma once
// The file list of an entry of single files, as its selection dialog edits it: the
// entry's file-name filter holds one exact-name mask per chosen file, joined by "|".
// Any thread.
#include <QStringList>

// The masks of the filter text, in order; an empty text gives none.
QStringList SelectedFilesOf(const QString& filterText);
// selected with the exact-name mask of each of picked appended that it does not hold
// yet (compared without regard to case). A name no mask can stand for (it holds "|" or
// begins with "!") is left out and put into refused.
QStringList AddSelectedFiles(QStringList selected, const QStringList& picked, QStringList& refused);
// The filter text of the masks: joined with "|", nothing quoted.
QString FilterTextOf(const QStringList& selected);
