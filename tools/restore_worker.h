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

class TCopyThread;
class TEncryption;

struct TRestoreWorkerOptions {
  bool CreationTime = false;
  bool CopyPermissions = false;
  bool CopyAltStreams = false;
  bool ResetArchiveBit = false;
  std::uint32_t Buffer = 0x80000;
  // The backup file's size when the caller's scan has it; -1: asked of the disk.
  qint64 SourceSize = -1;
};

// What the caller sees of the running worker: idle is called between waits; current
// gets the worker when it starts and nullptr when it is done (for pause and cancel).
struct TRestoreWorkerHooks {
  std::function<void()> Idle;
  std::function<void(TCopyThread*)> Current;
};

// Restores source to dest: compressed with zip a single-file zip, compressed alone a
// gzip file, else a copy (decrypted when crypt is given; crypt is not owned). Returns
// the worker's file error code (0 success) and its system message in message.
std::uint32_t RunRestoreWorker(const QString& source, const QString& dest, bool compressed,
                               bool zip, TEncryption* crypt, const TRestoreWorkerOptions& options,
                               const TRestoreWorkerHooks& hooks, QString& message);
