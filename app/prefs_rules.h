#pragma once
// The rules of the preferences dialog that turn what the user sees into the stored
// program settings and back: buffer sizes in KiB, margins in centimetres, the log
// mode's bits, the default texts of empty fields, the file-type entries and the
// colour dialog's custom colours. Pure functions; any thread.
#include <QString>

#include "foundation/settings_types.h"

// The list of file types that are never compressed, as the defaults have it.
QString DefaultNoCompressList();

// A copy buffer stored in bytes is shown in KiB; a value typed in KiB is stored in bytes.
int BufferKiB(int bytes);
int BufferBytes(int kib);

// Margins are stored in hundredths of a centimetre; shown in centimetres.
double MarginCm(int stored);
int MarginStored(double cm);

// A prefix or suffix field left empty stores its default.
QString TextOrDefault(const QString& text, const char* fallback);

// A typed file type as the list keeps it: without a leading "."; an empty text or a
// lone "." is the entry of files without an extension.
QString FileTypeEntry(const QString& typed);
inline constexpr const char* kNoExtensionEntry = "<ohne>";

// What the log page shows of a log mode.
struct TLogModeView {
  int level = 0;             // 0 off, 1 short, 2 long, 3 verbose (bits 0-1)
  bool option = false;       // bit 2: warnings (short) or skipped files (long)
  bool verify = false;       // bit 3
  bool restore = false;      // bit 4
  bool cleanup = false;      // bit 5
  bool print = false;        // bit 6
  bool deleteOld = false;    // bit 8
  bool taskLog = false;      // bit 9: a log file of the task's own
  bool printEnabled = true;  // printing may be ticked (decided when the page opens)

  friend bool operator==(const TLogModeView&, const TLogModeView&) = default;
};

TLogModeView SplitLogMode(int logMode);
// Rebuilds the mode from scratch: the option only for "Short" and "Long", printing
// only while it may be ticked, the task's own log and its deletion only with a level.
int BuildLogMode(const TLogModeView& view);
// Whether the option box belongs to the level; printing may be ticked at all.
bool LogLevelHasOption(int level);
bool LogLevelAllowsPrint(int level);

// True when the update settings were changed: the check, the proxy's use, server,
// port, user name or password.
bool UpdateSettingsChanged(const TKvStartSettings& before, const TKvStartSettings& after);

// Makes colour one of the colour dialog's custom colours, kept as a comma text of
// "ColorA=RRGGBB" ... entries (16 at most; "FFFFFFFF" marks a free one): a colour
// already there stays; else it takes the first free entry; else a new one is
// appended while there are fewer than 16; else it replaces entry slot.
QString AddCustomColor(const QString& customCols, TColor colour, int slot);
