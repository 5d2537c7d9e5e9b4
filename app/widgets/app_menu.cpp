/*
 * Owns the tail of a menu: the actions from index m_menuSize on are thrown away and rebuilt from
 * the new list at an update, while those before it are not touched.
 */
#include "app/widgets/app_menu.h"

#include <QMenu>

TAppMenu::TAppMenu(QMenu& menu, TClick onClick)
    : QObject(&menu),
      m_menu(menu),
      m_menuSize(static_cast<int>(menu.actions().size())),
      m_onClick(std::move(onClick)) {}

void TAppMenu::UpdateMenu(const TAppList& list) {
  const QList<QAction*> items = m_menu.actions();
  for (qsizetype i = m_menuSize; i < items.size(); ++i) {
    m_menu.removeAction(items[i]);
    // Deletion is deferred so that an item whose own click led to the update still exists until
    // its signal has been handled.
    items[i]->deleteLater();
  }
  m_list = list;
  if (m_list.empty()) return;
  if (m_menuSize > 0) m_menu.addSeparator();
  for (std::size_t i = 0; i < m_list.size(); ++i) {
    QAction* item = m_menu.addAction(m_list[i].caption);
    item->setObjectName(AppItemName(static_cast<int>(i)));
    connect(item, &QAction::triggered, this, [this, item] {
      const int index = AppIndexOfItem(item->objectName());
      if (m_onClick && index >= 0 && index < static_cast<int>(m_list.size()))
        m_onClick(m_list[static_cast<size_t>(index)].path);
    });
  }
}
