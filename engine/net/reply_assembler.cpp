#include "engine/net/reply_assembler.h"

namespace {

// The three-digit code at the start of a line, or -1 (a sign or a blank is no digit).
int LeadingCode(const QString& line) {
  if (line.size() < 3) return -1;
  int code = 0;
  for (qsizetype i = 0; i < 3; ++i) {
    if (line[i] < u'0' || line[i] > u'9') return -1;
    code = code * 10 + (line[i].unicode() - u'0');
  }
  return code;
}

bool OpensMultiLine(const QString& line) { return line.size() > 3 && line[3] == u'-'; }

}  // namespace

TReplyAssembler::TState TReplyAssembler::Add(const QString& line) {
  if (m_done) {
    m_done = false;
    m_code = 0;
    m_openCode.clear();
    m_lines.clear();
  }
  const TState state = m_grammar == TReplyGrammar::Ftp ? AddFtp(line) : AddSmtp(line);
  if (state != TState::More) m_done = true;
  return state;
}

TReplyAssembler::TState TReplyAssembler::AddFtp(const QString& line) {
  if (m_openCode.isEmpty()) {
    const int code = LeadingCode(line);
    if (code < 0) return TState::Invalid;
    m_lines << line;
    if (!OpensMultiLine(line)) return Finish(code);
    m_openCode = line.left(3);
    return TState::More;
  }
  // Inside a multi-line reply any line may come; the one that starts with the
  // opening code and a blank (or is that code alone) closes it.
  m_lines << line;
  if (line == m_openCode || line.startsWith(m_openCode + u' ')) return Finish(m_openCode.toInt());
  if (m_lines.size() > kMaxLines) return TState::TooLong;
  return TState::More;
}

TReplyAssembler::TState TReplyAssembler::AddSmtp(const QString& line) {
  const QString trimmed = line.trimmed();
  const int code = LeadingCode(trimmed);
  if (code < 0) return TState::Invalid;
  m_lines << trimmed.mid(4);
  if (OpensMultiLine(trimmed)) return TState::More;
  return Finish(code);
}

TReplyAssembler::TState TReplyAssembler::Finish(int code) {
  m_code = code;
  return TState::Done;
}
