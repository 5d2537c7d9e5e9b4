#pragma once
// One destination folder in work during a synchronisation, and what the passes over
// its subfolders and files share. The same on a local disk (TDestSync) and on an FTP
// server (TFtpDestSync): the references point into the caller of the folder's pass,
// which outlives it. UI thread only, like the synchronisations that use it.
#include <QList>
#include <QString>
#include <memory>

#include "backup/sync_decision.h"

class TExtensionList;

struct TSyncFolderPass {
  const QString& SrcRoot;
  const QString& DestRoot;
  TExtensionList& Entry;
  int& Examined;
  int& Deleted;
  bool DeleteAll;
  bool Selected;
  QString SrcSub, DestSub, SrcDir, DestDir;
  QList<TSyncEntry> Dest{};
  std::unique_ptr<TSyncSources> Sources{};
  TSyncFolder Folder{};
  bool Ok = true;
  int Subfolders = 0;    // folders that remain
  int FilesSeen = 0;     // files examined in this folder
  int FilesRemoved = 0;  // of them removed
  bool Removed = false;  // the folder itself was removed, emptied by the synchronisation
};
