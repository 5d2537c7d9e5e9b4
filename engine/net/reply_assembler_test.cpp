#include "engine/net/reply_assembler.h"

#include <gtest/gtest.h>

namespace {

using TState = TReplyAssembler::TState;

struct TReplyCase {
  const char* name;
  TReplyGrammar grammar;
  QStringList lines;
  TState last;  // the state after the last line; every earlier line gives More
  int code;
  QStringList kept;
};

TEST(ReplyAssembler, PutsRepliesTogetherAsEachProtocolSendsThem) {
  using G = TReplyGrammar;
  const TReplyCase cases[] = {
      {"ftp single line", G::Ftp, {"220 ready"}, TState::Done, 220, {"220 ready"}},
      {"ftp code alone", G::Ftp, {"200"}, TState::Done, 200, {"200"}},
      {"ftp free lines inside a multi-line reply",
       G::Ftp,
       {"211-Features:", " MLSD", "500 not the end", "211 End"},
       TState::Done,
       211,
       {"211-Features:", " MLSD", "500 not the end", "211 End"}},
      {"ftp closed by the code alone",
       G::Ftp,
       {"211-a", "211"},
       TState::Done,
       211,
       {"211-a", "211"}},
      {"ftp continuation with the code and a dash stays open",
       G::Ftp,
       {"211-a", "211-b", "211 c"},
       TState::Done,
       211,
       {"211-a", "211-b", "211 c"}},
      {"ftp no code", G::Ftp, {"hello"}, TState::Invalid, 0, {}},
      {"ftp short", G::Ftp, {"22"}, TState::Invalid, 0, {}},
      {"ftp signed number is no code", G::Ftp, {"-12 x"}, TState::Invalid, 0, {}},
      {"ftp blank before digits is no code", G::Ftp, {" 22 x"}, TState::Invalid, 0, {}},
      {"smtp single line", G::Smtp, {"250 ok\r"}, TState::Done, 250, {"ok"}},
      {"smtp multi-line",
       G::Smtp,
       {"250-host", "250-SIZE 10", "250 AUTH PLAIN"},
       TState::Done,
       250,
       {"host", "SIZE 10", "AUTH PLAIN"}},
      {"smtp line without a code inside a reply",
       G::Smtp,
       {"250-host", "SIZE"},
       TState::Invalid,
       0,
       {"host"}},
      {"smtp code alone", G::Smtp, {"354"}, TState::Done, 354, {""}},
  };
  for (const TReplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    TReplyAssembler reply(c.grammar);
    for (qsizetype i = 0; i + 1 < c.lines.size(); ++i)
      ASSERT_EQ(reply.Add(c.lines[i]), TState::More);
    EXPECT_EQ(reply.Add(c.lines.last()), c.last);
    EXPECT_EQ(reply.Code(), c.code);
    if (c.last == TState::Done) {
      EXPECT_EQ(reply.Lines(), c.kept);
    }
  }
}

// After a reply, the next line starts a new one: nothing of the old reply is kept.
TEST(ReplyAssembler, TheNextLineStartsANewReply) {
  TReplyAssembler reply(TReplyGrammar::Ftp);
  ASSERT_EQ(reply.Add(QStringLiteral("211-a")), TState::More);
  ASSERT_EQ(reply.Add(QStringLiteral("211 b")), TState::Done);
  ASSERT_EQ(reply.Add(QStringLiteral("250 c")), TState::Done);
  EXPECT_EQ(reply.Code(), 250);
  EXPECT_EQ(reply.Lines(), QStringList{QStringLiteral("250 c")});
}

// A multi-line FTP reply that never closes ends at the line limit, not in memory.
TEST(ReplyAssembler, AnFtpReplyThatNeverClosesEndsAtTheLineLimit) {
  TReplyAssembler reply(TReplyGrammar::Ftp);
  ASSERT_EQ(reply.Add(QStringLiteral("211-open")), TState::More);
  const QString filler = QStringLiteral("x");
  for (qsizetype i = 2; i <= TReplyAssembler::kMaxLines; ++i)
    ASSERT_EQ(reply.Add(filler), TState::More);
  EXPECT_EQ(reply.Add(filler), TState::TooLong);
}

}  // namespace
