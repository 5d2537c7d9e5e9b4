/*
 * Parses language list files and keeps a sorted list plus a selection. ReadList and
 * LoadLanguageNames both parse through ReadEntries and replace the list through SetEntries, which
 * announces the change; selection is a separate step that looks up a code in the current list.
 * Replacing the list alone leaves the selected code and name untouched.
 */
#include "foundation/language_list.h"

#include <QStringDecoder>
#include <algorithm>

#include "foundation/foundation_logging.h"
#include "foundation/path_utils.h"
#include "foundation/translate.h"
#include "foundation/whole_file.h"

namespace {

// Without a byte-order mark the bytes are taken as UTF-8. The decoder drops a mark, which would
// otherwise become part of the first line.
QString DecodeText(const QByteArray& bytes) {
  const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
  QStringDecoder decoder(marked.value_or(QStringConverter::Utf8), QStringConverter::Flag::Default);
  return decoder.decode(bytes);
}

}  // namespace

// The listChanged of this first read is emitted before anyone can connect to it, so the creator
// has to fetch the initial entries itself.
TLanguageList::TLanguageList(const QString& APath, const QString& Filename, QObject* parent)
    : QObject(parent), m_path(AddPathDelimiter(APath)), m_fileName(Filename) {
  ReadList();
}

QList<TLanguageList::TEntry> TLanguageList::ReadEntries(const QString& fileName,
                                                        bool& exists) const {
  QList<TEntry> entries;
  QByteArray bytes;
  // A file that cannot be read is logged and then treated like a missing one, so callers have a
  // single failure case.
  try {
    exists = ReadWholeFile(fileName, bytes);
  } catch (const std::exception& e) {
    qCWarning(lcFoundation) << "language list not readable:" << fileName << e.what();
    exists = false;
  }
  if (!exists) return entries;
  const QStringList lines = DecodeText(bytes).split(QLatin1Char('\n'));
  for (const QString& raw : lines) {
    // Trimming also removes the "\r" of files with Windows line ends.
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    // "deu = Deutsch # note" gives the code "de" and the name "Deutsch".
    const QString code = line.left(eq).trimmed().left(2);
    const QString name = line.mid(eq + 1).section(QLatin1Char('#'), 0, 0).trimmed();
    if (code.size() < 2 || name.isEmpty()) continue;
    entries.append({name, code});
  }
  return entries;
}

void TLanguageList::SetEntries(QList<TEntry> entries) {
  // Put in front so that it is inserted first: a file entry with the same name is then the
  // duplicate that gets dropped.
  entries.prepend({Tr("&System default"), QString()});
  m_entries.clear();
  for (const TEntry& e : entries) {
    // m_entries is sorted after every insertion, which lower_bound requires; the position it
    // returns is also where an equal name would be.
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), e,
                               [](const TEntry& a, const TEntry& b) {
                                 return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
                               });
    if (at != m_entries.end() && QString::compare(at->name, e.name, Qt::CaseInsensitive) == 0)
      continue;
    m_entries.insert(at, e);
  }
  Q_EMIT listChanged();
}

bool TLanguageList::ReadList() {
  bool exists = false;
  QList<TEntry> entries = ReadEntries(m_path + m_fileName, exists);
  if (exists) SetEntries(std::move(entries));
  return exists;
}

bool TLanguageList::LoadLanguageNames(const TLangCodeString& LangCode) {
  if (LangCode.isEmpty()) return false;
  bool exists = false;
  QList<TEntry> entries = ReadEntries(m_path + m_fileName, exists);
  if (!exists) {  // the list as it is, without the entry that SetEntries adds
    entries = m_entries;
    // If Tr now returns another text, the old default entry would otherwise remain beside the new
    // one.
    entries.removeIf([](const TEntry& e) { return e.code.isEmpty(); });
  }
  bool translated = false;
  const QList<TEntry> names = ReadEntries(
      m_path + QStringLiteral("locale/") + LangCode + QStringLiteral("/LC_MESSAGES/") + m_fileName,
      translated);
  // Names are matched by code. A language missing from the translated file keeps its name, and one
  // found only there is not added.
  for (TEntry& e : entries) {
    const auto it =
        std::find_if(names.begin(), names.end(), [&](const TEntry& n) { return n.code == e.code; });
    if (it != names.end()) e.name = it->name;
  }
  // The list is replaced before selecting because translated names can sort differently, and
  // selectionChanged has to carry an index into the new order.
  SetEntries(std::move(entries));
  SetSelectedLanguageCode(LangCode);
  return translated;
}

// Names are unique in the list but codes need not be; the first match in name order wins. The
// empty code finds the system default entry.
int TLanguageList::IndexOfCode(const TLangCodeString& Code) const {
  for (int i = 0; i < Count(); ++i)
    if (m_entries.at(i).code == Code) return i;
  return -1;
}

void TLanguageList::SetSelectedLanguageCode(const TLangCodeString& Code) {
  const int index = IndexOfCode(Code);
  if (index < 0) return;
  // Both fields are set before the signal, so slots see the new selection; selecting the same code
  // again emits it again.
  m_selectedCode = Code;
  m_currentLanguage = m_entries.at(index).name;
  Q_EMIT selectionChanged(index);
}
