/*
 * Feeds tables of reply texts to the two readers, good ones next to malformed ones, and names the
 * failing text through the trace.
 */
#include "engine/net/ftp_reply_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FtpReplyText, PassivePortOnlyWhenEveryNumberIsInRange) {
  // The accepted rows reach the top of the range, 255 * 256 + 255 = 65535; the rejected ones are
  // just past a limit, zero, or digit runs too long for an int.
  const struct {
    const char* text;
    bool extended;
    int port;  // -1: no port
  } cases[] = {
      {"227 Entering Passive Mode (127,0,0,1,4,1)", false, 1025},
      {"227 =127,0,0,1,255,255", false, 65535},
      {"227 (127,0,0,1,256,1)", false, -1},
      {"227 (127,0,0,1,1,256)", false, -1},
      {"227 (300,0,0,1,4,1)", false, -1},
      {"227 (127,0,0,1,0,0)", false, -1},
      {"227 (127,0,0,1,99999999999999999999,1)", false, -1},
      {"227 no numbers", false, -1},
      {"229 Entering Extended Passive Mode (|||6446|)", true, 6446},
      {"229 (!!!65535!)", true, 65535},
      {"229 (|||65536|)", true, -1},
      {"229 (|||0|)", true, -1},
      {"229 (|||99999999999999999999|)", true, -1},
      {"229 (|1|6446|)", true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::uint16_t> port = PassivePort(QString::fromLatin1(c.text), c.extended);
    // Turning "nothing" into -1 lets both outcomes be compared as one int.
    EXPECT_EQ(port ? int(*port) : -1, c.port);
  }
}

TEST(FtpReplyText, QuotedReplyPathReadsDoubledQuotesAsOne) {
  // The third text lacks its closing quote and is read to its end.
  const struct {
    const char* text;
    const char* path;
  } cases[] = {
      {"\"/home/a\" is current", "/home/a"},
      {"\"/a \"\"b\"\"\" created", "/a \"b\""},
      {"\"/open", "/open"},
      {"no quote", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QuotedReplyPath(QString::fromLatin1(c.text)), QLatin1String(c.path));
}

}  // namespace
