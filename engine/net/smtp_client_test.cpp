#include "engine/net/smtp_client.h"

#include <gtest/gtest.h>

#include "engine/net/reply_line.h"
#include "engine/net/testing/python_server.h"

namespace {

// A server on 127.0.0.1 that takes one connection as c and then runs body (Python,
// with sys.argv[1:] the args).
QStringList OneConnectionServer(const char* body, const QStringList& args) {
  return QStringList{QStringLiteral("-c"), QStringLiteral(R"(
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
print("PORT", s.getsockname()[1], flush=True)
c, _ = s.accept()
)") + QLatin1String(body)} +
         args;
}

// A server greets with a line of `length` bytes (its line end included, when it has
// one), then keeps the connection open until the client goes: the client takes a line
// up to the limit and gives up on a longer one by its length, long before its read
// time-out.
TEST(SmtpClient, ReplyLineLongerThanTheLimitEndsTheSession) {
  const struct {
    qsizetype length;
    bool ended;
  } cases[] = {{kMaxReplyLine, true}, {kMaxReplyLine + 1, true}, {kMaxReplyLine * 64, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    TPythonServer server(
        OneConnectionServer(R"(
n = int(sys.argv[1])
try:
    c.sendall(b"220" + b"x" * (n - 5) + (b"\r\n" if sys.argv[2] == "1" else b"yy"))
    c.recv(1)
except OSError:
    pass
)",
                            {QString::number(c.length), QString::number(int(c.ended))}));
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    TSmtpLog log;
    TSmtpClient client(log, 60000, 600000);
    const bool fits = c.length <= kMaxReplyLine;
    EXPECT_EQ(client.Connect(QStringLiteral("127.0.0.1"), quint16(server.Port()), false, {}), fits)
        << client.ErrorText().toStdString();
    if (!fits) {
      EXPECT_EQ(client.ErrorText(), QStringLiteral("Reply line too long"));
      EXPECT_FALSE(client.IsConnected());
    }
  }
}

// A greeting that never ends within its bounds: a flood of more lines than a reply may
// have, and a drip of lines that each come well within the time-out while the reply as
// a whole does not. Both end the session with their reason; either server would finish
// its greeting later, which a client without the bounds would wait for and take.
TEST(SmtpClient, AGreetingBeyondItsBoundsOrItsTimeEndsTheSession) {
  const struct {
    const char* mode;
    int lines;
    double pause;  // seconds between lines
    int replyMs;   // the time a whole reply may take: the flood's is long, so that a slow
                   // machine cannot end it by its time before its length does
    const char* error;
  } cases[] = {{"flood", int(TSmtpReplyReader::kMaxLines) + 1, 0, 60000, "Reply too long"},
               {"drip", 40, 0.1, 1000, "Connection timed out"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TPythonServer server(OneConnectionServer(R"(
try:
    for _ in range(int(sys.argv[1])):
        c.sendall(b"220-still greeting\r\n")
        time.sleep(float(sys.argv[2]))
    c.sendall(b"220 ready\r\n")
    c.recv(1)
except OSError:
    pass
)",
                                             {QString::number(c.lines), QString::number(c.pause)}));
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    TSmtpLog log;
    TSmtpClient client(log, 60000, c.replyMs);
    EXPECT_FALSE(client.Connect(QStringLiteral("127.0.0.1"), quint16(server.Port()), false, {}));
    EXPECT_EQ(client.ErrorText(), QString::fromLatin1(c.error));
    EXPECT_FALSE(client.IsConnected());
  }
}

// Bytes that follow the reply to STARTTLS came in plain text: they end the session
// before the handshake, so that they never pass for a reply read over TLS.
TEST(SmtpClient, RepliesSentAheadOfTheTlsHandshakeEndTheSession) {
  TPythonServer server(OneConnectionServer(R"(
f = c.makefile("rb")
try:
    c.sendall(b"220 ready\r\n")
    f.readline()
    c.sendall(b"250-host\r\n250 STARTTLS\r\n")
    f.readline()
    c.sendall(b"220 go ahead\r\n250-injected\r\n250 AUTH PLAIN\r\n")
    c.recv(1)
except OSError:
    pass
)",
                                           {}));
  ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
  TSmtpLog log;
  TSmtpClient client(log, 60000, 60000);
  ASSERT_TRUE(client.Connect(QStringLiteral("127.0.0.1"), quint16(server.Port()), false, {}));
  ASSERT_TRUE(client.Hello(QStringLiteral("Korvane")));
  EXPECT_FALSE(
      client.StartTls(QSslConfiguration::defaultConfiguration(), QStringLiteral("Korvane")));
  EXPECT_EQ(client.ErrorText(), QStringLiteral("Unexpected data after STARTTLS"));
  EXPECT_FALSE(client.IsConnected());
}

}  // namespace
