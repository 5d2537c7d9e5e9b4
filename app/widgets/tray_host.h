#pragma once
// korvane's icon in the notification area beside its main window: the icon shown
// with the chosen colour, its clicks and its menu wired to the main window, the
// automatic slots, the session's end and the computer's power, and the window's
// close into the background while "Keep running in background" is checked. Main
// thread.
#include <QObject>

#include "app/automatic_runs.h"
#include "app/main_window_start.h"
#include "app/session_end.h"
#include "ui/tray_rules.h"

class TBuMainForm;
class TTrayIndicator;
class TTrayMenu;

class TTrayHost final : public QObject, private ISessionHost {
  Q_OBJECT

 public:
  // All outlive the host.
  TTrayHost(TMainWindowContext& context, TBuMainForm& form, TTrayIndicator& tray);
  ~TTrayHost() override;

  // Shows the icon with the idle icon of the choice OldIcon and the program title.
  bool Show();
  TTrayMenu& Menu() { return *m_menu; }
  TSessionEnd& SessionEnd() { return m_session; }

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

 Q_SIGNALS:
  // The program is to end (Quit, a shut-down, a log-off).
  void quitRequested();

 private:
  TBuResult RunExitTasks() override { return m_auto.RunExitTasks(); }
  void SaveSettings() override;
  void CloseWindows() override;
  void EndProgram() override { Q_EMIT quitRequested(); }
  void SetScheduleTimer(bool) override {}
  QStringList ExitTaskNames() const override {
    return ExitTaskNamesOf(m_context.settings.AutoTasks);
  }

  void ShowMainWindow();
  void StartBackups(int tag);
  void Shutdown(TDownMode mode, bool withBackup);
  void ChooseIcon(int oldIcon);
  void ResetProgram();
  void ShowTrayInfo();
  void UpdateAutostart();

  TMainWindowContext& m_context;
  TBuMainForm& m_form;
  TTrayIndicator& m_tray;
  TAutomaticRuns m_auto;
  TSessionEnd m_session;
  TTrayMenu* m_menu;
  bool m_taskActive = false;
};
