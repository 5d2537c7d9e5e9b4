#pragma once
// The main menu's "Tasks and preferences": the export of the settings file and all
// task files into one archive, and the import back, with their questions and
// messages. The archive work is app/settings_archive.h. Main thread.
#include <QPoint>

#include "app/main_window_start.h"

class QWidget;

class TSettingsTransfer final {
 public:
  // anchor: messages appear at its bottom-left corner. Both outlive the object.
  TSettingsTransfer(TMainWindowContext& context, QWidget* anchor);

  // Asks, lets the user choose a folder and writes "KvSave.zip" there.
  void Export();
  // Asks (with "Import program preferences"), then ImportFromArchive.
  void Import();
  // Lets the user choose an archive and imports it; false when none was chosen.
  bool ImportFromArchive(bool importPrefs);

 private:
  QPoint At() const;
  void ShowMessages(const struct TArchiveResult& result, const QString& title);

  TMainWindowContext& m_context;
  QWidget* m_anchor;
};
