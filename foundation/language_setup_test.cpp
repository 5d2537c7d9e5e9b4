/*
 * Checks the choice, storage and switching of the language, with catalogues and configuration
 * files built in a scratch folder. LanguageTest saves the program-wide state in its member
 * initialisers and puts it back in TearDown, so its tests may overwrite ProgramDir, ConfigFileName
 * and the rest. Tests that expect German texts build the catalogue first, then bind the text
 * domain and switch the language, directly or through InitLanguage. The option and locale rules
 * are checked with tables of cases.
 */
#include "foundation/language_setup.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <future>
#include <thread>

#include "foundation/program_environment.h"
#include "foundation/translate.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"

namespace {

QByteArray ReadFile(const QString& name) {
  QFile f(name);
  // A file that cannot be opened reads as empty, which then fails the comparison with the expected
  // text.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFile(const QString& name, const QByteArray& bytes) {
  QDir().mkpath(name.left(name.lastIndexOf('/')));
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Puts back the language state, the program folder and the catalogue binding that
// a test changes, so that the texts of later tests are English again.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_scratch.isValid()); }
  void TearDown() override {
    BindTextDomain(kv::kTextDomain, m_binding);
    UseLanguage(QStringLiteral("en"));
    ProgramDir = m_programDir;
    AppDataSubPath = m_subPath;
    ConfigFileName = m_config;
    CurrentLangCode = m_code;
    LangFromConfig = m_fromConfig;
    QLocale::setDefault(m_locale);
  }

  // Builds the shipped German catalogue with msgfmt into <ProgramDir>locale.
  void BuildGermanCatalogue(const QString& programDir) {
    // gettext looks for <domain>.mo in this folder layout, so the file name below has to agree
    // with kv::kTextDomain.
    const QString dir = programDir + "locale/de/LC_MESSAGES";
    ASSERT_TRUE(QDir().mkpath(dir));
    // QProcess::execute returns -2 when msgfmt cannot be started, so a machine without the gettext
    // tools fails here and not at a missing translation.
    ASSERT_EQ(QProcess::execute(
                  "msgfmt", {"--check", "-o", dir + "/korvane.mo", KV_SOURCE_DIR "/locale/de.po"}),
              0);
  }

  TScratchDir m_scratch;
  // A default-constructed QLocale is a copy of the current default locale, here the one to
  // restore.
  QLocale m_locale;
  // GNU gettext takes LANGUAGE ahead of the locale's own language, so each test starts with an
  // empty one whatever the machine sets.
  TScopedEnv m_language{"LANGUAGE", QByteArray()};
  // With a null folder bindtextdomain only reports the current binding. This runs before the test
  // body can change it.
  QString m_binding = QString::fromUtf8(bindtextdomain(kv::kTextDomain, nullptr));
  QString m_programDir = ProgramDir;
  QString m_subPath = AppDataSubPath;
  QString m_config = ConfigFileName;
  TLangCodeString m_code = CurrentLangCode;
  bool m_fromConfig = LangFromConfig;
};

TEST_F(LanguageTest, CatalogueBuiltByMsgfmtTranslatesTexts) {
  BuildGermanCatalogue(m_scratch.path() + "/");
  BindTextDomain(kv::kTextDomain, m_scratch.path() + "/locale");
  UseLanguage("de");
  EXPECT_EQ(Tr("Stream write error"), QString::fromUtf8("Fehler beim Schreiben des Datenstroms"));
  EXPECT_EQ(Tr("&System default"), "&Systemstandard");
  // A text that the catalogue lacks comes back unchanged.
  EXPECT_EQ(Tr("A text without a translation"), "A text without a translation");
  // A language without a catalogue, and the switch back, give the English texts.
  UseLanguage("fr");
  EXPECT_EQ(Tr("Stream write error"), "Stream write error");
  UseLanguage("de");
  EXPECT_EQ(Tr("Stream write error"), QString::fromUtf8("Fehler beim Schreiben des Datenstroms"));
}

// Threads keep the texts they have looked up; a change of language reaches them too.
TEST_F(LanguageTest, AThreadThatLookedUpATextGetsTheNewLanguageAfterAChange) {
  BuildGermanCatalogue(m_scratch.path() + "/");
  BindTextDomain(kv::kTextDomain, m_scratch.path() + "/locale");
  UseLanguage("de");
  // The two promises fix the order: German lookup, change, second lookup in the same thread.
  // Without them both lookups could fall on one side of the change.
  std::promise<void> lookedUp, changed;
  QString before, after;
  std::thread worker([&, done = changed.get_future()] {
    before = Tr("Stream write error");
    lookedUp.set_value();
    done.wait();
    after = Tr("Stream write error");
  });
  lookedUp.get_future().wait();
  UseLanguage("fr");
  changed.set_value();
  // The worker writes before and after, so they may be read only once it has ended.
  worker.join();
  EXPECT_EQ(before, QString::fromUtf8("Fehler beim Schreiben des Datenstroms"));
  EXPECT_EQ(after, "Stream write error");
}

// Counts the language changes the windows would be told of.
class TLanguageChangeCounter final : public QObject {
 public:
  // A filter on the application object also sees the events of other objects, so eventFilter has
  // to check watched or one change could count several times.
  TLanguageChangeCounter() { QCoreApplication::instance()->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange) ++count;
    // False passes the event on to its receiver.
    return false;
  }
  int count = 0;
};

TEST_F(LanguageTest, StartsInTheConfiguredLanguageAndSavesAChange) {
  const QString root = m_scratch.path() + "/";
  ProgramDir = root + "program/";
  BuildGermanCatalogue(ProgramDir);
  // Moves the application-data folder into the scratch folder: the relative "Korvane6/" becomes
  // config/Korvane6/ there, and the user's own settings are not touched.
  TScopedEnv config("XDG_CONFIG_HOME", (root + "config").toUtf8());
  TScopedEnv lcAll = TScopedEnv::Unset("LC_ALL");
  TScopedEnv lang("LANG", "he_IL.UTF-8");
  const QString cfg = root + "config/Korvane6/Korvane.cfg";
  WriteFile(cfg, "[Language]\r\nLangID=de\r\n");

  // The only parameter is a task path. Its leading "/" does not make it an option, so the language
  // comes from LangID.
  InitLanguage("Korvane6/", kLanguageConfigName, {kv::kTextDomain}, {"/home/ann/task.buj"});
  EXPECT_EQ(ConfigFileName, cfg);
  EXPECT_EQ(AppDataSubPath, "Korvane6/");
  EXPECT_EQ(CurrentLangCode, "de");
  EXPECT_TRUE(LangFromConfig);
  EXPECT_EQ(Tr("Stream write error"), QString::fromUtf8("Fehler beim Schreiben des Datenstroms"));
  EXPECT_EQ(QLocale().language(), QLocale::German) << "dates in windows follow the language";

  TLanguageChangeCounter changes;
  ChangeLanguage("en");
  EXPECT_EQ(Tr("Stream write error"), "Stream write error");
  EXPECT_NE(QLocale().language(), QLocale::German);
  EXPECT_EQ(changes.count, 1);
  // The section and the CRLF line ends survive the rewrite; only the value changes.
  EXPECT_EQ(ReadFile(cfg), "[Language]\r\nLangID=en\r\n");

  // The system default: the user's language, Hebrew here, which starts in English.
  ChangeLanguage("");
  EXPECT_EQ(CurrentLangCode, "");
  EXPECT_EQ(ReadFile(cfg), "[Language]\r\nLangID=\r\n");
  // The empty LangID counts as no choice, so LANG decides: "he" is not in the language table and
  // gives "en".
  InitLanguage("Korvane6/", kLanguageConfigName, {kv::kTextDomain}, {});
  EXPECT_EQ(CurrentLangCode, "en");

  // A language from the command line is not written back.
  InitLanguage(root + "config/Korvane6", "", {kv::kTextDomain}, {"-la:deu"});
  EXPECT_EQ(ConfigFileName, root + "config/Korvane6/" + ProgramName + ".cfg");
  EXPECT_FALSE(LangFromConfig);
  EXPECT_EQ(Tr("Stream write error"), QString::fromUtf8("Fehler beim Schreiben des Datenstroms"));
  ChangeLanguage("en");
  EXPECT_EQ(ReadFile(cfg), "[Language]\r\nLangID=\r\n");
}

// Windows show dates in the language in use; a user who speaks it keeps the forms of
// their country.
TEST(LanguageLocaleTest, TheLanguageInUseDecidesUnlessTheUserSpeaksIt) {
  // A code alone takes Qt's default country, so "de" shows as de_DE and "en" as en_US. The de_AT
  // and en_GB users keep theirs because the language matches.
  const struct {
    const char* code;
    QLocale user;
    const char* shown;
  } cases[] = {
      {"de", QLocale("en_US"), "de_DE"}, {"en", QLocale("de_DE"), "en_US"},
      {"en", QLocale("he_IL"), "en_US"}, {"de", QLocale("de_AT"), "de_AT"},
      {"en", QLocale("en_GB"), "en_GB"}, {"en", QLocale::c(), "C"},
      {"", QLocale("de_AT"), "de_AT"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LanguageLocale(c.code, c.user).name(), c.shown)
        << c.code << " " << c.user.name().toStdString();
}

TEST_F(LanguageTest, SettingsOptionsMoveTheConfigurationFile) {
  ProgramDir = "/opt/kv/";
  const QString home = "/home/ann/.config/Korvane6/Korvane.cfg";
  const QString cwd = QDir::currentPath() + "/";
  // The empty codes expected here rest on there being no configuration file at these paths. With
  // "-portable" alone the path is the folder "/opt/kv/" and the name stays Korvane.cfg; a settings
  // file my.ini turns it into my.cfg.
  const struct {
    QStringList params;
    QString config;
    QString code;
  } cases[] = {
      {{}, home, ""},
      {{"/lang:de"}, home, "de"},
      {{"-la:deu"}, home, "de"},
      {{"-lang:fr", "task.buj", "-lang:de"}, home, "de"},
      {{"-ini:/data/set/my.ini"}, "/data/set/Korvane.cfg", ""},
      {{"-ini:/data/set/my.ini", "-portable"}, "/data/set/my.cfg", ""},
      {{"-portable"}, "/opt/kv/Korvane.cfg", ""},
      {{"-portable", "-ini:my.ini"}, "/opt/kv/my.cfg", ""},
      {{"-p", "-i:sub/my.ini"}, "/opt/kv/sub/my.cfg", ""},
      {{"-ini:my.ini"}, home, ""},
      {{"-ini:sub/my.ini"}, cwd + "sub/Korvane.cfg", ""},
      {{"-ini:/data/folder/"}, "/data/folder/Korvane.cfg", ""},
      {{"/portable/task.buj", "/i/x.ini", "/l/de:x"}, home, ""},  // paths, not options
  };
  for (const auto& c : cases) {
    // ReadLanguageOption starts from the old ConfigFileName and overwrites it, so each case needs
    // a fresh one.
    ConfigFileName = home;
    EXPECT_EQ(ReadLanguageOption(c.params), c.code) << c.params.join(' ').toStdString();
    EXPECT_EQ(ConfigFileName, c.config) << c.params.join(' ').toStdString();
    // The cases with a code get it from "lang"; an empty code therefore goes with a true flag.
    EXPECT_EQ(LangFromConfig, c.code.isEmpty());
  }
}

TEST(LangIdToCode, LanguagesOfTheTableAndOthers) {
  // The letters before the first other character count, in any case: "EN_gb" gives "en", and
  // "sr_RS@latin" gives "sr", which is grouped under "hr".
  const struct {
    const char* locale;
    const char* code;
  } cases[] = {
      {"de_DE.UTF-8", "de"}, {"pt_BR", "pt"},       {"fr", "fr"},
      {"nb_NO.UTF-8", "no"}, {"sr_RS@latin", "hr"}, {"he_IL.UTF-8", "en"},
      {"C", "en"},           {"POSIX", "en"},       {"", "en"},
      {"EN_gb", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(LangIdToCode(c.locale), c.code) << c.locale;

  TScopedEnv lcAll = TScopedEnv::Unset("LC_ALL");
  TScopedEnv messages("LC_MESSAGES", "it_IT.UTF-8");
  // LC_MESSAGES is asked before LANG, so Italian wins over German.
  TScopedEnv lang("LANG", "de_DE.UTF-8");
  EXPECT_EQ(GetUserLanguageCode(), "it");
}

}  // namespace
