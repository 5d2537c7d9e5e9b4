/*
 * Turns a key press, and the place it was made in, into a command of the main window, and lists
 * the keys to listen to. MainFormKeyCommand takes the number pad's flag off the modifiers and
 * picks one table by exactly what is still held: Alt, Ctrl, Ctrl with Shift, or nothing. The list
 * in MainFormKeys is written out apart from those tables, so a new key has to be entered in both.
 * FocusHintText is separate and only joins texts. No state is kept between calls.
 */
#include "app/main_form_keys.h"

#include <QStringList>

namespace {

using A = TMainKeyAction;

constexpr int kBackupPage = 0, kToolsPage = 3;

// Digits 1-6 on the number pad with Alt, or in the row with Ctrl+Shift: slots 10-15.
int HighSlotOf(Qt::Key key) {
  // Key_1 gives 9 + 1 = 10 and Key_6 gives 9 + 6 = 15; the callers turn -1 into the empty command.
  return key >= Qt::Key_1 && key <= Qt::Key_6 ? 9 + (key - Qt::Key_0) : -1;
}

TMainKeyCommand AltKey(Qt::Key key, bool keypad, const TMainKeyPlace& place) {
  const bool backup = place.page == kBackupPage;
  const bool tools = place.page == kToolsPage;
  // A key with the pad flag is settled here and never reaches the switch, so Alt with an arrow of
  // the pad does nothing.
  if (keypad) {
    const int slot = HighSlotOf(key);
    return slot < 0 ? TMainKeyCommand{} : TMainKeyCommand{A::ShowSchedule, slot};
  }
  switch (key) {
    case Qt::Key_Up:
      return backup || tools ? TMainKeyCommand{A::MoveUp} : TMainKeyCommand{};
    case Qt::Key_Down:
      return backup || tools ? TMainKeyCommand{A::MoveDown} : TMainKeyCommand{};
    case Qt::Key_B:
      return backup ? TMainKeyCommand{A::StartBackups} : TMainKeyCommand{};
    case Qt::Key_L:
      return backup ? TMainKeyCommand{A::ShowTaskLog} : TMainKeyCommand{};
    case Qt::Key_R:
      // R, V and C need their own sub-page as well, so Alt+R on the verify sub-page starts
      // nothing.
      return tools && place.toolPage == 0 ? TMainKeyCommand{A::StartTool, 0} : TMainKeyCommand{};
    case Qt::Key_V:
      return tools && place.toolPage == 1 ? TMainKeyCommand{A::StartTool, 1} : TMainKeyCommand{};
    case Qt::Key_C:
      return tools && place.toolPage == 2 ? TMainKeyCommand{A::StartTool, 2} : TMainKeyCommand{};
    default:
      return {};
  }
}

TMainKeyCommand CtrlKey(Qt::Key key, const TMainKeyPlace& place) {
  // The digits run in keyboard order, with 0 last: Key_1 gives slot 0, Key_9 slot 8 and Key_0 slot
  // 9.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return {A::ShowSchedule, key == Qt::Key_0 ? 9 : key - Qt::Key_1};
  switch (key) {
    case Qt::Key_A:
      return {A::SchedulesPage};
    case Qt::Key_B:
      return {A::BackupPage};
    case Qt::Key_R:
      return {A::ToolsPage, 0};
    case Qt::Key_V:
      return {A::ToolsPage, 1};
    case Qt::Key_C:
      return {A::ToolsPage, 2};
    case Qt::Key_E:
      return place.page == kBackupPage || place.page == kToolsPage ? TMainKeyCommand{A::EditTask}
                                                                   : TMainKeyCommand{};
    case Qt::Key_P:
      return {A::SchedulerPage};
    default:
      return {};
  }
}

TMainKeyCommand PlainKey(Qt::Key key, const TMainKeyPlace& place) {
  switch (key) {
    case Qt::Key_F1:
      return {A::ContextHelp};
    case Qt::Key_F2:
      return {A::HelpOverview};
    case Qt::Key_F5:
      return place.page == 2 ? TMainKeyCommand{A::RefreshScheduler} : TMainKeyCommand{};
    case Qt::Key_F10:
      return {A::MainMenu};
    case Qt::Key_F11:
      return {A::ShowHint};
    case Qt::Key_Escape:
      return {A::Close};
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return place.logPanelFocused ? TMainKeyCommand{A::EditLogSettings} : TMainKeyCommand{};
    default:
      return {};
  }
}

}  // namespace

TMainKeyCommand MainFormKeyCommand(QKeyCombination key, const TMainKeyPlace& place) {
  const Qt::KeyboardModifiers mods = key.keyboardModifiers();
  const bool keypad = mods.testFlag(Qt::KeypadModifier);
  // The comparisons below are for equality, so the pad flag has to go first: Ctrl with the pad's 1
  // then still equals Ctrl alone. Any extra modifier, as in Ctrl+Alt+B, matches no table and ends
  // in the empty command.
  const Qt::KeyboardModifiers held = mods & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  const Qt::Key k = key.key();
  if (held == Qt::AltModifier) return AltKey(k, keypad, place);
  if (held == Qt::ControlModifier) return CtrlKey(k, place);
  if (held == (Qt::ControlModifier | Qt::ShiftModifier)) {
    const int slot = HighSlotOf(k);
    return slot < 0 ? TMainKeyCommand{} : TMainKeyCommand{A::ShowSchedule, slot};
  }
  // Enter of the number pad counts as Enter.
  if (held == Qt::NoModifier) return PlainKey(k, place);
  return {};
}

std::vector<TMainKey> MainFormKeys() {
  std::vector<TMainKey> keys;
  const auto add = [&keys](Qt::KeyboardModifiers mods, Qt::Key key) {
    keys.push_back({QKeyCombination(mods, key), false});
  };
  for (const Qt::Key key :
       {Qt::Key_Up, Qt::Key_Down, Qt::Key_B, Qt::Key_C, Qt::Key_L, Qt::Key_R, Qt::Key_V})
    add(Qt::AltModifier, key);
  for (int n = 1; n <= 6; ++n) {
    // Qt numbers its digit keys in sequence, so Key_0 + 3 is Key_3.
    const auto digit = static_cast<Qt::Key>(Qt::Key_0 + n);
    add(Qt::AltModifier | Qt::KeypadModifier, digit);
    add(Qt::ControlModifier | Qt::ShiftModifier, digit);
  }
  // The number pad's digits with Ctrl reach these too: a key of the pad that no
  // shortcut names is matched without its pad flag.
  for (int n = 0; n <= 9; ++n) add(Qt::ControlModifier, static_cast<Qt::Key>(Qt::Key_0 + n));
  for (const Qt::Key key :
       {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_E, Qt::Key_P, Qt::Key_R, Qt::Key_V})
    add(Qt::ControlModifier, key);
  for (const Qt::Key key :
       {Qt::Key_F1, Qt::Key_F2, Qt::Key_F5, Qt::Key_F10, Qt::Key_F11, Qt::Key_Escape})
    add(Qt::NoModifier, key);
  // Both keys are tied to the log panel because PlainKey answers them only there. Enter is listed
  // with the pad flag, Return without it.
  keys.push_back({QKeyCombination(Qt::Key_Return), true});
  keys.push_back({QKeyCombination(Qt::KeypadModifier, Qt::Key_Enter), true});
  return keys;
}

QString FocusHintText(const TFocusHint& focus) {
  if (focus.isList) {
    if (focus.selectedEntry.isEmpty()) return focus.hint;
    return focus.hint.isEmpty() ? focus.selectedEntry : focus.hint + u' ' + focus.selectedEntry;
  }
  // Without a placeholder the window's hint is not shown, even when it is set.
  if (focus.placeholder.isEmpty()) return focus.hint;
  QStringList lines;
  for (const QString& part : {focus.placeholder, focus.windowHint, focus.hint})
    if (!part.isEmpty()) lines << part;
  return lines.join(QStringLiteral("\r\n"));
}
