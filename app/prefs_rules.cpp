/*
 * Each function works on its arguments alone and keeps no state. SplitLogMode and BuildLogMode
 * form a pair but not exact inverses, as flags that do not fit the level are dropped when the mode
 * is rebuilt.
 */
#include "app/prefs_rules.h"

#include <QStringList>
#include <cmath>

QString DefaultNoCompressList() {
  return QStringLiteral(
      "7z,ace,arc,arj,bz2,cab,docx,epub,gif,gz,gze,jpeg,jpg,lha,lzh,mp3,mp4,mpg,odg,odp,ods,odt,"
      "otp,ots,ott,pdf,png,pptx,rar,webm,webp,xlsm,xlsx,xpi,zip,zipx");
}

// The division drops the remainder: 1500 bytes show as 1 KiB and would be stored back as 1024.
int BufferKiB(int bytes) { return bytes / 1024; }

int BufferBytes(int kib) { return kib * 1024; }

double MarginCm(int stored) { return stored / 100.0; }

// Rounding matters because 1.15 * 100.0 comes out just below 115, and a plain cast would store
// 114.
int MarginStored(double cm) { return static_cast<int>(std::lround(cm * 100.0)); }

QString TextOrDefault(const QString& text, const char* fallback) {
  return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

QString FileTypeEntry(const QString& typed) {
  // Only one leading dot goes, so ".tar.gz" becomes "tar.gz".
  const QString entry = typed.startsWith(QLatin1Char('.')) ? typed.mid(1) : typed;
  return entry.isEmpty() ? QString::fromLatin1(kNoExtensionEntry) : entry;
}

TLogModeView SplitLogMode(int logMode) {
  TLogModeView v;
  v.level = logMode & 3;
  v.option = (logMode & 0x04) != 0;
  v.verify = (logMode & 0x08) != 0;
  v.restore = (logMode & 0x10) != 0;
  v.cleanup = (logMode & 0x20) != 0;
  v.print = (logMode & 0x40) != 0;
  v.deleteOld = (logMode & 0x100) != 0;
  v.taskLog = (logMode & 0x200) != 0;
  // Taken from the level at the time of the split: 0x40 gives print set but printEnabled false,
  // and BuildLogMode then drops the bit.
  v.printEnabled = LogLevelAllowsPrint(v.level);
  return v;
}

bool LogLevelHasOption(int level) { return level == 1 || level == 2; }

bool LogLevelAllowsPrint(int level) { return level != 0; }

int BuildLogMode(const TLogModeView& v) {
  int mode = v.level & 3;
  if (v.verify) mode |= 0x08;
  if (v.restore) mode |= 0x10;
  if (v.cleanup) mode |= 0x20;
  // Bit 0x100 is stored only together with 0x200; deleteOld without taskLog adds nothing.
  if (v.taskLog && v.level != 0) mode |= v.deleteOld ? 0x300 : 0x200;
  if (v.print && v.printEnabled) mode |= 0x40;
  if (v.option && LogLevelHasOption(v.level)) mode |= 0x04;
  return mode;
}

bool UpdateSettingsChanged(const TKvStartSettings& before, const TKvStartSettings& after) {
  return before.CheckUpdates != after.CheckUpdates || before.ProxySettings != after.ProxySettings;
}

// slot is used only when the list is full and must then be a valid index into it.
QString AddCustomColor(const QString& customCols, TColor colour, int slot) {
  constexpr int kMaxColours = 16;
  QStringList entries = customCols.isEmpty() ? QStringList() : customCols.split(QLatin1Char(','));
  const QString hex = QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0'));
  const auto valueOf = [](const QString& e) { return e.section(QLatin1Char('='), 1); };
  for (const QString& e : entries)
    if (valueOf(e).compare(hex, Qt::CaseInsensitive) == 0) return customCols;
  const auto keyOf = [](const QString& e) { return e.section(QLatin1Char('='), 0, 0); };
  // The mark for a free entry has eight digits, so the six-digit comparison above cannot take it
  // for white, "ffffff".
  for (QString& e : entries)
    if (valueOf(e).compare(QLatin1String("FFFFFFFF"), Qt::CaseInsensitive) == 0) {
      e = keyOf(e) + QLatin1Char('=') + hex;
      return entries.join(QLatin1Char(','));
    }
  if (entries.size() < kMaxColours) {
    // The letter follows from the count: after two entries the new one is ColorC.
    entries << QStringLiteral("Color%1=%2")
                   .arg(QChar(static_cast<char16_t>(u'A' + entries.size())))
                   .arg(hex);
  } else {
    entries[slot] = keyOf(entries[slot]) + QLatin1Char('=') + hex;
  }
  return entries.join(QLatin1Char(','));
}
