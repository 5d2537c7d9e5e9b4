#pragma once
// TSmtpReplyReader: the replies of an SMTP server from the bytes it sends, as they
// arrive. The bytes are cut into lines (LF, with or without CR before it), and the
// lines are put together into replies by the SMTP grammar of TReplyAssembler. Each
// reply is bounded, so that a server that floods one cannot fill the memory: a line
// longer than kMaxReplyLine (engine/net/reply_line.h, its line end included), or a
// reply of more than kMaxLines lines or kMaxBytes bytes, ends the reading. The reader
// holds no socket and no clock: the client reads, and keeps the time.
//
// A reader belongs to one thread. Memory: the bytes appended and not yet taken, and
// the lines of the current reply.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "engine/net/reply_assembler.h"
#include "engine/net/reply_line.h"

class TSmtpReplyReader final {
 public:
  // The most lines and bytes (line ends included) of one reply. An EHLO reply names a
  // few dozen extensions at most, each line within 512 bytes.
  static constexpr qsizetype kMaxLines = 1000;
  static constexpr qsizetype kMaxBytes = 4 * kMaxReplyLine;

  enum class TState {
    Line,          // a line was taken and the reply goes on
    Done,          // a line was taken and ends the reply: Code() and Lines() hold it
    NeedMore,      // no whole line has arrived: append what the server sends next
    Invalid,       // the line taken is no reply line (no three-digit code)
    LineTooLong,   // a line goes beyond kMaxReplyLine
    ReplyTooLong,  // the reply goes beyond kMaxLines or kMaxBytes
  };

  // Appends bytes received from the server.
  void Append(const char* data, qsizetype size);

  // Takes the next whole line. line receives its text (UTF-8, without the line end) for
  // Line, Done and Invalid, and is left alone otherwise. After Done, Invalid and the
  // two TooLong states the next line starts a new reply; the last two leave the bytes
  // of the line they refused, so that a caller goes on only by ending the session.
  TState Next(QString& line);

  // The last reply's code and the text of each of its lines (see TReplyAssembler).
  int Code() const { return m_assembler.Code(); }
  const QStringList& Lines() const { return m_assembler.Lines(); }

  // The bytes appended and not yet taken as lines.
  qsizetype Pending() const { return m_bytes.size() - m_taken; }

 private:
  void StartReply();
  // Ends the current reply without a result: the next line starts a new one.
  TState Refuse(TState state);

  TReplyAssembler m_assembler{TReplyGrammar::Smtp};
  QByteArray m_bytes;  // received bytes; those before m_taken are taken
  qsizetype m_taken = 0;
  qsizetype m_lines = 0;  // lines and bytes of the current reply so far
  qsizetype m_replyBytes = 0;
};
