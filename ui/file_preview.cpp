/*
 * Interprets selection-list entries by their first character: PreviewEntryShown filters them by
 * folder choice, and PreviewRowOf splits them into columns. The search functions work on the raw
 * entry text instead.
 */
#include "ui/file_preview.h"

#include "foundation/count_texts.h"
#include "foundation/path_utils.h"
#include "ui/dialog_texts.h"

TDirShow InitialDirShow(const TPreviewOptions& options) {
  return options.NotEmpty || options.NoDirSel ? TDirShow::dsNotEmpty : TDirShow::dsSelected;
}

bool PreviewEntryShown(QStringView text, int fileCount, TDirShow show) {
  // An empty entry is treated as a file, because front() needs a non-empty view.
  const QChar marker = text.isEmpty() ? QChar(u' ') : text.front();
  switch (show) {
    case TDirShow::dsAll:
      return true;
    case TDirShow::dsSelected:
      return marker != u'#';
    case TDirShow::dsNotEmpty:
      // The count matters for "*" entries only; a file is shown even with a count of 0.
      return marker == u'*' ? fileCount != 0 : marker != u'#';
  }
  return false;
}

TPreviewRow PreviewRowOf(const QString& text, int fileCount, bool exclude) {
  TPreviewRow row;
  const QChar marker = text.isEmpty() ? QChar(u' ') : text.front();
  const QString rest = text.mid(1);
  if (marker == u'*') {
    row.Kind = TPreviewRowKind::pkFolder;
    row.Name = rest;
    row.Second =
        FormatCount(DlgTr("No files"), DlgTr("1 file"), DlgTr("%u files"), true, fileCount);
  } else if (marker == u'#') {
    row.Kind = TPreviewRowKind::pkExcluded;
    row.Name = rest;
    row.Second = exclude ? DlgTr("not excluded") : DlgTr("excluded");
  } else {
    const qsizetype first = rest.indexOf(u'|');
    // Without a "|" first is -1, and left(-1) returns the whole text as the name.
    row.Name = rest.left(first);
    if (first >= 0) {
      const qsizetype second = rest.indexOf(u'|', first + 1);
      // A length of -1 takes the rest. For "a|t|s" first is 1 and second is 3, so mid(2, 1) gives
      // "t".
      row.Second = rest.mid(first + 1, second < 0 ? -1 : second - first - 1);
      if (second >= 0) row.Third = rest.mid(second + 1);
    }
  }
  return row;
}

QString PreviewSearchMask(const QString& text) {
  if (text.contains(u'*') || text.contains(u'?')) return text;
  return u'*' + text + u'*';
}

bool PreviewEntryMatches(const QString& mask, const QString& text) {
  return MatchesFileMask(mask, text);
}
