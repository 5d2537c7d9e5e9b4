#pragma once
// korvane's icon in the notification area beside its main window: the icon shown
// with the chosen colour, its clicks and its menu wired to the main window, the
// automatic slots and the program's resident duties (the session's end and the
// computer's power), and the window's close into the background while "Keep running
// in background" is checked. Main thread.
#include <QObject>

#include "app/main_window_start.h"
#include "app/resident_duties.h"
#include "ui/tray_rules.h"

class TBuMainForm;
class TTrayIndicator;
class TTrayMenu;

class TTrayHost final : public QObject {
  Q_OBJECT

 public:
  // All outlive the host. The menu's entries that end the program end the wait of
  // duties.
  TTrayHost(TMainWindowContext& context, TBuMainForm& form, TTrayIndicator& tray,
            TResidentDuties& duties);
  ~TTrayHost() override;

  // Shows the icon with the idle icon of the choice OldIcon and the program title.
  bool Show();
  TTrayMenu& Menu() { return *m_menu; }
  TSessionEnd& SessionEnd() { return m_duties.SessionEnd(); }

  // A click on the icon with the left or the right button.
  void LeftClick();
  void RightClick();
  // What a click finds.
  TTrayState State() const;
  // Something other than a click decided: carries it out.
  void Carry(TTrayClick action);

  // The window closed (visible): the autostart entry brought up to date; true when
  // the program stays in the background (the icon shown, a balloon says so).
  bool WindowClosed();

 private:
  // The menu with its entries wired to the window and the duties.
  void BuildMenu();
  // Ends the program (Quit, a shut-down, a log-off), its settings saved first.
  void EndProgram();
  void ShowMainWindow();
  void StartBackups(int tag);
  void Shutdown(TDownMode mode, bool withBackup);
  void ChooseIcon(int oldIcon);
  void ResetProgram();
  void ShowTrayInfo();
  // The tool entries' histories follow the tools page's lists.
  void ShowToolHistories();
  void UpdateAutostart();

  TMainWindowContext& m_context;
  TBuMainForm& m_form;
  TTrayIndicator& m_tray;
  TResidentDuties& m_duties;
  TTrayMenu* m_menu;
  bool m_taskActive = false;
};
