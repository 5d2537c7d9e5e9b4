/*
 * Runs the method page's handlers against the fixture's session and checks the draft (task), the
 * edit status and the control states they leave behind. Where a handler asks or reports something,
 * the expected dialog and its reply are queued with ui.Expect before the call, so the order of the
 * Expect lines is the order in which the dialogs must come. Several tests also compare
 * session.Controls() with StatesAfterReload(): the states reached by editing must equal those of
 * the same draft loaded afresh.
 */
#include "editor/method_handlers.h"

#include <gtest/gtest.h>

#include "editor/settings_rules.h"
#include "editor/testing/editor_fixture.h"

namespace {

class MethodHandlersTest : public TEditorFixture {};

const TUiAnchor kPwdButton{"btnCryptPassword", TAnchorCorner::TopRight};
// The expected texts join the dialog's title and its question with a bar, and the wording must
// match the handler's text exactly, line breaks included.
const QString kChangeQuery =
    "Use fixed password|Do you really want to change the password?\r\n"
    "Type the current password to confirm the change!";
const QString kRemoveQuery =
    "Use fixed password|Do you really want to remove the password?\r\n"
    "Type the current password to confirm the change!";

}  // namespace

// Index 3 must set all three flags, and index 0 must clear all three again, so no flag of the
// incremental mode survives the way back to "Update".
TEST_F(MethodHandlersTest, IncrementalAndBackToUpdate) {
  AddSources(task, 1);
  task.TargetType = TFileSystem::fsExt4;
  ChooseBackupMode(session, 3);
  EXPECT_TRUE(task.ClearDest && task.UseArch && task.ArchBit);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  TControlStates s = session.Controls();
  EXPECT_TRUE(StateIs(s, "UseArchivCB", "-e +c"));
  EXPECT_TRUE(StateIs(s, "cbArchFile", "-v"));
  EXPECT_EQ(StatesDiff(StatesAfterReload(), s), "");
  ChooseBackupMode(session, 0);
  EXPECT_FALSE(task.ClearDest || task.UseArch || task.ArchBit);
  s = session.Controls();
  EXPECT_TRUE(StateIs(s, "UseArchivCB", "+e -c"));
  EXPECT_TRUE(StateIs(s, "ResArchivCB", "+e -c"));
  EXPECT_EQ(StatesDiff(StatesAfterReload(), s), "");
}

// All three flags start set, so the two that belong to the other boxes can only be cleared by
// unticking "Use".
TEST_F(MethodHandlersTest, UnTickingUseUnticksResetAndOnlyArchive) {
  task.UseArch = task.ArchBit = task.OnlyArch = true;
  SetArchiveBox(session, TArchiveBox::abUse, false);
  EXPECT_FALSE(task.ArchBit || task.OnlyArch);
}

// With two sources layout 2 locks the mode list at 0; with one source the list stays usable and
// shows the stored mode 2. SyncMode ends at 0 in both cases, though for different reasons.
TEST_F(MethodHandlersTest, OneFolderLayoutLocksTheModeOnlyForSeveralSources) {
  AddSources(task, 2);
  task.SyncMode = 2;
  SetDestMode(session, 2);
  EXPECT_EQ(task.SyncMode, 0);
  EXPECT_TRUE(StateIs(session.Controls(), "BuModeCB", "-e =0"));

  task.ClearDirList();
  AddSources(task, 1);
  task.SyncMode = 2;
  task.SetBackupModeIndex(2);
  // The draft still has layout 2 from the first half, so the detour over layout 1 makes the next
  // call a real change of layout.
  SetDestMode(session, 1);
  SetDestMode(session, 2);
  EXPECT_EQ(task.SyncMode, 0);  // a differential backup never synchronises
  EXPECT_TRUE(StateIs(session.Controls(), "BuModeCB", "+e =2"));  // the stored mode stays shown
  EXPECT_EQ(StatesDiff(StatesAfterReload(), session.Controls()), "");
}

TEST_F(MethodHandlersTest, RefusedLayoutFallsBackAfterTheMessage) {
  AddSources(task, 2);
  // The stub rule refuses layouts 5 and 3, one from each page, so that both fallbacks are reached:
  // 5 falls back to 6 and 3 falls back to 0.
  session.Env().MethodRules = [](const TBackupTask& t) {
    return t.DestMode == 5 || t.DestMode == 3 ? QString("Duplicate folder names") : QString();
  };
  ui.Expect({"Message", "Duplicate folder names", {"pcMethod", TAnchorCorner::TopLeft}});
  SetDestMode(session, 5);
  EXPECT_EQ(task.DestMode, 6);
  ui.Expect({"Message", "Duplicate folder names", {}});
  SetDestMode(session, 3);
  EXPECT_EQ(task.DestMode, 0);
  ChooseMethodPage(session, true);  // the zip page selects its fallback again
  EXPECT_EQ(task.DestMode, 6);
}

TEST_F(MethodHandlersTest, ZipNameOfLayoutFiveAndBack) {
  AddSources(task, 1);
  // Both name fields are filled because layout 5 replaces ZipNameText with its fixed text; the
  // later change to layout 4 brings "Daily-%date%" back.
  task.ZipNameText = task.UserZipName = "Daily-%date%";
  SetDestMode(session, 5);
  EXPECT_EQ(task.ZipNameText, "<root directory>");
  EXPECT_TRUE(StateIs(session.Controls(), "ZipNameEdit", "-e =<root directory>"));
  ui.Expect({"Placeholder", "ptTime", {"PhZipBtn", TAnchorCorner::BottomRight}, true, "%time%"});
  // Cursor 3 has no effect in layout 5: the placeholder goes behind "<root directory>-" and not
  // into the middle of the text.
  InsertZipPlaceholder(session, 3);
  EXPECT_EQ(task.ZipNameText, "<root directory>-%time%");
  EXPECT_EQ(StatesDiff(StatesAfterReload(), session.Controls()), "");
  SetDestMode(session, 4);
  EXPECT_EQ(task.ZipNameText, "Daily-%date%");
  ui.Expect({"Placeholder", "ptTime", {}, true, "%user%"});
  // In layout 4 the cursor counts: position 5 lies just behind "Daily", so "%user%" lands before
  // "-%date%".
  InsertZipPlaceholder(session, 5);
  EXPECT_EQ(task.ZipNameText, "Daily%user%-%date%");
}

// The cases surround the lower limit: 64 KiB is 65536 bytes and is taken, 65535 is one byte short
// and is refused. 4 GiB is 4294967296 and needs the 64-bit shift, while 650 << 20 is 681574400 and
// still fits an int.
TEST_F(MethodHandlersTest, ZipVolumeSizes) {
  struct {
    const char* text;
    bool taken;
    std::int64_t size;
  } cases[] = {
      {"unlimited", true, 0},       {"UNLIMITED", true, 0}, {"64 KiB", true, 65536},
      {"64 KB", false, 0},          {"65535", false, 0},    {"4 GiB", true, std::int64_t{4} << 30},
      {"650 MiB", true, 650 << 20}, {"-1 MiB", false, 0},   {"huge", false, 0},
  };
  for (const auto& c : cases) {
    // Each round starts from a size that no case produces and from the saved status, so a result
    // left over from the round before cannot satisfy the checks.
    task.MaxZipSize = 123456;
    task.EditStatus = TEditStatus::esSaved;
    // The message is queued for refused texts only; a text that is taken must not open a dialog.
    if (!c.taken)
      ui.Expect({"Message", "Invalid size value!", {"cbZipSize", TAnchorCorner::BottomRight}});
    EXPECT_EQ(SetZipSize(session, c.text), c.taken) << c.text;
    // A size that cannot be taken resets the archives to unsplit.
    EXPECT_EQ(task.MaxZipSize, c.taken ? c.size : 0) << c.text;
    EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged) << c.text;
  }
}

// The summary copy and the zip page exclude each other in both directions: ticking the summary
// moves the draft from layout 6 to 0, and going back to the zip page unticks it and restores
// layout 6.
TEST_F(MethodHandlersTest, CompressionAndCopySummary) {
  SetDestMode(session, 6);
  SetCompress(session, true);
  EXPECT_FALSE(task.CompressAsZip);  // no single-file archives in a zip layout
  task.TargetType = TFileSystem::fsNtfs;
  SetCompress(session, false);
  SetCopySummary(session, true);
  EXPECT_EQ(task.DestMode, 0);
  EXPECT_TRUE(task.CopySummary);
  ChooseMethodPage(session, true);
  EXPECT_FALSE(task.CopySummary);
  EXPECT_EQ(task.DestMode, 6);
}

// The reply "ZIP,,JPG" has an empty middle entry. It comes back as "<ohne>" behind the named
// types, not in its old place. The second dialog is cancelled, so the three entries must remain.
TEST_F(MethodHandlersTest, NoCompressionTypes) {
  task.AktNoComp = {"ZIP"};
  ui.Expect({"List",
             "File types not to be compressed|upper",
             {"TypBtn", TAnchorCorner::TopRight},
             true,
             "ZIP,,JPG"});
  EditNoCompTypes(session, {"ZIP", "7Z"});
  EXPECT_EQ(task.AktNoComp, QStringList({"ZIP", "JPG", "<ohne>"}));
  ui.Expect({"List", "", {}, false});
  EditNoCompTypes(session, {});
  EXPECT_EQ(task.AktNoComp.size(), 3);
}

// Answering No must leave encryption and password untouched. Answering Yes clears the
// fixed-password flag and the stored password together with the encryption, so no password stays
// behind in an unencrypted task.
TEST_F(MethodHandlersTest, DisablingEncryptionWithAFixedPassword) {
  task.Encrypt = task.FixPassword = true;
  task.CryptPwd = "secret";
  ui.Expect({"Ask", "Do you really want to disable the encryption?", kPwdButton, false});
  SetEncrypt(session, false);
  EXPECT_TRUE(task.Encrypt);
  EXPECT_EQ(task.CryptPwd, "secret");
  ui.Expect({"Ask", "Do you really want to disable the encryption?", kPwdButton, true});
  SetEncrypt(session, false);
  EXPECT_FALSE(task.Encrypt || task.FixPassword);
  EXPECT_TRUE(task.CryptPwd.isEmpty());
  EXPECT_EQ(StatesDiff(StatesAfterReload(), session.Controls()), "");
}

// EncChg follows from the comparison with LastCrypt: switching encryption on after 0 marks a
// change, after 1 it does not. The first call also takes compare mode 2 back to 0.
TEST_F(MethodHandlersTest, EncryptionOverFtpDropsSizeComparison) {
  task.BuFtp = task.Compress = task.CompressAsZip = true;
  task.CompareMode = 2;
  task.LastCrypt = 0;
  SetEncrypt(session, true);
  EXPECT_EQ(task.CompareMode, 0);
  EXPECT_TRUE(task.EncChg);
  task.LastCrypt = 1;
  SetEncrypt(session, true);
  EXPECT_FALSE(task.EncChg);
}

// Three attempts in a row: a wrong password, a cancelled query and the right password. Only the
// last one may reach the dialog for the new password, and the "8" in its expected text is the
// minimum length set here. The failed check must not mark the draft changed.
TEST_F(MethodHandlersTest, ChangingTheFixedPassword) {
  task.Encrypt = task.FixPassword = true;
  task.CryptPwd = "secret";
  session.Env().MinPasswordLength = 8;
  ui.Expect({"Password", kChangeQuery, kPwdButton, true, "wrong"});
  ui.Expect({"Message", "The entered password is invalid!", kPwdButton});
  EXPECT_FALSE(ChangeFixedPassword(session));
  EXPECT_EQ(task.CryptPwd, "secret");
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
  ui.Expect({"Password", kChangeQuery, kPwdButton, false});
  EXPECT_FALSE(ChangeFixedPassword(session));
  ui.Expect({"Password", kChangeQuery, kPwdButton, true, "secret"});
  ui.Expect({"NewPassword", "File encryption|8", kPwdButton, true, "better-secret"});
  EXPECT_TRUE(ChangeFixedPassword(session));
  EXPECT_EQ(task.CryptPwd, "better-secret");
  // "better-secret" contains "secret", so this one search covers the old and the new password:
  // neither may appear in the recorded dialog lines.
  for (const QString& line : ui.Transcript)
    EXPECT_FALSE(line.contains("secret")) << line.toStdString();
}

// The box may only change together with the password. A cancelled new password leaves it unticked,
// and a wrong current password leaves it ticked with "pw1" still stored.
TEST_F(MethodHandlersTest, FixedPasswordBox) {
  task.Encrypt = true;
  ui.Expect({"NewPassword", "File encryption|0", kPwdButton, false});
  ClickFixPassword(session, true);
  EXPECT_FALSE(task.FixPassword);
  ui.Expect({"NewPassword", "File encryption|0", kPwdButton, true, "pw1"});
  ClickFixPassword(session, true);
  EXPECT_TRUE(task.FixPassword);
  EXPECT_EQ(task.CryptPwd, "pw1");
  ui.Expect({"Password", kRemoveQuery, kPwdButton, true, "pw2"});
  ui.Expect({"Message", "The entered password is invalid!", kPwdButton});
  ClickFixPassword(session, false);
  EXPECT_TRUE(task.FixPassword);
  EXPECT_EQ(task.CryptPwd, "pw1");
  ui.Expect({"Password", kRemoveQuery, kPwdButton, true, "pw1"});
  ClickFixPassword(session, false);
  EXPECT_FALSE(task.FixPassword);
  EXPECT_TRUE(task.CryptPwd.isEmpty());
}

// In automatic mode the length decides: 15 characters give 1 and 16 give 3. A fixed choice ignores
// the length, so ek128 gives 1 even with 16 characters and ek256 gives 3 with an empty password.
TEST_F(MethodHandlersTest, KeyModeByPasswordLength) {
  task.EncKeyLength = TEncKeyLength::ekAuto;
  task.ActPwd = QString(15, u'x');
  EXPECT_EQ(task.AesKeyMode(), 1);
  task.ActPwd = QString(16, u'x');
  EXPECT_EQ(task.AesKeyMode(), 3);
  task.EncKeyLength = TEncKeyLength::ek128;
  EXPECT_EQ(task.AesKeyMode(), 1);
  task.EncKeyLength = TEncKeyLength::ek256;
  task.ActPwd.clear();
  EXPECT_EQ(task.AesKeyMode(), 3);
}

TEST_F(MethodHandlersTest, ComparisonStoresTheSummerTimeChoiceAsConfirmed) {
  task.DstIgnore = 2;
  task.SourceType = TFileSystem::fsExt4;
  task.TargetType = TFileSystem::fsFat;
  const TUiAnchor at{"btnCompare", TAnchorCorner::TopLeft};
  ui.Expect({"Compare", "mode 0 hour 1 size 1", at, true, "", 3, 1});
  EditCompareSettings(session);
  // The automatic choice the user confirmed is stored without its automatic bit.
  EXPECT_EQ(task.DstIgnore, 1);
  EXPECT_EQ(task.CompareMode, 3);
  ui.Expect({"Compare", "mode 3 hour 1 size 1", at, true, "", 3, 0});
  EditCompareSettings(session);
  EXPECT_EQ(task.DstIgnore, 0);
  task.BuFtp = task.Encrypt = true;
  // With encryption over FTP the dialog must be opened with hour and size both 0, although the
  // same draft had 1 for both before.
  ui.Expect({"Compare", "mode 3 hour 0 size 0", at, false});
  EditCompareSettings(session);
}

// The naming dialog depends on the layout: layout 4 expects option 2 without drives, layout 0
// expects option 1 with drives. The synchronisation dialog is told about the FTP target as well.
TEST_F(MethodHandlersTest, SecurityCopyNaming) {
  task.DestMode = 4;
  ui.Expect({"SecNaming", "option 2 drives 0"});
  EditBakNaming(session);
  task.DestMode = 0;
  task.BuFtp = true;
  ui.Expect({"SecNaming", "option 1 drives 1", {}, false});
  EditBakNaming(session);
  ui.Expect({"SyncSecNaming", "ftp 1 drives 1"});
  EditSyncNaming(session);
}

TEST_F(MethodHandlersTest, ChangesAreIgnoredWhileHiddenOrBusy) {
  session.Shown = false;
  SetCompress(session, true);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
  session.Shown = true;
  {
    // The braces around this scope matter: the busy state ends with them, so the last SetCompress
    // counts as a user's change again.
    TEditorSession::TBusyScope busy(session);
    SetCompress(session, false);
    EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
  }
  SetCompress(session, true);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
}
