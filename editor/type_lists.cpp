/*
 * Converts a file-type choice between three forms: a source entry, a named list in the settings
 * and an ini file. A list has two sides, and its mode decides which one counts, so most functions
 * pick that side first. Import takes two steps: the file is read into a structure of its own and
 * then merged, so a failed read leaves the list untouched. Stream errors end in the file functions
 * as false with a message.
 */
#include "editor/type_lists.h"

#include "foundation/program_environment.h"
#include "foundation/safe_format.h"
#include "foundation/stream_errors.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/unicode_ini_file.h"

namespace {

const QString kFilter = QStringLiteral("Filter");

QStringList& ActiveSide(TTypeListSetting& list) {
  return list.Mode == TIncludeMode::buInclude ? list.Include : list.Exclude;
}

}  // namespace

TTypeListSetting TypeListFromEntry(const QString& name, const TExtensionList& entry) {
  TTypeListSetting list;
  list.Name = name;
  list.Mode = entry.InclMode;
  ActiveSide(list) =
      (entry.InclMode == TIncludeMode::buInclude ? entry.Include : entry.Exclude).Names();
  return list;
}

const QStringList& ActiveTypes(const TTypeListSetting& list) {
  return list.Mode == TIncludeMode::buInclude ? list.Include : list.Exclude;
}

void ApplyTypeList(const TTypeListSetting& list, TExtensionList& entry) {
  // Only the active side is filled below, so the entry is emptied first; otherwise old types could
  // stay on the other side.
  entry.Clear();
  entry.InclMode = list.Mode;
  (list.Mode == TIncludeMode::buInclude ? entry.Include : entry.Exclude)
      .SetNames(ActiveTypes(list));
  entry.FFilter->SetMode(TFilterMode::fmOff);
  entry.Reset();
  entry.DoUpdate = true;
}

int FindTypeList(const QList<TTypeListSetting>& lists, const QString& name) {
  for (int i = 0; i < lists.size(); ++i)
    if (lists[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int SelectionAfterDelete(int count, int deleted) {
  // deleted may equal count, as count is what remains: 2 left and 2 deleted selects 1, 2 left and
  // 0 deleted gives -1, and an empty rest also gives -1.
  if (deleted >= count) return count - 1;
  return deleted - 1;
}

bool ReadTypeListFile(const QString& fileName, TTypeListFile& file, QString& error) {
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
    if (!ini.SectionExists(kFilter)) {
      error = SafeFormat(Tr("\"%s\" is no type list: it has no section [Filter]."), fileName);
      return false;
    }
    file.Name = ini.ReadString(kFilter, QStringLiteral("Name"), QString());
    // Kept apart from Mode, which gets the default 1 (exclude) when the key is missing; the merge
    // needs to tell the two cases apart.
    file.HasMode = ini.ValueExists(kFilter, QStringLiteral("Mode"));
    file.Mode = ini.ReadInteger(kFilter, QStringLiteral("Mode"), 1) == 0 ? TIncludeMode::buInclude
                                                                         : TIncludeMode::buExclude;
    // Both sides are read whatever the mode, since without the key only the merge knows which side
    // applies.
    file.Include = SplitCommaText(ini.ReadString(kFilter, QStringLiteral("Include"), QString()));
    file.Exclude = SplitCommaText(ini.ReadString(kFilter, QStringLiteral("Exclude"), QString()));
    return true;
  } catch (const EStreamError& e) {
    error = e.Message();
    return false;
  }
}

void MergeTypeListFile(const TTypeListFile& file, TTypeListSetting& list) {
  // The mode has to be settled first, because ActiveSide picks the target by it.
  if (file.HasMode) list.Mode = file.Mode;
  ActiveSide(list) = list.Mode == TIncludeMode::buInclude ? file.Include : file.Exclude;
}

bool WriteTypeListFile(const QString& fileName, const TTypeListSetting& list, QString& error) {
  try {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(fileName, true);
    ini.WriteProgramInfo(QStringLiteral("Program"), QStringLiteral("Korvane"));
    ini.WriteProgramInfo(QStringLiteral("Version"), ProgramVersionText(3));
    const bool include = list.Mode == TIncludeMode::buInclude;
    ini.WriteString(kFilter, QStringLiteral("Name"), list.Name);
    ini.WriteInteger(kFilter, QStringLiteral("Mode"), include ? 0 : 1);
    ini.WriteString(kFilter, include ? QStringLiteral("Include") : QStringLiteral("Exclude"),
                    JoinCommaText(ActiveTypes(list)));
    // Called inside the try block, so a stream error raised here still makes the result false.
    ini.Destroy();
    return true;
  } catch (const EStreamError& e) {
    error = e.Message();
    return false;
  }
}
