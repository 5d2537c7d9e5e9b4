/*
 * Hands out one shared object per form of file; all four are built on the first call, once even
 * when threads race, and unknown kinds get plain.
 */
#include "engine/copy_format.h"

#include "engine/enc_copy_format.h"
#include "engine/gz_copy_format.h"
#include "engine/plain_copy_format.h"
#include "engine/zip_entry_copy_format.h"

ICopyFormat& CopyFormat(TFormatKind kind) {
  static TPlainCopyFormat plain;
  static TGzCopyFormat gzip;
  static TEncCopyFormat encrypted;
  static TZipEntryCopyFormat zipEntry;
  switch (kind) {
    case TFormatKind::kGzip:
      return gzip;
    case TFormatKind::kEncrypted:
      return encrypted;
    case TFormatKind::kZipEntry:
      return zipEntry;
    case TFormatKind::kPlain:
      break;
  }
  return plain;
}
