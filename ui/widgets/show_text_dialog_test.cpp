/*
 * Exercises the one text viewer from outside, through real files in a scratch directory, its
 * button clicks and keys, its status bar and the PDFs it prints. A test writes a log, sets up the
 * viewer arguments and shows the file modeless, then compares the pane, the caret and the message
 * boxes with literal values. The message boxes are caught by a TModalAnswers, which has to exist
 * before the call that may raise one. The viewer and the name of the settings file outlive a
 * single test, so both are put back at the end of the tests that set them.
 */
#include "ui/widgets/show_text_dialog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "foundation/viewer_settings.h"
#include "platform/locked_append_file.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/find_text_dialog.h"
#include "ui/widgets/testing/modal_answers.h"

namespace {

// Viewer arguments with set applied to the defaults.
template <typename F>
TShowTextArgs Args(F set) {
  TShowTextArgs args;
  set(args);
  return args;
}

// Files and viewer helpers shared by the tests. Show and Button go through TextViewer(), so they
// work only on the shared viewer, not on one that a test constructs itself.
class ShowTextDialogTest : public ::testing::Test {
 protected:
  // The destructor body runs before m_dir is destroyed, so the viewer lets go of its mapped file
  // before the directory goes, and the next test starts without a viewer.
  ~ShowTextDialogTest() override { FreeTextViewer(); }

  // Replaces an existing file of that name. The local QFile closes on return, so the bytes are on
  // disk before the caller shows the path.
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString path = m_dir.path() + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // A file that cannot be opened reads as empty; a test that has to tell the two apart asks
  // QFile::exists.
  static QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The viewer showing path modeless with args, loaded.
  TShowTextDialog& Show(const QString& path, TShowTextArgs args = {}) {
    // Overrides whatever path the caller left in args.
    args.TextDatei = path;
    EXPECT_TRUE(ShowTextFile(args));
    return *TextViewer();
  }
  // The trailing "-" sends the text to standard output, and -layout keeps the printed lines apart,
  // which the search for pieces of a cut line relies on. Needs pdftotext on the machine running
  // the tests.
  static QString PdfText(const QString& pdf) {
    const TToolResult read =
        RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    EXPECT_TRUE(read.ok()) << read.err.toStdString();
    return QString::fromUtf8(read.out);
  }
  // Finds the button by object name, and gives nullptr when no child has it. A viewer must exist.
  QPushButton* Button(const char* name) {
    return TextViewer()->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  // Memo counts lines from 0; adding 1 gives the numbering of args.Line and the status bar.
  static qsizetype CaretLine(TShowTextDialog& v) { return v.Memo().CaretLine() + 1; }

  TScratchDir m_dir;
};

const QString kInvalid = QStringLiteral("Invalid code page - Windows default is used!");

// The byte arrays with zeros carry an explicit length, as the literal would otherwise end at the
// first zero: the UTF-16 case is 2 mark bytes plus 6 characters of 2 bytes, so 14. Literals are
// split after \x81 because the following b or f would be read as further hex digits.
TEST_F(ShowTextDialogTest, TextIsDecodedByCodePageOrMarkWithZeroCharactersRemoved) {
  const struct {
    const char* what;
    QByteArray bytes;
    int codePage;
    QString text;
    int codePageAfter;  // 1252 after the message about an invalid code page
  } cases[] = {
      {"utf-8 without mark", "K\xC3\xB6ln\n", 0, QStringLiteral(u"K\u00F6ln\n"), 0},
      {"utf-16le ini", QByteArray("\xFF\xFE[\0V\0i\0e\0w\0]\0", 14), 0, QStringLiteral("[View]"),
       0},
      {"zero bytes inside and at the end", QByteArray("a\0b\0\0c\0\0", 8), 0, QStringLiteral("abc"),
       0},
      {"850 session log",
       "230 Anmeldung \x81"
       "berpr\x81"
       "ft\n",
       850, QStringLiteral(u"230 Anmeldung \u00FCberpr\u00FCft\n"), 850},
      {"no utf-8: every byte shows", "caf\xE9 \x80 \x81", 0,
       QStringLiteral(u"caf\u00E9 \u20AC \u0081"), 1252},
      {"ascii with a high byte", "ab\xC0", 20127, QStringLiteral(u"ab\u00C0"), 1252},
  };
  for (const auto& c : cases) {
    TModalAnswers boxes;
    TShowTextArgs args;
    args.CodePage = c.codePage;
    TShowTextDialog& v = Show(Write(QStringLiteral("case.log"), c.bytes), args);
    EXPECT_EQ(v.Memo().PlainText(), c.text) << c.what;
    EXPECT_EQ(v.CodePage(), c.codePageAfter) << c.what;
    // The message has to appear exactly once when the file falls back to 1252, and not at all
    // otherwise.
    EXPECT_EQ(boxes.texts, c.codePageAfter == 1252 ? QStringList{kInvalid} : QStringList())
        << c.what;
    // The next case writes to the same file name, so the viewer that maps the file is freed first.
    FreeTextViewer();
  }
}

TEST_F(ShowTextDialogTest, CaretGoesToTheLineAskedOrTheEnd) {
  const struct {
    QByteArray text;
    int line;
    int caretLine;
    QString counter;
  } cases[] = {
      {"a\nb\nc\n", 2, 2, QStringLiteral(" Line: 2 of 4")},
      {"a\nb\nc\n", 3, 4, QStringLiteral(" Line: 4 of 4")},  // must be below the line count
      {"a\nb\nc\n", 0, 4, QStringLiteral(" Line: 4 of 4")},
      {"a\nb\nc\n", -1, 4, QStringLiteral(" Line: 4 of 4")},
      {"only\n", 1, 2, QStringLiteral(" Line: 2 of 2")},
  };
  for (const auto& c : cases) {
    TShowTextArgs args;
    args.Line = c.line;
    TShowTextDialog& v = Show(Write(QStringLiteral("lines.log"), c.text), args);
    EXPECT_EQ(CaretLine(v), c.caretLine) << c.line;
    EXPECT_EQ(v.StatusTextForTests(0), c.counter) << c.line;
    FreeTextViewer();
  }
}

TEST_F(ShowTextDialogTest, MissingAndHugeFilesAreNotLoaded) {
  TModalAnswers boxes;
  EXPECT_FALSE(ShowTextFile(
      Args([this](TShowTextArgs& a) { a.TextDatei = m_dir.path() + "/missing.log"; })));
  EXPECT_EQ(boxes.texts,
            QStringList{QStringLiteral("File: \"%1/missing.log\" not found!").arg(m_dir.path())});
  // The failed call still created the viewer but left it hidden, and the next Show uses it again.
  ASSERT_TRUE(TextViewer());
  EXPECT_FALSE(TextViewer()->isVisible());

  const QString huge = Write(QStringLiteral("huge.log"), "Korvane -");
  // 2147483648 is 2 to the power of 31, exactly 2 GiB and so the smallest size that is refused.
  ASSERT_TRUE(QFile::resize(huge, 2147483648LL));  // sparse: nothing is written
  // Unlike a missing file, this one counts as shown: ShowTextFile returns true, and the error
  // stands in the pane instead of a message box.
  TShowTextDialog& v = Show(huge);
  EXPECT_EQ(v.Memo().PlainText(), QStringLiteral("*** Error loading file: \"%1\"").arg(huge));
}

TEST_F(ShowTextDialogTest, JumpsBetweenRunsAndErrorsAndTellsWhenThereAreNoMore) {
  const QString log = Write(QStringLiteral("task.log"),
                            "Korvane - 64-bit - Data backup\n  one\n  10:00:  *** Error A\n"
                            "Korvane - 64-bit - Data backup\n  two\n  The word Korvane - inside\n"
                            "  10:01:  *** Error B\n");
  TShowTextArgs args;
  // Starts on the first line; the default could put the caret at the end, where the forward jumps
  // find nothing.
  args.Line = 1;
  args.SrchText1 = QStringLiteral("Korvane -");
  args.SrchText2 = QStringLiteral("  *** ");
  TShowTextDialog& v = Show(log, args);
  Button("NextErrBtn")->click();
  EXPECT_EQ(CaretLine(v), 3);
  Button("NextSectBtn")->click();
  EXPECT_EQ(CaretLine(v), 4);
  EXPECT_TRUE(v.StatusTextForTests(1).isEmpty());
  EXPECT_FALSE(v.JumpSection(true));  // "Korvane -" inside a line starts no run
  EXPECT_EQ(v.StatusTextForTests(1), "No further sections!");
  EXPECT_EQ(v.Memo().Caret(), v.Memo().Size());
  EXPECT_TRUE(v.JumpError(false));
  EXPECT_EQ(CaretLine(v), 7);
  EXPECT_TRUE(v.StatusTextForTests(1).isEmpty());  // the next hit clears the message
  EXPECT_TRUE(v.JumpError(false));
  EXPECT_EQ(CaretLine(v), 3);
  EXPECT_FALSE(v.JumpError(false));
  EXPECT_EQ(v.StatusTextForTests(1), "No further errors!");
  EXPECT_EQ(v.Memo().Caret(), 0);

  // A jump leaves its text and direction (here upward) in the find dialog: F3 repeats
  // it, Shift+F3 goes the other way.
  QTest::keyClick(&v.Memo(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(CaretLine(v), 3);
  QTest::keyClick(&v.Memo(), Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(CaretLine(v), 7);
  QTest::keyClick(&v.Memo(), Qt::Key_F3);
  EXPECT_EQ(CaretLine(v), 3);

  TModalAnswers boxes;
  v.FindDialogForTests().SetFindText(QStringLiteral("error c"));
  v.FindNext(false);
  EXPECT_EQ(boxes.texts, QStringList{"\"error c\" not found!"});
  v.FindDialogForTests().SetFindText(QStringLiteral("error b"));
  v.FindDialogForTests().SetDown(true);
  v.FindNext(false);  // case is ignored unless asked
  EXPECT_EQ(v.Memo().SelectedText(), "Error B");
}

TEST_F(ShowTextDialogTest, ALargeLogShowsItsEndAtOnceAndCountsItsLinesMeanwhile) {
  QByteArray text;
  for (int run = 0; run < 3; ++run) {
    text += "Korvane - 64-bit - Data backup\n";
    for (int i = 0; i < 400; ++i)
      text += "  20:00:01: Copying \"file-" + QByteArray::number(i) + "\"\n";
    text += "  20:00:02:  *** Error: run " + QByteArray::number(run) + "\n";
  }
  const QString log = Write(QStringLiteral("big.log"), text);
  TShowTextArgs args;
  args.TextDatei = log;
  args.SrchText1 = QStringLiteral("Korvane -");
  args.SrchText2 = QStringLiteral("  *** ");
  // Built here and not by ShowTextFile, because the size limit for background work must be set
  // before the file is loaded.
  TShowTextDialog v;
  v.Memo().SetBackgroundFromForTests(1024);  // counted and searched on workers
  ASSERT_TRUE(v.Execute(args));
  EXPECT_EQ(v.Memo().Caret(), v.Memo().Size());
  // No events have been processed since the load, so the count cannot have reported any progress
  // yet.
  EXPECT_EQ(v.StatusTextForTests(0), QStringLiteral(" Counting lines: 0 %"));
  // The jump to the last error needs no count.
  EXPECT_TRUE(v.JumpError(false));
  const qint64 lineStart = v.Memo().LineStartOf(v.Memo().Caret());
  // 29 is the length of the expected text, up to and including the run number.
  EXPECT_EQ(v.Memo().TextBetween(lineStart, lineStart + 29), "  20:00:02:  *** Error: run 2");
  ASSERT_TRUE(QTest::qWaitFor([&v] { return v.Memo().Counted(); }));
  EXPECT_EQ(v.StatusTextForTests(0), QStringLiteral(" Line: 1206 of 1207"));

  // A line asked for before the count reached it is gone to once it is counted.
  v.close();
  // The viewer was closed first because Execute on a visible one only reloads the file and would
  // ignore the new line.
  args.Line = 500;
  ASSERT_TRUE(v.Execute(args));
  EXPECT_FALSE(v.Memo().Counted());
  EXPECT_EQ(v.Memo().Caret(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&v] { return v.Memo().Counted(); }));
  EXPECT_EQ(CaretLine(v), 500);
  EXPECT_TRUE(v.JumpSection(false));
  EXPECT_EQ(CaretLine(v), 403);
  EXPECT_TRUE(v.JumpError(true));
  EXPECT_EQ(CaretLine(v), 804);
}

TEST_F(ShowTextDialogTest, DeletingObeysTheEraseChoiceAndLeavesAHeldLogAlone) {
  const QByteArray text = "line 1\nline 2\nline 3\n";
  // Selects from the start of the second line to the start of the third, so the line break goes
  // too and deleting leaves no blank line.
  auto selectLine2 = [](TShowTextDialog& v) {
    v.Memo().Select(v.Memo().LineStart(1), v.Memo().LineStart(2));
  };
  // All buttons but delete: the Delete key does nothing either.
  const QString log = Write(QStringLiteral("task.log"), text);
  TShowTextDialog& v =
      Show(log, Args([](TShowTextArgs& a) { a.Buttons = TShowDlgButtons::FromByte(253); }));
  EXPECT_FALSE(Button("DeleteBtn")->isVisible());
  selectLine2(v);
  {
    // The "Yes" stands ready so that a question asked by mistake would be confirmed and show up in
    // both the box list and the file.
    TModalAnswers boxes{{"Yes"}};
    QTest::keyClick(&v.Memo(), Qt::Key_Delete);
    EXPECT_TRUE(boxes.texts.isEmpty());
  }
  EXPECT_EQ(Read(log), text);
  FreeTextViewer();

  TShowTextDialog& w = Show(log);
  selectLine2(w);
  {
    // A run appends to the log: nothing changes.
    TLockedAppendFile held;
    // The lock is held only inside this block; the later deletion succeeds because it is gone by
    // then.
    ASSERT_EQ(held.open(log, false), 0);
    TModalAnswers boxes{{"Yes"}};
    QTest::keyClick(&w.Memo(), Qt::Key_Delete);
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(Read(log), text);
  }
  {
    TModalAnswers boxes{{"No"}};
    QTest::keyClick(&w.Memo(), Qt::Key_Delete);
    EXPECT_EQ(boxes.texts, QStringList{"Delete selected text?"});
    EXPECT_EQ(Read(log), text);
  }
  {
    // The selection made at the top survives both refused attempts and is used here without being
    // set again.
    TModalAnswers boxes{{"Yes"}};
    QTest::keyClick(&w.Memo(), Qt::Key_Delete);
    // The three leading bytes are the UTF-8 mark, which the original file did not have: deleting
    // rewrites the whole log.
    EXPECT_EQ(Read(log), "\xEF\xBB\xBFline 1\nline 3\n");
  }
  // Without a selection the button deletes the file; a modal viewer then closes.
  FreeTextViewer();
  TModalAnswers boxes{{"Yes"}};
  // A modal ShowTextFile returns only once the viewer closes, so the click is queued beforehand
  // and runs inside its event loop.
  QTimer::singleShot(0, [this] {
    TextViewer()->Memo().SetCaret(TextViewer()->Memo().Size());
    Button("DeleteBtn")->click();
  });
  EXPECT_TRUE(ShowTextFile(Args([&log](TShowTextArgs& a) {
    a.TextDatei = log;
    a.DlgType = TShowDlgType::stModal;
  })));
  EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Delete file \"%1\"?").arg(log)});
  EXPECT_FALSE(QFile::exists(log));
  EXPECT_EQ(TextViewer(), nullptr);
}

TEST_F(ShowTextDialogTest, CodePageChosenFromTheListReloadsAndAutomaticGoesBackToTheMark) {
  const QString log = Write(QStringLiteral("ftp.log"),
                            "226 \x81"
                            "bertragung\n");
  // Lives for the whole test, to collect the messages of both automatic loads, the first one and
  // the one after 850.
  TModalAnswers boxes;
  TShowTextDialog& v = Show(log);
  EXPECT_EQ(v.CodePage(), 1252);  // no utf-8
  // A failed ASSERT leaves only this lambda, not the test; the checks after each call then still
  // run.
  auto choose = [&v](const QString& text) {
    v.findChild<QPushButton*>(QStringLiteral("EncBtn"))->click();
    auto* popup = v.findChild<QWidget*>(QStringLiteral("CodePageList"));
    ASSERT_TRUE(popup && popup->isVisible());
    auto* list = popup->findChild<QListWidget*>();
    // The entry of the code page in use is the current one, "Automatic" leads.
    EXPECT_EQ(list->item(0)->text(), QStringLiteral(" Automatic"));
    EXPECT_EQ(list->currentItem()->data(Qt::UserRole).toInt(), v.CodePage());
    const QList<QListWidgetItem*> items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    // The click goes to a position in the viewport, so the entry must be scrolled into sight
    // first.
    list->scrollToItem(items.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(items.front()).center());
  };
  choose(QStringLiteral("OEM Multilingual Latin 1 - (850)"));
  EXPECT_EQ(v.CodePage(), 850);
  EXPECT_EQ(v.Memo().PlainText(), QStringLiteral(u"226 \u00FCbertragung\n"));
  choose(QStringLiteral(" Automatic"));
  EXPECT_EQ(v.CodePage(), 1252);
  EXPECT_EQ(boxes.texts, (QStringList{kInvalid, kInvalid}));
}

TEST_F(ShowTextDialogTest, PrintsPagesWithHeadersCutLinesAndSelections) {
  QByteArray text;
  for (int i = 0; i < 150; ++i) text += "  line " + QByteArray::number(i) + " of the run\n";
  text += QByteArray(300, 'x') + "\n  10:00:  *** Error: K\xC3\xB6ln cannot be read\n";
  const QString log = Write(QStringLiteral("task.log"), text);
  TShowTextDialog& v = Show(
      log, Args([](TShowTextArgs& a) { a.Title = QStringLiteral("Korvane - Show log file"); }));
  const QString pdf = m_dir.path() + "/all.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(v.PrintTo(printer, false));
  const QString all = PdfText(pdf);
  EXPECT_TRUE(all.contains(QStringLiteral("line 0 of the run")));
  EXPECT_TRUE(all.contains(QStringLiteral("line 149 of the run")));
  EXPECT_TRUE(all.contains(QStringLiteral(u"*** Error: K\u00F6ln cannot be read")));
  EXPECT_TRUE(all.contains(QStringLiteral("Page: 1")));
  EXPECT_TRUE(all.contains(QStringLiteral("Page: 3")));
  EXPECT_TRUE(all.contains(QStringLiteral("File: ") + log.right(40)));
  // The title appears once on each page, as often as the page number.
  EXPECT_EQ(all.count(QStringLiteral("Korvane - Show log file")),
            all.count(QStringLiteral("Page: ")));
  // The long line is cut; its continuations begin with "* " and together hold it all.
  const QStringList pieces =
      all.split(u'\n').filter(QRegularExpression(QStringLiteral("^\\s*(\\* )?x{5,}")));
  ASSERT_GE(pieces.size(), 2);
  EXPECT_TRUE(pieces[1].trimmed().startsWith(QStringLiteral("* x")));
  QString joined;
  // Without the marks and the page margins the pieces must add up to the 300 characters, so none
  // is lost or printed twice at a cut.
  for (const QString& p : pieces) joined += p.trimmed().remove(QStringLiteral("* "));
  EXPECT_EQ(joined, QString(300, u'x'));

  // Only the lines of a selection, the first and last ones partly selected.
  v.Memo().Select(v.Memo().LineStart(2) + 4, v.Memo().LineStart(3) + 3);
  printer.setOutputFileName(m_dir.path() + "/sel.pdf");
  ASSERT_TRUE(v.PrintTo(printer, true));
  const QString sel = PdfText(m_dir.path() + "/sel.pdf");
  EXPECT_TRUE(sel.contains(QStringLiteral("line 2 of the run")));
  EXPECT_TRUE(sel.contains(QStringLiteral("line 3 of the run")));
  EXPECT_FALSE(sel.contains(QStringLiteral("line 1 of")));
  EXPECT_FALSE(sel.contains(QStringLiteral("line 4 of")));

  // Printing a file without showing it closes the viewer.
  printer.setOutputFileName(m_dir.path() + "/file.pdf");
  TPrinterSettings settings;
  InitPrinterSettings(settings);
  PrintTextFile(log, settings, 0, &printer);
  EXPECT_TRUE(PdfText(m_dir.path() + "/file.pdf").contains(QStringLiteral("line 149 of the run")));
  EXPECT_EQ(TextViewer(), nullptr);
}

TEST_F(ShowTextDialogTest, ViewSettingsComeFromTheSettingsFileAndGoBackWhenTheViewerGoes) {
  const QString ini = m_dir.path() + "/Korvane.ini";
  SaveViewSettings(
      ini, TViewSettings{
               40, 30, 300, 900, QStringLiteral("DejaVu Sans Mono"), 11, {TFontStyle::fsBold}});
  // The program names its settings file where it reads the printer settings.
  TPrinterSettings printer;
  // Has to come before Show, as the viewer takes its settings from the file last named here.
  LoadPrinterSettings(ini, QStringLiteral("Printer"), printer);
  TShowTextDialog& v = Show(Write(QStringLiteral("a.log"), "a\n"));
  EXPECT_EQ(v.width(), 900);
  EXPECT_EQ(v.Memo().font().pointSize(), 11);
  EXPECT_TRUE(v.Memo().font().bold());
  QFont font = v.Memo().font();
  font.setPointSize(13);
  font.setBold(false);
  v.Memo().setFont(font);
  v.resize(950, 320);
  // The settings are written back when the viewer is destroyed, so the file can be checked only
  // after this.
  FreeTextViewer();
  // Clears the remembered settings file, which would otherwise carry over into later tests in the
  // same process.
  LoadPrinterSettings(QString(), QString(), printer);
  TViewSettings back;
  ASSERT_TRUE(LoadViewSettings(ini, back));
  EXPECT_EQ(back.Width, 950);
  EXPECT_EQ(back.Height, 320);
  EXPECT_EQ(back.FontSize, 13);
  EXPECT_EQ(back.FontStyle, TFontStyles{});
}

}  // namespace
