#include "app/widgets/windowed_start.h"

#include <gtest/gtest.h>

#include "app/program_start.h"
#include "foundation/language_setup.h"
#include "foundation/process_execution.h"
#include "foundation/program_environment.h"
#include "foundation/shell_operation_ui.h"
#include "foundation/translate.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/stream_output.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/testing/german_catalogues.h"
#include "ui/widgets/ui_language.h"

namespace {

TEST(WindowedStartTest, OnlyAWindowedStartAsksAndReportsInWindows) {
  // The quiet start first: the windows, once installed, stay for the program.
  for (const bool windowed : {false, true}) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunKorvaneStart({QStringLiteral("--help")}, out, windowed), 0);  // ends at once
    std::fclose(out);
    EXPECT_EQ(ShellOperationUi() != nullptr, windowed) << windowed;
    EXPECT_EQ(InstalledProcessMessagesForTests() != nullptr, windowed) << windowed;
  }
}

// The windows of a start take their texts in the language chosen before they are made;
// the run's texts are in that language too, even when the configuration file says
// another one by the time the run begins (another instance changed it).
TEST(WindowedStartTest, TheRunSpeaksTheLanguageTheWindowsWereMadeIn) {
  TScratchDir dir;
  ProgramDir = dir.Path(QStringLiteral("program/"));
  ASSERT_TRUE(BuildGermanCatalogues(ProgramDir));
  const TScopedEnv config("XDG_CONFIG_HOME", dir.Path(QStringLiteral("config")).toUtf8());
  const TScopedEnv lang("LANG", "en_US.UTF-8");
  const TScopedEnv all = TScopedEnv::Unset("LC_ALL");
  const TScopedEnv messages = TScopedEnv::Unset("LC_MESSAGES");
  const auto writeConfig = [&dir](const QByteArray& code) {
    return dir.Write(QStringLiteral("config/Korvane6/Korvane.cfg"),
                     "[Language]\nLangID=" + code + "\n");
  };
  const auto help = [](const TStartInterfaces* interfaces) {
    return QString::fromUtf8(PrintedBy([interfaces](std::FILE* out) {
      const QStringList args = {QStringLiteral("--help")};
      return interfaces ? RunKorvane(args, out, *interfaces) : RunKorvaneStart(args, out, true);
    }));
  };
  const QString germanUsage = QStringLiteral("Aufruf: korvane");

  // The whole windowed start: the settings' language, not the environment's, for the
  // windows' texts and the run's alike.
  ASSERT_TRUE(writeConfig("de"));
  const QString text = help(nullptr);
  EXPECT_TRUE(text.startsWith(germanUsage)) << text.toStdString();
  EXPECT_EQ(DlgTr("&Find"), QStringLiteral("&Suchen"));

  // A run after such a choice keeps it; a run on its own reads the file anew.
  for (const bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "chosen by the start" : "chosen by the run");
    ASSERT_TRUE(writeConfig("de"));
    StartProgramLanguage({});
    ASSERT_TRUE(writeConfig("en"));
    TStartInterfaces interfaces;
    interfaces.languageChosen = chosen;
    const QString runText = help(&interfaces);
    EXPECT_EQ(runText.startsWith(germanUsage), chosen) << runText.toStdString();
  }
  UseDialogLanguage(QStringLiteral("en"), LocaleDir());
}

}  // namespace
