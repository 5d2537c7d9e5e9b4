/*
 * Checks the mail section through INI files on disk: a full record comes back equal, old or
 * contradictory values are corrected on reading, and attachment numbers stay dense. Writers are
 * ended with Destroy before ReadBack opens the same path again, so the comparisons see what was
 * stored and not the record in memory.
 */
#include "task/mail_data.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"
#include "platform/testing/qt_printers.h"

namespace {

// GoogleTest builds a new fixture for each test, so each one starts with its own empty directory,
// which QTemporaryDir removes afterwards.
class MailDataTest : public ::testing::Test {
 protected:
  QString File() const { return m_dir.filePath("task.buj"); }
  TMailData ReadBack() const {
    TMailData data;
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(File());
    ReadMailData(ini, "Mail", data);
    return data;
  }
  QTemporaryDir m_dir;
};

TEST_F(MailDataTest, WrittenRecordReadsBack) {
  TMailData data;
  InitMailData(data);
  data.SMTP = "smtp.example.org";
  data.Username = "me";
  // Two-byte and three-byte UTF-8 characters, 18 bytes in all, well under the 64 that a stored
  // password keeps.
  data.Password = QString::fromUtf8("Grüße ☃ 密码");
  data.Sender = "me@example.org";
  data.ReplyTo = "you@example.org";
  data.Recipients = "a@example.org,b@example.org";
  data.Subject = "Report";
  // One plain item, one with a comma and one with a blank fill Attachment0 to Attachment2, hence
  // no Attachment3 below.
  data.Attachments = "/tmp/a.txt,\"/tmp/b, c.txt\",\"/tmp/with blank.txt\"";
  data.CryptKey = "zip key";
  data.Port = 587;
  data.SecureMode = TSecTransfer::stExplicit;
  data.LogMode = TMailMode::mmError;
  // This reads back unchanged only because CryptKey is set; with an empty key it would return as
  // zmYes.
  data.ZipMode = TZipMode::zmEncrypt;
  data.Timeout = 5000;
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File(), true);
    WriteMailData(ini, "Mail", data);
    EXPECT_EQ(ini.ReadString("Mail", "Attachment1", ""), "\"/tmp/b, c.txt\"");
    EXPECT_FALSE(ini.ValueExists("Mail", "Attachment3"));
    EXPECT_NE(ini.ReadString("Mail", "Encrypt", ""), "zip key");
    ini.Destroy();
  }
  EXPECT_EQ(ReadBack(), data);
}

TEST_F(MailDataTest, LegacyAndInconsistentValues) {
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File(), true);
    ini.WriteString("Mail", "SendLog", "1");
    // 2 is zmEncrypt, and no Encrypt key goes with it.
    ini.WriteString("Mail", "AsZip", "2");
    ini.WriteString("Mail", "Timeout", "0");
    ini.Destroy();
  }
  TMailData data = ReadBack();
  EXPECT_EQ(data.LogMode, TMailMode::mmAlways);
  EXPECT_EQ(data.ZipMode, TZipMode::zmYes);
  EXPECT_EQ(data.Port, 25);
  EXPECT_EQ(data.Timeout, kMailTimeoutMs);
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File(), false);
    WriteMailData(ini, "Mail", data);
    EXPECT_FALSE(ini.ValueExists("Mail", "SendLog"));
    EXPECT_FALSE(ini.ValueExists("Mail", "Timeout"));  // the default is not stored
    EXPECT_EQ(ini.ReadInteger("Mail", "AttachLog", 0), 1);
    ini.Destroy();
  }
}

TEST_F(MailDataTest, AttachmentKeysStayNumberedWithoutGaps) {
  TMailData data;
  data.Attachments = "a,,b,";
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(File(), true);
    WriteMailData(ini, "Mail", data);
    EXPECT_EQ(ini.ReadString("Mail", "Attachment0", ""), "a");
    EXPECT_EQ(ini.ReadString("Mail", "Attachment1", ""), "b");
    EXPECT_FALSE(ini.ValueExists("Mail", "Attachment2"));
    // Two keys more than kMaxMailAttachments, so the values 10 and 11 must not show up in the text
    // read back.
    for (int n = 0; n < 12; ++n)
      ini.WriteString("Mail", QStringLiteral("Attachment%1").arg(n), QString::number(n));
    ini.Destroy();
  }
  EXPECT_EQ(ReadBack().Attachments, "0,1,2,3,4,5,6,7,8,9");
}

TEST(MailSecurity, Names) {
  // This name passes through Tr, so the check holds only while no translation replaces "No".
  EXPECT_EQ(MailSecurityName(TSecTransfer::stNone), "No");
  EXPECT_EQ(MailSecurityName(TSecTransfer::stExplicit), "STARTTLS");
  EXPECT_EQ(MailSecurityName(TSecTransfer::stRequired), "TLS");
  EXPECT_EQ(MailSecurityName(TSecTransfer::stImplicit), "SSL");
}

}  // namespace
