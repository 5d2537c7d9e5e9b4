/*
 * Pins down the path helpers at their edges, such as an empty path, a delimiter already present
 * and backslashes, and the name mapping in both directions. The round trip feeds the actual result
 * of ModifyFtpName to RetrieveFtpName, so the two must agree on what an escape is.
 */
#include "engine/net/ftp_paths.h"

#include <gtest/gtest.h>

#include "platform/testing/qt_printers.h"

namespace {

TEST(FtpPathsTest, BuildsAndSplitsRemotePaths) {
  EXPECT_EQ(AddFtpPathDelimiter(u"/a"_qs), u"/a/"_qs);
  EXPECT_EQ(AddFtpPathDelimiter(u"/a/"_qs), u"/a/"_qs);
  EXPECT_EQ(AddFtpPathDelimiter(QString()), QString());
  EXPECT_EQ(AddFtpRootDelimiter(QString()), u"/"_qs);
  EXPECT_EQ(AddFtpRootDelimiter(u"a"_qs), u"/a"_qs);
  EXPECT_EQ(RemoveFtpPathDelimiter(u"/a/"_qs), u"/a"_qs);
  EXPECT_TRUE(IsFtpRootPath(u"/a"_qs));
  EXPECT_FALSE(IsFtpRootPath(u"a/b"_qs));
  EXPECT_EQ(ExtractNameAfterDelimiter(u"/\\"_qs, u"a\\b/c"_qs), u"c"_qs);
  EXPECT_EQ(ExtractNameAfterDelimiter(u"/"_qs, u"abc"_qs), u"abc"_qs);
  EXPECT_EQ(ExtractFtpFilePath(u"a\\b/c"_qs), u"a\\b/"_qs);
  EXPECT_EQ(AddFtpPath(QString(), u"x"_qs), u"x"_qs);
  EXPECT_EQ(AddFtpPath(u"/a"_qs, u"x"_qs), u"/a/x"_qs);
  // Only the base's length is cut off, so the rest keeps its leading "/".
  EXPECT_EQ(ExtractRelativeFtpPath(u"/a"_qs, u"/A/b/c"_qs), u"/b/c"_qs);
  EXPECT_EQ(ExtractRelativeFtpPath(u"\\a"_qs, u"/a\\b"_qs), u"/b"_qs);
  EXPECT_EQ(ExtractRelativeFtpPath(u"/x"_qs, u"/a/b"_qs), QString());
}

TEST(FtpPathsTest, NamesRoundTripThroughTheServerForm) {
  struct Case {
    QString local, replace, server;
  };
  // In "%%003A" the first "%" is followed by another "%", which is no hex digit, and stays; the
  // second is followed by "003A" and becomes "%0025".
  const Case cases[] = {
      {u"a:b"_qs, u":"_qs, u"a%003Ab"_qs},       {u"a:b*c"_qs, u"*:"_qs, u"a%003Ab%002Ac"_qs},
      {u"100%"_qs, u":"_qs, u"100%"_qs},          // a lone "%" stays
      {u"x%0041"_qs, u":"_qs, u"x%00250041"_qs},  // a "%" that looks like an escape
      {u"x%0041"_qs, QString(), u"x%0041"_qs},    // no escapes at all
      {u"%%003A"_qs, u":"_qs, u"%%0025003A"_qs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.local.toStdString());
    const QString server = ModifyFtpName(c.local, c.replace, TTextChange::tcNone);
    EXPECT_EQ(server, c.server);
    EXPECT_EQ(RetrieveFtpName(server, c.replace), c.local);
  }
  // Names written by other programs: "%" before four hex digits reads as an escape.
  EXPECT_EQ(RetrieveFtpName(u"a%003ab"_qs, u":"_qs), u"a:b"_qs);
  // Two digits are too few for an escape.
  EXPECT_EQ(RetrieveFtpName(u"a%00"_qs, u":"_qs), u"a%00"_qs);
  EXPECT_EQ(ModifyFtpName(u"Report.TXT"_qs, QString(), TTextChange::tcLower), u"report.txt"_qs);
  // Upper-casing may lengthen a name: "ß" becomes "SS".
  EXPECT_EQ(ModifyFtpName(u"straße:"_qs, u":"_qs, TTextChange::tcUpper), u"STRASSE%003A"_qs);
}

TEST(FtpPathsTest, QuotesNamesWithBlanksOnRequest) {
  EXPECT_EQ(QuoteFtpPath(u"a b"_qs, true), u"\"a b\""_qs);
  EXPECT_EQ(QuoteFtpPath(u"a \"b\""_qs, true), u"\"a \"\"b\"\"\""_qs);
  // Without a blank nothing is quoted, even on request.
  EXPECT_EQ(QuoteFtpPath(u"ab"_qs, true), u"ab"_qs);
  EXPECT_EQ(QuoteFtpPath(u"a b"_qs, false), u"a b"_qs);
}

}  // namespace
