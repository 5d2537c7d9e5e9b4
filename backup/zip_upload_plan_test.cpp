/*
 * Compares whole results of the pure planning functions, so the order of parts and steps is tested
 * along with their names. Each replacement test builds its parts with ZipUploadParts and passes
 * them to PlanZipReplacement with a made-up listing; no server or disk is involved.
 */
#include "backup/zip_upload_plan.h"

#include <gtest/gtest.h>

#include "foundation/path_utils.h"

namespace {

using S = TRemoteZipStep;

// An empty movesUp lets every older version move up. For "b.zip", version 1 is "old/b.01.zip".
TZipVersioning Versions(int maxHist, std::function<bool(const QString&, int)> movesUp = {}) {
  return {true, maxHist,
          [](const QString& name, int n) {
            return u"old/"_qs +
                   InsertSuffix(name, QStringLiteral(".%1").arg(n, 2, 10, QChar(u'0')));
          },
          std::move(movesUp)};
}

TEST(ZipUploadParts, SegmentsGoUpFirstUnderTemporaryNamesAndTheLastPartLast) {
  const std::vector<TZipUploadPart> expected{
      {"/t/KvTemp.z01", "b.tmp.z01", "b.z01"},
      {"/t/KvTemp.z02", "b.tmp.z02", "b.z02"},
      {"/t/KvTemp.zip", "b.tmp.zip", "b.zip"},
  };
  EXPECT_EQ(ZipUploadParts("/t/KvTemp.zip", 2, "b.zip"), expected);
  // Without segments the last part still goes up, hence one part and not none.
  EXPECT_EQ(ZipUploadParts("/t/KvTemp.zip", 0, "b.zip").size(), 1u);
}

TEST(ZipSizeText, NamesTheSegmentsOnlyOfASplitArchive) {
  EXPECT_EQ(ZipSizeText(1, 512), " (512 B)");
  EXPECT_EQ(ZipSizeText(3, 512), " (512 B - 3 segments)");
}

TEST(PlanZipReplacement, ANewArchiveOnlyTakesItsNames) {
  const auto parts = ZipUploadParts("/t/K.zip", 1, "b.zip");
  // Steps written with two names keep the default Replaces, which is true.
  const std::vector<S> expected{{"b.tmp.z01", "b.z01"}, {"b.tmp.zip", "b.zip"}};
  EXPECT_EQ(PlanZipReplacement({"b.tmp.z01", "b.tmp.zip", "other.zip"}, "b.zip", parts, {}, {}),
            expected);
}

TEST(PlanZipReplacement, ALongerOldSetGoesWholeBeforeTheNewFilesAreRenamed) {
  const auto parts = ZipUploadParts("/t/K.zip", 0, "b.zip");
  // "bb.zip" must survive, since names are matched whole.
  const QSet<QString> listed{"b.z01", "b.z02", "b.z03", "b.zip", "b.tmp.zip", "bb.zip"};
  const std::vector<S> expected{
      {"b.z01", ""}, {"b.z02", ""}, {"b.z03", ""}, {"b.zip", ""}, {"b.tmp.zip", "b.zip"}};
  EXPECT_EQ(PlanZipReplacement(listed, "b.zip", parts, {}, {}), expected);
}

TEST(PlanZipReplacement, VersionsMoveUpFromTheOldestWithAllTheirSegments) {
  // Two versions kept; version 1 is split, a version 3 of a longer history is there.
  const auto parts = ZipUploadParts("/t/K.zip", 0, "b.zip");
  const QSet<QString> listed{"b.zip",        "b.z01",        "old/b.01.z01", "old/b.01.zip",
                             "old/b.02.zip", "old/b.03.zip", "b.tmp.zip"};
  // With MaxHist 2, version 2 is deleted before version 1 takes its name, then version 3 goes as
  // surplus. These steps carry false; those that put the new archive in place carry true.
  const std::vector<S> expected{
      {"old/b.02.zip", "", false},
      {"old/b.01.z01", "old/b.02.z01", false},
      {"old/b.01.zip", "old/b.02.zip", false},
      {"old/b.03.zip", "", false},
      {"b.z01", "old/b.01.z01"},
      {"b.zip", "old/b.01.zip"},
      {"b.tmp.zip", "b.zip"},
  };
  EXPECT_EQ(PlanZipReplacement(listed, "b.zip", parts, Versions(2), {}), expected);
}

TEST(PlanZipReplacement, AVersionTooOldIsDeletedInsteadOfMovingUp) {
  const auto parts = ZipUploadParts("/t/K.zip", 0, "b.zip");
  // For n = 3 there is no version 2 to move; for n = 2 the callback refuses version 1, which is
  // deleted once, as the planned folder then no longer holds it.
  const QSet<QString> listed{"b.zip", "old/b.01.zip", "b.tmp.zip"};
  const std::vector<S> expected{
      {"old/b.01.zip", "", false},
      {"b.zip", "old/b.01.zip"},
      {"b.tmp.zip", "b.zip"},
  };
  EXPECT_EQ(PlanZipReplacement(listed, "b.zip", parts,
                               Versions(3, [](const QString&, int) { return false; }), {}),
            expected);
}

TEST(PlanZipReplacement, NamesAreLookedUpInTheFormTheServerListsThem) {
  const auto parts = ZipUploadParts("/t/K.zip", 0, "B.zip");
  // Lookup uses the lowercase form, but the steps keep the caller's spelling.
  const std::vector<S> expected{{"B.zip", ""}, {"B.tmp.zip", "B.zip"}};
  EXPECT_EQ(PlanZipReplacement({"b.zip"}, "B.zip", parts, {},
                               [](const QString& n) { return n.toLower(); }),
            expected);
}

}  // namespace
