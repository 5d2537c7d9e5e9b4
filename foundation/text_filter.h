#pragma once
// Selection of files and folders by name: a list of file-name masks or one regular
// expression, with a mode that includes or excludes what matches. Task files store a
// filter as its text (Filter), its mode and its kind (Regular).
//
// Mask list: items separated by Separator() ("|" unless changed). A "+" as the very first
// character makes a name match only when every item matches; otherwise one matching item
// is enough. An item that begins with "!" matches the names its mask does not match.
// Masks follow file_mask.h and always ignore case; only the regular expression follows
// the case option given at construction.
//
// A file filter completes items without an extension with ".*", and an item that ends in
// "." also matches a name without an extension.
//
// Not copyable (use Assign). One object is used by one thread at a time.
#include <QString>
#include <cstdint>
#include <stdexcept>

#include "foundation/enum_set.h"
#include "foundation/file_mask.h"
#include "foundation/perl_regex.h"

enum class TFilterMode : std::uint8_t { fmOff = 0, fmInclude = 1, fmExclude = 2 };

// Raised by TTextFilter::SetFilter after it has put its fallback in force.
class EFilterError final : public std::runtime_error {
 public:
  explicit EFilterError(const QString& message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& Message() const { return m_message; }

 private:
  QString m_message;
};

class TTextFilter final {
 public:
  // A new filter is Reset(): mask list "*", mode fmOff, separator "|".
  TTextFilter(bool aIsFileFilter, bool aIgnoreCase);
  TTextFilter(const TTextFilter&) = delete;
  TTextFilter& operator=(const TTextFilter&) = delete;

  // Mask list "*", not regular, mode fmOff. Separator and case option stay.
  void Reset();

  // Takes over kind, mode, mask list, separator and expression of other; this filter
  // keeps its own file-filter flag and case option.
  void Assign(const TTextFilter& other);

  // Sets the filter text for the current kind (set Regular first).
  // Regular: an empty text gives "."; an expression that does not compile, or fails on a
  // trial match, is replaced by "." and EFilterError "Illegal regular expression!" is
  // raised. Masks: an empty text gives "*"; a malformed item (an unclosed set) makes the
  // list "*" and raises EFilterError "Illegal mask!". The filter is always usable after.
  void SetFilter(const QString& text);
  QString Filter() const;

  // True when the name is selected: always in fmOff; in fmInclude when the name matches,
  // in fmExclude when it does not. A regular expression matches anywhere in the text. A
  // match that hits the matching limits, or a malformed mask item, counts as no match.
  // Never throws.
  bool MatchesFilter(const QString& aText) const;

  TFilterMode Mode() const { return m_mode; }
  void SetMode(TFilterMode mode) { m_mode = mode; }
  bool Regular() const { return m_regExp; }
  void SetRegular(bool regular) { m_regExp = regular; }
  QChar Separator() const { return m_sep; }
  bool IsFileFilter() const { return m_isFileFilter; }
  // The filter text that selects everything: "." for a regular expression, "*" for masks.
  QString MatchAll() const;

 private:
  bool MatchesMaskList(const QString& text) const;
  TMaskMatch MatchItem(const QString& mask, const QString& text) const;
  bool MatchesExpression(const QString& text) const;
  void SetExpression(const QString& text);

  TPerlRegEx m_regex;
  bool m_regExp = false;
  bool m_isFileFilter;
  bool m_ignoreCase;
  TFilterMode m_mode = TFilterMode::fmOff;
  QString m_mask;
  QChar m_sep = u'|';
};

// The filter for summaries and logs: "All files" for fmOff, else "only %s" (fmInclude) or
// "all except %s" (fmExclude) with the filter text, after "RE: " for a regular expression.
QString FilterDescription(const TTextFilter& filter);
