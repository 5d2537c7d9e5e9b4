/*
 * Checks how FTP settings are stored and shown: the round trip through an INI file, the defaults
 * of missing keys, the packed time offset, what a rewrite leaves in the file, and the URL text.
 * The file tests write through one ini object in an inner block and then open the same path again,
 * so they compare what reached the disk. FullRecord supplies the record for the round trip and for
 * the tests that need old values to be replaced.
 */
#include "task/ftp_params.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"
#include "platform/testing/qt_printers.h"

namespace {

// The test framework builds a new fixture for each test, so each has its own empty directory,
// which is removed with it.
class FtpParamsTest : public ::testing::Test {
 protected:
  // Only names the file; it exists once a test has written it.
  QString File() const { return m_dir.filePath("task.buj"); }
  QTemporaryDir m_dir;
};

TFtpParams FullRecord() {
  TFtpParams p;
  InitFtpParams(p);
  p.Host = "ftp.example.org";
  p.Username = "backup user";
  p.Directory = "/data/kv";
  // Holds a blank and a quote, so storing it needs both the outer quotes and the doubling.
  p.InvalidChars = "a \"b";
  p.Fingerprint = "AB:CD";
  // The euro sign lies outside Latin-1, so a password cut down to one byte per character would not
  // read back equal.
  p.Password = QString::fromUtf8("pässwörd €");
  p.Port = 2100;
  p.SecureMode = 2;
  p.TimeOffset = -300;
  p.UseTimeOffset = true;
  p.ConnTimeout = 1234;
  p.ConnAttempts = 3;
  p.ResponseTimeOut = 5678;
  p.CertVerify = 2;
  p.KeepAlive = 1;
  p.Quotes = true;
  p.Passive = false;
  p.UseHost = true;
  p.WriteLog = true;
  p.ForceUtf8 = true;
  p.UseIPv6 = true;
  p.UseExts = true;
  p.UseOpts = true;
  p.CaseMode = TTextChange::tcUpper;
  // Filled by position: server, user name and password are all strings, so swapping them would
  // still compile.
  p.Proxy = {"proxy.example.org", "proxy user", "secret", 8021, TFtpProxyType::fpcmUserPass};
  return p;
}

TEST_F(FtpParamsTest, WrittenRecordReadsBackAndHidesPasswords) {
  const TFtpParams written = FullRecord();
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File(), true);
    WriteFtpParams(ini, "Ftp", written);
    EXPECT_NE(ini.ReadString("Ftp", "Password", ""), written.Password);
    // Together with the check above: the stored password is neither the plain text nor simply left
    // out.
    EXPECT_FALSE(ini.ReadString("Ftp", "Password", "").isEmpty());
    EXPECT_NE(ini.ReadString("Proxy", "Password", ""), "secret");
    EXPECT_EQ(ini.ReadString("Ftp", "ReplChar", ""), "\"a \"\"b\"");
    // The flag, the shift and the offset add up to 4516.
    EXPECT_EQ(ini.ReadInteger("Ftp", "TimeOffset", 0), 4096 + 720 - 300);
    ini.Destroy();
  }
  TFtpParams read;
  InitFtpParams(read);
  LoadFtpParams(File(), read);
  // Compares the whole record, which also shows that both passwords come back in plain text.
  EXPECT_EQ(read, written);
}

TEST_F(FtpParamsTest, MissingKeysGiveTheirDefaults) {
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File(), true);
    ini.WriteString("Ftp", "Host", "h");
    ini.Destroy();
  }
  TFtpParams p;
  InitFtpParams(p);
  EXPECT_EQ(p.CaseMode, TTextChange::tcNone);
  // These values are set before loading because the defaults of TimeOffset and ConnTimeout are
  // taken from them.
  p.TimeOffset = 90;
  p.ResponseTimeOut = 7000;
  p.UseTimeOffset = true;
  LoadFtpParams(File(), p);
  EXPECT_EQ(p.Host, "h");
  EXPECT_EQ(p.Port, 21);
  // The default for a missing key differs from the tcNone of a freshly initialised record.
  EXPECT_EQ(p.CaseMode, TTextChange::tcLower);
  EXPECT_EQ(p.TimeOffset, 90);
  EXPECT_FALSE(p.UseTimeOffset);
  // The connection time-out is read while the response time-out still holds 7000; only then does
  // the latter fall to 60000. With the rows swapped, both would be 60000.
  EXPECT_EQ(p.ConnTimeout, 7000);
  EXPECT_EQ(p.ResponseTimeOut, 60000);
  EXPECT_TRUE(p.Passive);
  EXPECT_EQ(p.Proxy.Port, 2121);
  EXPECT_EQ(p.Proxy.Mode, TFtpProxyType::fpcmNone);
}

// Checks each pair in both directions, with negative, zero and large offsets; 840 minutes is
// UTC+14.
TEST_F(FtpParamsTest, TimeOffsetEncoding) {
  struct Case {
    int stored, offset;
    bool use;
  } const cases[] = {{4096 + 720 + 60, 60, true},
                     {720 - 300, -300, false},
                     {720, 0, false},
                     {4096 + 720 + 840, 840, true}};
  for (const auto& c : cases) {
    std::int32_t offset = 0;
    bool use = false;
    DecodeTimeOffset(c.stored, offset, use);
    EXPECT_EQ(offset, c.offset) << c.stored;
    EXPECT_EQ(use, c.use) << c.stored;
    EXPECT_EQ(EncodeTimeOffset(c.offset, c.use), c.stored);
  }
}

TEST_F(FtpParamsTest, SectionIsRewrittenWholeWhileProxyKeepsOtherKeys) {
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File(), true);
    ini.WriteString("Source", "Stale", "1");
    ini.WriteString("Proxy", "Extra", "kept");
    ini.WriteString("Global", "After", "x");
    WriteFtpParams(ini, "Source", FullRecord());
    ini.Destroy();
  }
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(File());
  EXPECT_FALSE(ini.ValueExists("Source", "Stale"));
  EXPECT_EQ(ini.ReadString("Proxy", "Extra", ""), "kept");
  EXPECT_EQ(ini.ReadString("Proxy", "Server", ""), "proxy.example.org");
  // Host is the first row of the table, so the section follows the table's order.
  EXPECT_EQ(ini.ReadSection("Source").first(), "Host");
  // The settings go to the section the caller names, not to a fixed "Ftp".
  EXPECT_FALSE(ini.SectionExists("Ftp"));
}

TEST_F(FtpParamsTest, UrlText) {
  TFtpParams p;
  InitFtpParams(p);
  EXPECT_EQ(FtpUrl(p), "");
  p.Host = "host";
  EXPECT_EQ(FtpUrl(p), "ftp://host:21/");
  p.Directory = "a/b";
  EXPECT_EQ(FtpUrl(p), "ftp://host:21/a/b");
  p.SecureMode = 3;
  p.UseIPv6 = true;
  p.Host = "::1";
  EXPECT_EQ(FtpParamsToUrl(p, "/x"), "ftps://[::1]:21/x");
  // A negative mode counts as plain FTP, like 0; the brackets stay because UseIPv6 is still set
  // from above.
  p.SecureMode = -1;
  EXPECT_EQ(FtpParamsToUrl(p, ""), "ftp://[::1]:21/");
}

TEST_F(FtpParamsTest, TaskFileUrlAndMissingFile) {
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File(), true);
    TFtpParams p = FullRecord();
    // The flag alone decides about the brackets, so it must be off for a host name to appear
    // without them.
    p.UseIPv6 = false;
    WriteFtpParams(ini, "Ftp", p);
    ini.Destroy();
  }
  EXPECT_EQ(GetTaskFtpUrl(File()), "ftps://ftp.example.org:2100/data/kv");
  EXPECT_EQ(GetTaskFtpUrl(m_dir.filePath("none.buj")), "");
  // Starts from a full record, so an empty host afterwards proves the reset, while the caption has
  // to survive it.
  TFtpParams p = FullRecord();
  p.Caption = "shown";
  LoadFtpParams(m_dir.filePath("none.buj"), p);
  EXPECT_EQ(p.Host, "");
  EXPECT_EQ(p.Caption, "shown");
}

}  // namespace
