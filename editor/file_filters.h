#pragma once
// The file filters of a source entry as the "Files" page edits them: the size limits,
// the time slot, the attribute pairs and the copies from the entry above, with the
// decisions of their controls as pure functions. Every change is stored in the entry
// at once and, unless the entry is too large for automatic updates (NoAutoUpdate), the
// entry is rescanned so that its counts follow. UI thread only.
#include <QDate>
#include <QString>
#include <QTime>

#include "editor/editor_session.h"
#include "task/extension_list.h"

// The sides of the size filter a reading is asked for.
enum TSizeSide : int { kSizeMin = 1, kSizeMax = 2, kSizeBoth = 3 };

// Reads the size fields the mode uses among the sides asked: the maximum first (for
// "Smaller than" and "Between"), then the minimum (for "Larger than" and "Between").
// A valid text is stored; the first invalid one ends the reading. 0 valid, 1 the
// minimum invalid, 2 the maximum invalid. Sides not asked or not used are not read.
int ReadSizeLimits(TSizeLimits& limits, int sides, const QString& minText, const QString& maxText);

// Which size fields show for a mode.
struct TSizeFieldsShown {
  bool Min = false;
  bool Max = false;
  bool And = false;  // the label between the two fields
  friend bool operator==(const TSizeFieldsShown&, const TSizeFieldsShown&) = default;
};
TSizeFieldsShown SizeFieldsShown(TSizeMode mode);

// Which controls of the time slot show for a mode.
struct TTimeSlotShown {
  bool From = false;          // the first picker
  bool FromAsTime = false;    // ... as a time of day ("HH:mm") instead of a date
  bool To = false;            // the second picker (a date)
  bool FromToLabels = false;  // "from:" and "to:" for a period
  bool Days = false;          // the day count with "days"
  bool Since = false;         // the time of the last backup
  bool Ref = false;           // the choice of time stamp
  friend bool operator==(const TTimeSlotShown&, const TTimeSlotShown&) = default;
};
TTimeSlotShown TimeSlotShown(TTimeMode mode);

// The mode of an attribute from its pair of boxes: "Only" wins, then "Not".
TAttrMode AttrModeOf(bool only, bool no);
// The boxes of a pair after one was clicked: checking one unchecks the other.
void AttrPairClicked(bool& only, bool& no, bool clickedOnly);

// A time of day in whole minutes as the fraction of a day the time slot stores.
TDateTime DayTimeOf(const QTime& time);

// The period the time-slot controls hold: mode, time stamp, the dates (without their
// time), the time of day of from (whole minutes) and the day count.
struct TTimeSlotFields {
  TTimeMode Mode = TTimeMode::tmAll;
  TTimeRef Ref = TTimeRef::trModify;
  QDate From;
  QTime FromTime;
  QDate To;
  int Days = 1;
};
TTimePeriod PeriodFromFields(const TTimeSlotFields& fields);
TTimeSlotFields FieldsFromPeriod(const TTimePeriod& period);

enum class TAttrKind : std::uint8_t { akArchive, akReadOnly, akHidden, akSystem };

// The page's changes of the selected entry, through the session.
class TFileFilterEdits final {
 public:
  explicit TFileFilterEdits(TEditorSession& session) : m_session(session) {}

  // After any change of the entry: rescanned unless automatic updates are off, and the
  // task marked changed.
  void Changed(TExtensionList& entry);
  // "Update view": the entry rescanned whatever its size; false when the scan failed.
  bool Rescan(TExtensionList& entry);

  // The attribute's mode; true when it changed (and the entry was refreshed).
  bool SetAttribute(TExtensionList& entry, TAttrKind kind, TAttrMode mode);
  // A size radio button: the new mode, then the fields it uses are read. "Between"
  // refreshes only when both readings are valid, the others in any case. Returns the
  // reading's result; an invalid one is reported at the size group.
  int SetSizeMode(TExtensionList& entry, TSizeMode mode, const QString& minText,
                  const QString& maxText);
  // A size field left: read, and when valid the entry is refreshed.
  int SizeFieldLeft(TExtensionList& entry, TSizeSide side, const QString& text);
  // "Apply settings", a new time-slot mode or time stamp: the fields are stored.
  void ApplyTimeSlot(TExtensionList& entry, const TTimeSlotFields& fields);
  // The time of "Today from" changed: stored at once.
  void SetDayTime(TExtensionList& entry, const QTime& time);
  // The name filter of the entry above (only that) or its whole time slot; false for
  // the first entry or an entry of single files.
  bool CopyNameFilterFromAbove(int index);
  bool CopyTimeSlotFromAbove(int index);

 private:
  void Report(int result);
  // The entry at index when it has one above and is not an entry of single files.
  TExtensionList* EntryWithOneAbove(int index);

  TEditorSession& m_session;
};
