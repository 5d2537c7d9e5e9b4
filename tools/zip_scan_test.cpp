#include "tools/zip_scan.h"

#include <gtest/gtest.h>

#include "foundation/path_utils.h"
#include "platform/testing/qt_printers.h"

namespace {

// The archives of each folder that a per-folder restore reads for the archive chosen.
TEST(ZipScan, VersionsOfTheChosenArchive) {
  const struct {
    const char* chosen;
    const char* name;
    bool version;
  } cases[] = {
      {"Set.zip", "Set.zip", true},
      {"Set.zip", "Set.01.zip", true},
      {"Set.zip", "Set-2.zip", true},
      {"Set.zip", "Other.zip", false},
      {"Set.zip", "Set.txt", false},
      // A dated name: the other days of the same pattern, and their versions.
      {"KV-Zip-2024-05-17.zip", "KV-Zip-2024-05-18.zip", true},
      {"KV-Zip-2024-05-17.zip", "KV-Zip-2025-01-01.01.zip", true},
      {"KV-Zip-2024-05-17.zip", "KV-Zip-2024-05.zip", false},
      {"KV-Zip-2024-05-17.zip", "KV-Set-2024-05-17.zip", false},
      {"Run7.zip", "Run12.zip", true},
      // A mask is taken as it is.
      {"KV-Zip-*.zip", "KV-Zip-2024-05-17.zip", true},
      {"KV-Zip-*.zip", "kv-zip-x.zip", true},
      {"KV-Zip-*.zip", "Set.zip", false},
      {"Arc??.zip", "Arc12.zip", true},
      {"Arc??.zip", "Arc123.zip", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesFileMask(ArchiveVersionMask(c.chosen), c.name), c.version)
        << c.chosen << " " << c.name << " mask " << ArchiveVersionMask(c.chosen).toStdString();
}

}  // namespace
