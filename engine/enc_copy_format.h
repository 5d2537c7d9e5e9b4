#pragma once
// The encrypted form of the copy workers (".enc"): the data encrypted as they are, with the
// source's time and attributes in the header.
#include "engine/copy_format.h"

class TEncCopyFormat final : public ICopyFormat {
 public:
  std::uint32_t Write(TCopyThread& worker, const QString& storedName) override;
  std::uint32_t Verify(TCopyThread& worker) override;
  std::uint32_t Restore(TCopyThread& worker) override;
  std::uint32_t Compare(TCopyThread& worker, QIODevice& original, QIODevice& backup) override;
};
