// The gzip reader on a ".gz" or ".gze" file: the header summary of the restore list,
// then the restore by the copy worker, which inflates (and for ".gze" decrypts) the
// body and checks it against the trailer or the authentication code.
#include "engine/backup_file_info.h"
#include "engine/gz_format.h"
#include "platform/file_system.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/fuzz_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString file = FuzzWriteFile(QStringLiteral("copy.gz"), FuzzBytes(data, size));
  TGzFileInfo info;
  GetGzFileInfo(RealFileSystem(), file, info);
  FuzzRestore<TGUnZipThread>(file);
  return 0;
}
