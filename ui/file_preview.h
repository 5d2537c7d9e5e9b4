#pragma once
// The decisions of the file preview over a selection list: which entries a folder
// choice shows, how an entry becomes a row, and how a search text matches. An entry is
// "*" + folder (its file count beside it), "#" + excluded folder, or " " + file name +
// "|" + time text + "|" + size text. Pure, any thread.
#include <QString>
#include <QStringView>
#include <cstdint>

// What the preview is asked to show.
struct TPreviewOptions {
  bool Exclude = false;   // the list shows what the selection leaves out
  bool NotEmpty = false;  // the folder choice starts at "Only not empty"
  bool NoDirSel = false;  // the folder choice is hidden and fixed to "Only not empty"
  bool ShowCrTm = false;  // the time column holds creation times
};

// The folder choice "Show directories", by its item index.
enum class TDirShow : std::uint8_t { dsAll = 0, dsSelected = 1, dsNotEmpty = 2 };

TDirShow InitialDirShow(const TPreviewOptions& options);

// Whether the entry is shown under the folder choice: "All" every entry, "Only
// selected" all but "#", "Only not empty" files and folders that hold files.
bool PreviewEntryShown(QStringView text, int fileCount, TDirShow show);

enum class TPreviewRowKind : std::uint8_t { pkFolder, pkExcluded, pkFile };

struct TPreviewRow {
  TPreviewRowKind Kind = TPreviewRowKind::pkFile;
  QString Name;
  QString Second;  // time of a file, count text of a folder, "excluded" ...
  QString Third;   // size of a file
  friend bool operator==(const TPreviewRow&, const TPreviewRow&) = default;
};

// The row of an entry; exclude: the list shows exclusions, so an excluded folder reads
// "not excluded". The count and exclusion texts are translated.
TPreviewRow PreviewRowOf(const QString& text, int fileCount, bool exclude);

// The search text as a mask: a text without "*" and "?" is searched as a part.
QString PreviewSearchMask(const QString& text);
// Whether the mask matches the whole entry (marker and all fields), case ignored.
bool PreviewEntryMatches(const QString& mask, const QString& text);
