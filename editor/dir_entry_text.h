#pragma once
// The texts of the editor's source list: each entry's item text with its selection
// summary, shortened to the list's width, the count texts under the list and on the
// selection pages, and the captions of the type rows. Pure apart from the catalogue and
// the locale; UI thread (the measurer is the list's font).
#include <QString>
#include <cstdint>
#include <functional>

#include "task/extension_list.h"

// The width of a text in the list's font, in pixels.
using TTextWidth = std::function<int(const QString&)>;

struct TDirTextContext {
  bool NoVolCheck = false;  // the task does not use volume names
  int Width = 0;            // the list's width less one item height
  TTextWidth TextWidth;     // needed for the short form
  // The volume-name form of a path (AddVolumeName), and the path with its path
  // placeholders expanded; the identity when not given.
  std::function<QString(const QString&)> VolumeForm;
  std::function<QString(const QString&)> ExpandPlaceholders;
};

// "No files", "1 file totaling <size>", "<n> files totaling <size>" (grouped above 9999).
QString CountText(std::int64_t count, std::int64_t bytes);

// The item text: the path (in its volume-name form unless NoVolCheck) and the selection
// summary, or " (not available)" for an entry that is not available. The short form
// shortens the path two characters at a time until the text fits Width or the path
// cannot get shorter; the long form expands the path's placeholders. withCounts adds a
// second line with the entry's count text once the entry has been scanned.
QString DirEntryText(const TExtensionList& entry, bool shortForm, bool withCounts,
                     const TDirTextContext& context);

// The file-name filter panel of the "Files" page.
struct TNameFilterView {
  bool RegexLabel = false;  // "As regular expression" is shown
  QString Text;             // "only %s", "all except %s" or "All files"
  QString Hint;             // the filter with a line per "|"-separated item
  friend bool operator==(const TNameFilterView&, const TNameFilterView&) = default;
};
TNameFilterView ShowNameFilter(const TTextFilter& filter);

// The caption of a type row: the stored "<ohne>" (no extension) is shown as "<none>" in
// the language of the windows.
QString TypeRowCaption(const QString& storedType);

// Entries with more than this many files are rescanned only on "Update view".
inline constexpr int kAutoUpdateLimit = 5000;
inline bool NoAutoUpdate(const TExtensionList& entry) { return entry.TCount > kAutoUpdateLimit; }
