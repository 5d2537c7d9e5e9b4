#pragma once
// A compiled regular expression (PCRE2, 8-bit library in UTF mode) with bounded matching.
//
// Expressions come from task files that anyone may have written, so every match runs
// under a match limit and a backtracking-depth limit: an expression with catastrophic
// backtracking stops at the limit and reports TMatchResult::LimitExceeded instead of
// holding up a run. Subjects are QStrings, handed to PCRE2 as UTF-8.
//
// Not copyable. A compiled object may be used for matching from several threads at once.
#include <QString>
#include <cstdint>

struct pcre2_real_code_8;

class TPerlRegEx final {
 public:
  enum class TMatchResult { Match, NoMatch, LimitExceeded, Failed };

  // Upper bounds of one match: calls of the internal match routine and nested
  // backtracking points.
  static constexpr std::uint32_t kMatchLimit = 1'000'000;
  static constexpr std::uint32_t kDepthLimit = 10'000;

  TPerlRegEx() = default;
  ~TPerlRegEx();
  TPerlRegEx(const TPerlRegEx&) = delete;
  TPerlRegEx& operator=(const TPerlRegEx&) = delete;

  // Compiles expression (caseless when asked). On success returns true; on failure
  // returns false, the object holds no expression and *error (when given) tells why
  // in PCRE2's words with the offset.
  bool Compile(const QString& expression, bool caseless, QString* error = nullptr);

  // Drops the compiled expression; Match then gives Failed.
  void Clear();

  bool IsCompiled() const { return m_code != nullptr; }
  const QString& Expression() const { return m_expression; }

  // Searches subject for the expression anywhere (unanchored). Failed when nothing is
  // compiled or PCRE2 reports an error other than the limits.
  TMatchResult Match(const QString& subject) const;

 private:
  pcre2_real_code_8* m_code = nullptr;
  QString m_expression;
};
