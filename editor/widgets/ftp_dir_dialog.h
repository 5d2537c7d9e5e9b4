#pragma once
// "Select FTP subdirectory": connects to the FTP server of the settings (asking for a
// password they do not hold), enters the base folder (made when missing), shows the
// folder tree below it and gives back the folder chosen. "One directory up" moves the
// root up; "New folder" makes a folder below the chosen one. The server's certificate is
// checked as for every connection; a failed connection says "Connection to FTP server
// failed" and shows no browser. The connection lasts one call. Main thread.
#include <memory>

#include "editor/ftp_folder_scan.h"
#include "engine/net/ftp_settings.h"
#include "ui/widgets/kv_dialog.h"

class IDrivePrompts;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TExtFtp;

class TFtpDirDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TFtpDirDialog(QWidget* parent = nullptr);
  ~TFtpDirDialog() override;

  // Connects with params (params.Directory is the base folder) and reads the tree;
  // false, after the error message, when the connection or the folder failed.
  bool Open(const TFtpParams& params, IDrivePrompts& prompts);
  // The path of the chosen node relative to the root; empty without one.
  QString SelectedPath() const;
  // The folder the tree is read from, which going up changes.
  QString RootForTests() const { return m_root; }
  // The root, "/" and the chosen path.
  QString Result() const;
  // Makes name below the chosen folder (or the root) and reads the tree again.
  bool MakeFolder(const QString& name);
  bool GoUp();

 private:
  void ReadTree();
  void AddNodes(QTreeWidgetItem* parent, const std::vector<TFtpFolder>& folders);

  std::unique_ptr<TExtFtp> m_ftp;
  TFtpParams m_params;
  QString m_root;
  QLineEdit* m_base;
  QLineEdit* m_selected;
  QTreeWidget* m_tree;
};

// True on OK with subDir the chosen remote folder; false when the connection failed or
// the user cancelled (subDir untouched).
bool ShowFtpDirDialog(const TFtpParams& params, QString& subDir);
