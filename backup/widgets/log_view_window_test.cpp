/*
 * Checks the log viewer from bytes to paper: decoding on its own, then loading and jumping in a
 * real file, then printing. The decoding cases need no window, while the other two tests drive a
 * window that is never shown. The jump checks share one text cursor, so each starts where the last
 * one ended and their order matters.
 */
#include "backup/widgets/log_view_window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "platform/testing/scratch_dir.h"

TEST(LogViewWindowTest, TextIsDecodedByItsMarkWithZeroCharactersRemoved) {
  const struct {
    const char* what;
    // Bytes holding zeros need an explicit length, since a plain literal would end at its first
    // zero: the mark's 2 bytes and 6 characters of 2 bytes make 14.
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"utf-8 without mark", "K\xC3\xB6ln\n", QStringLiteral("K\u00F6ln\n")},
      {"utf-8 with mark", "\xEF\xBB\xBFK\xC3\xB6ln", QStringLiteral("K\u00F6ln")},
      {"utf-16le ini", QByteArray("\xFF\xFE[\0V\0i\0e\0w\0]\0", 14), QStringLiteral("[View]")},
      {"utf-16be", QByteArray("\xFE\xFF\0a\0b", 6), QStringLiteral("ab")},
      {"zero bytes", QByteArray("a\0b\0\0c", 6), QStringLiteral("abc")},
      // No UTF-8: every byte shows as Windows-1252 (0x80 the euro sign, 0x81 unassigned).
      {"not utf-8", "caf\xE9 \x80 \x81", QStringLiteral("caf\u00E9 \u20AC \u0081")},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeLogText(c.bytes), c.text) << c.what;
}

TEST(LogViewWindowTest, JumpsBetweenRunsAndErrorsAndRefusesAMissingFile) {
  TScratchDir dir;
  const QString log = dir.path() + "/task.log";
  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Korvane - 64-bit - Data backup\n  one\n  10:00:  *** Error A\n"
          "Korvane - 64-bit - Data backup\n  two\n  The word Korvane - inside\n  10:01:  *** Error B\n");
  // Closing flushes the buffered text, which Load then reads by name.
  f.close();
  TLogViewWindow w;
  ASSERT_TRUE(w.Load(log));
  auto line = [&w] { return w.Text().textCursor().block().blockNumber(); };
  const QString section = QStringLiteral("Korvane -"), error = QStringLiteral("  *** ");
  // The time stands before the error mark, so a line-start match would find nothing.
  EXPECT_TRUE(w.Jump(error, true, false));
  EXPECT_EQ(line(), 2);
  EXPECT_TRUE(w.Jump(section, true, true));
  EXPECT_EQ(line(), 3);
  EXPECT_FALSE(w.Jump(section, true, true));  // "Korvane -" inside a line starts no run
  EXPECT_EQ(line(), 3);
  EXPECT_TRUE(w.Jump(error, true, false));
  EXPECT_EQ(line(), 6);
  EXPECT_TRUE(w.Jump(error, false, false));
  EXPECT_EQ(line(), 2);

  EXPECT_FALSE(ShowLogViewWindow(dir.path() + "/missing.log"));
  EXPECT_FALSE(w.Load(dir.path() + "/missing.log"));
}

TEST(LogViewWindowTest, PrintsTheWholeTextToAPdfThatAnotherReaderReadsBack) {
  TScratchDir dir;
  TLogViewWindow w;
  QString text;
  for (int i = 0; i < 150; ++i) text += QStringLiteral("  line %1 of the run\n").arg(i);
  text += QStringLiteral("  10:00:  *** Error: K\u00F6ln cannot be read\n");
  w.Text().setPlainText(text);
  const QString pdf = dir.path() + "/log.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  w.Print(printer);
  QProcess reader;
  reader.start("pdftotext", {"-layout", pdf, "-"});
  // False also when pdftotext cannot be started, so the test needs it installed.
  ASSERT_TRUE(reader.waitForFinished(60000));
  const QString read = QString::fromUtf8(reader.readAllStandardOutput());
  EXPECT_TRUE(read.contains(QStringLiteral("line 0 of the run")));
  EXPECT_TRUE(read.contains(QStringLiteral("line 149 of the run")));  // on a later page
  EXPECT_TRUE(read.contains(QStringLiteral("*** Error: K\u00F6ln cannot be read")));
  // pdftotext ends each page with a form feed, so two of them mean two pages.
  EXPECT_GE(read.count(QChar(u'\f')), 2);  // more than one page
}
