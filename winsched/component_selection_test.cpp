/*
 * Tests which writers and components TVolumeShadowCopy marks as excluded or explicitly included,
 * along with component paths, ancestry and the expansion of file paths. Synthetic metadata goes in
 * through InitializeWriterMetadata, SelectComponentsForBackup then judges it against the single
 * volume vol-a, and the tests read the resulting flags from WriterList. The fixture builds its
 * copy object on a fake snapshot provider. W and C index writers and components in the order in
 * which a test lists them.
 */
#include <gtest/gtest.h>

#include "winsched/testing/fake_snapshot_provider.h"
#include "winsched/volume_shadow_copy.h"

namespace {

// A component of a synthetic writer whose files lie in folder (its volume is the
// first path component: "/a/..." is on "vol-a").
TWriterComponentInfo Component(const QString& logicalPath, const QString& name,
                               const QString& folder, bool selectable = true) {
  TWriterComponentInfo c;
  c.LogicalPath = logicalPath;
  c.Name = name;
  c.Selectable = selectable;
  // An empty folder gives a component without files, which is all the ancestry checks need.
  if (!folder.isEmpty()) c.Files.push_back({folder, QStringLiteral("*"), QString(), true});
  return c;
}

TWriterMetadata Writer(const QString& name, std::vector<TWriterComponentInfo> components) {
  TWriterMetadata w;
  w.WriterName = name;
  // Both ids derive from the name, so a test can address writer One as "{id-One}" or "{inst-One}".
  w.WriterId = QStringLiteral("{id-") + name + u'}';
  w.InstanceId = QStringLiteral("{inst-") + name + u'}';
  w.Components = std::move(components);
  return w;
}

class ComponentSelectionTest : public ::testing::Test {
 protected:
  ComponentSelectionTest() : copy(std::make_unique<TFakeSnapshotProvider>()) {}

  void Select(const std::vector<TWriterMetadata>& writers, const QStringList& excluded = {},
              const QStringList& included = {}) {
    // The metadata has to be loaded first, since the selection works on the writers it creates.
    copy.InitializeWriterMetadata(writers);
    copy.SelectComponentsForBackup({QStringLiteral("vol-a")}, excluded, included);
  }
  // at() throws for a missing writer or component instead of reading past the end.
  const TVssWriter& W(size_t i) const { return *copy.WriterList.at(i); }
  const TVssComponent& C(size_t w, size_t c) const {
    return *copy.WriterList.at(w)->Components.at(c);
  }

  TVolumeShadowCopy copy;
};

TEST(VssComponent, FullPathAndAncestryUseWholeNames) {
  // Each row holds logical path, name and expected full path. Backslashes already around the
  // logical path are not doubled: "\a\" with "b" still gives "\a\b".
  const std::tuple<const char*, const char*, const char*> paths[] = {
      {"", "c", "\\c"}, {"a", "b", "\\a\\b"}, {"\\a\\", "b", "\\a\\b"}, {"\\a", "b", "\\a\\b"}};
  for (const auto& [logical, name, full] : paths)
    EXPECT_EQ(VssComponentFullPath(QLatin1String(logical), QLatin1String(name)),
              QLatin1String(full));
  const TVolumeNameOf none;
  TVssComponent ab(QStringLiteral("w"), Component(QStringLiteral("a"), QStringLiteral("b"), {}),
                   none, {});
  TVssComponent abc(QStringLiteral("w"), Component(QStringLiteral("a"), QStringLiteral("bc"), {}),
                    none, {});
  TVssComponent abd(QStringLiteral("w"), Component(QStringLiteral("A\\B"), QStringLiteral("d"), {}),
                    none, {});
  // The paths are \a\b and \a\bc: a plain prefix comparison would wrongly see an ancestor here.
  EXPECT_FALSE(ab.IsAncestorOf(abc));
  // \a\b against \A\B\d: letter case makes no difference.
  EXPECT_TRUE(ab.IsAncestorOf(abd));
  EXPECT_FALSE(abd.IsAncestorOf(ab));
  // A component does not count as its own ancestor.
  EXPECT_FALSE(ab.IsAncestorOf(ab));
}

TEST(VssFileDescriptor, PathsAreExpandedInFullAndGetATrailingDelimiter) {
  // Used twice in the path, the value gives 3 + 300 + 1 + 300 + 1 = 605 characters, so a result
  // cut at a shorter length would show.
  const QString longName(300, u'x');
  qputenv("KV_TEST_LONG", longName.toUtf8());
  TVssFileDescriptor d(
      {QStringLiteral("/a/${KV_TEST_LONG}/$KV_TEST_LONG"), QStringLiteral("*"), {}, false},
      TVssDescriptorType::VSS_FDT_FILELIST, [](const QString&) { return QString(); }, {});
  // The variable may go before the checks because the constructor has already expanded the path.
  qunsetenv("KV_TEST_LONG");
  EXPECT_EQ(d.ExpandedPath, QStringLiteral("/a/") + longName + u'/' + longName + u'/');
  EXPECT_EQ(d.AffectedVolume, d.ExpandedPath);  // no volume name: the path stands for it
}

TEST_F(ComponentSelectionTest, AWriterWithoutComponentsIsExcludedWithItsLine) {
  Select({Writer(QStringLiteral("Empty"), {})});
  EXPECT_TRUE(W(0).IsExcluded);
}

TEST_F(ComponentSelectionTest, DirectExclusionByKeyAndByWriterName) {
  // The first exclusion entry joins writer id and full component path, the second names a whole
  // writer. Both differ in case from the metadata and must still match.
  Select(
      {Writer(QStringLiteral("One"),
              {Component(QStringLiteral("x"), QStringLiteral("p"), QStringLiteral("/a/1")),
               Component(QStringLiteral("x"), QStringLiteral("q"), QStringLiteral("/a/2"))}),
       Writer(QStringLiteral("Two"), {Component({}, QStringLiteral("r"), QStringLiteral("/a/3"))})},
      {QStringLiteral("{ID-ONE}:\\x\\p"), QStringLiteral("two")});
  EXPECT_TRUE(C(0, 0).IsExcluded);
  EXPECT_FALSE(C(0, 1).IsExcluded);
  // No component in the list lies above \x\q, so it is included in its own right although its
  // sibling is excluded.
  EXPECT_TRUE(C(0, 1).IsExplicitlyIncluded);
  EXPECT_FALSE(W(0).IsExcluded);
  EXPECT_TRUE(W(1).IsExcluded);
  EXPECT_FALSE(C(1, 0).IsExcluded);  // the writer goes, its components are left as they were
}

TEST_F(ComponentSelectionTest, AVolumeOutsideTheSetExcludesComponentAncestorsAndWriter) {
  // Only "out" lies on vol-b; "top" is the parent of the other two and not selectable.
  Select({Writer(
      QStringLiteral("W"),
      {Component({}, QStringLiteral("top"), QStringLiteral("/a/top"), false),
       Component(QStringLiteral("top"), QStringLiteral("in"), QStringLiteral("/a/in")),
       Component(QStringLiteral("top"), QStringLiteral("out"), QStringLiteral("/b/out"))})});
  EXPECT_TRUE(C(0, 2).IsExcluded);  // on vol-b
  EXPECT_TRUE(C(0, 0).IsExcluded);  // its ancestor
  // Exclusion climbs to ancestors but does not spread to a sibling on vol-a.
  EXPECT_FALSE(C(0, 1).IsExcluded);
  // The top-level component is not selectable and excluded: the whole writer goes.
  EXPECT_TRUE(W(0).IsExcluded);
  // Not excluded itself, yet not marked for inclusion either, because its writer is gone.
  EXPECT_FALSE(C(0, 1).IsExplicitlyIncluded);
}

TEST_F(ComponentSelectionTest, OnlyTheHighestIncludableComponentsAreIncluded) {
  Select({Writer(QStringLiteral("W"),
                 {Component({}, QStringLiteral("top"), QStringLiteral("/a/t")),
                  Component(QStringLiteral("top"), QStringLiteral("child"), QStringLiteral("/a/c")),
                  Component({}, QStringLiteral("topper"), QStringLiteral("/a/u"), false)})});
  EXPECT_TRUE(C(0, 0).IsExplicitlyIncluded);
  // Covered by "top" above it, so it gets no mark of its own.
  EXPECT_FALSE(C(0, 1).IsExplicitlyIncluded);
  EXPECT_TRUE(C(0, 2).IsExplicitlyIncluded);  // top level although not selectable
  EXPECT_FALSE(W(0).IsExcluded);
}

TEST_F(ComponentSelectionTest, InclusionListsThatCannotBeMetFailWithInvalidArg) {
  // Only "in" lies on vol-a. "out" is excluded for its volume, and "Gone" loses its sole component
  // and with it the whole writer.
  const auto writers = [] {
    return std::vector<TWriterMetadata>{
        Writer(QStringLiteral("W"), {Component({}, QStringLiteral("in"), QStringLiteral("/a/i")),
                                     Component({}, QStringLiteral("out"), QStringLiteral("/b/o"))}),
        Writer(QStringLiteral("Gone"),
               {Component({}, QStringLiteral("x"), QStringLiteral("/b/x"))})};
  };
  const struct {
    QString entry;
    bool fails;
  } cases[] = {
      {QStringLiteral("W:\\in"), false},         // selected
      {QStringLiteral("{inst-W}:\\IN"), false},  // by instance id, any case
      {QStringLiteral("W:\\out"), true},         // excluded: not found among the included
      {QStringLiteral("W:\\nothing"), true},     // not found
      {QStringLiteral("W"), true},               // has an excluded component
      {QStringLiteral("Gone"), true},            // writer excluded
      {QStringLiteral("Nobody"), true},          // writer not found
  };
  for (const auto& c : cases) {
    // A new object for each case, so that no flags from an earlier selection can influence it.
    TVolumeShadowCopy fresh(std::make_unique<TFakeSnapshotProvider>());
    fresh.InitializeWriterMetadata(writers());
    try {
      fresh.SelectComponentsForBackup({QStringLiteral("vol-a")}, {}, {c.entry});
      // Reached only when nothing was thrown, so an entry that should have failed is reported
      // here.
      EXPECT_FALSE(c.fails) << c.entry.toStdString();
    } catch (const EOleSysError& e) {
      EXPECT_TRUE(c.fails) << c.entry.toStdString();
      EXPECT_EQ(e.ErrorCode(), kHrInvalidArg);
    }
  }
}

}  // namespace
