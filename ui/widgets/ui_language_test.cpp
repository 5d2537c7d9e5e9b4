// A program's language chosen at its start reaches the program's own texts, the kit's
// dialogs and Qt's own dialogs alike: German from the option "lang" or from Korvane.cfg
// in the settings folder, English where nothing names a language.
#include "ui/widgets/ui_language.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>

#include "foundation/language_setup.h"
#include "foundation/program_environment.h"
#include "foundation/translate.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/testing/german_catalogues.h"

namespace {

class UiLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramDir = dir.path() + QStringLiteral("/program/");
    ASSERT_TRUE(BuildGermanCatalogues(ProgramDir));
  }
  // Qt's catalogue goes with the test's language.
  void TearDown() override { UseDialogLanguage(QStringLiteral("en"), LocaleDir()); }

  static QString CancelText() {
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    return box.button(QDialogButtonBox::Cancel)->text();
  }

  TScratchDir dir;
  TScopedEnv config{"XDG_CONFIG_HOME", dir.Path(QStringLiteral("config")).toUtf8()};
};

TEST_F(UiLanguageTest, TheStartLanguageReachesOwnKitAndQtTexts) {
  const bool qtGerman = QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                      QStringLiteral("/qtbase_de.qm"));
  ASSERT_TRUE(dir.Write(QStringLiteral("config/Korvane6/Korvane.cfg"), "[Language]\nLangID=de\n"));
  struct Case {
    const char* name;
    QStringList args;
    bool german;
  } const cases[] = {
      {"from the configuration file", {}, true},
      {"the option outweighs the file", {QStringLiteral("-lang:en")}, false},
      {"from the option", {QStringLiteral("/lang:de")}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartProgramLanguage(c.args);
    EXPECT_EQ(Tr("Subsequent action"), c.german ? QStringLiteral("Anschließende Aktion")
                                                : QStringLiteral("Subsequent action"));
    EXPECT_EQ(DlgTr("&Find"), c.german ? QStringLiteral("&Suchen") : QStringLiteral("&Find"));
    if (qtGerman) {
      EXPECT_EQ(CancelText(), c.german ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
    }
  }
}

}  // namespace
