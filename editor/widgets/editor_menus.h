#pragma once
// The menus of the task editor: the main menu (task commands, runs, view, help), the
// recently opened tasks, the source list's menu and the navigation menu that brings
// every group of the window into view. Each item is named after the command it stands
// for (its objectName); a navigation item also carries the pages it shows (the
// property "pages": main page, selection page, tool page, -1 for none). The form
// carries the commands out. UI thread only.
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

class TEditorMenus final : public QObject {
  Q_OBJECT
 public:
  explicit TEditorMenus(QWidget* parent);

  QMenu* Main() const { return m_main; }
  QMenu* Recent() const { return m_recent; }
  QMenu* SourceList() const { return m_sourceList; }
  QMenu* Navigation() const { return m_navigation; }
  // The item of a command in any of the menus; null when there is none.
  QAction* Find(const QString& command) const;
  // Every command item of the menus (not the submenus).
  QList<QAction*> Commands() const;

  // The recently opened tasks, most recent first, in both places they show.
  void SetRecent(const QStringList& tasks);
  // Navigation items that show only for one kind of destination.
  void ShowDestinationItems(bool folderItems, bool ftpItem);

 Q_SIGNALS:
  void Command(QAction* action);
  void RecentChosen(const QString& task);

 private:
  void BuildMain();
  void BuildNavigation();
  QMenu* m_main;
  QMenu* m_recent;
  QMenu* m_recentInMain;
  QMenu* m_sourceList;
  QMenu* m_navigation;
};
