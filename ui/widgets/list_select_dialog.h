#pragma once
// The pop-up list: a borderless list that drops down at a screen point, reports the
// entry clicked (or chosen by Enter) through OnSelect with the number stored with that
// entry, and disappears when it loses the focus (a click elsewhere, Esc). The owner
// creates it, fills it, connects OnSelect, calls ShowList, and frees it. Main thread.
#include <QColor>
#include <QPoint>
#include <QStringList>
#include <QWidget>

class QListWidget;

class TListSelectDialog final : public QWidget {
  Q_OBJECT
 public:
  explicit TListSelectDialog(QWidget* parent = nullptr);

  // A minimum client width (0 at creation).
  int Width() const { return m_width; }
  void SetWidth(int width) { m_width = width; }
  QColor BakColor() const;
  void SetBakColor(const QColor& color);
  bool Sorted() const;
  void SetSorted(bool sorted);

  void Clear();
  // Replaces the entries; selects entry index when it is not negative.
  void Assign(const QStringList& items, int index);
  // An entry that carries 0, or index.
  void Add(const QString& item);
  void AddItem(const QString& item, int index);
  // Every item with prefix in front.
  void AddList(const QStringList& items, const QString& prefix);
  // Selects the first entry that carries number; none when no entry does.
  void SelectNumber(int number);
  // Sizes the list to its entries (height: 0, or at most that tall), puts its top-left
  // corner at pos inside the work area and shows it; an empty list shows nothing.
  void ShowList(const QPoint& pos, int height);
  // ShowList without showing; false for an empty list.
  bool prepare(const QPoint& pos, int height);

 Q_SIGNALS:
  // The number stored with the chosen entry (0 for one added without); the list has
  // closed already, so a handler may free it (deleteLater).
  void OnSelect(int index);

 private:
  void choose();

  QListWidget* m_list;
  int m_width = 0;
};
