/*
 * Turns the keys of a task file into the texts and images of a start dialog. ReadStartView opens
 * the file once and hands the same reader to the helpers, each of which fills its own fields of
 * one TStartView. The schedule comes from a second file: its slots are searched for the task's
 * name, and only a slot that matches is loaded. Missing keys fall back to defaults, so a nearly
 * empty task file still gives a view. StartDialogHeight is separate arithmetic.
 */
#include "editor/start_view.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "foundation/auto_task.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "task/ftp_params.h"
#include "task/shown_date_text.h"

namespace {

const QString kGlobal = QStringLiteral("Global");
// An external program's wait bits: switched on.
constexpr int kProgramOn = 0x2000;
// At most this many automatic schedules are looked at.
constexpr int kAutoSlots = 16;

void ShowProcessing(const TMemIniFile& ini, TStartView& view) {
  // Encrypt is a number, not a switch: every value from 1 up counts, so Encrypt=3 shows as
  // encrypted. With neither key set the view keeps kNone and an empty hint.
  const bool encrypted = ini.ReadInteger(kGlobal, QStringLiteral("Encrypt"), 0) >= 1;
  const bool compressed = ini.ReadBool(kGlobal, QStringLiteral("Compress"), false);
  if (compressed && !encrypted) {
    view.process = TStartImage::kCompress;
    view.processHint = Tr("Compress files");
  } else if (compressed) {
    view.process = TStartImage::kCompressEncrypt;
    view.processHint = Tr("Encrypt and compress files");
  } else if (encrypted) {
    view.process = TStartImage::kEncrypt;
    view.processHint = Tr("Encrypt files");
  }
}

void ShowSchedule(const QString& settingsFile, const QString& taskFile, TStartView& view) {
  const int slot = FindAutoTaskInIni(settingsFile, taskFile);
  if (slot < 0) return;
  const TMemIniFile ini(settingsFile);
  const QString section = QStringLiteral("AutoTask") + QString::number(slot);
  TAutoTask task(ini.ReadString(section, QStringLiteral("Name"), QString()));
  task.LoadFromIni(ini, section);
  // A schedule that is switched off is still shown, with its own image; kNone is left for a task
  // without a slot.
  view.schedule = task.IsActive() ? TStartImage::kScheduleActive : TStartImage::kScheduleInactive;
  view.scheduleHint =
      Tr("Time schedule for backup") + QStringLiteral(": ") + task.GetScheduleDesc();
}

void ShowDestination(const QString& taskFile, const TMemIniFile& ini, TStartView& view) {
  QString zip;
  // Layouts from 4 up write a zip file. "Photos" becomes "Photos.zip", while "Photos.ZIP" stays as
  // it is. Below 4 the name stays empty, which tells the code further down to add nothing.
  if (ini.ReadInteger(kGlobal, QStringLiteral("DestMode"), 0) >= 4) {
    zip = ini.ReadString(kGlobal, QStringLiteral("ZipName"), DefaultZipName());
    if (!zip.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive)) zip += QStringLiteral(".zip");
  }
  if (ini.ReadBool(kGlobal, QStringLiteral("FtpBackup"), false)) {
    view.destination = GetTaskFtpUrl(taskFile);
    if (!zip.isEmpty()) view.destination += u'/' + zip;
  } else {
    view.destination = ini.ReadString(kGlobal, QStringLiteral("Destination"), QString());
    // JoinPath copes with a folder that already ends in a slash: "/b/" and "Photos.ZIP" give
    // "/b/Photos.ZIP".
    if (!zip.isEmpty()) view.destination = JoinPath(view.destination, zip);
  }
  view.destinationTip =
      Tr("Directories to be backed up") + QStringLiteral(":\r\n") + TaskSummary(ini);
}

}  // namespace

int FindAutoTaskInIni(const QString& settingsFile, const QString& taskFile) {
  if (!QFileInfo::exists(settingsFile)) return -1;
  const TMemIniFile ini(settingsFile);
  // The count in the file is capped: with TaskCount=40 slots 0 to 15 are searched, and with 0 or a
  // negative count none.
  const int count = std::min(
      ini.ReadInteger(QStringLiteral("Config"), QStringLiteral("TaskCount"), 0), kAutoSlots);
  for (int slot = 0; slot < count; ++slot) {
    const QString name = ini.ReadString(QStringLiteral("AutoTask") + QString::number(slot),
                                        QStringLiteral("Name"), QString());
    // An empty slot name never matches, not even an empty taskFile. When two slots name the same
    // file, the lower one wins.
    if (!name.isEmpty() && name.compare(taskFile, Qt::CaseInsensitive) == 0) return slot;
  }
  return -1;
}

TStartView ReadStartView(const QString& taskFile, const QString& settingsFile) {
  TStartView view;
  const TMemIniFile ini(taskFile);
  view.note = ini.ReadString(kGlobal, QStringLiteral("Note"), QString()).replace(u'#', u'"');
  // The check matters because splitting an empty string yields one empty part, which would count
  // as a note line.
  if (!view.note.isEmpty()) view.noteLines = view.note.split(u',');
  ShowProcessing(ini, view);
  ShowSchedule(settingsFile, taskFile, view);
  // One bit in either value is enough: 8192 is 0x2000 and sets the mark, while 1 and 4096 combine
  // to 0x1001 and do not.
  view.external = ((ini.ReadInteger(kGlobal, QStringLiteral("PreWait"), 0) |
                    ini.ReadInteger(kGlobal, QStringLiteral("PostWait"), 0)) &
                   kProgramOn) != 0;
  view.mail = ini.ReadInteger(kGlobal, QStringLiteral("SendMail"), 0) > 0;
  view.security = ini.ReadBool(kGlobal, QStringLiteral("SyncFiles"), false) ||
                  ini.ReadBool(kGlobal, QStringLiteral("BakFiles"), false);
  ShowDestination(taskFile, ini, view);
  // ZipSize is read as text and converted to 64 bits, so it may exceed the range of an int; a
  // missing or malformed value becomes 0.
  view.method = Tr("Method: ") +
                DestinationModeText(
                    ini.ReadInteger(kGlobal, QStringLiteral("DestMode"), 0),
                    ini.ReadString(kGlobal, QStringLiteral("ZipSize"), QString()).toLongLong());
  view.mode = TaskModeSummary(ini);
  const QString last = ini.ReadString(kGlobal, QStringLiteral("LastBackup"), QString());
  if (!last.isEmpty()) view.lastBackup = Tr("Last backed up:") + u' ' + ShownDateTimeText(last);
  return view;
}

int StartDialogHeight(int panels, int lineCount, int lineHeight, double scale) {
  // Each margin is rounded by itself before it is multiplied. At scale 1.25 the gap of 2 becomes
  // 3, so four lines add 12 pixels of gap, not 10. panels and lineHeight are used unscaled and
  // must already be in the dialog's pixels.
  const auto scaled = [scale](int pixels) { return static_cast<int>(std::lround(pixels * scale)); };
  if (lineCount <= 0) return panels + scaled(5);
  return panels + scaled(15) + lineCount * (scaled(2) + lineHeight) + scaled(4);
}
