// The main window's keys over a table of pages: what each key gives where, and where
// it gives nothing; and the F11 hint texts.
#include "app/main_form_keys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using A = TMainKeyAction;
constexpr Qt::KeyboardModifiers kAlt = Qt::AltModifier, kCtrl = Qt::ControlModifier,
                                kPad = Qt::KeypadModifier, kNone = Qt::NoModifier;

// Many keys appear twice, once where they act and once where the empty command is expected.
// Commands are compared with their arg, which is -1 when a row leaves it out, so a command that
// wrongly carried a slot or a sub-page would fail too.
TEST(MainFormKeysTest, KeysGiveTheirCommandsOnlyWhereTheyBelong) {
  // Each place is page, sub-page and log panel focus. The three tools places differ only in the
  // sub-page, and logPanel is the backup page with the focus moved, so a differing result comes
  // from that one field.
  const TMainKeyPlace backup{0, 0, false}, schedules{1, 0, false}, scheduler{2, 0, false},
      restore{3, 0, false}, verify{3, 1, false}, cleanup{3, 2, false}, logPanel{0, 0, true};
  struct Case {
    Qt::KeyboardModifiers mods;
    Qt::Key key;
    TMainKeyPlace place;
    TMainKeyCommand command;
  } const cases[] = {
      {kAlt, Qt::Key_B, backup, {A::StartBackups}},
      {kAlt, Qt::Key_B, restore, {}},
      {kAlt, Qt::Key_L, backup, {A::ShowTaskLog}},
      {kAlt, Qt::Key_L, schedules, {}},
      {kAlt, Qt::Key_R, restore, {A::StartTool, 0}},
      {kAlt, Qt::Key_R, verify, {}},
      {kAlt, Qt::Key_V, verify, {A::StartTool, 1}},
      {kAlt, Qt::Key_C, cleanup, {A::StartTool, 2}},
      {kAlt, Qt::Key_C, backup, {}},
      {kAlt, Qt::Key_Up, backup, {A::MoveUp}},
      {kAlt, Qt::Key_Down, cleanup, {A::MoveDown}},
      {kAlt, Qt::Key_Down, scheduler, {}},
      // Slots 10 to 15: Alt with the number pad, or Ctrl+Shift with the digit row.
      {kAlt | kPad, Qt::Key_1, schedules, {A::ShowSchedule, 10}},
      {kAlt | kPad, Qt::Key_6, backup, {A::ShowSchedule, 15}},
      {kAlt | kPad, Qt::Key_7, backup, {}},
      {kAlt, Qt::Key_1, backup, {}},
      {kCtrl | Qt::ShiftModifier, Qt::Key_1, backup, {A::ShowSchedule, 10}},
      {kCtrl | Qt::ShiftModifier, Qt::Key_6, restore, {A::ShowSchedule, 15}},
      {kCtrl | Qt::ShiftModifier, Qt::Key_7, restore, {}},
      {kCtrl, Qt::Key_1, backup, {A::ShowSchedule, 0}},
      {kCtrl, Qt::Key_9, backup, {A::ShowSchedule, 8}},
      {kCtrl, Qt::Key_0, backup, {A::ShowSchedule, 9}},
      {kCtrl | kPad, Qt::Key_0, scheduler, {A::ShowSchedule, 9}},
      {kNone, Qt::Key_F5, scheduler, {A::RefreshScheduler}},
      {kNone, Qt::Key_F5, backup, {}},
      {kNone, Qt::Key_F11, schedules, {A::ShowHint}},
      {kNone, Qt::Key_F10, backup, {A::MainMenu}},
      {kNone, Qt::Key_F1, backup, {A::ContextHelp}},
      {kNone, Qt::Key_F2, backup, {A::HelpOverview}},
      {kNone, Qt::Key_Escape, verify, {A::Close}},
      {kNone, Qt::Key_Return, logPanel, {A::EditLogSettings}},
      {kPad, Qt::Key_Enter, logPanel, {A::EditLogSettings}},
      {kNone, Qt::Key_Return, backup, {}},
      {kCtrl, Qt::Key_A, restore, {A::SchedulesPage}},
      {kCtrl, Qt::Key_B, schedules, {A::BackupPage}},
      {kCtrl, Qt::Key_R, backup, {A::ToolsPage, 0}},
      {kCtrl, Qt::Key_V, backup, {A::ToolsPage, 1}},
      {kCtrl, Qt::Key_C, backup, {A::ToolsPage, 2}},
      {kCtrl, Qt::Key_E, backup, {A::EditTask}},
      {kCtrl, Qt::Key_E, verify, {A::EditTask}},
      {kCtrl, Qt::Key_E, schedules, {}},
      {kCtrl, Qt::Key_P, backup, {A::SchedulerPage}},
      {kCtrl | kAlt, Qt::Key_B, backup, {}},
  };
  // On failure the key is printed as one number that holds both the key code and its modifiers,
  // followed by the page.
  for (const Case& c : cases)
    EXPECT_EQ(MainFormKeyCommand(QKeyCombination(c.mods, c.key), c.place), c.command)
        << QKeyCombination(c.mods, c.key).toCombined() << " on page " << c.place.page;
}

// Every key of the table has a shortcut, and no shortcut is listed twice (Qt would
// call two shortcuts of one key ambiguous and run neither).
TEST(MainFormKeysTest, TheShortcutsCoverEveryKeyOnce) {
  // The combined number keeps the modifiers, so Alt+1 on the pad, Ctrl+1 and Ctrl+Shift+1 are
  // three entries. A second insert of the same number returns false and names the repeated key.
  std::set<int> seen;
  for (const TMainKey& key : MainFormKeys()) {
    EXPECT_TRUE(seen.insert(key.key.toCombined()).second) << key.key.toCombined();
    // The focus has to follow the entry's own flag: Return and Enter give a command only with the
    // log panel focused and would otherwise seem to do nothing on every page.
    TMainKeyPlace place{0, 0, key.onLogPanel};
    bool somewhere = false;
    // Four pages with three sub-pages each make twelve places, searched until the first command.
    // Alt+C is found only in the last one, page 3 with sub-page 2.
    for (int page = 0; page < 4 && !somewhere; ++page)
      for (int tool = 0; tool < 3 && !somewhere; ++tool) {
        place.page = page;
        place.toolPage = tool;
        somewhere = MainFormKeyCommand(key.key, place).action != A::None;
      }
    EXPECT_TRUE(somewhere) << key.key.toCombined();
  }
  // The loop above goes from the list to the tables. These two lines go the other way for one key
  // of each high-slot group, so dropping a whole group from the list is noticed.
  EXPECT_TRUE(seen.count(QKeyCombination(kAlt | kPad, Qt::Key_3).toCombined()));
  EXPECT_TRUE(seen.count(QKeyCombination(kCtrl | Qt::ShiftModifier, Qt::Key_4).toCombined()));
}

// The first row sets a window hint without a placeholder and expects it to be left out. The second
// shows the order of the lines, with the control's own hint last. The list rows leave out the
// blank when either the hint or the entry is empty.
TEST(MainFormKeysTest, TheHintOfTheFocusedControl) {
  struct Case {
    TFocusHint focus;
    const char* text;
  } const cases[] = {
      {{"Destination", "", "Korvane", false, ""}, "Destination"},
      {{"Folder", "e.g. /home", "Korvane", false, ""}, "e.g. /home\r\nKorvane\r\nFolder"},
      {{"Folder", "e.g. /home", "", false, ""}, "e.g. /home\r\nFolder"},
      {{"Tasks", "", "", true, "a.buj"}, "Tasks a.buj"},
      {{"Tasks", "", "", true, ""}, "Tasks"},
      {{"", "", "", true, "a.buj"}, "a.buj"},
  };
  for (const Case& c : cases) EXPECT_EQ(FocusHintText(c.focus), QString::fromUtf8(c.text));
}

}  // namespace
