/*
 * Checks the order in which the key password is looked up: the user's file, then the machine's,
 * then the built-in default.
 */
#include "runkit/ftp_connection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/settings_folder.h"
#include "platform/testing/qt_printers.h"

TEST(FtpConnection, KeyPasswordSettingUserBeforeMachineElseTheDefault) {
  QTemporaryDir dir;
  // Both files are missing in the new folder, so the first lookup finds no value.
  const TRegistryStandIn registry(dir.filePath("user.ini"), dir.filePath("machine.ini"));
  const QString key = QString::fromLatin1(kRegistryKey);
  const QString name = QStringLiteral("FtpKeyPassword");

  EXPECT_EQ(FtpKeyPassword(registry), QByteArray(kDefaultFtpKeyPassword));
  ASSERT_TRUE(registry.writeString(TRegistryRoot::LocalMachine, key, name, "Maschine"));
  EXPECT_EQ(FtpKeyPassword(registry), QByteArray("Maschine"));
  ASSERT_TRUE(registry.writeString(TRegistryRoot::CurrentUser, key, name, QStringLiteral("Bären")));
  // Non-ASCII text comes back as UTF-8, so ä counts as two bytes.
  EXPECT_EQ(FtpKeyPassword(registry), QStringLiteral("Bären").toUtf8());
  ASSERT_TRUE(registry.writeString(TRegistryRoot::CurrentUser, key, name, QString()));
  EXPECT_EQ(FtpKeyPassword(registry), QByteArray("Maschine"));  // an empty value is no setting
}
