#pragma once
// The user's XDG user folders (documents, music, pictures, ...) as the desktop names
// them in $XDG_CONFIG_HOME/user-dirs.dirs, behind an interface so that the code which
// offers them can be tried on folders of a test's own. Any thread.
#include <QByteArray>
#include <QString>

class IUserFolders {
 public:
  virtual ~IUserFolders() = default;
  // The folder of the XDG key ("DOCUMENTS", "MUSIC", "DESKTOP", "DOWNLOAD", ...), the
  // user's configuration folder for "CONFIG", the home folder for "HOME"; no trailing
  // "/". Empty when the desktop names no folder for it.
  virtual QString UserDir(const QString& key) const = 0;
};

// The folders of this user: user-dirs.dirs where it names the key, else the folder
// the desktop's default layout gives it ($HOME/Documents, ...); $XDG_CONFIG_HOME (or
// ~/.config) for "CONFIG", $HOME for "HOME". The file is read at every call, so that a change made
// meanwhile counts.
class TXdgUserFolders final : public IUserFolders {
 public:
  QString UserDir(const QString& key) const override;
};

// The value of XDG_<key>_DIR in the text of a user-dirs.dirs file: the quoted path
// with "$HOME" at its start replaced by home and backslash escapes undone. Empty when
// the key is missing or its line is not of the form KEY="value".
QString ParseUserDirsFile(const QByteArray& text, const QString& key, const QString& home);
