#pragma once
// The plain form of the copy workers: the data copied as they are; a restore is a copy too.
#include "engine/copy_format.h"

class TPlainCopyFormat final : public ICopyFormat {
 public:
  std::uint32_t Write(TCopyThread& worker, const QString& storedName) override;
  std::uint32_t Verify(TCopyThread& worker) override;
  std::uint32_t Restore(TCopyThread& worker) override;
  std::uint32_t Compare(TCopyThread& worker, QIODevice& original, QIODevice& backup) override;
};
