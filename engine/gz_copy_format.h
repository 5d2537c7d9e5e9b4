#pragma once
// The gzip form of the copy workers (".gz", and ".gze" with an encryption object).
#include "engine/copy_format.h"

class TGzCopyFormat final : public ICopyFormat {
 public:
  std::uint32_t Write(TCopyThread& worker, const QString& storedName) override;
  std::uint32_t Verify(TCopyThread& worker) override;
  std::uint32_t Restore(TCopyThread& worker) override;
  std::uint32_t Compare(TCopyThread& worker, QIODevice& original, QIODevice& backup) override;
};
