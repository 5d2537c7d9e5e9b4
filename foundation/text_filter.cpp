/*
 * Decides whether a text passes a filter that is either a list of wildcard masks or a regular
 * expression. SetFilter checks and stores the pattern, throwing EFilterError for an illegal one,
 * and MatchesFilter then sends each text to the mask list or the expression and turns the result
 * round in exclude mode. m_regExp selects between the two kinds throughout, so it has to be right
 * before SetFilter is called. FilterDescription puts the current setting into words for display.
 */
#include "foundation/text_filter.h"

#include <QStringList>

#include "foundation/file_mask.h"
#include "foundation/foundation_logging.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// Serves only to bring out errors in a pattern; whether it matches makes no difference.
const QString kTrialSubject = QStringLiteral("xyz");

// True when the item has no "." in its last path component.
bool HasNoExtension(const QString& item) {
  // When nothing is found each search gives -1, so readme has no extension. In a.b:c the dot lies
  // before the delimiter and does not count.
  const qsizetype lastDelimiter = std::max(item.lastIndexOf(u'\\'), item.lastIndexOf(u':'));
  return item.lastIndexOf(u'.') <= lastDelimiter;
}

}  // namespace

TTextFilter::TTextFilter(bool aIsFileFilter, bool aIgnoreCase)
    : m_isFileFilter(aIsFileFilter), m_ignoreCase(aIgnoreCase) {
  Reset();
}

void TTextFilter::Reset() {
  m_regExp = false;
  m_mode = TFilterMode::fmOff;
  m_mask = QStringLiteral("*");
}

// m_isFileFilter and m_ignoreCase are not taken over, so the expression is compiled anew under
// this filter's own case setting. The mask is copied as stored, without another check.
void TTextFilter::Assign(const TTextFilter& other) {
  if (&other == this) return;
  m_regExp = other.m_regExp;
  m_mode = other.m_mode;
  m_mask = other.m_mask;
  m_sep = other.m_sep;
  if (other.m_regex.IsCompiled())
    m_regex.Compile(other.m_regex.Expression(), m_ignoreCase);
  else
    m_regex.Clear();
}

QString TTextFilter::Filter() const { return m_regExp ? m_regex.Expression() : m_mask; }

QString TTextFilter::MatchAll() const {
  return m_regExp ? QStringLiteral(".") : QStringLiteral("*");
}

void TTextFilter::SetExpression(const QString& text) {
  // A pattern can compile and still fail when run, so it is tried once. Any result other than a
  // plain match or no match rejects it.
  const auto trial = m_regex.Compile(text, m_ignoreCase) ? m_regex.Match(kTrialSubject)
                                                         : TPerlRegEx::TMatchResult::Failed;
  if (trial == TPerlRegEx::TMatchResult::Match || trial == TPerlRegEx::TMatchResult::NoMatch)
    return;
  // The former expression is already gone, so a valid one is compiled before the throw to keep the
  // filter usable.
  m_regex.Compile(QStringLiteral("."), m_ignoreCase);
  throw EFilterError(Tr("Illegal regular expression!"));
}

void TTextFilter::SetFilter(const QString& text) {
  if (m_regExp) {
    SetExpression(text.isEmpty() ? QStringLiteral(".") : text);
    return;
  }
  if (text.isEmpty()) {
    m_mask = QStringLiteral("*");
    return;
  }
  QStringList items = text.split(m_sep);
  if (m_isFileFilter) {
    // In a file filter readme becomes readme.*, and Filter() returns that longer form. Empty items
    // stay empty, so the join keeps the separators as given.
    for (QString& item : items)
      if (!item.isEmpty() && HasNoExtension(item)) item += QStringLiteral(".*");
  }
  m_mask = items.join(m_sep);
  // item is a copy, so cutting off the + and ! signs, which are not part of the mask, leaves
  // m_mask whole.
  for (QString item : items) {
    if (item.startsWith(u'+')) item.remove(0, 1);
    if (item.startsWith(u'!')) item.remove(0, 1);
    if (MatchMask(item, kTrialSubject) == TMaskMatch::Malformed) {
      // The new mask is already stored at this point, so it has to be replaced before the throw.
      m_mask = QStringLiteral("*");
      throw EFilterError(Tr("Illegal mask!"));
    }
  }
}

// With the mask "*." the name readme is compared as "readme.", while a.txt is compared unchanged.
TMaskMatch TTextFilter::MatchItem(const QString& mask, const QString& text) const {
  // A file-filter item ending in "." stands for names without an extension.
  if (m_isFileFilter && mask.endsWith(u'.') && !text.contains(u'.'))
    return MatchMask(mask, text + u'.');
  return MatchMask(mask, text);
}

bool TTextFilter::MatchesMaskList(const QString& text) const {
  QStringView list(m_mask);
  // A leading + asks that all items hold; without it one item is enough.
  const bool all = list.startsWith(u'+');
  if (all) list = list.mid(1);
  // Empty items are skipped; a list without any item selects everything.
  bool result = true;
  for (QStringView item : list.split(m_sep, Qt::SkipEmptyParts)) {
    const bool negated = item.startsWith(u'!');
    if (negated) item = item.mid(1);
    const TMaskMatch match = MatchItem(item.toString(), text);
    // A malformed item selects nothing, even when it is negated.
    const bool itemResult =
        match != TMaskMatch::Malformed && ((match == TMaskMatch::Match) != negated);
    result = all ? result && itemResult : itemResult;
    // The outcome is settled by the first false item with + and by the first true one without. For
    // +!*.bak;!*.tmp split at ";", a.tmp passes the first item, fails the second and is rejected.
    if (result != all) break;
  }
  return result;
}

bool TTextFilter::MatchesExpression(const QString& text) const {
  // A search stopped at its limit counts as no match, so under fmExclude such a text is selected;
  // the warning tells it from an ordinary miss.
  const TPerlRegEx::TMatchResult match = m_regex.Match(text);
  if (match == TPerlRegEx::TMatchResult::LimitExceeded)
    qCWarning(lcFoundation) << "regular expression" << m_regex.Expression()
                            << "stopped at its matching limit on" << text;
  return match == TPerlRegEx::TMatchResult::Match;
}

bool TTextFilter::MatchesFilter(const QString& aText) const {
  if (m_mode == TFilterMode::fmOff) return true;
  const bool matches = m_regExp ? MatchesExpression(aText) : MatchesMaskList(aText);
  return m_mode == TFilterMode::fmExclude ? !matches : matches;
}

QString FilterDescription(const TTextFilter& filter) {
  switch (filter.Mode()) {
    case TFilterMode::fmOff:
      return Tr("All files");
    case TFilterMode::fmInclude:
    case TFilterMode::fmExclude: {
      const QString prefix = filter.Regular() ? QStringLiteral("RE: ") : QString();
      const QString pattern =
          filter.Mode() == TFilterMode::fmInclude ? Tr("only %s") : Tr("all except %s");
      return prefix + SafeFormat(pattern, filter.Filter());
    }
  }
  // Reached only by a mode value outside the cases above.
  return QString();
}
