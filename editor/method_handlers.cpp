/*
 * Applies what the user does on the method pages to the draft task of a TEditorSession. A handler
 * changes the draft, adjusts the settings that depend on it and often ends in Finish, which
 * normalises and marks the change. Choices that bear on the layout go through DestModeChanged,
 * where the rules of the environment may refuse it and a fallback is taken. Questions and messages
 * go through session.Ui(), and the session also remembers the last layout of each page.
 */
#include "editor/method_handlers.h"

#include <algorithm>

#include "editor/settings_rules.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

namespace {

constexpr std::int64_t kMinZipSize = 65536;  // smaller volumes would hold hardly a header
constexpr int kZipFallbackMode = 6;

// Normalize comes first, so that the session is marked as changed only after the draft was
// adjusted. The mark is set even if the value was the same.
void Finish(TEditorSession& session) {
  session.Normalize();
  session.SetChanged();
}

bool IsFatFamily(TFileSystem fs) { return fs == TFileSystem::fsFat || fs == TFileSystem::fsExtFat; }

// The key a session keeps per method page: the layout last chosen on it.
int& PageChoice(TEditorSession& session, bool zip) {
  return zip ? session.ZipLayout : session.SeparateLayout;
}

const TUiAnchor kPasswordButton{QStringLiteral("btnCryptPassword"), TAnchorCorner::TopRight};

// Asks for the current fixed password; true when it was typed correctly. A wrong one is
// reported; a cancelled query says nothing.
bool ConfirmCurrentPassword(TEditorSession& session, const QString& question) {
  const std::optional<QString> typed = session.Ui().AskPassword(
      Tr("Use fixed password"),
      question + QStringLiteral("\r\n") + Tr("Type the current password to confirm the change!"),
      kPasswordButton);
  if (!typed) return false;
  if (*typed == session.Draft().CryptPwd) return true;
  session.Ui().ShowMessage(TMessageKind::mkError, Tr("The entered password is invalid!"),
                           kPasswordButton);
  return false;
}

}  // namespace

void ChooseBackupMode(TEditorSession& session, int index) {
  session.Draft().SetBackupModeIndex(std::clamp(index, 0, 3));
  Finish(session);
}

void SetArchiveBox(TEditorSession& session, TArchiveBox box, bool checked) {
  TBackupTask& t = session.Draft();
  switch (box) {
    case TArchiveBox::abUse:
      t.UseArch = checked;
      // The two dependent options are cleared along with abUse; ticking it again does not bring
      // them back.
      if (!checked) t.ArchBit = t.OnlyArch = false;
      break;
    case TArchiveBox::abReset:
      t.ArchBit = checked;
      break;
    case TArchiveBox::abOnlyArchive:
      t.OnlyArch = checked;
      break;
  }
  Finish(session);
}

void SetDestMode(TEditorSession& session, int destMode) {
  session.Draft().DestMode = std::clamp(destMode, 0, 7);
  // Stored before DestModeChanged, which overwrites it if the layout is refused.
  PageChoice(session, destMode >= kFirstZipDestMode) = session.Draft().DestMode;
  DestModeChanged(session);
}

void ChooseMethodPage(TEditorSession& session, bool zip) {
  // A zip layout and CopySummary exclude each other; SetCopySummary does the reverse and leaves
  // the zip layout.
  if (zip) session.Draft().CopySummary = false;
  SetDestMode(session, PageChoice(session, zip));
}

void DestModeChanged(TEditorSession& session) {
  TBackupTask& t = session.Draft();
  const QString refusal = session.Env().MethodRules ? session.Env().MethodRules(t) : QString();
  if (!refusal.isEmpty()) {
    session.Ui().ShowMessage(TMessageKind::mkWarning, refusal,
                             {QStringLiteral("pcMethod"), TAnchorCorner::TopLeft});
    t.DestMode = t.IsZipLayout() ? kZipFallbackMode : 0;
    // The fallback is remembered too, or returning to the page would bring the refused layout up
    // again.
    PageChoice(session, t.IsZipLayout()) = t.DestMode;
  }
  if (IsLockedMode(t)) t.SyncMode = 0;
  // The first zip layout may keep BakFiles, hence > here and >= for SyncFiles.
  if (t.DestMode > kFirstZipDestMode) t.BakFiles = false;
  if (t.DestMode >= kFirstZipDestMode) t.SyncFiles = false;
  Finish(session);
}

bool SetZipSize(TEditorSession& session, const QString& text) {
  TBackupTask& t = session.Draft();
  const std::int64_t before = t.MaxZipSize;
  // Stays 0, meaning unsplit, when the word "unlimited" is typed. A typed size of 0 is refused
  // like others under 65536.
  std::int64_t size = 0;
  if (text.trimmed().compare(Tr("unlimited"), Qt::CaseInsensitive) != 0 &&
      (!StrToSize(text.trimmed(), size) || size < kMinZipSize)) {
    session.Ui().ShowMessage(TMessageKind::mkError, Tr("Invalid size value!"),
                             {QStringLiteral("cbZipSize"), TAnchorCorner::BottomRight});
    // A size that cannot be taken leaves the archives unsplit, not at an older size the
    // user meant to replace.
    t.MaxZipSize = 0;
    session.Normalize();
    if (before != 0) session.SetChanged();
    return false;
  }
  t.MaxZipSize = size;
  session.Normalize();
  // Compared after Normalize, so typing the size already in force does not mark the task as
  // changed.
  if (t.MaxZipSize != before) session.SetChanged();
  return true;
}

void InsertZipPlaceholder(TEditorSession& session, qsizetype cursor) {
  const std::optional<QString> placeholder = session.Ui().ChoosePlaceholder(
      QStringLiteral("ptTime"), {QStringLiteral("PhZipBtn"), TAnchorCorner::BottomRight});
  if (!placeholder) return;
  TBackupTask& t = session.Draft();
  // For this layout the name is replaced as a whole; elsewhere the placeholder goes in at the
  // cursor, which is held within the text, so 10 in a name of 4 characters appends.
  if (t.DestMode == kZipPerRootDestMode)
    t.ZipNameText = Tr("<root directory>") + u'-' + *placeholder;
  else
    t.ZipNameText.insert(std::clamp<qsizetype>(cursor, 0, t.ZipNameText.size()), *placeholder);
  Finish(session);
}

void SetCompress(TEditorSession& session, bool checked) {
  session.Draft().Compress = checked;
  session.Draft().CompressAsZip = checked;
  Finish(session);
}

void SetCompressAsZip(TEditorSession& session, bool checked) {
  if (session.UpdateBusy()) return;
  session.Draft().CompressAsZip = checked;
  // Finish alone would not do: the rules judge the layout again under the new setting and may
  // replace it.
  DestModeChanged(session);
}

void EditNoCompTypes(TEditorSession& session, const QStringList& programDefaults) {
  QStringList list = session.Draft().AktNoComp;
  if (!session.Ui().EditList(list, Tr("File types not to be compressed"), Tr("Type"),
                             programDefaults, true,
                             {QStringLiteral("TypBtn"), TAnchorCorner::TopRight}))
    return;
  // However many empty entries there are, one kNoExtType at the end replaces them: "zip", "", ""
  // gives "zip" and the marker.
  if (list.removeAll(QString()) > 0) list << QString::fromUtf16(kNoExtType);
  session.Draft().AktNoComp = list;
  Finish(session);
}

void SetCopySummary(TEditorSession& session, bool checked) {
  TBackupTask& t = session.Draft();
  t.CopySummary = checked;
  if (checked && t.IsZipLayout()) {
    t.DestMode = session.SeparateLayout;
    DestModeChanged(session);
    return;
  }
  Finish(session);
}

void SetEncrypt(TEditorSession& session, bool checked) {
  TBackupTask& t = session.Draft();
  // Only a stored password calls for the question, because it is deleted with the encryption. A
  // refusal returns before anything is changed.
  if (!checked && !t.CryptPwd.isEmpty()) {
    if (!session.Ui().Ask(Tr("Do you really want to disable the encryption?"), kPasswordButton))
      return;
    t.CryptPwd.clear();
    t.FixPassword = false;
  }
  t.Encrypt = checked;
  if (checked && t.BuFtp && t.Compress && t.CompareMode > 1) t.CompareMode = 0;
  // True if encryption now differs from LastCrypt: with LastCrypt 1, unticking sets EncChg and
  // ticking again clears it.
  if (t.CompressAsZip) t.EncChg = t.Encrypt != (t.LastCrypt != 0);
  Finish(session);
}

void SetKeyLength(TEditorSession& session, TEncKeyLength length) {
  session.Draft().EncKeyLength = length;
  session.SetChanged();
}

// The old password stays in force until both dialogs have succeeded; false means it was not
// replaced.
bool ChangeFixedPassword(TEditorSession& session) {
  if (!ConfirmCurrentPassword(session, Tr("Do you really want to change the password?")))
    return false;
  const std::optional<QString> fresh = session.Ui().AskNewPassword(
      Tr("File encryption"), session.Env().MinPasswordLength, kPasswordButton);
  if (!fresh) return false;
  session.Draft().CryptPwd = *fresh;
  session.SetChanged();
  return true;
}

void ClickFixPassword(TEditorSession& session, bool checked) {
  TBackupTask& t = session.Draft();
  const bool wasChecked = t.FixPassword;
  // A stored password guards the box in both directions; after a failed confirmation it is still
  // there, so FixPassword goes back to true.
  if (!t.CryptPwd.isEmpty() &&
      !ConfirmCurrentPassword(session, Tr("Do you really want to remove the password?"))) {
    t.FixPassword = !t.CryptPwd.isEmpty();
    return;
  }
  QString password;
  if (!wasChecked && checked) {
    const std::optional<QString> fresh = session.Ui().AskNewPassword(
        Tr("File encryption"), session.Env().MinPasswordLength, kPasswordButton);
    if (!fresh) {
      t.FixPassword = false;
      return;
    }
    password = *fresh;
  }
  // Empty unless a new password was just chosen, so unticking deletes the stored one.
  t.CryptPwd = password;
  t.FixPassword = checked;
  Finish(session);
}

void EditCompareSettings(TEditorSession& session) {
  TBackupTask& t = session.Draft();
  const bool automatic = (t.DstIgnore & 2) != 0;
  const bool fat = IsFatFamily(t.SourceType) || IsFatFamily(t.TargetType);
  // In automatic mode the types must differ and one be of the FAT family: fsFat to fsExtFat gives
  // 1, fsFat to fsFat gives 0. Otherwise bit 0 is the fixed choice.
  const int ignoreHour =
      automatic ? (t.SourceType != t.TargetType && fat ? 1 : 0) : (t.DstIgnore & 1);
  TCompareSettings settings{t.CompareMode, t.DeltaTime, ignoreHour,
                            !(t.BuFtp && (t.Compress || t.Encrypt))};
  if (!session.Ui().EditCompare(settings, {QStringLiteral("btnCompare"), TAnchorCorner::TopLeft}))
    return;
  t.CompareMode = settings.CompareMode;
  t.DeltaTime = settings.DeltaTime;
  // The choice made is stored as made: an automatic choice the user confirmed becomes a
  // fixed one, so that the task no longer changes with the drives it meets.
  t.DstIgnore = settings.IgnoreHour;
  session.SetChanged();
}

void SetKeepBak(TEditorSession& session, bool checked) {
  session.Draft().BakFiles = checked;
  Finish(session);
}

void SetKeepSync(TEditorSession& session, bool checked) {
  session.Draft().SyncFiles = checked;
  Finish(session);
}

void EditBakNaming(TEditorSession& session) {
  TBackupTask& t = session.Draft();
  // FTP takes precedence over the layout: 1 for FTP, 2 for the first zip layout, 0 otherwise.
  const int option = t.BuFtp ? 1 : t.DestMode == kFirstZipDestMode ? 2 : 0;
  if (session.Ui().EditSecNaming(t.BakSec, option, t.DestMode == 0)) session.SetChanged();
}

void EditSyncNaming(TEditorSession& session) {
  TBackupTask& t = session.Draft();
  if (session.Ui().EditSyncSecNaming(t.SyncSec, t.BuFtp, t.DestMode == 0)) session.SetChanged();
}
