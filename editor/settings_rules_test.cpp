/*
 * Checks the control rules and the normalising step against tables of small drafts. A row
 * describes a task and an environment; RunCases builds both, normalises the draft, derives the
 * controls and compares the ones the row names. The tests group the rows by subject, from the mode
 * list to junctions. The last test has its own loop, because it looks at the flags stored in the
 * task and not only at the controls, and normalises twice to show that the result is stable.
 */
#include "editor/settings_rules.h"

#include <gtest/gtest.h>

#include <functional>

#include "editor/testing/editor_fixture.h"

namespace {

// The states pair a control with a short specification: e stands for enabled, c for ticked and v
// for visible, each with + or -, and = introduces the shown value. "-e +c" is thus a disabled box
// that is still ticked. Marks left out are not part of the expectation.
struct TRuleCase {
  const char* name;
  int destMode;
  int sources;
  int modeIndex;  // 0 update .. 3 incremental
  bool ftp;
  TFileSystem target;
  bool compress;
  bool encrypt;
  std::function<void(TBackupTask&, TEditorEnv&)> more;  // further settings; may be empty
  std::vector<std::pair<const char*, const char*>> states;
};

using TS = std::vector<std::pair<const char*, const char*>>;
constexpr auto kExt4 = TFileSystem::fsExt4;

// Builds each row from a new task and a new environment, so no row can influence the next. The
// draft is normalised before the controls are derived, as DeriveControls expects.
void RunCases(const std::vector<TRuleCase>& cases) {
  for (const TRuleCase& c : cases) {
    // The rows share the same assertions, so a failure can be told apart only by the row name
    // added here.
    SCOPED_TRACE(c.name);
    TBackupTask task(45000);
    AddSources(task, c.sources);
    TEditorEnv env;
    task.DestMode = c.destMode;
    task.SetBackupModeIndex(c.modeIndex);
    task.BuFtp = c.ftp;
    task.TargetType = c.target;
    task.Compress = c.compress;
    task.Encrypt = c.encrypt;
    // Runs after the plain columns and before normalising, so it can override them and the rules
    // still see its settings. Many rows pass an empty function, and calling one would throw, hence
    // the test.
    if (c.more) c.more(task, env);
    NormalizeDraft(task, env);
    const TControlStates states = DeriveControls(task, env);
    for (const auto& [control, spec] : c.states)
      EXPECT_TRUE(StateIs(states, QString::fromLatin1(control), QString::fromLatin1(spec)));
    EXPECT_EQ(DeriveControls(task, env), states) << "deriving twice differs";
  }
}

// AltStreamsKept is an input of the rules and is not worked out from the target type. Rows for a
// file system without alternate streams therefore switch it off again after this call.
void FsOptionsOn(TBackupTask& t, TEditorEnv& env) {
  t.CopySummary = t.CopyAltStreams = t.CopyPermissions = true;
  env.AltStreamsKept = true;
}

}  // namespace

// Follows the mode index into the archive boxes. At index 0 ResArchivCB stays hidden until
// UseArchivCB is ticked; at index 3 with separate files both boxes are locked but shown ticked.
// Layout 2 with two sources stores index 2 yet shows 0, and synchronisation stays disabled there
// because IsStructured also looks at the source count.
TEST(SettingsRulesTest, ModeListAndArchiveBoxes) {
  RunCases({
      {"update",
       0,
       1,
       0,
       false,
       kExt4,
       false,
       false,
       {},
       TS{{"BuModeCB", "+e =0"},
          {"UseArchivCB", "+e -c"},
          {"ResArchivCB", "+e -v"},
          {"cbArchFile", "+v"},
          {"btnCompare", "+v"},
          {"miPreview", "-v"}}},
      {"incremental",
       0,
       1,
       3,
       false,
       kExt4,
       false,
       false,
       {},
       TS{{"BuModeCB", "+e =3"},
          {"UseArchivCB", "-e +c"},
          {"ResArchivCB", "-e +v +c"},
          {"cbArchFile", "-v"},
          {"btnCompare", "-v"},
          {"miPreview", "+v"}}},
      {"update using the archive bit", 1, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) { t.UseArch = true; },
       TS{{"ResArchivCB", "+e +v"}, {"btnCompare", "-v"}, {"miPreview", "-v"}}},
      {"only archive-bit files", 1, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) { t.UseArch = t.OnlyArch = true; }, TS{{"miPreview", "+v"}}},
      {"zip layout locks full",
       4,
       1,
       0,
       false,
       kExt4,
       false,
       false,
       {},
       TS{{"BuModeCB", "-e =1"},
          {"UseArchivCB", "+e"},
          {"ResArchivCB", "+v"},
          {"cbArchFile", "-v"},
          {"btnCompare", "-v"},
          {"miPreview", "+v"},
          {"cbSync", "-e"},
          {"pcMethod", "=1"},
          {"rbOneZip", "+c"},
          {"rbDrives", "-c"}}},
      {"one folder, two sources locks update",
       2,
       2,
       2,
       false,
       kExt4,
       false,
       false,
       {},
       TS{{"BuModeCB", "-e =0"}, {"cbSync", "-e"}, {"KeepBakCB", "-e"}}},
      {"one folder, one source",
       2,
       1,
       0,
       false,
       kExt4,
       false,
       false,
       {},
       TS{{"BuModeCB", "+e =0"}, {"cbSync", "+e"}, {"KeepBakCB", "+e"}}},
      {"stored full without archive boxes reads update", 0, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) {
         // Neither archive box is set, so the mode index is 0: normalising clears ClearDest and
         // leaves SyncMode at 1, which is why cbSync is expected enabled with the value 1.
         t.ClearDest = true;
         t.SyncMode = 1;
       },
       TS{{"BuModeCB", "+e =0"}, {"cbSync", "+e =1"}}},
  });
}

// All three options start ticked, so a "-c" proves that a rule removed the tick. The absent medium
// is the exception: its boxes are disabled but stay ticked, so that the choice is still there when
// the file system is known again. On ext4, compression removes the alternate streams but not the
// permissions.
TEST(SettingsRulesTest, FileSystemOptionsByDestination) {
  RunCases({
      {"ext4 keeps permissions and user attributes", 0, 1, 0, false, kExt4, false, false,
       FsOptionsOn,
       TS{{"cbCopySummary", "-e -c"},
          {"cbCopyAltStreams", "+e +c"},
          {"cbCopyPermissions", "+e +c"}}},
      {"NTFS takes the document summary", 0, 1, 0, false, TFileSystem::fsNtfs, false, false,
       FsOptionsOn, TS{{"cbCopySummary", "+e +c"}}},
      {"FAT keeps none", 0, 1, 0, false, TFileSystem::fsFat, false, false,
       [](auto& t, auto& env) {
         // The helper has to come first, since it sets AltStreamsKept to true and would undo the
         // line below.
         FsOptionsOn(t, env);
         env.AltStreamsKept = false;
       },
       TS{{"cbCopySummary", "-e -c"},
          {"cbCopyAltStreams", "-e -c"},
          {"cbCopyPermissions", "-e -c"}}},
      {"network share keeps only permissions", 0, 1, 0, false, TFileSystem::fsRemote, false, false,
       [](auto& t, auto& env) {
         FsOptionsOn(t, env);
         env.AltStreamsKept = false;
       },
       TS{{"cbCopyAltStreams", "-e -c"}, {"cbCopyPermissions", "+e +c"}}},
      {"medium absent keeps the stored options, disabled", 0, 1, 0, false, TFileSystem::fsNotAvail,
       false, false, FsOptionsOn, TS{{"cbCopySummary", "-e +c"}, {"cbCopyPermissions", "-e +c"}}},
      {"compression excludes user attributes", 0, 1, 0, false, kExt4, true, false, FsOptionsOn,
       TS{{"cbCopyAltStreams", "-e -c"}, {"cbCopyPermissions", "+e +c"}}},
      {"zip layouts keep none and no creation time", 4, 1, 0, false, kExt4, false, false,
       FsOptionsOn,
       TS{{"cbCopyPermissions", "-e -c"}, {"cbCreationTime", "-e -c"}, {"cbNoAttributes", "-v"}}},
  });
}

// With FTP the general lock is lifted again for cbVerify, and cbSourceDelete is free because no
// shadow copy is ticked. cbEmptyDirs is merely disabled and keeps its tick, while cbCreationTime
// goes through Box and loses it. For cbSyncRecycle just the disabled state is expected, because an
// unavailable target type leaves its tick alone.
TEST(SettingsRulesTest, FtpDestination) {
  RunCases({{"ftp", 0, 1, 0, true, TFileSystem::fsNotAvail, false, false,
             [](auto& t, auto&) {
               t.Verify = t.DeleteFile = t.EmptyDirs = true;
               t.SyncMode = 1;
               t.UseRecycler = true;
             },
             TS{{"gbIllegalChars", "-v"},
                {"cbVerify", "+e +c"},
                {"cbSourceDelete", "+e +c"},
                {"cbEmptyDirs", "-e +c"},
                {"cbCreationTime", "-e -c"},
                {"cbSyncRecycle", "-e"},
                {"cbFollowJunction", "-e -c"},
                {"paDriveId", "+e +v"}}}});
}

// Two ways in which encryption locks compression. In a zip layout the box is ticked by the rule,
// although the first row starts with compression off. With separate files it is locked only if
// cbZipCompress is ticked too, and the tick is the stored one. In both cases the list of
// uncompressed types disappears, since it needs a box that is ticked and enabled.
TEST(SettingsRulesTest, CompressionAndEncryption) {
  RunCases({
      {"zip with encryption forces compression",
       5,
       1,
       0,
       false,
       kExt4,
       false,
       true,
       {},
       TS{{"cbCompress", "-e +c"},
          {"paEncOptions", "+v"},
          {"cbEncNames", "+e"},
          {"paZipOptions", "+v"},
          {"cbZipCompress", "-v -c"},
          {"NoCompList", "-v"}}},
      {"zip without encryption",
       6,
       1,
       0,
       false,
       kExt4,
       true,
       false,
       {},
       TS{{"cbCompress", "+e +c"}, {"NoCompList", "+v"}, {"paEncOptions", "-v"}}},
      {"separate files as zip with encryption", 0, 1, 0, false, kExt4, true, true,
       [](auto& t, auto&) { t.CompressAsZip = true; },
       TS{{"cbCompress", "-e +c"},
          {"cbZipCompress", "+v +c"},
          {"cbEncNames", "-e"},
          {"NoCompList", "-v"},
          {"paZipOptions", "-v"}}},
      {"no fixed password without encryption", 0, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) { t.FixPassword = true; },
       TS{{"cbFixPwd", "-e -c"}, {"btnCryptPassword", "-e"}}},
      {"fixed password", 0, 1, 0, false, kExt4, false, true,
       [](auto& t, auto&) {
         // No document summary is stored, so with encryption on the password box and its button
         // are both free. Of the three key length buttons just the one matching EncKeyLength is
         // ticked.
         t.FixPassword = true;
         t.EncKeyLength = TEncKeyLength::ek256;
       },
       TS{{"cbFixPwd", "+e +c"},
          {"btnCryptPassword", "+e"},
          {"rbEnc256", "+c"},
          {"rbEncAuto", "-c"}}},
      {"document summary locks the encryption panel", 0, 1, 0, false, TFileSystem::fsNtfs, false,
       false, [](auto& t, auto&) { t.CopySummary = true; },
       TS{{"cbEncrypt", "-e"}, {"rbEnc128", "-e"}, {"cbCopySummary", "+e +c"}}},
  });
}

// Layout 5 moves "Mine-%date%" to UserZipName and shows the fixed text in a disabled field. Layout
// 4 does the reverse: a text beginning with < is replaced by the name kept aside. With separate
// files the field is hidden.
TEST(SettingsRulesTest, ZipNames) {
  RunCases({
      {"per root directory", 5, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) { t.ZipNameText = "Mine-%date%"; },
       TS{{"ZipNameEdit", "+v -e =<root directory>"}, {"PhZipBtn", "+v -e"}}},
      {"one archive", 4, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) {
         t.ZipNameText = "<root directory>";
         t.UserZipName = "Mine";
       },
       TS{{"ZipNameEdit", "+v +e =Mine"}, {"PhZipBtn", "+e"}}},
      {"separate files",
       0,
       1,
       0,
       false,
       kExt4,
       false,
       false,
       {},
       TS{{"ZipNameEdit", "-v"}, {"PhZipBtn", "-v"}}},
  });
}

TEST(SettingsRulesTest, SynchronisationAndSecurityCopies) {
  const auto sync = [](int mode) {
    // The mode is captured by value because this function is called long after the outer one has
    // returned.
    return [mode](TBackupTask& t, TEditorEnv&) {
      t.SyncMode = mode;
      t.UseRecycler = true;
    };
  };
  RunCases({
      {"recycle bin on ext4", 0, 1, 0, false, kExt4, false, false, sync(1),
       TS{{"cbSyncRecycle", "+e +c"}, {"rbSyncBefore", "+e"}, {"KeepSyncCB", "+e"}}},
      {"no recycle bin on exFAT", 0, 1, 0, false, TFileSystem::fsExtFat, false, false, sync(2),
       TS{{"cbSyncRecycle", "-e -c"}}},
      {"no recycle bin on a share", 0, 1, 0, false, TFileSystem::fsRemote, false, false, sync(2),
       TS{{"cbSyncRecycle", "-e -c"}}},
      {"sync security copies exclude the recycle bin", 0, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) {
         // Both boxes are asked for at once. KeepSyncCB is decided first and stays ticked, and
         // that tick then removes the one of cbSyncRecycle.
         t.SyncMode = 3;
         t.UseRecycler = t.SyncFiles = true;
       },
       TS{{"cbSyncRecycle", "-e -c"}, {"KeepSyncCB", "+e +c"}, {"SyncNameBtn", "+e"}}},
      {"synchronisation off", 0, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) {
         // SyncMode is not set, so KeepSyncCB is unticked, whereas KeepBakCB does not depend on
         // synchronisation and stays. The two order buttons are disabled but still show a choice,
         // rbSyncAfter being the opposite of rbSyncBefore.
         t.SyncFiles = true;
         t.BakFiles = true;
       },
       TS{{"KeepSyncCB", "-e -c"},
          {"rbSyncBefore", "-e"},
          {"rbSyncAfter", "-e +c"},
          {"KeepBakCB", "+e +c"},
          {"BakNameBtn", "+e"}}},
      {"one unsplit zip keeps security copies", 4, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) { t.BakFiles = true; }, TS{{"KeepBakCB", "+e +c"}}},
      {"a split zip keeps none", 4, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) {
         t.BakFiles = true;
         // Any size other than 0 means a split archive. The row before has the same layout without
         // a size and keeps the tick.
         t.MaxZipSize = 65536;
       },
       TS{{"KeepBakCB", "-e -c"}}},
      {"a full backup keeps none", 0, 1, 1, false, kExt4, false, false,
       [](auto& t, auto&) {
         t.BakFiles = true;
         // One archive box must be set, or the draft would read as index 0 and the security copies
         // would be allowed.
         t.ArchBit = true;
       },
       TS{{"KeepBakCB", "-e -c"}}},
  });
}

// A shadow copy needs four things at once: sources on one drive, a btrfs source, a provider and
// the right to use it. The first row has them all, and each further row takes away one. DeleteFile
// is always set as well, to show that it is unticked beside a shadow copy and stays ticked once
// the shadow copy is dropped.
TEST(SettingsRulesTest, ShadowCopy) {
  const auto vss = [](bool oneDrive, TFileSystem fs, bool provider, bool right) {
    return [=](TBackupTask& t, TEditorEnv& env) {
      t.UseVss = t.DeleteFile = true;
      t.SourceType = fs;
      env.SourcesOnOneDrive = oneDrive;
      env.SnapshotProvider = provider;
      env.SnapshotRight = right;
    };
  };
  const TFileSystem btrfs = TFileSystem::fsBTRFS;
  RunCases({
      {"btrfs source with provider and right", 0, 1, 0, false, kExt4, false, false,
       vss(true, btrfs, true, true), TS{{"cbUseVss", "+e +c"}, {"cbSourceDelete", "-e -c"}}},
      {"two drives", 0, 2, 0, false, kExt4, false, false, vss(false, btrfs, true, true),
       TS{{"cbUseVss", "-e -c"}, {"cbSourceDelete", "+e +c"}}},
      {"exFAT source", 0, 1, 0, false, kExt4, false, false,
       vss(true, TFileSystem::fsExtFat, true, true), TS{{"cbUseVss", "-e -c"}}},
      {"no right", 0, 1, 0, false, kExt4, false, false, vss(true, btrfs, true, false),
       TS{{"cbUseVss", "-e -c"}}},
      {"no provider", 0, 1, 0, false, kExt4, false, false, vss(true, btrfs, false, true),
       TS{{"cbUseVss", "-e -c"}}},
  });
}

// The flag is set in all three rows, so layouts 0 and 6 must keep it and layout 1 must lose it.
TEST(SettingsRulesTest, JunctionPathsOnlyForDrivesLayouts) {
  RunCases({
      {"drives", 0, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) { t.FollowJunctions = true; }, TS{{"cbFollowJunction", "+e +c"}}},
      {"zip by drive", 6, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) { t.FollowJunctions = true; }, TS{{"cbFollowJunction", "+e +c"}}},
      {"original structure", 1, 1, 0, false, kExt4, false, false,
       [](auto& t, auto&) { t.FollowJunctions = true; }, TS{{"cbFollowJunction", "-e -c"}}},
  });
}

// The draft holds what its controls show: every box a rule unticks (or ticks) is stored
// so, and normalizing once more changes nothing.
TEST(SettingsRulesTest, NormalizingStoresTheBoxesAsShown) {
  using TFlag = bool TBackupTask::*;
  // The expectations are pairs of a task field and its value, read through member pointers, so
  // they test what would be stored rather than what is shown. Unlike in TRuleCase, the setup is
  // called without a test and must not be empty.
  const struct {
    const char* name;
    int destMode;
    TFileSystem target;
    std::function<void(TBackupTask&, TEditorEnv&)> setup;
    std::vector<std::pair<TFlag, bool>> flags;
  } cases[] = {
      {"zip with encryption stores compression",
       5,
       kExt4,
       [](auto& t, auto&) { t.Encrypt = true; },
       {{&TBackupTask::Compress, true}}},
      {"FAT stores no file-system options",
       0,
       TFileSystem::fsFat,
       [](auto& t, auto& env) {
         FsOptionsOn(t, env);
         env.AltStreamsKept = false;
       },
       {{&TBackupTask::CopySummary, false},
        {&TBackupTask::CopyAltStreams, false},
        {&TBackupTask::CopyPermissions, false}}},
      {"an absent medium keeps them",
       0,
       TFileSystem::fsNotAvail,
       FsOptionsOn,
       {{&TBackupTask::CopySummary, true}, {&TBackupTask::CopyPermissions, true}}},
      {"a shadow copy that cannot be made frees source deletion",
       0,
       kExt4,
       [](auto& t, auto&) { t.UseVss = t.DeleteFile = true; },
       {{&TBackupTask::UseVss, false}, {&TBackupTask::DeleteFile, true}}},
      {"no fixed password without encryption",
       0,
       kExt4,
       [](auto& t, auto&) { t.FixPassword = true; },
       {{&TBackupTask::FixPassword, false}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBackupTask task(45000);
    AddSources(task, 1);
    TEditorEnv env;
    task.DestMode = c.destMode;
    task.TargetType = c.target;
    c.setup(task, env);
    NormalizeDraft(task, env);
    for (const auto& [flag, value] : c.flags) EXPECT_EQ(task.*flag, value);
    const TControlStates shown = DeriveControls(task, env);
    // The second run must find nothing to do: both the derived controls and the listed fields are
    // compared again with the results of the first.
    NormalizeDraft(task, env);
    EXPECT_EQ(DeriveControls(task, env), shown) << "a second normalizing changed the draft";
    for (const auto& [flag, value] : c.flags) EXPECT_EQ(task.*flag, value);
  }
}
