/*
 * Tests the history list by itself, with settings files and with real menus, then the combo box
 * built on it. Menu tests trigger the actions as a click would and compare captions by index, so
 * the menu's own items and the separator count. The combo test needs an active window, since its
 * history is fed by focus changes.
 */
#include "ui/widgets/history_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "foundation/mem_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/history_combo.h"

namespace {

// Separators become "-", so that a single comparison covers both the order and the kind of the
// items.
QStringList Captions(const QMenu& menu) {
  QStringList captions;
  for (const QAction* a : menu.actions())
    captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return captions;
}

}  // namespace

TEST(RecentListTest, NewestFirstWithinItsLength) {
  THistoryList list;
  list.SetMaxLen(3);
  for (const char* s : {"a", "b", "c"}) list.AddString(QString::fromLatin1(s));
  // The fourth entry pushes out "a", the oldest of the three.
  list.AddString(QStringLiteral("d"));
  EXPECT_EQ(list.Entries(), QStringList({"d", "c", "b"}));
  list.AddString(QStringLiteral("C"));  // another spelling moves to the top in its new form
  EXPECT_EQ(list.Entries(), QStringList({"C", "d", "b"}));
  list.AddString(QString());
  EXPECT_EQ(list.Entries().size(), 3);
  // Both lengths lie just outside 1..100 and must leave the 3 in place.
  list.SetMaxLen(0);
  list.SetMaxLen(101);
  EXPECT_EQ(list.MaxLen(), 3);
  list.SetMaxLen(2);
  EXPECT_EQ(list.Entries(), QStringList({"C", "d"}));
  list.RemString(QStringLiteral("D"));
  EXPECT_EQ(list.Entries(), QStringList({"C"}));
}

TEST(RecentListTest, SettingsKeepBlanksAndGapsAndLeaveLongerListsWithoutErase) {
  TScratchDir dir;
  const QString file = dir.path() + QStringLiteral("/Korvane.ini");
  {
    TMemIniFile ini(file);
    for (int i = 0; i < 5; ++i)
      ini.WriteString(QStringLiteral("Recent"), QStringLiteral("History%1").arg(i),
                      QStringLiteral("old%1").arg(i));
    // Leaves a gap between History0 and History2.
    ini.DeleteKey(QStringLiteral("Recent"), QStringLiteral("History1"));
    ini.UpdateFile();
  }
  THistoryList list;
  list.LoadFromIni(file, QStringLiteral("Recent"));
  EXPECT_EQ(list.Entries(),
            QStringList({"old0", "old2", "old3", "old4"}));  // a gap does not end it

  list.AssignList({QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("z")});
  // Three entries overwrite History0 to History2; without erase, History3 and History4 keep their
  // old values.
  list.SaveToIni(file, QStringLiteral("Recent"), false);
  TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString(QStringLiteral("Recent"), QStringLiteral("History1"), QString()),
            QStringLiteral("?"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("Recent"), QStringLiteral("History4"), QString()),
            QStringLiteral("old4"));
  // The "?" comes back as a blank, and the two leftover values follow the three new ones.
  list.LoadFromIni(ini, QStringLiteral("Recent"));
  EXPECT_EQ(list.Entries(), QStringList({"x", " ", "z", "old3", "old4"}));
  list.AssignList({QStringLiteral("only")});
  // With erase the section is emptied first, so nothing of the five values follows "only".
  list.SaveToIni(ini, QStringLiteral("Recent"), true);
  list.LoadFromIni(ini, QStringLiteral("Recent"));
  EXPECT_EQ(list.Entries(), QStringList{"only"});
}

TEST(RecentListTest, MenuListsEntriesAfterItsOwnItemsAndReportsClicks) {
  QMenu menu;
  menu.addAction(QStringLiteral("Open..."));
  THistoryList list;
  // The default length of 15 would drop one of the 16 entries.
  list.SetMaxLen(20);
  // Added from 16 down to 1, so that task1 is the newest and stands first.
  for (int i = 16; i >= 1; --i) list.AddString(QStringLiteral("task%1").arg(i));
  list.SetMenu(&menu);
  const QStringList captions = Captions(menu);
  // One item of the menu's own, the separator and 16 entries make 18, so the entry at position n
  // has index n + 1.
  ASSERT_EQ(captions.size(), 18);
  EXPECT_EQ(captions[1], QStringLiteral("-"));
  EXPECT_EQ(captions[2], QStringLiteral("1 task1"));
  EXPECT_EQ(captions[11], QStringLiteral("A task10"));
  EXPECT_EQ(captions[17], QStringLiteral("10 task16"));
  EXPECT_EQ(THistoryList::PositionOfCaption(QStringLiteral("&A task10")), 10);

  QSignalSpy byIndex(&list, &THistoryList::AutoItemClickIndex);
  // Index 11 is "A task10": its caption reads as 10, and the signal carries the zero-based 9.
  menu.actions()[11]->trigger();
  ASSERT_EQ(byIndex.size(), 1);
  EXPECT_EQ(byIndex[0][0].toInt(), 9);
  QString chosen;
  // From this connection on, a click reports the entry's text instead of its index.
  QObject::connect(&list, &THistoryList::AutoItemClick,
                   [&chosen](const QString& entry) { chosen = entry; });
  menu.actions()[17]->trigger();
  EXPECT_EQ(chosen, QStringLiteral("task16"));
  EXPECT_EQ(byIndex.size(), 1);  // the entry goes to whoever listens for it

  // The separator goes with the entries; the menu's own item stays.
  list.ClearAll();
  EXPECT_EQ(Captions(menu), QStringList{"Open..."});
}

TEST(RecentListTest, RadioItemsHotKeysSecondMenuAndMirroredList) {
  QMenu menu;
  QMenu copy;
  // Declared before the list, so the menus and the string list are still there when the list's
  // destructor runs.
  QStringList mirror{QStringLiteral("own line")};
  THistoryList list;
  list.SetMenu(&menu);
  list.SetMenu2(&copy);
  list.SetStrList(&mirror);
  list.SetRadioMenu(true);
  list.AddString(QStringLiteral("Save & Go"));
  list.AddString(QStringLiteral("b"));
  // The entries follow the line that was there before, the newest first.
  EXPECT_EQ(mirror, QStringList({"own line", "b", "Save & Go"}));
  EXPECT_EQ(Captions(copy), Captions(menu));
  // The menu has no items of its own and so no separator; index 1 is "Save & Go", the older entry.
  menu.actions()[1]->trigger();
  list.AddString(QStringLiteral("c"));  // the chosen entry stays checked after the rebuild
  EXPECT_TRUE(menu.actions()[2]->isChecked());
  EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("3 Save & Go"));
  // The "&" is now doubled, so the menu shows it as a character instead of underlining the next
  // letter.
  list.SetShowHotKeys(false);
  EXPECT_EQ(menu.actions()[2]->text(), QStringLiteral("3 Save && Go"));
  EXPECT_TRUE(list.SelectMenuItem(QStringLiteral("c")));
  EXPECT_TRUE(menu.actions()[0]->isChecked());
  EXPECT_FALSE(list.SelectMenuItem(QStringLiteral("none")));
  // Releasing the string list takes the entries out of it again.
  list.SetStrList(nullptr);
  EXPECT_EQ(mirror, QStringList{"own line"});
}

TEST(HistoryComboTest, BecomesAListOnceATextIsEnteredAndSavesItself) {
  TScratchDir dir;
  const QString file = dir.path() + QStringLiteral("/KvMail.ini");
  QWidget window;
  auto* combo = new THistoryCombo(&window);
  auto* other = new QLineEdit(&window);
  other->move(0, 60);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_FALSE(combo->HasListForTests());
  // Puts the focus elsewhere first, so that the combo's setFocus below is a real focus change and
  // notes the text.
  other->setFocus();
  combo->setEditText(QStringLiteral("smtp.example.org"));
  combo->setFocus();
  // Differs from the noted text by case alone: Modified stays false, yet the new spelling enters
  // the history.
  combo->setEditText(QStringLiteral("SMTP.example.org"));
  other->setFocus();
  EXPECT_FALSE(combo->Modified());  // the same text but for its case
  EXPECT_TRUE(combo->HasListForTests());
  EXPECT_EQ(combo->HistoryList().Entries(), QStringList{"SMTP.example.org"});
  combo->setFocus();
  combo->lineEdit()->selectAll();
  // Typing over the selection makes a different text, so leaving the field sets Modified and adds
  // a second entry.
  QTest::keyClicks(combo, QStringLiteral("mail.example.org"));
  other->setFocus();
  EXPECT_TRUE(combo->Modified());
  EXPECT_EQ(combo->count(), 2);
  // Entering a known text again moves it back to the top without adding a third entry.
  combo->setEditText(QStringLiteral("SMTP.example.org"));
  combo->setFocus();
  other->setFocus();
  EXPECT_EQ(combo->HistoryList().Entries(), QStringList({"SMTP.example.org", "mail.example.org"}));
  EXPECT_EQ(combo->FindItem(QStringLiteral("smtp")), 0);
  EXPECT_EQ(combo->FindItem(QStringLiteral("MAIL")), 1);
  EXPECT_EQ(combo->FindItem(QStringLiteral("ftp")), -1);
  // Read-only hides the list but keeps the history, which the destructor below still saves.
  combo->SetReadOnly(true);
  EXPECT_FALSE(combo->HasListForTests());

  combo->IniFileName = file;
  combo->IniSection = QStringLiteral("Servers");
  // Destroying the combo writes the file, with the names set just above.
  delete combo;
  THistoryCombo again;
  again.LoadFromIni(file, QStringLiteral("Servers"));
  EXPECT_EQ(again.HistoryList().Entries(), QStringList({"SMTP.example.org", "mail.example.org"}));
  // Without a file name the second combo's destructor saves nothing.
  again.IniFileName.clear();
}
