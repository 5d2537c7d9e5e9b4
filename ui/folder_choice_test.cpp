/*
 * Checks the folder dialog's decisions against made-up paths. Facts supplies StartOfDir with
 * lambdas over a small set of folders, while the other functions get their input directly. The
 * table tests loop over their cases and attach the input to a failure, so a broken row can be told
 * from its neighbours.
 */
#include "ui/folder_choice.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// The photos folder is listed here as well as lying under the mount, because StartOfDir asks
// onNetwork only after isFolder has said yes.
const QSet<QString> kFolders{"/home/anna", "/home/anna/Documents", "/mnt/nas/photos", "/srv"};

TDirFacts Facts(const QString& documents) {
  return {[](const QString& p) { return kFolders.contains(p); },
          [](const QString& p) { return p.startsWith(QStringLiteral("/mnt/nas")); }, documents,
          QStringLiteral("/work")};
}

TEST(FolderChoice, StartOfDir) {
  // In the "/gone" rows the default "/srv" is passed over for the documents folder, and with that
  // empty too the current folder "/work" is chosen.
  const struct {
    const char *dir, *home, *documents;
    TDirRoot root;
    const char* select;
  } cases[] = {
      {"", "", "/home/anna/Documents", TDirRoot::drDesktop, ""},
      {"", "/srv", "/home/anna/Documents", TDirRoot::drComputer, "/srv"},
      {"/home/anna", "/srv", "/home/anna/Documents", TDirRoot::drComputer, "/home/anna"},
      {"/gone", "/srv", "/home/anna/Documents", TDirRoot::drComputer, "/home/anna/Documents"},
      {"/gone", "", "", TDirRoot::drComputer, "/work"},
      {"/mnt/nas/photos", "", "/home/anna/Documents", TDirRoot::drNetwork, "/mnt/nas/photos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(StartOfDir(QString::fromLatin1(c.dir), QString::fromLatin1(c.home),
                         Facts(QString::fromLatin1(c.documents))),
              (TDirTarget{c.root, QString::fromLatin1(c.select)}));
  }
}

TEST(FolderChoice, OneFolderUp) {
  // A select equal to a non-empty current means there was no step up, either because the parent is
  // the root or because current is. The documents rows differ: they leave for the whole file
  // system and may select the old root folder.
  const struct {
    TDirRoot root;
    const char *rootPath, *current;
    TDirRoot newRoot;
    const char* select;
  } cases[] = {
      {TDirRoot::drComputer, "/", "/home/anna/x", TDirRoot::drComputer, "/home/anna"},
      {TDirRoot::drComputer, "/", "/home", TDirRoot::drComputer, "/home"},  // the root is no node
      {TDirRoot::drDesktop, "/home/anna/Desktop", "/home/anna/Desktop/a/b", TDirRoot::drDesktop,
       "/home/anna/Desktop/a"},
      {TDirRoot::drDesktop, "/home/anna/Desktop", "/home/anna/Desktop/a", TDirRoot::drDesktop,
       "/home/anna/Desktop/a"},
      {TDirRoot::drDesktop, "/home/anna/Desktop", "/home/anna/Desktop", TDirRoot::drComputer,
       "/home/anna/Desktop"},
      {TDirRoot::drDesktop, "/home/anna/Desktop", "", TDirRoot::drComputer, ""},
      {TDirRoot::drDocuments, "/home/anna/Documents", "/home/anna/Documents/a",
       TDirRoot::drComputer, "/home/anna/Documents"},
      {TDirRoot::drDocuments, "/home/anna/Documents", "/home/anna/Documents/a/b",
       TDirRoot::drComputer, "/home/anna/Documents/a"},
      {TDirRoot::drNetwork, "/", "/mnt/nas/photos", TDirRoot::drNetwork, "/mnt/nas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.current);
    EXPECT_EQ(UpFrom(c.root, QString::fromLatin1(c.rootPath), QString::fromLatin1(c.current)),
              (TDirTarget{c.newRoot, QString::fromLatin1(c.select)}));
  }
}

TEST(FolderChoice, NetworkTreeHoldsTheWaysToEachMountAndWhatLiesBelow) {
  const QStringList mounts{"/mnt/nas", "/media/share"};
  for (const char* in : {"/", "/mnt", "/mnt/nas", "/mnt/nas/a/b", "/media", "/media/share/"})
    EXPECT_TRUE(OnNetworkTree(QString::fromLatin1(in), mounts)) << in;
  // Paths must match by whole components: "/mnt/nasx" begins with the text "/mnt/nas" but does not
  // lie below it.
  for (const char* out : {"/mnt/nasx", "/mnt/other", "/home", "/media/shares"})
    EXPECT_FALSE(OnNetworkTree(QString::fromLatin1(out), mounts)) << out;
  // Without mounts even "/" leads to none.
  EXPECT_FALSE(OnNetworkTree(QStringLiteral("/"), {}));
}

TEST(FolderChoice, ChosenDirFreeSpaceAndColumns) {
  EXPECT_EQ(ChosenDir(QStringLiteral("/data")), QStringLiteral("/data/"));
  EXPECT_EQ(ChosenDir(QStringLiteral("/data/")), QStringLiteral("/data/"));
  EXPECT_EQ(ChosenDir(QString()), QString());
  EXPECT_EQ(FreeSpaceText(std::nullopt, 5), QString());
  // 1536 shifted by 20 bits is 1536 MiB, which is 1.5 GiB.
  EXPECT_EQ(FreeSpaceText(1536ull << 20, 4ull << 30), QStringLiteral("1.50 GiB free of 4.00 GiB"));
  EXPECT_EQ(FileColumnWidths(1000, 10), (std::array<int, 4>{520, 120, 150, 170}));
  // 500 - 480 leaves 20 pixels, less than the minimum of 16 * 10, so the name gets 160 and the
  // columns together exceed the list.
  EXPECT_EQ(FileColumnWidths(500, 10), (std::array<int, 4>{160, 120, 150, 170}));
}

TEST(FolderChoice, FileTypeText) {
  // In "..x" the last dot is at index 1, past the leading one, so "x" counts as an extension.
  const struct {
    const char *name, *type;
  } cases[] = {
      {"report.txt", "TXT file"}, {"b.Zip", "ZIP file"}, {"archive.tar.gz", "GZ file"},
      {"README", "File"},         {".bashrc", "File"},   {"name.", "File"},
      {"..x", "X file"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FileTypeText(QString::fromLatin1(c.name)), QString::fromLatin1(c.type)) << c.name;
}

TEST(FolderChoice, FolderLinkTarget) {
  // The second entry covers CR LF line ends, blanks around "=" and a URL that comes before Type.
  // The [Other] entry shows that keys of a different group are ignored even when a [Desktop Entry]
  // group follows.
  const struct {
    const char *entry, *target;
  } cases[] = {
      {"[Desktop Entry]\nType=Link\nURL=file:///srv/data%20x\n", "/srv/data x"},
      {"[Desktop Entry]\r\nName=Data\r\nURL = /srv/data\r\nType = Link\r\n", "/srv/data"},
      {"[Desktop Entry]\nType=Application\nURL=file:///srv/data\n", ""},
      {"[Desktop Entry]\nType=Link\nURL=https://example.org/\n", ""},
      {"[Other]\nType=Link\nURL=file:///srv/data\n[Desktop Entry]\nName=x\n", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FolderLinkTarget(QByteArray(c.entry)), QString::fromUtf8(c.target)) << c.entry;
}

}  // namespace
