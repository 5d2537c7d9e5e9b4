// Zip entry names through the writer's code-page rule and the reader's, both ways. The
// bytes are taken as a file name: stored by EncodeZipName and read back by
// DecodeZipName, the name must come back, except a name that is not UTF-8 whose bytes
// the code-page tables give back (the format cannot tell it from a code-page name).
// The bytes are also taken as a stored name, with and without the UTF-8 flag: what
// is read must give the stored bytes back, as a code-page name or as a file name.
#include <cstdlib>

#include "engine/zip_names.h"
#include "platform/file_name_codec.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// Whether the code-page tables give the stored bytes back from the text they read.
bool CodePageName(const QByteArray& stored) {
  return AnsiToOemName(OemToAnsiName(stored)) == stored;
}

void WriteAndRead(const QByteArray& bytes) {
  const QString name = DecodeFileName(bytes);
  bool utf8 = false;
  const QByteArray stored = EncodeZipName(name, utf8);
  const QString back = DecodeZipName(stored, utf8 ? kZipFlagUtf8 : 0);
  QString expected = name;
  expected.replace(u'\\', u'/');
  if (back == expected) return;
  if (utf8 || IsUtf8FileName(bytes) || !CodePageName(stored)) std::abort();
}

void Read(QByteArray stored) {
  const QString flagged = DecodeZipName(stored, kZipFlagUtf8);
  const QString plain = DecodeZipName(stored, 0);
  stored.replace('\\', '/');
  if (EncodeFileName(flagged) != stored) std::abort();
  const bool asCodePage = CodePageName(stored) && AnsiToOemName(plain.toLatin1()) == stored;
  if (!asCodePage && EncodeFileName(plain) != stored) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = FuzzBytes(data, size);
  // No file name holds a NUL byte; the codec refuses such a text.
  if (bytes.contains('\0')) return 0;
  WriteAndRead(bytes);
  Read(bytes);
  return 0;
}
