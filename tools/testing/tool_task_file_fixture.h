#pragma once
// What the tests of the restore, verify and clean-up task files share: a scratch folder
// to write task files into, program settings with known security-copy suffixes and
// drive identifier, and a fixed "today" for the defaults that depend on the date.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QString>

#include "foundation/settings_types.h"
#include "platform/testing/scratch_dir.h"

class TToolTaskFileTest : public testing::Test {
 protected:
  static inline const QDate kToday{2024, 5, 17};

  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_program.SecCopySettings = {"bak~", "sync~", "bak", "sync"};
    m_program.OtherSettings.DefDriveId = "Drv?";
  }
  // Writes text as UTF-8 to name in the scratch folder and returns its path.
  QString Write(const QString& name, const QString& text) {
    const QString path = m_dir.path() + "/" + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }

  TScratchDir m_dir;
  TKvSettings m_program;
};
