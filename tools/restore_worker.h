#pragma once
// The one step that brings a single backup file back, shared by the restore run and
// by kvrestore: the worker of the file's stored form (single-file zip, gzip, or a plain
// or encrypted copy) writes source to dest, and the caller's idle hook runs while it
// works. The worker puts dest in place only when it is complete, so a failure or a
// cancel leaves an existing destination as it was. UI thread.
#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/file_action.h"
#include "platform/file_system.h"
#include "platform/stall_answer.h"

class TCopyThread;

// Whether the folders a run reads from and writes into may stall, kept by the caller
// for the whole run: the disk is then asked once per folder instead of twice per file.
// Only for files its listing found plain (no link) in their folder, which lie on that
// folder's mount.
struct TRestoreStalls {
  TStallAnswer Source;
  TStallAnswer Dest;
};
class TEncryption;

struct TRestoreWorkerOptions {
  bool CreationTime = false;
  bool CopyPermissions = false;
  bool CopyAltStreams = false;
  bool ResetArchiveBit = false;
  std::uint32_t Buffer = 0x80000;
  // The backup file's size when the caller's scan has it; -1: asked of the disk.
  qint64 SourceSize = -1;
  // The caller's answers for the files' folders (not owned); nullptr: the worker asks
  // the disk about the source file and the destination folder.
  TRestoreStalls* Stalls = nullptr;
  // dest's folder as the caller reached it (platform/folder_handle.h), in which the
  // worker creates and names the file; nullptr: the worker goes by dest's path.
  std::shared_ptr<const TOpenFolder> DestFolder;
};

// What the caller sees of the running worker: idle is called between waits; current
// gets the worker when it starts and nullptr when it is done (for pause and cancel);
// progress, when set, gets the worker's progress reports on the caller's thread.
struct TRestoreWorkerHooks {
  std::function<void()> Idle;
  std::function<void(TCopyThread*)> Current;
  TFileProgressEvent Progress;
};

// Restores source to dest: compressed with zip a single-file zip, compressed alone a
// gzip file, else a copy (decrypted when crypt is given; crypt is not owned). Returns
// the worker's file error code (0 success) and its system message in message. The
// worker reads and writes on disk.
std::uint32_t RunRestoreWorker(IFileSystem& disk, const QString& source, const QString& dest,
                               bool compressed, bool zip, TEncryption* crypt,
                               const TRestoreWorkerOptions& options,
                               const TRestoreWorkerHooks& hooks, QString& message);
