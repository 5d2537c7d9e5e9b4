/*
 * Checks the external program rules with tables of inputs and expected results, without any
 * dialog. Records are built by Prog, sent through the form and back, and compared by their Wait
 * word; the command functions are called directly on text.
 */
#include "editor/external_prog_rules.h"

#include <gtest/gtest.h>

namespace {

// The braces fill the record in its member order: command, exit code setting, then the wait word.
TExternalProg Prog(const char* command, std::uint32_t wait, int errorLevel = 1) {
  return {QString::fromUtf8(command), errorLevel, wait};
}

TEST(ExternalProgRules, WaitBitsSurviveTheFormAndAnEmptyCommandIsNeverActive) {
  // In 0xF0FF the low 12 bits give 255 seconds and each of the four flags above is set, so the
  // word must come back whole. With an empty or blank command 0x2000, the active bit, is dropped
  // while the seconds stay: 0x2005 becomes 0x0005.
  const struct {
    const char* command;
    std::uint32_t wait;
    bool limited;
    int seconds;
    std::uint32_t written;
  } cases[] = {
      {"mount-usb", 0x2005, true, 5, 0x2005},
      {"mount-usb", 0x2000, false, 5, 0x2000},  // without limit the field shows its default
      {"mount-usb", 0xF0FF, true, 255, 0xF0FF},
      {"", 0x2005, true, 5, 0x0005},
      {"  ", 0x2000, false, 5, 0x0000},
  };
  for (const auto& c : cases) {
    const TProgForm f = ProgFormOf(Prog(c.command, c.wait));
    EXPECT_EQ(f.WaitLimited, c.limited) << std::hex << c.wait;
    EXPECT_EQ(f.Seconds, c.seconds) << std::hex << c.wait;
    EXPECT_EQ(ProgFrom(f).Wait, c.written) << std::hex << c.wait;
  }
  TProgForm after = ProgFormOf(Prog("report", 0x2000, 0));
  after.ErrorLevel = 2 | 8;  // "the backup had errors", "Accept any exit code of the program"
  // ErrorLevel passes through the form as a plain number, so combined bits survive: 2 | 8 is 10.
  EXPECT_EQ(ProgFrom(after).ErrorLevel, 10);
}

TEST(ExternalProgRules, CommandsAndTheirProgram) {
  EXPECT_EQ(CommandProgram(QStringLiteral("\"/opt/my tools/run\" -x \"a b\"")),
            QStringLiteral("/opt/my tools/run"));
  EXPECT_EQ(CommandProgram(QStringLiteral("/usr/bin/rsync -a")), QStringLiteral("/usr/bin/rsync"));
  EXPECT_EQ(HistoryEntryOf(QStringLiteral("\"/opt/my tools/run\"")),
            QStringLiteral("/opt/my tools/run"));
  // Four quotes mean that the outer two do not enclose one single name, so the text is kept.
  EXPECT_EQ(HistoryEntryOf(QStringLiteral("\"/opt/a b\" \"c d\"")),
            QStringLiteral("\"/opt/a b\" \"c d\""));
  EXPECT_EQ(CommandOfFile(QStringLiteral("/opt/my tools/run.sh")),
            QStringLiteral("\"/opt/my tools/run.sh\""));
  EXPECT_EQ(CommandOfFile(QStringLiteral("/opt/run.sh")), QStringLiteral("/opt/run.sh"));
  EXPECT_FALSE(IsPickableProgram(QStringLiteral("/opt/a|b.sh")));
  EXPECT_TRUE(IsPickableProgram(QStringLiteral("/opt/a b.sh")));
}

TEST(ExternalProgRules, HistoryEntriesAreQuotedWhereTheyNameAProgramWithBlanks) {
  // The same path, /opt/my tools.sh, appears with both values of after and is quoted only when
  // after is true.
  const struct {
    const char* entry;
    bool after;
    const char* command;
  } cases[] = {
      {"my tools.sh", false, "\"my tools.sh\""},
      {"my tools.sh -v", false, "my tools.sh -v"},      // a "-": arguments follow
      {"/opt/my tools.sh", false, "/opt/my tools.sh"},  // a "/" keeps it as it is before
      {"a.b c.d", false, "a.b c.d"},                    // two dots
      {"\"x y.sh\" arg", false, "\"x y.sh\" arg"},      // quoted already
      {"run.sh", false, "run.sh"},                      // no blank
      {"/opt/my tools.sh", true, "\"/opt/my tools.sh\""},
      {"/opt/report all", true, "/opt/report all"},    // no extension
      {"/opt/rep.ort all", true, "/opt/rep.ort all"},  // the extension holds a blank
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommandFromHistory(QString::fromUtf8(c.entry), c.after), QString::fromUtf8(c.command))
        << c.entry << (c.after ? " after" : " before");
}

}  // namespace
