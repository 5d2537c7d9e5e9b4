#pragma once
// The file dialogs of the windows: task files and logs to open, files to delete,
// the archive to import. One seam for them all, so that tests choose files without a
// dialog. Main thread.
#include <QString>
#include <QStringList>
#include <functional>

struct TFileChoice {
  QString title;
  QString folder;       // where the dialog starts
  QString fileName;     // preset name (save dialogs)
  QString filter;       // "Name|*.ext|Other|*.*"
  int filterIndex = 0;  // the preselected file type
  bool multiple = false;
  bool save = false;          // a name to write (the file need not exist)
  bool chooseFolder = false;  // a folder (the folder dialog at folder; fileName: its home)
  // The text encodings a save dialog offers (the first one preselected); the index of
  // the one chosen goes to *encoding.
  QStringList encodings;
  int* encoding = nullptr;
};

// The chosen files (or the one folder) in the dialog's order; empty when cancelled.
QStringList ChooseFiles(const TFileChoice& choice);

// Replaces the dialog for tests; an empty function brings the dialog back.
void SetFileChooserForTests(std::function<QStringList(const TFileChoice&)> chooser);
