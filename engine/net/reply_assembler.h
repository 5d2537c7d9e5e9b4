#pragma once
// TReplyAssembler: puts together one reply of a control connection from its lines, as
// the FTP and SMTP clients read them. Both protocols send "ddd text" alone or a run of
// "ddd-text" lines closed by a line that starts "ddd "; they differ in what may stand
// between: an FTP server may send any lines inside a multi-line reply and closes it
// with its own code, while every SMTP line carries a code. The assembler holds no
// socket, so that what a server sends can be checked on its own.
#include <QString>
#include <QStringList>

enum class TReplyGrammar { Ftp, Smtp };

class TReplyAssembler final {
 public:
  enum class TState {
    More,     // the reply goes on: add its next line
    Done,     // Code() and Lines() hold the reply
    Invalid,  // the line is not a reply line (no three-digit code where one must be)
    TooLong   // more lines than any reply has (FTP): the server is broken or hostile
  };

  // The most lines that one FTP reply may have.
  static constexpr qsizetype kMaxLines = 100000;

  explicit TReplyAssembler(TReplyGrammar grammar) : m_grammar(grammar) {}

  // Takes the next line, its line end removed (SMTP lines may still carry blanks
  // around them). After Done, Invalid or TooLong the next line starts a new reply.
  TState Add(const QString& line);

  // The reply's code; 0 until a reply is done.
  int Code() const { return m_code; }
  // FTP: every line as received, the code included. SMTP: each line's text after the
  // code and its separator, trimmed.
  const QStringList& Lines() const { return m_lines; }

 private:
  TState AddFtp(const QString& line);
  TState AddSmtp(const QString& line);
  TState Finish(int code);

  TReplyGrammar m_grammar;
  int m_code = 0;
  QString m_openCode;  // the code of an open FTP multi-line reply; empty between replies
  QStringList m_lines;
  bool m_done = true;  // the next line starts a new reply
};
