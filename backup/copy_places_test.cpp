#include "backup/copy_places.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/testing/qt_printers.h"

// The folder of an entry's copies by layout, for a folder named by its path and for one
// on a medium named by its label (mounted at /media/stick).
TEST(CopyPlaces, TheEntryFolderByLayout) {
  const struct {
    int destMode;
    const char* mountPoint;
    const char* dest;
  } rows[] = {
      {0, "", "/b/Drv/home/u/Pictures"},
      {6, "", "/b/Drv/home/u/Pictures"},
      {1, "", "/b/home/u/Pictures"},
      {7, "", "/b/home/u/Pictures"},
      {2, "", "/b"},
      {3, "", "/b/Pictures"},
      {0, "/media/stick/", "/b/STICK/home/u/Pictures"},
      {1, "/media/stick/", "/b/home/u/Pictures"},
  };
  for (const auto& r : rows) {
    TBackupTask t(45000);
    t.DestMode = r.destMode;
    t.DriveId = QStringLiteral("Drv?");
    TExtensionList entry(t.NewPeriod, TSubDirMode::sdmNormal);
    const QString mountPoint = QString::fromLatin1(r.mountPoint);
    entry.VName = mountPoint.isEmpty() ? QString() : QStringLiteral("STICK");
    const QString resolved = mountPoint.isEmpty() ? QStringLiteral("/home/u/Pictures/")
                                                  : mountPoint + "home/u/Pictures/";
    QString relPath, root;
    SourceDestParts(t, entry, resolved, mountPoint, relPath, root);
    EXPECT_EQ(EntryDestFolder(t, QStringLiteral("/b"), relPath, root), QString::fromLatin1(r.dest))
        << r.destMode << " " << r.mountPoint;
  }
}

// Which entries' destinations a clearing run leaves: those of folders inside the
// folder of an entry before them, whatever their own order.
TEST(CopyPlaces, AFolderNestedInAnEarlierEntry) {
  TBackupTask t(45000);
  for (const char* path : {"/data/sub", "/data", "/data/sub/deep", "/database", "/other"}) {
    t.AddDir(std::make_unique<TExtensionList>(t.NewPeriod, TSubDirMode::sdmNormal));
    t.Dirs.back()->SPath = QString::fromLatin1(path);
  }
  const struct {
    int index;
    const char* resolved;
    bool nested;
  } rows[] = {
      {0, "/data/sub/", false},      // the first entry has none before it
      {1, "/data/", false},          // the earlier entry lies inside it, not around it
      {2, "/data/sub/deep/", true},  // inside both earlier ones
      {3, "/database/", false},      // a name that only begins like an earlier folder
      {4, "/other/", false},
      {4, "/data/sub/", true},  // as resolved now, it lies in an earlier entry's folder
  };
  for (const auto& r : rows)
    EXPECT_EQ(NestedInEarlierEntry(t, QString::fromLatin1(r.resolved), r.index), r.nested)
        << r.index << " " << r.resolved;
}

TEST(CopyPlaces, TheCopysNameAndExtension) {
  TBackupTask t(45000);
  t.FnMode = TTextChange::tcUpper;
  t.ReplMode = TCharRepl::cpSimple;
  t.AktNoComp = QStringList{QStringLiteral("JPG")};
  EXPECT_EQ(SubfolderDest(t, QStringLiteral("/b/Drv"), QStringLiteral("sub/deeper")),
            QStringLiteral("/b/Drv/SUB/DEEPER"));
  EXPECT_EQ(DestFileName(t, QStringLiteral("a:b.txt")), QStringLiteral("A~B.TXT"));
  const struct {
    bool compress, asZip, encrypted;
    const char* type;
    const char* ext;
  } rows[] = {
      {false, false, false, "TXT", ""},   {true, false, false, "TXT", ".gz"},
      {true, false, true, "TXT", ".gze"}, {false, false, true, "TXT", ".enc"},
      {true, false, false, "JPG", ""},    {true, false, true, "jpg", ".enc"},
      {true, true, false, "TXT", ".zip"},
  };
  for (const auto& r : rows) {
    t.Compress = r.compress;
    t.CompressAsZip = r.asZip;
    EXPECT_EQ(CopyExtension(t, CopyFormOf(t, QString::fromLatin1(r.type), r.encrypted)),
              QString::fromLatin1(r.ext))
        << r.compress << r.asZip << r.encrypted << r.type;
  }
}
