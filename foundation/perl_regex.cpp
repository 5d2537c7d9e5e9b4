/*
 * Compiles one pattern at a time with PCRE2 and searches subjects for it. Compile discards the
 * previous pattern before it tries the new one, so after a failed compile Match finds no code and
 * returns Failed. Match only reads the object and creates its context and match data anew on each
 * call, which is what lets threads share one compiled pattern.
 */
#include "foundation/perl_regex.h"

// Has to precede pcre2.h: it makes the unsuffixed names stand for the 8-bit functions and types.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace {

QString ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  return n < 0 ? QStringLiteral("PCRE2 error %1").arg(code)
               : QString::fromUtf8(reinterpret_cast<const char*>(buffer), n);
}

}  // namespace

TPerlRegEx::~TPerlRegEx() { Clear(); }

void TPerlRegEx::Clear() {
  pcre2_code_free(m_code);
  m_code = nullptr;
  m_expression.clear();
}

bool TPerlRegEx::Compile(const QString& expression, bool caseless, QString* error) {
  Clear();
  const QByteArray pattern = expression.toUtf8();
  int code = 0;
  PCRE2_SIZE offset = 0;
  // UCP makes \w, \d and \b go by Unicode properties, so an accented letter counts as a word
  // character.
  const uint32_t options = PCRE2_UTF | PCRE2_UCP | (caseless ? PCRE2_CASELESS : 0u);
  m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()),
                         static_cast<PCRE2_SIZE>(pattern.size()), options, &code, &offset, nullptr);
  if (m_code == nullptr) {
    if (error) *error = QStringLiteral("%1 at offset %2").arg(ErrorText(code)).arg(offset);
    return false;
  }
  m_expression = expression;
  return true;
}

TPerlRegEx::TMatchResult TPerlRegEx::Match(const QString& subject) const {
  if (m_code == nullptr) return TMatchResult::Failed;
  std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context(
      pcre2_match_context_create(nullptr), &pcre2_match_context_free);
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(m_code, nullptr), &pcre2_match_data_free);
  if (!context || !data) return TMatchResult::Failed;
  pcre2_set_match_limit(context.get(), kMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);

  const QByteArray text = subject.toUtf8();
  const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(text.constData()),
                             static_cast<PCRE2_SIZE>(text.size()), 0, 0, data.get(), context.get());
  // Zero is a match too: PCRE2 returns it when the offset vector is too small for all groups.
  if (rc >= 0) return TMatchResult::Match;
  switch (rc) {
    case PCRE2_ERROR_NOMATCH:
      return TMatchResult::NoMatch;
    case PCRE2_ERROR_MATCHLIMIT:
    case PCRE2_ERROR_DEPTHLIMIT:
    case PCRE2_ERROR_HEAPLIMIT:
      return TMatchResult::LimitExceeded;
    default:
      return TMatchResult::Failed;
  }
}
