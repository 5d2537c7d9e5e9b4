/*
 * Turns the switches of a task into the small numbers that are stored or shown, and back, and
 * keeps the list of source folders with their counts. The counts have a saved twin in every entry:
 * RestoreDirCounts is only meaningful after SaveDirCounts has filled it.
 */
#include "task/backup_task.h"

#include <cmath>

TBackupTask::TBackupTask(TDateTime today) : NewPeriod(DefaultNewPeriod(today)) {
  CmdTmPeriod.Mode = TTimeMode::tmOff;
}

TTimePeriod TBackupTask::DefaultNewPeriod(TDateTime today) {
  // Dropping the time of day makes both bounds whole days: 45000.75 gives 43539 to 45000, where
  // 1461 is four years of 365 days and one leap day.
  const TDateTime day = std::floor(today);
  TTimePeriod period;
  period.Mode = TTimeMode::tmAll;
  period.TmRef = TTimeRef::trModify;
  period.DayTime = 0.25;
  period.Dat1 = day - 1461;
  period.Dat2 = day;
  return period;
}

void TBackupTask::SaveDirCounts() {
  for (auto& dir : Dirs) {
    dir->SCount = dir->ICount;
    dir->SBytes = dir->IBytes;
    dir->SSyncCount = dir->SyncCount;
  }
}

void TBackupTask::RestoreDirCounts() {
  for (auto& dir : Dirs) {
    dir->ICount = dir->SCount;
    dir->IBytes = dir->SBytes;
    dir->SyncCount = dir->SSyncCount;
  }
}

void TBackupTask::ClearDirList() {
  // ExtList points at an entry that Dirs owns, so it is reset before the entries go.
  ExtList = nullptr;
  Dirs.clear();
  SortDirs = false;
}

TExtensionList& TBackupTask::AddDir(std::unique_ptr<TExtensionList> entry) {
  Dirs.push_back(std::move(entry));
  // The reference outlives later growth of the vector, because only the pointers move.
  return *Dirs.back();
}

int TBackupTask::BackupModeIndex() const {
  // ClearDest without either archive switch shows as "Update".
  return ClearDest ? (UseArch ? 2 : 0) | (ArchBit ? 1 : 0) : 0;
}

// Bit 1 is UseArch and bit 0 ArchBit: 3 sets all three switches, 2 leaves ArchBit off, and 0
// clears them, so 0 to 3 read back unchanged.
void TBackupTask::SetBackupModeIndex(int index) {
  ClearDest = index > 0;
  UseArch = (index & 2) != 0;
  ArchBit = (index & 1) != 0;
}

int TBackupTask::EncryptSetting() const {
  if (!Encrypt) return 0;
  switch (EncKeyLength) {
    case TEncKeyLength::ek128:
      return 2;
    case TEncKeyLength::ek256:
      return 3;
    default:
      return 1;
  }
}

QString TBackupTask::ZipNamePattern() const {
  if (DestMode == kZipPerRootDestMode || ZipNameText.isEmpty() || ZipNameText.startsWith(u'<'))
    return UserZipName;
  return ZipNameText;
}

int TBackupTask::AesKeyMode() const {
  switch (EncKeyLength) {
    case TEncKeyLength::ek128:
      return 1;
    case TEncKeyLength::ek256:
      return 3;
    default:
      // ActPwd must be set before this: 15 characters give mode 1, 16 give mode 3.
      return ActPwd.size() < 16 ? 1 : 3;
  }
}

// Switching encryption off also returns the key length to automatic.
void TBackupTask::SetEncryptSetting(int value) {
  Encrypt = value > 0;
  EncKeyLength = value == 2   ? TEncKeyLength::ek128
                 : value == 3 ? TEncKeyLength::ek256
                              : TEncKeyLength::ekAuto;
}
