/*
 * Converts between the "|"-joined filter text and its list of masks, and adds picked names to that
 * list.
 */
#include "editor/file_selection.h"

#include "editor/source_entries.h"

QStringList SelectedFilesOf(const QString& filterText) {
  return filterText.split(u'|', Qt::SkipEmptyParts);
}

QStringList AddSelectedFiles(QStringList selected, const QStringList& picked,
                             QStringList& refused) {
  // The check runs against the growing list, so a name picked twice is also added once.
  for (const QString& name : picked) {
    // A leading "+" is bracketed wherever the mask stands: it may come first later.
    const QString mask = TSourceEntries::ExactNameMask(name, true);
    if (mask.isEmpty())
      refused << name;
    else if (!selected.contains(mask, Qt::CaseInsensitive))
      selected << mask;
  }
  return selected;
}

QString FilterTextOf(const QStringList& selected) { return selected.join(u'|'); }
