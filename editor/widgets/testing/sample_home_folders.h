#pragma once
// The folders of the gallery's home as a user keeps them, which the editor's samples show
// in place of the machine's own folders.
#include <QString>

class TFolderTreePanel;

// The user's "Documents" in the gallery's home: a few folders of letters, invoices and
// projects, and in "Invoices" some files with dates of their own. Made once, kept until
// the end.
QString SampleDocuments();

// The "Directories" tree shows the gallery's home (Documents, Music and Pictures with a
// few subfolders of each) and goes to the folder shown, opened, as the editor goes to the
// selected source; read before it returns.
void ShowSampleFolderTree(TFolderTreePanel& panel, const QString& shown);
