/*
 * Drives the real dialog through its widgets and checks what reaches the caller's filter.
 * ShowFilterDialog blocks until the dialog closes, so each test first sets up a TModalAnswer whose
 * function clicks and types inside the open dialog, and checks the filter after the call returns.
 * Widgets are found by object name or by their English text, so renaming either breaks these
 * tests. The history test also changes the settings names shared by all filter dialogs and must
 * clear them again.
 */
#include "ui/widgets/filter_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "foundation/text_filter.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/scratch_dir.h"
#include "tests/support/widgets/widget_checks.h"

namespace {

// A missing child is reported by its name and gives null, so a failure shows which lookup went
// wrong.
template <typename T>
T* Child(QWidget& w, const char* name) {
  T* child = w.findChild<T*>(QString::fromLatin1(name));
  EXPECT_TRUE(child) << name;
  return child;
}
// Looks up by label, since the AND and OR buttons have no object name.
QRadioButton* Radio(QWidget& w, const QString& text) {
  for (QRadioButton* b : w.findChildren<QRadioButton*>())
    if (b->text() == text) return b;
  ADD_FAILURE() << text.toStdString();
  return nullptr;
}
QString Text(QWidget& w) { return Child<QComboBox>(w, "cbFilter")->currentText(); }

// One run of the dialog: the filter as it goes in, what the user does, and the filter expected
// after OK.
struct TFilterCase {
  const char* what;
  QString filter;
  bool regular;
  TFilterMode mode;
  std::function<void(QWidget&)> act;  // before OK
  QString filterAfter;
  bool regularAfter;
  TFilterMode modeAfter;
};

TEST(FilterDialogTest, OkHandsTheEditedFilterOver) {
  // In the first case the box shows "*" once "All" is clicked, yet "*.txt" is expected back: the
  // mode changes and the text survives.
  const TFilterCase cases[] = {
      {"all keeps the text", "*.txt", false, TFilterMode::fmInclude,
       [](QWidget& d) { Radio(d, "All")->click(); }, "*.txt", false, TFilterMode::fmOff},
      {"empty text matches all", "*.txt", false, TFilterMode::fmInclude,
       [](QWidget& d) { Child<QComboBox>(d, "cbFilter")->setEditText(QString()); }, "*", false,
       TFilterMode::fmInclude},
      {"or removes the plus", "+a*|*b", false, TFilterMode::fmExclude,
       [](QWidget& d) {
         // Nobody has clicked it yet: the leading "+" of the filter must have selected AND at
         // opening.
         EXPECT_TRUE(Radio(d, "AND operation")->isChecked());
         Radio(d, "OR operation")->click();
       },
       "a*|*b", false, TFilterMode::fmExclude},
      {"and adds the plus", "a*|*b", false, TFilterMode::fmInclude,
       [](QWidget& d) { Radio(d, "AND operation")->click(); }, "+a*|*b", false,
       TFilterMode::fmInclude},
      {"regular expression", "*", false, TFilterMode::fmInclude,
       [](QWidget& d) {
         // The click alone must turn "*" into "." and take away the mask list and the AND/OR box,
         // before any expression is typed.
         Child<QCheckBox>(d, "RegExpCB")->click();
         EXPECT_EQ(Text(d), ".");
         EXPECT_FALSE(Child<QPushButton>(d, "btnEditMask")->isEnabled());
         EXPECT_FALSE(Child<QGroupBox>(d, "rgEval")->isVisible());
         Child<QComboBox>(d, "cbFilter")->setEditText(QStringLiteral("^a.+\\.txt$"));
       },
       "^a.+\\.txt$", true, TFilterMode::fmInclude},
  };
  for (const TFilterCase& c : cases) {
    TTextFilter filter(false, true);
    filter.SetRegular(c.regular);
    filter.SetFilter(c.filter);
    filter.SetMode(c.mode);
    const TModalAnswer answer([&c](QWidget& d) {
      c.act(d);
      Child<QPushButton>(d, "OKBtn")->click();
    });
    EXPECT_TRUE(ShowFilterDialog("Filter", "Files", true, true, filter)) << c.what;
    EXPECT_EQ(filter.Filter(), c.filterAfter) << c.what;
    EXPECT_EQ(filter.Regular(), c.regularAfter) << c.what;
    EXPECT_EQ(filter.Mode(), c.modeAfter) << c.what;
  }
}

// The three modes are one radio group for the keyboard: the arrows move to the next mode
// and choose it, Space keeps it, and neither reaches the AND/OR choice below them.
TEST(FilterDialogTest, ArrowsAndSpaceAlwaysLeaveOneModeChosen) {
  // The fourth case presses Right three times over three modes: the first two reach "All not
  // matching" and the third must stay there, neither wrapping round nor moving on to OR. The fifth
  // goes two to the right and one back, ending on "All matching".
  const struct {
    QList<Qt::Key> keys;
    const char* chosen;
    TFilterMode mode;
  } cases[] = {
      {{Qt::Key_Space}, "All", TFilterMode::fmOff},
      {{Qt::Key_Right}, "All matching", TFilterMode::fmInclude},
      {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Space}, "All not matching", TFilterMode::fmExclude},
      {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Space},
       "All not matching",
       TFilterMode::fmExclude},
      {{Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_Space},
       "All matching",
       TFilterMode::fmInclude},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    TTextFilter filter(false, true);
    filter.SetFilter(QStringLiteral("*.tmp"));
    QStringList checked;
    const TModalAnswer answer([&](QWidget& d) {
      // Without an active window focusWidget could be null, and the keys below would have no
      // target.
      QApplication::setActiveWindow(&d);
      Radio(d, "All")->setFocus();
      // The focus is asked for again before each key, because an arrow moves it to another button.
      for (const Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
      // Gathers the checked buttons of both groups, so a cleared mode or a second one shows up as
      // a wrong list and not just as a wrong mode.
      for (const QRadioButton* b : d.findChildren<QRadioButton*>())
        if (b->isChecked()) checked << b->text();
      Child<QPushButton>(d, "OKBtn")->click();
    });
    EXPECT_TRUE(ShowFilterDialog("Filter", "Files", true, true, filter));
    // OR is expected beside the mode because "*.tmp" has no leading "+"; the keys must not have
    // touched it.
    EXPECT_EQ(checked, (QStringList{QLatin1String(c.chosen), "OR operation"}));
    EXPECT_EQ(filter.Mode(), c.mode);
  }
}

// Changes mode, kind and text in the dialog, has the OK refused, then cancels. All three must come
// back as they were, which shows that the failed OK wrote nothing to the filter.
TEST(FilterDialogTest, AnInvalidFilterKeepsTheDialogOpenAndCancelChangesNothing) {
  TTextFilter filter(false, true);
  filter.SetFilter(QStringLiteral("*.log"));
  filter.SetMode(TFilterMode::fmExclude);
  QString message;
  bool stillOpen = false;
  const TModalAnswer answer([&](QWidget& d) {
    Radio(d, "All matching")->click();
    Child<QCheckBox>(d, "RegExpCB")->click();
    // The open bracket is never closed, so this is not a valid regular expression.
    Child<QComboBox>(d, "cbFilter")->setEditText(QStringLiteral("(a"));
    // Set up before OK is clicked, since the error box opens during that click and has to be
    // closed for the click to return.
    const TModalAnswer error([&message](QWidget& box) {
      for (const QLabel* l : box.findChildren<QLabel*>()) message += l->text();
      box.close();
    });
    Child<QPushButton>(d, "OKBtn")->click();
    // Read between the refused OK and Cancel, the one moment that tells whether the dialog stayed
    // open.
    stillOpen = d.isVisible();
    Child<QPushButton>(d, "CancelBtn")->click();
  });
  EXPECT_FALSE(ShowFilterDialog("Filter", "Files", true, true, filter));
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(message.contains("Invalid filter mask!")) << message.toStdString();
  EXPECT_TRUE(message.contains("\\D") && message.contains("A+[bc].")) << message.toStdString();
  EXPECT_EQ(filter.Filter(), "*.log");
  EXPECT_FALSE(filter.Regular());
  EXPECT_EQ(filter.Mode(), TFilterMode::fmExclude);
}

// Follows the masks through the list editor: a*, B*, c* becomes c*, a*, B* after two moves up,
// then c*, B*, a* after one more. Joined again, with AND still checked, they give "+c*|B*|a*".
TEST(FilterDialogTest, MasksAreEditedAsAListInTheirNewOrder) {
  TTextFilter filter(false, true);
  filter.SetFilter(QStringLiteral("+a*|B*|c*"));
  filter.SetMode(TFilterMode::fmInclude);
  QStringList listed;
  QString title;
  const TModalAnswer answer([&](QWidget& d) {
    // The list editor is a second modal dialog, opened by the click on btnEditMask, so its answer
    // has to be in place before that click.
    const TModalAnswer editor([&](QWidget& e) {
      title = e.windowTitle();
      auto* list = Child<QListWidget>(e, "lbxStringList");
      for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
      auto* up = Child<QPushButton>(e, "UpBtn");
      list->setCurrentRow(2);  // c* to the top, then B* above a*
      up->click();
      up->click();
      list->setCurrentRow(2);
      up->click();
      Child<QPushButton>(e, "OKBtn")->click();
    });
    Child<QPushButton>(d, "btnEditMask")->click();
    Child<QPushButton>(d, "OKBtn")->click();
  });
  EXPECT_TRUE(ShowFilterDialog("Filter", "Files", true, true, filter));
  EXPECT_EQ(title, "Filter expressions:");
  // The "+" must not appear in the list, and B* must keep its capital.
  EXPECT_EQ(listed, (QStringList{"a*", "B*", "c*"}));
  EXPECT_EQ(filter.Filter(), "+c*|B*|a*");
}

TEST(FilterDialogTest, TheHistoryIsKeptInTheSettingsFile) {
  TScratchDir dir;
  const QString ini = dir.path() + "/Korvane.ini";
  {
    // The settings file as the program keeps it: UTF-16LE.
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString text = QStringLiteral("[Config]\r\nJobDir=/tmp\r\n");
    f.write("\xFF\xFE");
    // size() counts UTF-16 units of two bytes each, hence the doubling.
    f.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  }
  SetFilterDialogIni(ini, QStringLiteral("FileFilter"));
  // Two separate dialogs: the second can show the first one's mask only by reading it from the
  // file.
  for (const char* mask : {"*.txt", "*.odt"}) {
    TTextFilter filter(false, true);
    filter.SetMode(TFilterMode::fmInclude);
    const TModalAnswer answer([mask](QWidget& d) {
      Child<QComboBox>(d, "cbFilter")->setEditText(QString::fromLatin1(mask));
      Child<QPushButton>(d, "OKBtn")->click();
    });
    EXPECT_TRUE(ShowFilterDialog("Filter", "Files", true, true, filter));
  }
  // The names are global to the program; cleared here, later dialogs do not use a file in the
  // scratch directory.
  SetFilterDialogIni(QString(), QString());
  // Reads the file with iconv and Python's configparser instead of the program's own reader, so a
  // mistake shared by its writing and reading would still show.
  const TToolResult read = RunTool(
      "/bin/sh",
      {"-c",
       "iconv -f UTF-16 -t UTF-8 \"$0\" | /usr/bin/python3 -c 'import configparser, sys\n"
       "c = configparser.ConfigParser(); c.optionxform = str; c.read_string(sys.stdin.read())\n"
       "print(\"|\".join(c[\"FileFilter\"][k] for k in c[\"FileFilter\"]))'",
       ini});
  ASSERT_TRUE(read.ok()) << read.err.toStdString();
  // The filter's text at opening ("*") joins the history too.
  EXPECT_EQ(QString::fromUtf8(read.out), QStringLiteral("*.odt|*|*.txt\n"));
}

}  // namespace
