/*
 * Checks volume paths, written ":Label:/rest", against a fake machine whose mounts and labels are
 * set in memory. The tests turn such paths into mount paths and back, map a source to its backup
 * destination, and find a stored folder again after its volume has moved. Mounts and labels go in
 * through the fake system; questions and errors come out through the recording prompts, so a test
 * can check the answer and also what the user was asked. Most tests are tables of input and
 * expected text.
 */
#include "foundation/volume_paths.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"

namespace {

// Answers Retry a given number of times and records every question and error.
class TRecordingPrompts final : public IDrivePrompts {
 public:
  // plugInOnRetry is borrowed, not owned: it must outlive the prompts, and it is changed while a
  // question is being answered.
  explicit TRecordingPrompts(int retries = 0, TFakeVolumeSystem* plugInOnRetry = nullptr)
      : m_retries(retries), m_plugIn(plugInOnRetry) {}
  bool ConfirmRetry(const QString& text) override {
    questions << text;
    // The question is recorded before this test, so a cancelled one counts too. With m_retries 1
    // the first call sees 1 and goes on, the second sees 0 and cancels; the default 0 cancels at
    // the first question.
    if (m_retries-- <= 0) return false;
    // The medium appears before Retry is returned, so the look-up that follows the answer can
    // already find it.
    if (m_plugIn) m_plugIn->Mount("/media/me/NEW", "vfat", "/dev/sdx1").Label("LATE", "sdx1");
    return true;
  }
  void ShowError(const QString& text) override { errors << text; }
  bool QueryPassword(const QString&, const QString&, QString&) override { return false; }

  QStringList questions, errors;

 private:
  int m_retries;
  TFakeVolumeSystem* m_plugIn;
};

// The label "Backup" differs in case from its folder BACKUP, which shows whether a result came
// from the label or the mount point. "a:b" holds the separator itself, and sda2 under "/" has no
// label at all.
TFakeVolumeSystem Machine() {
  TFakeVolumeSystem v;
  v.Mount("/", "ext4", "/dev/sda2")
      .Mount("/media/me/BACKUP", "ext4", "/dev/sdb1")
      .Mount("/media/me/odd", "vfat", "/dev/sdc1")
      .Label("Backup", "sdb1")
      .Label("a:b", "sdc1")
      .Flags("sdb1", {false, true, false});
  return v;
}

TEST(VolumePaths, ResolvesLabelsToMountPoints) {
  const TFakeVolumeSystem v = Machine();
  struct TCase {
    const char* path;
    TVolumeResolve result;
    const char* resolved;
    const char* label;
  };
  // The label comes back as the path spells it, not as the volume does: ":backup:" gives "backup".
  // A colon inside a label is doubled, so "a::b" names "a:b". ":broken" lacks its closing colon
  // and counts as not available rather than as a plain path; a path that does not resolve stays
  // unchanged.
  const TCase cases[] = {
      {":BACKUP:/tasks/daily", TVolumeResolve::vrResolved, "/media/me/BACKUP/tasks/daily",
       "BACKUP"},
      {":backup:", TVolumeResolve::vrResolved, "/media/me/BACKUP/", "backup"},
      {":a::b:/x", TVolumeResolve::vrResolved, "/media/me/odd/x", "a:b"},
      {":MISSING:/x", TVolumeResolve::vrNotAvailable, ":MISSING:/x", ""},
      {":broken", TVolumeResolve::vrNotAvailable, ":broken", ""},
      {"", TVolumeResolve::vrNotAvailable, "", ""},
      {"/home/me", TVolumeResolve::vrNoVolumePath, "/home/me", ""},
  };
  for (const auto& c : cases) {
    // The path is both input and output, so each case needs its own copy.
    QString path = QString::fromUtf8(c.path), label;
    TRecordingPrompts prompts;
    EXPECT_EQ(ResolveVolumePath(path, label, false, v, prompts), c.result) << c.path;
    EXPECT_EQ(path, QString::fromUtf8(c.resolved)) << c.path;
    EXPECT_EQ(label, QString::fromUtf8(c.label)) << c.path;
    // With the third argument false a missing volume is reported without a question.
    EXPECT_TRUE(prompts.questions.isEmpty());
  }
  EXPECT_EQ(ResolveVolumePathStr(":Backup:/x", false, v), "/media/me/BACKUP/x");
  EXPECT_EQ(ResolveVolumePathStr(":GONE:/x", false, v), ":GONE:/x");
  // A path without a label counts as available although nothing was set up under that name; the
  // empty path does not.
  EXPECT_TRUE(VolumePathAvailable("/anything", v));
  EXPECT_TRUE(VolumePathAvailable(":BACKUP:/x", v));
  EXPECT_FALSE(VolumePathAvailable(":GONE:/x", v));
  EXPECT_FALSE(VolumePathAvailable("", v));
}

TEST(VolumePaths, AsksForTheMediumUntilItIsThereOrTheUserCancels) {
  // Not const, because the second prompts object mounts a volume in it during the call.
  TFakeVolumeSystem v = Machine();
  QString path = ":LATE:/x", label;
  TRecordingPrompts cancel;
  EXPECT_EQ(ResolveVolumePath(path, label, true, v, cancel), TVolumeResolve::vrNotAvailable);
  EXPECT_EQ(cancel.questions, QStringList{"Volume \"LATE\" not found!\r\nPlease insert medium!"});

  // The same path is used again, which works only because the cancelled call left ":LATE:/x" as it
  // was. One Retry mounts LATE at /media/me/NEW, and the single recorded question shows that
  // asking stops once the volume is found.
  TRecordingPrompts plugIn(1, &v);
  EXPECT_EQ(ResolveVolumePath(path, label, true, v, plugIn), TVolumeResolve::vrResolved);
  EXPECT_EQ(path, "/media/me/NEW/x");
  EXPECT_EQ(plugIn.questions.size(), 1);
}

TEST(VolumePaths, VolumeLabelFormsBackAndForth) {
  const TFakeVolumeSystem v = Machine();
  EXPECT_EQ(AddVolumeName("/media/me/BACKUP/tasks", "Backup", v), ":Backup:/tasks");
  EXPECT_EQ(AddVolumeName("/media/me/BACKUP", "Backup", v), ":Backup:");
  EXPECT_EQ(AddVolumeName("/media/me/odd/x", "a:b", v), ":a::b:/x");
  // The mount point here is "/", so the whole path follows the label. The label is taken as given:
  // no volume of this machine is called "system".
  EXPECT_EQ(AddVolumeName("/home/me", "system", v), ":system:/home/me");
  // An empty label, a relative path and a network path each leave the input unchanged.
  EXPECT_EQ(AddVolumeName("/home/me", "", v), "/home/me");
  EXPECT_EQ(AddVolumeName("relative", "Backup", v), "relative");
  EXPECT_EQ(AddVolumeName("//server/share/x", "Backup", v), "//server/share/x");

  TRecordingPrompts prompts;
  // The same function converts both ways, and the form of the input decides the direction.
  EXPECT_EQ(GetVolumePathName("/media/me/BACKUP/tasks", v, prompts), ":Backup:/tasks");
  EXPECT_EQ(GetVolumePathName(":Backup:/tasks", v, prompts), "/media/me/BACKUP/tasks");
  EXPECT_TRUE(prompts.errors.isEmpty());
  // /home/me lies on "/", whose device has no label, so the result is empty and the error names
  // the mount point rather than the path asked for.
  EXPECT_EQ(GetVolumePathName("/home/me", v, prompts), "");
  EXPECT_EQ(prompts.errors, QStringList{"No volume name available for /"});
}

TEST(VolumePaths, RootsMappingsAndDriveFolders) {
  EXPECT_EQ(GetPathRoot("/home/me"), "/");
  EXPECT_EQ(GetPathRoot(":USB:/x/y"), ":USB:/");
  // The root of a network path is server and share together, and ends in a slash even when the
  // input stops at the share.
  EXPECT_EQ(GetPathRoot("//server/share/dir/f"), "//server/share/");
  EXPECT_EQ(GetPathRoot("//server/share"), "//server/share/");
  EXPECT_EQ(GetPathRoot("relative/x"), "");

  EXPECT_EQ(ReplaceDriveByMapping("/home/me/a", "/home=/run/snap/home"), "/run/snap/home/me/a");
  EXPECT_EQ(ReplaceDriveByMapping("/home", "/home=/run/snap/home"), "/run/snap/home");
  // The left side of a mapping matches whole folder names only: "/home" must not catch
  // "/homework".
  EXPECT_EQ(ReplaceDriveByMapping("/homework/a", "/home=/run/snap"), "/homework/a");
  // Both sides end in a slash here, and the result must neither lose nor double the one between
  // "snap" and "etc".
  EXPECT_EQ(ReplaceDriveByMapping("/etc/x", "/=/run/snap/"), "/run/snap/etc/x");
  EXPECT_EQ(ReplaceDriveByMapping("/etc/x", "no mapping"), "/etc/x");

  EXPECT_EQ(DriveNameLabel("de_DE.UTF-8"), "Lw?");
  EXPECT_EQ(DriveNameLabel("en_GB.UTF-8"), "Drv?");
  EXPECT_EQ(DriveNameLabel(""), "Drv?");

  // The "?" stands for a drive letter. "/" has none, so the placeholder is dropped, while a label
  // or a share replaces the whole drive folder name.
  EXPECT_EQ(VolumeRelativePath("Drv?", "/"), "Drv/");
  EXPECT_EQ(VolumeRelativePath("Disk", "/"), "Disk/");
  EXPECT_EQ(VolumeRelativePath("Drv?", "BACKUP"), "BACKUP/");
  EXPECT_EQ(VolumeRelativePath("Drv?", "//server/share"), "server/share/");
  // The "?" is at index 3 of the pattern, and index 3 of "DrvC" is C. A text that is too short, or
  // a pattern without "?", gives the null character.
  EXPECT_EQ(CharAtPlaceholder("DrvC", "Drv?"), QChar(u'C'));
  EXPECT_EQ(CharAtPlaceholder("Drv", "Drv?"), QChar());
  EXPECT_EQ(CharAtPlaceholder("DrvC", "Drive"), QChar());
}

TEST(VolumePaths, DestinationOfASourceInEveryLayout) {
  struct TCase {
    int layout;
    const char* source;
    const char* expected;
  };
  // For a plain local path layouts 0, 4, 5 and 6 agree: drive folder, then full path. Layout 1
  // leaves out the drive folder, 2 gives the bare destination and 3 keeps the last folder only.
  // Layout 7 keeps the full path of a local source but just the last folder of a network one.
  const TCase cases[] = {
      {0, "/home/me/docs", "/backup/Drv/home/me/docs"},
      {1, "/home/me/docs", "/backup/home/me/docs"},
      {2, "/home/me/docs", "/backup/"},
      {3, "/home/me/docs", "/backup/docs"},
      {4, "/home/me/docs", "/backup/Drv/home/me/docs"},
      {5, "/home/me/docs", "/backup/Drv/home/me/docs"},
      {6, "/home/me/docs", "/backup/Drv/home/me/docs"},
      {7, "/home/me/docs", "/backup/home/me/docs"},
      {0, "/", "/backup/Drv/"},
      {1, "/", "/backup/"},
      {0, ":PHOTOS:/2024/summer", "/backup/PHOTOS/2024/summer"},
      {3, ":PHOTOS:/2024/summer", "/backup/summer"},
      {6, "//nas/data/projects", "/backup/nas/data/projects"},
      {7, "//nas/data/projects", "/backup/projects"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeDestinationPath(c.layout, "Drv?", "/backup", QString::fromUtf8(c.source)),
              QString::fromUtf8(c.expected))
        << c.layout << " " << c.source;
  // A destination that already ends in a slash must not get a second one.
  EXPECT_EQ(MakeDestinationPath(0, "Drv?", "/backup/", "/etc"), "/backup/Drv/etc");
}

// A source folder stored with its volume's label is found on the volume with that
// label wherever it is mounted now, at the same place below its mount point.
TEST(VolumePaths, FindsALabelledFolderOnTheVolumeWhereverItIsMounted) {
  TFakeVolumeSystem v = Machine();
  // STICK is now at /mnt/other, while the stored paths below name other places. /mnt/usb is in the
  // table without being mounted, so it can only serve to tell where a stored path's mount point
  // ended.
  v.Mount("/mnt/other", "vfat", "/dev/sdd1").Label("STICK", "sdd1").Table("/mnt/usb");
  // The old mount point is cut off and the rest is put below the new one: "/mnt/usb/photos" leaves
  // "photos", found at "/mnt/other/photos". "/srv/photos" matches no known form of mount point, so
  // it is not found although STICK is mounted.
  const struct {
    const char* what;
    const char* path;
    const char* label;
    const char* found;  // empty: not found
  } cases[] = {
      {"where it was stored", "/media/me/BACKUP/tasks", "backup", "/media/me/BACKUP/tasks"},
      {"the volume itself", "/media/me/BACKUP", "BACKUP", "/media/me/BACKUP"},
      {"mounted under another name", "/media/me/STICK/photos/2024", "STICK",
       "/mnt/other/photos/2024"},
      {"the folder named like the label", "/run/media/me/stick/x", "STICK", "/mnt/other/x"},
      {"a mount point of the table", "/mnt/usb/photos", "STICK", "/mnt/other/photos"},
      {"a medium folder", "/media/me/OLDNAME/photos", "STICK", "/mnt/other/photos"},
      {"the volume-label form", ":STICK:/photos", "STICK", "/mnt/other/photos"},
      {"its place cannot be told", "/srv/photos", "STICK", ""},
      {"no volume has the label", "/media/me/GONE/photos", "GONE", ""},
      {"no label", "/media/me/BACKUP/tasks", "", ""},
  };
  for (const auto& c : cases) {
    const auto found = FindLabelledFolder(c.path, c.label, v);
    // A missing result becomes a null QString, which compares equal to the empty expected text.
    EXPECT_EQ(found ? found->path : QString(), QString::fromUtf8(c.found)) << c.what;
  }
  EXPECT_EQ(FindLabelledFolder("/media/me/STICK/photos", "STICK", v)->mountPoint, "/mnt/other/");
}

}  // namespace
