/*
 * Compares the exact bytes that TTerminalRunUi writes to its stream. Each test hands it a stream
 * in memory, a width and a clock; most move the clock by hand, so pacing is tested without
 * waiting. Status, place and speed reach the stream as one redrawn progress line, errors and
 * summaries as whole lines that clear it first.
 */
#include "task/terminal_run_ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing/qt_printers.h"

namespace {

// What the run interface wrote, read back from a stream in memory.
class TMemoryStream {
 public:
  TMemoryStream() : m_file(open_memstream(&m_data, &m_size)) {}
  // The stream is closed first, as it still uses the buffer; freeing the buffer is left to the
  // caller of open_memstream.
  ~TMemoryStream() {
    std::fclose(m_file);
    std::free(m_data);
  }
  TMemoryStream(const TMemoryStream&) = delete;
  TMemoryStream& operator=(const TMemoryStream&) = delete;
  std::FILE* File() { return m_file; }
  // Buffer and size are valid only after a flush, and later writes may move the buffer, so the
  // text is copied out.
  std::string Text() {
    std::fflush(m_file);
    return std::string(m_data, m_size);
  }

 private:
  char* m_data = nullptr;
  std::size_t m_size = 0;
  // Declared last so that the defaults of m_data and m_size are set before open_memstream may
  // write to them.
  std::FILE* m_file;
};

constexpr char kClear[] = "\r\033[K";

TEST(TerminalRunUi, ProgressLineIsRedrawnAtMostFourTimesASecondByTheRunsClock) {
  TMemoryStream out;
  qint64 now = 1000;
  TTerminalRunUi ui({}, out.File(), 80, [&] { return now; });
  ui.UpdatePrompt(TSourceSelection::ssDir, QStringLiteral("is being scanned:"),
                  QStringLiteral("/src/a"), 0);
  ui.WriteStatus(1, QStringLiteral("1 of 2 files copied"));  // same instant: not drawn
  now += TTerminalRunUi::kRedrawMilliseconds - 1;
  ui.SetSpeed(QStringLiteral("5 MB/s"));  // still too early
  // The first update draws at once. The next two come 0 and 249 ms after it and are only stored;
  // at 250 ms the line shows the speed along with the newest status.
  EXPECT_EQ(out.Text(), std::string(kClear) + "/src/a");
  now += 1;
  ui.WriteStatus(1, QStringLiteral("2 of 2 files copied"));
  EXPECT_EQ(out.Text(),
            std::string(kClear) + "/src/a" + kClear + "/src/a - 2 of 2 files copied - 5 MB/s");
}

TEST(TerminalRunUi, ACountWrittenForEveryFileIsMadeOnlyWhenTheLineIsDrawn) {
  TMemoryStream out;
  qint64 now = 1000;
  TTerminalRunUi ui({}, out.File(), 80, [&] { return now; });
  QStringList made;
  const auto copied = [&made](int n) {
    // n is captured by value because the text is made after copied has returned.
    return [&made, n] {
      made << QString::number(n);
      return QStringLiteral("%1 files copied").arg(n);
    };
  };
  ui.WriteStatusWhenShown(1, copied(1));                               // drawn at once
  // Each count replaces the one before, so 2, 3 and 4 are never turned into text.
  for (int n = 2; n <= 5; ++n) ui.WriteStatusWhenShown(1, copied(n));  // too early to draw
  now += TTerminalRunUi::kRedrawMilliseconds;
  ui.SetSpeed(QStringLiteral("5 MB/s"));  // draws the last count written
  EXPECT_EQ(made, (QStringList{QStringLiteral("1"), QStringLiteral("5")}));
  EXPECT_EQ(out.Text(),
            std::string(kClear) + "1 files copied" + kClear + "5 files copied - 5 MB/s");
  // A status written whole replaces a count not yet drawn.
  ui.WriteStatusWhenShown(1, copied(6));
  ui.WriteStatus(1, QStringLiteral("6 files copied - 1 error"));
  now += TTerminalRunUi::kRedrawMilliseconds;
  ui.SetSpeed(QString());
  EXPECT_EQ(made.size(), 2);
  EXPECT_NE(out.Text().find(std::string(kClear) + "6 files copied - 1 error"), std::string::npos);
}

TEST(TerminalRunUi, ErrorLinesAndTheSummaryClearTheProgressLine) {
  TMemoryStream out;
  TTerminalRunUi ui({}, out.File(), 80, [] { return 0; });
  ui.WriteStatus(1, QStringLiteral("0 of 1 files copied"));
  // The clock stands still, but error lines are not paced. Leading blanks are trimmed and the line
  // break pair becomes one blank. No progress line stands afterwards, so the summary sends no
  // second clear sequence.
  ui.ErrorLine(QStringLiteral("  *** Could not copy\r\nthe file"));
  TTaskSummary summary{QStringLiteral("Backup task: t.buj"),
                       QStringLiteral("1 error during backup"),
                       QStringLiteral("0 of 1 files copied (0 B of 3 B)"),
                       1,
                       0,
                       QStringLiteral("/logs/t.log"),
                       4};
  ui.TaskSummary(summary);
  EXPECT_EQ(out.Text(),
            std::string(kClear) + "0 of 1 files copied" + kClear +
                "*** Could not copy the file\n"
                "Backup task: t.buj: 1 error during backup - 0 of 1 files copied (0 B of 3 B)"
                " - 1 errors, 0 warnings - log: /logs/t.log - exit code 4\n");
}

TEST(TerminalRunUi, WithoutATerminalOnlyWholeLinesAreWritten) {
  TMemoryStream out;
  QStringList logged;
  TTerminalRunUi ui([&](const QString& line) { logged << line; }, out.File(), 0, [] { return 0; });
  ui.UpdatePrompt(TSourceSelection::ssFile, QString(), QStringLiteral("/src/a/f.txt"), 3);
  ui.WriteStatus(1, QStringLiteral("0 of 1 files copied"));
  ui.SetSpeed(QStringLiteral("1 MB/s"));
  // The base class logs the text with its line break; the stream gets it on one line.
  ui.ErrorMsg(QStringLiteral("Password\nmissing"), 0);
  ui.TaskSummary(
      {QStringLiteral("Backup task: t.buj"), QStringLiteral("OK"), QString(), 0, 0, QString(), 0});
  EXPECT_EQ(out.Text(),
            "Password missing\n"
            "Backup task: t.buj: OK - 0 errors, 0 warnings - no log - exit code 0\n");
  EXPECT_EQ(logged, QStringList{QStringLiteral("  !  Password\nmissing")});
}

// A file being copied shows its folder, taken from the file that was the latest when
// the line is drawn; after a task's summary no folder is left over for the next task.
TEST(TerminalRunUi, AFileShowsTheFolderItLiesInUntilTheTaskEnds) {
  TMemoryStream out;
  qint64 now = 0;
  TTerminalRunUi ui({}, out.File(), 80, [&] { return now; });
  ui.UpdatePrompt(TSourceSelection::ssFile, QString(), QStringLiteral("/src/a/f.txt"), 3);
  ui.UpdatePrompt(TSourceSelection::ssFile, QString(), QStringLiteral("/src/b/g.txt"), 3);
  now += TTerminalRunUi::kRedrawMilliseconds;
  // /src/b came too early to be drawn and is replaced here, so it never reaches the stream.
  ui.UpdatePrompt(TSourceSelection::ssFile, QString(), QStringLiteral("/src/c/h.txt"), 3);
  ui.TaskSummary(
      {QStringLiteral("Backup task: t.buj"), QStringLiteral("OK"), QString(), 0, 0, QString(), 0});
  // The summary does not reset the pacing, so the clock must move on before the next status is
  // drawn.
  now += TTerminalRunUi::kRedrawMilliseconds;
  ui.WriteStatus(1, QStringLiteral("0 of 1 files copied"));
  EXPECT_EQ(out.Text(),
            std::string(kClear) + "/src/a" + kClear + "/src/c" + kClear +
                "Backup task: t.buj: OK - 0 errors, 0 warnings - no log - exit code 0\n" + kClear +
                "0 of 1 files copied");
}

TEST(TerminalRunUi, LongFolderGivesWayToKeepTheLineInsideTheTerminal) {
  TMemoryStream out;
  qint64 now = 0;
  TTerminalRunUi ui({}, out.File(), 30, [&] { return now; });
  ui.WriteStatus(1, QStringLiteral("3 of 9 files"));
  now += TTerminalRunUi::kRedrawMilliseconds;
  // The status takes 12 columns and the gap 3, so 30 - 1 - 12 - 3 leaves 14 for the folder: three
  // dots and its last 11 characters.
  ui.UpdatePrompt(TSourceSelection::ssDir, QString(), QStringLiteral("/very/long/folder/name"), 0);
  const std::string text = out.Text();
  const std::string last = text.substr(text.rfind(kClear) + std::string(kClear).size());
  EXPECT_EQ(last, "...folder/name - 3 of 9 files");
  EXPECT_LT(last.size(), 30U);
}

}  // namespace
