#include "engine/net/smtp_client.h"

#include "engine/net/reply_line.h"
#include "engine/net/testing/python_server.h"

#include <gtest/gtest.h>

namespace {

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
    TPythonServer server({QStringLiteral("-c"), QStringLiteral(R"(
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(1)
print("PORT", s.getsockname()[1], flush=True)
c, _ = s.accept()
n = int(sys.argv[1])
try:
    c.sendall(b"220" + b"x" * (n - 5) + (b"\r\n" if sys.argv[2] == "1" else b"yy"))
    c.recv(1)
except OSError:
    pass
)"),
                          QString::number(c.length), QString::number(int(c.ended))});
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

}  // namespace
