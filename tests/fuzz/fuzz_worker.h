#pragma once
// Runs a copy worker of a reader to its end, as its owner does, and gives its result
// code. A worker still running after ten minutes counts as a hang and aborts, so that
// the fuzzer reports the input.
#include <cstdlib>

#include "engine/copy_thread.h"
#include "tests/fuzz/fuzz_target.h"

inline std::uint32_t FuzzRunWorker(TCopyThread& worker) {
  worker.Start();
  if (!worker.WaitFor(600000)) std::abort();
  return worker.ErrorCode();
}

// The password every fuzzed encrypted file is read with; the seeds were written with it.
inline constexpr char kFuzzPassword[] = "fuzz password";

// Restores the copy file with the restore worker TRestore (TGUnZipThread,
// TDecryptThread, TUnZipThread), as a restore does, over a file of the scratch folder.
template <class TRestore>
std::uint32_t FuzzRestore(const QString& file) {
  TEncryption encryption(kFuzzPassword, 0, 1 << 16);
  TRestore restore(file, FuzzPath(QStringLiteral("restored")), &encryption, 1 << 16);
  restore.SetOverwrite(true);
  return FuzzRunWorker(restore);
}
