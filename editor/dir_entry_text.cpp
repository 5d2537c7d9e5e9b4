/*
 * Builds the texts of the source list and of the filter panel, with path forms and text widths
 * supplied by the caller through the context. DirEntryText settles the suffix first, then changes
 * only the path, and adds the counts last, so neither the summary nor the counts are shortened. A
 * function missing from the context skips its step.
 */
#include "editor/dir_entry_text.h"

#include "foundation/count_texts.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"
#include "task/selection_text.h"

QString CountText(std::int64_t count, std::int64_t bytes) {
  return FormatCountStr(Tr("No files"), Tr("1 file totaling %s"), Tr("%u files totaling %s"), true,
                        SizeToText(true, bytes), count);
}

QString DirEntryText(const TExtensionList& entry, bool shortForm, bool withCounts,
                     const TDirTextContext& context) {
  const QString suffix = entry.IsAvailable ? TimePeriodText(entry, shortForm)
                                           : QStringLiteral(" (") + Tr("not available") + u')';
  QString path = entry.VPath;
  // Done before the measuring, since the label form can differ in length from the mounted path.
  if (!context.NoVolCheck && context.VolumeForm) path = context.VolumeForm(path);
  if (shortForm && context.TextWidth) {
    while (context.TextWidth(path + suffix) > context.Width) {
      const QString shorter = ShortenPath(path, path.size() - 2);
      // A path that ShortenPath cannot cut further ends the loop, even if the suffix alone is too
      // wide.
      if (shorter.size() >= path.size()) break;
      path = shorter;
    }
  } else if (!shortForm && context.ExpandPlaceholders) {
    path = context.ExpandPlaceholders(path);
  }
  QString text = path + suffix;
  // An entry not scanned yet has no counts to show.
  if (withCounts && !entry.CountsUnknown())
    text += QStringLiteral("\r\n   ") + CountText(entry.ICount, entry.IBytes);
  return text;
}

TNameFilterView ShowNameFilter(const TTextFilter& filter) {
  TNameFilterView view;
  view.RegexLabel = filter.Regular();
  switch (filter.Mode()) {
    case TFilterMode::fmInclude:
      view.Text = SafeFormat(Tr("only %s"), filter.Filter());
      break;
    case TFilterMode::fmExclude:
      view.Text = SafeFormat(Tr("all except %s"), filter.Filter());
      break;
    default:
      view.Text = Tr("All files");
      break;
  }
  // A copy is changed, so the filter itself keeps its separators.
  view.Hint = QString(filter.Filter()).replace(u'|', u'\n');
  return view;
}

QString TypeRowCaption(const QString& storedType) {
  return storedType == QStringView(kNoExtType) ? Tr("<none>") : storedType;
}
