/*
 * Turns a backup task and its environment into the state of the editor's controls: enabled,
 * ticked, visible and shown value. DeriveControls copies the task flags listed in kBoxes into a
 * fresh TRuleContext, passes it through seven rule functions and returns the collected states; it
 * only reads the task. NormalizeDraft goes the other way, storing the derived ticks in the task
 * through the same table until they settle. The rules share one set of states, so a rule that
 * reads a tick depends on what ran before it, and moving a call or a line can change the outcome.
 */
#include "editor/settings_rules.h"

#include "backup/copy_decision.h"
#include "foundation/program_texts.h"
#include "foundation/translate.h"

namespace {

// The check boxes whose state is a task flag.
struct TBoxField {
  const char* Control;
  bool TBackupTask::*Field;
};

// The table works in both directions: DeriveControls seeds the ticks from these fields and
// NormalizeDraft stores the ticks back. A control missing here can still be set by a rule, but
// NormalizeDraft does not store its tick.
constexpr TBoxField kBoxes[] = {
    {"cbUseVss", &TBackupTask::UseVss},
    {"cbSourceDelete", &TBackupTask::DeleteFile},
    {"cbVerify", &TBackupTask::Verify},
    {"cbCopySummary", &TBackupTask::CopySummary},
    {"cbCopyAltStreams", &TBackupTask::CopyAltStreams},
    {"cbCopyPermissions", &TBackupTask::CopyPermissions},
    {"cbCreationTime", &TBackupTask::CreationTime},
    {"cbNoAttributes", &TBackupTask::CopyNoAttributes},
    {"cbEmptyDirs", &TBackupTask::EmptyDirs},
    {"KeepBakCB", &TBackupTask::BakFiles},
    {"KeepSyncCB", &TBackupTask::SyncFiles},
    {"cbSyncRecycle", &TBackupTask::UseRecycler},
    {"rbSyncBefore", &TBackupTask::SyncBefore},
    {"cbCompress", &TBackupTask::Compress},
    {"cbZipCompress", &TBackupTask::CompressAsZip},
    {"cbEncrypt", &TBackupTask::Encrypt},
    {"cbEncNames", &TBackupTask::EncryptFilenames},
    {"cbFixPwd", &TBackupTask::FixPassword},
    {"cbFollowJunction", &TBackupTask::FollowJunctions},
    {"UseArchivCB", &TBackupTask::UseArch},
    {"ResArchivCB", &TBackupTask::ArchBit},
    {"cbArchFile", &TBackupTask::OnlyArch},
};

// The position in this list is the DestMode value the button stands for, so the order is fixed and
// MethodControls loops over exactly these eight names.
const char* const kMethodButtons[] = {"rbDrives", "rbOrigin",  "rbOneDir", "rbRoot",
                                      "rbOneZip", "rbZipRoot", "rbZipDir", "rbZipOrg"};

// The rules read and untick through one context, so that a later rule sees what an
// earlier one unticked.
struct TRuleContext {
  // Task and environment are held by reference, so a context must not outlive them. DeriveControls
  // supplies the first three members; zip, separate and local are then computed, which is why t
  // and zip stand before the members that read them.
  const TBackupTask& t;
  const TEditorEnv& env;
  TControlStates s;
  bool zip = t.IsZipLayout();
  bool separate = !zip;
  bool local = !t.BuFtp;

  bool Checked(const char* name) { return s[QString::fromLatin1(name)].Checked; }
  // Enables or disables a check box; a disabled box is unticked unless keep says no.
  void Box(const char* name, bool enabled, bool untick = true) {
    TControlState& c = s[QString::fromLatin1(name)];
    c.Enabled = enabled;
    if (!enabled && untick) c.Checked = false;
  }
  void Show(const char* name, bool visible) { s[QString::fromLatin1(name)].Visible = visible; }
  // The file-system options keep their stored state while the destination is unknown.
  bool UntickFsOption() const { return t.TargetType != TFileSystem::fsNotAvail; }
};

// One layout button is ticked while DestMode is 0 to 7; with another value all eight stay
// unticked.
void MethodControls(TRuleContext& c) {
  for (int i = 0; i < 8; ++i)
    c.s[QString::fromLatin1(kMethodButtons[i])].Checked = c.t.DestMode == i;
  c.s[QStringLiteral("rbSingle")].Checked = c.separate;
  c.s[QStringLiteral("rbZip")].Checked = c.zip;
  c.s[QStringLiteral("pcMethod")].Value = c.zip ? QStringLiteral("1") : QStringLiteral("0");
  TControlState& mode = c.s[QStringLiteral("BuModeCB")];
  mode.Value = QString::number(ShownModeIndex(c.t));
  mode.Enabled = !IsLockedMode(c.t);
  c.Box("cbFollowJunction", (c.t.DestMode == 0 || c.t.DestMode == 6) && c.local);
}

void ShadowAndEncryption(TRuleContext& c) {
  // This has to run before OptionControls, which reads cbUseVss for the source deletion box: a
  // shadow copy unticked here no longer blocks that option.
  c.Box("cbUseVss", c.env.SourcesOnOneDrive && c.t.SourceType == TFileSystem::fsBTRFS &&
                        c.env.SnapshotProvider && c.env.SnapshotRight);
  c.s[QStringLiteral("paTaskLog")].Value = Tr("Log: ") + LogModeText(c.t.TaskProtMode);
  // This still sees the stored tick, because FileSystemOptions runs later. With CopySummary stored
  // and an ext4 destination, the first derivation locks the encryption controls and then unticks
  // the summary; once NormalizeDraft has stored that, the next derivation unlocks them.
  const bool noSummary = !c.Checked("cbCopySummary");
  const bool encrypt = c.Checked("cbEncrypt");
  c.s.Enable({"cbEncrypt", "rbEnc128", "rbEnc256", "rbEncAuto", "cbEncNames"}, noSummary);
  c.Box("cbFixPwd", encrypt);
  // Missing encryption has already unticked the box through Box. The document summary, in
  // contrast, only locks it and leaves the tick.
  c.s[QStringLiteral("cbFixPwd")].Enabled = noSummary && encrypt;
  c.s[QStringLiteral("btnCryptPassword")].Enabled = noSummary && encrypt && c.Checked("cbFixPwd");
  c.s[QStringLiteral("rbEncAuto")].Checked = c.t.EncKeyLength == TEncKeyLength::ekAuto;
  c.s[QStringLiteral("rbEnc128")].Checked = c.t.EncKeyLength == TEncKeyLength::ek128;
  c.s[QStringLiteral("rbEnc256")].Checked = c.t.EncKeyLength == TEncKeyLength::ek256;
}

void ZipNameControls(TRuleContext& c) {
  c.Show("ZipNameEdit", c.zip);
  c.Show("PhZipBtn", c.zip);
  const bool perRoot = c.t.DestMode == kZipPerRootDestMode;
  c.s[QStringLiteral("ZipNameEdit")].Enabled = !perRoot;
  c.s[QStringLiteral("ZipNameEdit")].Value = c.t.ZipNameText;
  c.s[QStringLiteral("PhZipBtn")].Enabled = !perRoot;
  c.s[QStringLiteral("cbZipSize")].Value = QString::number(c.t.MaxZipSize);
}

// The options a file system decides; shared by the option rows and the processing rows.
void FileSystemOptions(TRuleContext& c) {
  // Compression rules out the summary and the alternate streams, encryption rules out only the
  // summary, and the permissions depend on neither. While the target type is fsNotAvail the ticks
  // survive, whichever condition disabled the box.
  const bool base = c.separate && c.local;
  const bool compress = c.Checked("cbCompress");
  c.Box("cbCopySummary",
        base && c.t.TargetType == TFileSystem::fsNtfs && !c.Checked("cbEncrypt") && !compress,
        c.UntickFsOption());
  c.Box("cbCopyAltStreams", base && c.env.AltStreamsKept && !compress, c.UntickFsOption());
  c.Box("cbCopyPermissions", base && KeepsPermissions(c.t.TargetType), c.UntickFsOption());
}

void OptionControls(TRuleContext& c) {
  c.Show("gbIllegalChars", c.local);
  c.Show("cbZipCompress", c.separate && c.Checked("cbCompress"));
  // A first setting that later lines partly replace: cbVerify and paDriveId are enabled again for
  // FTP too, and the boxes passed to Box get their own conditions. cbEmptyDirs keeps this one, so
  // with FTP it is disabled but stays ticked if it was.
  c.s.Enable({"cbVerify", "cbSourceDelete", "cbCopySummary", "cbCopyAltStreams",
              "cbCopyPermissions", "cbCreationTime", "cbNoAttributes", "cbEmptyDirs", "paDriveId"},
             c.local);
  const bool structured = IsStructured(c.t);
  c.s.Enable({"cbSync", "cbSyncRecycle", "rbSyncBefore", "rbSyncAfter", "KeepBakCB", "BakNameBtn",
              "KeepSyncCB", "SyncNameBtn"},
             structured);
  c.s.Enable({"cbVerify", "paDriveId"}, true);
  c.Show("paDriveId", c.t.DestMode == 0 || c.t.DestMode == 6);
  FileSystemOptions(c);
  c.Box("cbSourceDelete", !c.Checked("cbUseVss"));
  c.Box("cbCreationTime", c.separate && c.local);
  c.Show("cbNoAttributes", c.separate && c.local);
  const bool syncOn = c.t.SyncMode != 0;
  // Apart from the structured layouts, one local zip qualifies as long as it is not split: with
  // MaxZipSize 0 the box is free, with 65536 it is disabled and unticked.
  c.Box("KeepBakCB",
        structured || (c.t.DestMode == kFirstZipDestMode && c.t.MaxZipSize == 0 && c.local));
  // Reads back the Enabled value that the Enable call above took from structured, so it must stay
  // below that call.
  c.Box("KeepSyncCB", c.s[QStringLiteral("KeepSyncCB")].Enabled && syncOn);
  // KeepSyncCB is read after the line above may have unticked it. If both boxes are still ticked
  // at this point and the destination type is known, the security copies win and the Trash box is
  // unticked.
  c.Box("cbSyncRecycle",
        c.local && syncOn && !c.Checked("KeepSyncCB") && TrashAllowed(c.t.TargetType),
        c.UntickFsOption());
  c.s[QStringLiteral("BakNameBtn")].Enabled = c.Checked("KeepBakCB");
  c.s[QStringLiteral("SyncNameBtn")].Enabled = c.Checked("KeepSyncCB");
  c.s.Enable({"rbSyncBefore", "rbSyncAfter"}, syncOn);
}

void ProcessingControls(TRuleContext& c) {
  const bool encrypt = c.Checked("cbEncrypt");
  c.Show("paEncOptions", encrypt);
  // Narrows the value set by ShadowAndEncryption: encrypted names need a zip layout as well as an
  // unlocked encryption panel.
  c.s[QStringLiteral("cbEncNames")].Enabled = c.s[QStringLiteral("cbEncNames")].Enabled && c.zip;
  c.Show("paZipOptions", c.zip);
  if (c.zip) c.Box("cbZipCompress", false);
  TControlState& compress = c.s[QStringLiteral("cbCompress")];
  if (c.separate) {
    compress.Enabled = !(c.Checked("cbZipCompress") && encrypt);
  } else {
    compress.Enabled = !encrypt;
    // Of all the rules, this one alone sets a tick that kBoxes stores. An encrypted zip is
    // therefore saved as compressed even if the draft had Compress off.
    if (!compress.Enabled) compress.Checked = true;
  }
  const bool noCompShown = compress.Checked && compress.Enabled;
  for (const char* name : {"lblNoComp", "NoCompList", "TypBtn"}) c.Show(name, noCompShown);
  c.s[QStringLiteral("NoCompList")].Value = c.t.AktNoComp.join(u',');
  c.Show("cbZipCompress", c.separate && compress.Checked);
  FileSystemOptions(c);
}

void ArchiveControls(TRuleContext& c) {
  const bool useArch = c.Checked("UseArchivCB");
  // A zip layout also has a shown index above 0, namely 1. The test for separate files sends it to
  // the other branch, where the archive boxes stay usable.
  if (ShownModeIndex(c.t) > 0 && c.separate) {
    c.s.Enable({"UseArchivCB", "ResArchivCB"}, false);
    c.Show("ResArchivCB", true);
    c.Show("cbArchFile", false);
    c.Show("btnCompare", false);
  } else {
    c.s.Enable({"UseArchivCB", "ResArchivCB"}, true);
    c.Show("ResArchivCB", useArch || c.zip);
    c.Show("btnCompare", !useArch && c.separate);
    c.Show("cbArchFile", c.separate);
  }
  c.Show("miPreview", (useArch && (c.Checked("cbArchFile") || c.t.ClearDest)) || c.zip);
  c.s[QStringLiteral("cbSync")].Value = QString::number(c.t.SyncMode);
  c.s[QStringLiteral("rbSyncAfter")].Checked = !c.Checked("rbSyncBefore");
}

// The boxes of the external programs show their switch bit and their command as hint;
// the mail box shows whether a report is sent.
void RunOptionControls(TRuleContext& c) {
  for (const auto& [name, prog] :
       {std::pair{"cbPreC", &c.t.BuPreCmd}, std::pair{"cbPostC", &c.t.BuPostCmd}}) {
    TControlState& box = c.s[QString::fromLatin1(name)];
    // The other bits of Wait do not affect the tick, and the command is shown even while this bit
    // is off.
    box.Checked = (prog->Wait & TExternalProg::kProgActive) != 0;
    box.Value = prog->Command;
  }
  c.s[QStringLiteral("cbMail")].Checked = c.t.MailMode != TMailMode::mmNone;
}

}  // namespace

bool IsLockedMode(const TBackupTask& task) {
  return task.IsZipLayout() || (task.DestMode == 2 && task.Dirs.size() > 1);
}

int ShownModeIndex(const TBackupTask& task) {
  if (task.IsZipLayout()) return 1;
  // After the zip test a lock can only mean layout 2 with several sources, so a stored mode 2 with
  // two sources is shown as 0.
  if (IsLockedMode(task)) return 0;
  return task.BackupModeIndex();
}

bool IsStructured(const TBackupTask& task) {
  const int m = task.DestMode;
  // The source count matters although the mode is tested below: layout 2 with two sources is
  // locked at index 0 and would otherwise pass as structured.
  const bool layout = m == 0 || m == 1 || m == 3 || (m == 2 && task.Dirs.size() <= 1);
  return layout && ShownModeIndex(task) == 0;
}

bool TrashAllowed(TFileSystem fs) {
  return fs != TFileSystem::fsNotAvail && fs != TFileSystem::fsRemote && fs != TFileSystem::fsFat &&
         fs != TFileSystem::fsExtFat;
}

TControlStates DeriveControls(const TBackupTask& task, const TEditorEnv& env) {
  TRuleContext c{task, env, {}};
  for (const TBoxField& box : kBoxes)
    c.s[QString::fromLatin1(box.Control)].Checked = task.*box.Field;
  MethodControls(c);
  ShadowAndEncryption(c);
  ZipNameControls(c);
  OptionControls(c);
  ProcessingControls(c);
  ArchiveControls(c);
  RunOptionControls(c);
  return c.s;
}

void NormalizeDraft(TBackupTask& task, const TEditorEnv& env) {
  if (task.ClearDest && !task.IsZipLayout()) {
    // A draft whose mode index is 0 loses ClearDest and keeps its SyncMode; a higher index keeps
    // ClearDest and sets SyncMode to 0. Zip layouts are left as they are.
    task.ClearDest = task.BackupModeIndex() > 0;
    if (task.ClearDest) task.SyncMode = 0;
  }
  const QString rootName = Tr("<root directory>");
  if (task.DestMode == kZipPerRootDestMode) {
    // A leading < marks the fixed text. Testing for it keeps a second run from copying that text
    // over the user's own name, which waits in UserZipName until another zip layout puts it back.
    if (!task.ZipNameText.startsWith(u'<')) {
      task.UserZipName = task.ZipNameText;
      task.ZipNameText = rootName;
    }
  } else if (task.IsZipLayout() && task.ZipNameText.startsWith(u'<')) {
    task.ZipNameText = task.UserZipName;
  }
  // Unticking one box can free or lock another (shadow copy and source deletion,
  // compression and the file-system options), so the rules run until nothing changes.
  for (int pass = 0; pass < 3; ++pass) {
    const TControlStates states = DeriveControls(task, env);
    bool changed = false;
    for (const TBoxField& box : kBoxes) {
      const bool checked = states.at(QString::fromLatin1(box.Control)).Checked;
      changed = changed || task.*box.Field != checked;
      task.*box.Field = checked;
    }
    if (!changed) break;
  }
}
