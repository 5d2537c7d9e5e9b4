#pragma once
// The registry values that Korvane reads and writes ("IniPath", "Program") live in
// two INI files: the user's $XDG_CONFIG_HOME/korvane/registry.ini and the
// machine's /etc/korvane/registry.ini. A key path ("Software\Korvane6") is the
// section name, a value name is the key:
//
//   [Software\Korvane6]
//   IniPath=/home/ann/Backup settings/
//
// The files are plain text (UTF-8 unless they carry a byte-order mark), so that an
// installer or an administrator can write them; their encoding is kept on writing.
// Each call reads the file anew. Not locked: use from one thread at a time.
#include <QString>

enum class TRegistryRoot {
  CurrentUser,   // the user's file
  LocalMachine,  // the machine's file
};

class TRegistryStandIn final {
 public:
  // The files named above ($XDG_CONFIG_HOME taken now; ~/.config without it).
  TRegistryStandIn();
  // Other files, for tests.
  TRegistryStandIn(const QString& userFile, const QString& machineFile);

  const QString& fileOf(TRegistryRoot root) const;

  // True and the value (which may be empty) when the key holds the value; false
  // when the file, the key or the value is missing or the file cannot be read.
  bool readString(TRegistryRoot root, const QString& key, const QString& name,
                  QString& value) const;
  // Writes the value, creating the file and its folder when missing. False when
  // that fails.
  bool writeString(TRegistryRoot root, const QString& key, const QString& name,
                   const QString& value) const;
  // Removes the key with all its values; true when it is gone (also when it never
  // was there), false when the file cannot be written.
  bool deleteKey(TRegistryRoot root, const QString& key) const;

 private:
  QString m_userFile;
  QString m_machineFile;
};
