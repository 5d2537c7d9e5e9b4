#include "engine/net/smtp_reply_reader.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

using TState = TSmtpReplyReader::TState;

// Feeds bytes to the reader in pieces of chunk bytes and takes lines as they come;
// the state that ended the first reply (NeedMore when none ended).
TState FirstEnd(TSmtpReplyReader& reader, const QByteArray& bytes, qsizetype chunk) {
  QString line;
  for (qsizetype at = 0; at < bytes.size(); at += chunk) {
    reader.Append(bytes.constData() + at, std::min(chunk, bytes.size() - at));
    for (TState s = reader.Next(line); s != TState::NeedMore; s = reader.Next(line))
      if (s != TState::Line) return s;
  }
  return TState::NeedMore;
}

// count lines "250-..." closed by "250 end", each line (its CR LF included) of length
// bytes.
QByteArray Reply(qsizetype count, qsizetype length) {
  QByteArray out;
  for (qsizetype i = 1; i <= count; ++i)
    out += (i < count ? "250-" : "250 ") + QByteArray(length - 6, 'x') + "\r\n";
  return out;
}

TEST(SmtpReplyReader, RepliesComeTogetherHoweverTheBytesArrive) {
  const QByteArray session = "220 ready\r\n250-host\n250-SIZE 10\r\n250 AUTH PLAIN\r\n";
  for (const qsizetype chunk : {qsizetype(1), qsizetype(3), session.size()}) {
    SCOPED_TRACE(chunk);
    TSmtpReplyReader reader;
    QStringList taken;
    QList<TState> states;
    QString line;
    for (qsizetype at = 0; at < session.size(); at += chunk) {
      reader.Append(session.constData() + at, std::min(chunk, session.size() - at));
      for (TState s = reader.Next(line); s != TState::NeedMore; s = reader.Next(line)) {
        states << s;
        taken << line;
      }
    }
    EXPECT_EQ(states, (QList<TState>{TState::Done, TState::Line, TState::Line, TState::Done}));
    EXPECT_EQ(taken, (QStringList{"220 ready", "250-host", "250-SIZE 10", "250 AUTH PLAIN"}));
    EXPECT_EQ(reader.Code(), 250);
    EXPECT_EQ(reader.Lines(), (QStringList{"host", "SIZE 10", "AUTH PLAIN"}));
    EXPECT_EQ(reader.Pending(), 0);
  }
}

// Each bound holds at its value and refuses one more line or byte; the counts start
// again with each reply.
TEST(SmtpReplyReader, EachReplyIsBoundedInLinesAndBytes) {
  constexpr qsizetype kLine = TSmtpReplyReader::kMaxBytes / 64;  // 64 lines fill the bytes
  const struct {
    const char* name;
    QByteArray bytes;
    TState end;
  } cases[] = {
      {"most lines", Reply(TSmtpReplyReader::kMaxLines, 8), TState::Done},
      {"a line more", Reply(TSmtpReplyReader::kMaxLines + 1, 8), TState::ReplyTooLong},
      {"most bytes", Reply(64, kLine), TState::Done},
      {"a byte more", "250-x" + Reply(64, kLine).mid(4), TState::ReplyTooLong},
      {"longest line", Reply(1, kMaxReplyLine), TState::Done},
      {"a longer line", Reply(1, kMaxReplyLine + 1), TState::LineTooLong},
      {"a longer line without its end", "220 " + QByteArray(kMaxReplyLine, 'x'),
       TState::LineTooLong},
      {"no code", "250-host\r\nSIZE\r\n", TState::Invalid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSmtpReplyReader reader;
    EXPECT_EQ(FirstEnd(reader, c.bytes, 4096), c.end);
    if (c.end != TState::Done) continue;
    // The same reply once more reads as well: nothing of the first counts against it.
    EXPECT_EQ(FirstEnd(reader, c.bytes, 4096), TState::Done);
  }
}

}  // namespace
