// The reader of encrypted single files (".enc"): the header summary of the restore
// list, then the restore by the copy worker, which checks the password verifier and
// the authentication code.
#include "engine/backup_file_info.h"
#include "engine/gz_format.h"
#include "platform/file_system.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/fuzz_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString file = FuzzWriteFile(QStringLiteral("copy.enc"), FuzzBytes(data, size));
  TGzFileInfo info;
  GetEncFileInfo(RealFileSystem(), file, info);
  FuzzRestore<TDecryptThread>(file);
  return 0;
}
