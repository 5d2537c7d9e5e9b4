/*
 * Cuts the received bytes into lines and passes them to the assembler, which decides when a reply
 * is whole. Append() and Next() share one buffer, with m_taken marking how far lines were
 * consumed. The caller repeats Next() until NeedMore, then appends.
 */
#include "engine/net/smtp_reply_reader.h"

void TSmtpReplyReader::Append(const char* data, qsizetype size) {
  // The taken bytes go only here, once for each read: dropping them line by line
  // would move the rest of a read again for every line.
  if (m_taken > 0) {
    m_bytes.remove(0, m_taken);
    m_taken = 0;
  }
  m_bytes.append(data, size);
}

void TSmtpReplyReader::StartReply() {
  m_lines = 0;
  m_replyBytes = 0;
}

// A fresh assembler drops the half-built reply; m_taken stays, so a refused overlong line remains
// in the buffer.
TSmtpReplyReader::TState TSmtpReplyReader::Refuse(TState state) {
  m_assembler = TReplyAssembler(TReplyGrammar::Smtp);
  StartReply();
  return state;
}

TSmtpReplyReader::TState TSmtpReplyReader::Next(QString& line) {
  const qsizetype end = m_bytes.indexOf('\n', m_taken);
  if (end < 0) {
    // With kMaxReplyLine bytes and no LF yet, the line end would already exceed the limit.
    return Pending() < kMaxReplyLine ? TState::NeedMore : Refuse(TState::LineTooLong);
  }
  const qsizetype length = end + 1 - m_taken;
  if (length > kMaxReplyLine) return Refuse(TState::LineTooLong);
  if (++m_lines > kMaxLines || (m_replyBytes += length) > kMaxBytes)
    return Refuse(TState::ReplyTooLong);
  qsizetype textLength = length - 1;
  if (textLength > 0 && m_bytes[end - 1] == '\r') --textLength;
  line = QString::fromUtf8(m_bytes.constData() + m_taken, textLength);
  m_taken = end + 1;
  switch (m_assembler.Add(line)) {
    case TReplyAssembler::TState::More:
      return TState::Line;
    case TReplyAssembler::TState::Done:
      // Only the counters restart; the assembler keeps the finished reply for Code() and Lines().
      StartReply();
      return TState::Done;
    case TReplyAssembler::TState::TooLong:
      return Refuse(TState::ReplyTooLong);
    case TReplyAssembler::TState::Invalid:
      break;
  }
  return Refuse(TState::Invalid);
}
