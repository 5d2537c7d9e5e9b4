#pragma once
// "Program preferences": the program-wide settings on nine pages chosen from a list
// on the left. Besides the settings record it keeps two things outside the settings
// file: the user's choice of settings folder ("IniPath" in the registry stand-in) and
// the folder entry of the file managers' context menus. Main thread.
#include <QStringList>
#include <vector>

#include "foundation/registry.h"
#include "foundation/settings_types.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QListWidget;
class QStackedWidget;

// What the dialog reaches outside the settings record.
struct TPrefsEnv {
  TRegistryStandIn registry;
  QString userApplications;       // the user's folder of desktop entries
  QString machineApplications;    // the machine's
  QString program;                // korvane's absolute path
  QString settingsFile;           // the settings file in use
  QString defaultSettingsFolder;  // the settings folder without a choice of the user's
  QString defTaskDir;             // the default task folder
  QString taskFolder;             // the task folder in use
  QString programTemp;            // the program's own temporary folder
  QString documents;              // the user's documents folder
  QStringList printers;           // the system's printers
  bool hybridSupported = false;
  bool eventSourceRegistered = false;
  // Set on OK: the settings file that follows the chosen settings folder (the one in
  // use when nothing changed), and whether the update settings changed.
  QString newSettingsFile;
  bool updateChanged = false;
};

class TPrefsDialog final : public TKvDialog {
  Q_OBJECT
 public:
  TPrefsDialog(TKvSettings& settings, TPrefsEnv& env, QWidget* parent = nullptr);
  ~TPrefsDialog() override;

  // Fills the pages from the record, shows page index and runs modally; on OK the
  // record is written back. True when confirmed.
  bool Execute(int index);
  // What Execute does before the dialog is shown: the pages filled, page index shown.
  void Prepare(int index);
  // Shows page index: its caption in the title panel; the printer page without
  // printers says so and the previous page comes back.
  void ShowSettingsPage(int index);

 private:
  struct TFolderRow;
  template <class W>
  W* Get(const char* name) const;

  void Connect();
  void ConnectTypes();
  void ConnectLog();
  void ConnectFolders();
  void Fill();
  void FillView();
  void FillStart();
  void FillLog();
  void FillPrinter();
  void FillFolders();
  void FillOther();
  void WriteBack();
  void WriteLog();
  void WriteFolders();
  void WriteOther();
  void ShowComPreview();
  void ShowFont();
  void SetLogLevel(int level);
  void SetFolderDefault(int i, bool toDefault);
  void SelectFolder(int i);
  void AddFileType();
  void ChangeFileType();
  void RemoveFileTypes();
  void DefaultFileTypes();
  void ChooseColour(bool background);
  void SelectDefaultTask();

  TKvSettings& m_settings;
  TPrefsEnv& m_env;
  QListWidget* m_pageList;
  QLabel* m_caption;
  QStackedWidget* m_pages;
  int m_oldPage = -1;
  bool m_printEnabled = true;
  bool m_contextAtOpening = false;
  QString m_proxyPwd;
  TColor m_comBg = 0;
  TColor m_comFg = 0;
  QString m_customCols;
  QString m_fontName;
  int m_fontSize = 0;
  TFontStyles m_fontStyle;
  std::vector<TFolderRow> m_folders;
};

// The preferences on page index (0 view .. 8 other) for settings; true when the user
// confirmed, the record then changed in place.
bool ShowPrefsDialog(int index, TKvSettings& settings, TPrefsEnv& env);
