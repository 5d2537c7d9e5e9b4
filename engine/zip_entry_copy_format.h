#pragma once
// The single-file zip form of the copy workers: one entry, deflated or stored, encrypted with an
// encryption object.
#include "engine/copy_format.h"

class TZipEntryCopyFormat final : public ICopyFormat {
 public:
  std::uint32_t Write(TCopyThread& worker, const QString& storedName) override;
  std::uint32_t Verify(TCopyThread& worker) override;
  std::uint32_t Restore(TCopyThread& worker) override;
  std::uint32_t Compare(TCopyThread& worker, QIODevice& original, QIODevice& backup) override;

 private:
  // Writes the zip of the worker's source into its open destination: local header,
  // entry data, the sizes and CRC patched in, central directory.
  static std::uint32_t WriteEntry(TCopyThread& worker, bool compress, const QString& storedName);
};
