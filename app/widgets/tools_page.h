#pragma once
// The page "Tools" of the main window: its tool bar ("Verify", "Restore", "Clean up",
// "Show log") and the sub-pages of restore, verify and clean-up tasks. Main thread.
#include <QWidget>

#include "app/widgets/tool_task_panel.h"

class QStackedWidget;
class QToolButton;

class TToolsPage final : public QWidget {
  Q_OBJECT
 public:
  TToolsPage(TPageServices& services, QWidget* parent = nullptr);

  // Shows sub-page (0 restore, 1 verify, 2 clean-up; negative: the one shown) and
  // refreshes it.
  void ShowTools(int page);
  int SubPage() const;
  TToolTaskPanel& Panel(int page) { return *m_panels[page]; }
  TToolTaskPanel& Shown() { return *m_panels[SubPage()]; }
  // Whether the scheduler can be reached, for each sub-page's "Task Scheduler".
  void SetSchedulerAvailable(bool available) {
    for (TToolTaskPanel* panel : m_panels) panel->SetSchedulerAvailable(available);
  }

 Q_SIGNALS:
  // The page's title changed (after ShowTools).
  void titleChanged(const QString& title, int helpTopic);
  // "Show log" was pressed.
  void showLogRequested();

 private:
  QStackedWidget* m_stack;
  TToolTaskPanel* m_panels[3];
  QToolButton* m_buttons[3];
};
