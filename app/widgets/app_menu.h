#pragma once
// The user's utility programs as items of a menu, after the items the menu had of its
// own (and a separator when it had some). A click reports the program's path; starting
// it is the owner's business. Main thread.
#include <QObject>
#include <functional>

#include "app/app_list.h"

class QMenu;

class TAppMenu final : public QObject {
  Q_OBJECT
 public:
  using TClick = std::function<void(const QString& path)>;
  // Remembers how many items menu holds now; they stay. menu outlives this object
  // (it is its parent).
  TAppMenu(QMenu& menu, TClick onClick);
  // Replaces the items of the list with those of list; never duplicates them.
  void UpdateMenu(const TAppList& list);

 private:
  QMenu& m_menu;
  int m_menuSize;
  TClick m_onClick;
  TAppList m_list;
};
