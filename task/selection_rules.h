#pragma once
// The rules that select the files of a source folder: file type, name filter,
// attributes, size and time. A file is backed up when ExtensionMatches and then
// TFileSelector::FileInfoMatches accept it.
#include <QString>
#include <cstdint>

#include "foundation/file_info.h"
#include "task/extension_list.h"
#include "task/time_period.h"

// The type of a file: its extension in upper case, "<ohne>" when it has none.
QString FileTypeOf(const QString& fileName);

// The type rule: in include mode the type must be in Include, in exclude mode it
// must not be in Exclude. type receives the file's type.
bool ExtensionMatches(const QString& fileName, const TExtensionList& entry, QString& type);

// Each attribute set to amInclude must be set in fileAttributes (archive 0x20,
// read-only 0x01, hidden 0x02, system 0x04); none set to amExclude may be.
bool AttributesMatch(const TAttributes& attributes, std::uint32_t fileAttributes);

// szSmaller: below MaxSize; szLarger: above MinSize; szBetween: MinSize to MaxSize,
// both included; szAll: every size.
bool SizeMatches(const TSizeLimits& limits, std::int64_t size);

// The time rule for one file time x (local). today is the date of the scan,
// lastBackupTime the start of the last recorded run. tmSpan counts the whole last day.
bool TimeMatches(const TTimePeriod& period, TDateTime x, TDateTime today, TDateTime lastBackupTime);

// The time rule for the file's time stamps: the write time, the creation time, or
// either of them (trBoth).
bool TimePeriodMatches(const TTimePeriod& period, const TFileInfo& info, TDateTime today,
                       TDateTime lastBackupTime);

// Whether the rules of entry, with the command line's time slot cmdTmPeriod (see
// TFileSelector), look at more of a file than its name: its attributes, size or times.
bool RulesLookAtFacts(const TExtensionList& entry, const TTimePeriod& cmdTmPeriod);

// The name, attribute, size and time rules of a task. The time slot given on the
// command line replaces the time filter of every source folder; an invalid one
// (tmError) selects nothing.
class TFileSelector final {
 public:
  TFileSelector(const TTimePeriod& cmdTmPeriod, TDateTime lastBackupTime, TDateTime today)
      : m_cmdTmPeriod(cmdTmPeriod), m_lastBackupTime(lastBackupTime), m_today(today) {}

  bool FileMatches(const QString& name, const TFileInfo& info, const TExtensionList& entry) const;
  bool FileInfoMatches(const TFileInfo& info, const TExtensionList& entry) const {
    return FileMatches(info.Name, info, entry);
  }

 private:
  TTimePeriod m_cmdTmPeriod;
  TDateTime m_lastBackupTime;
  TDateTime m_today;
};
