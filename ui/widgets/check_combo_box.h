#pragma once
// A drop-down list whose items each carry a check box, such as the week days of a
// schedule: an item's text is its long name, "|" and its short name ("Monday|Mo";
// without "|" both are the whole text). The open list shows the long names with
// their check boxes and stays open while the user ticks items (a click or Space
// toggles one); the closed field shows the short names of the checked items joined
// by "," (or Caption when set), and the hint is HintPrefix and their long names. When
// no item is checked, DefaultIndex is checked at the next recomputation. The field is
// as wide as the text it shows, so that several names joined are never cut. Main thread.
#include <QComboBox>
#include <QLocale>
#include <cstdint>
#include <set>

class TCheckComboBox final : public QComboBox {
  Q_OBJECT

 public:
  explicit TCheckComboBox(QWidget* parent = nullptr);

  // Appends an item; its position.
  int AddChecked(const QString& value, bool checked);
  // Appends Monday to Sunday, unchecked: the list names them in full, the closed field
  // by the locale's short names, so that a whole week still reads at a glance.
  void AddWeekDays(const QLocale& locale);
  // Ignored outside the list; emits CheckClick.
  void SetChecked(int index, bool checked);
  // False outside the list.
  bool IsChecked(int index) const;
  // Every item; no CheckClick.
  void CheckAll(bool checked);
  // The item's text before the first "|".
  QString GetLongString(int index) const;

  // Bit i: item i checked, for the first 32 items. Setting checks exactly the set bits.
  std::uint32_t Selected();
  void SetSelected(std::uint32_t bits);
  // The checked positions below 256.
  std::set<int> SelectedIndexes() const;
  void SetSelectedIndexes(const std::set<int>& indexes);
  // Recomputes the shown text (checking the default item when none is) and counts.
  int CheckedCount();

  // A fixed text for the closed field in place of the checked names.
  void SetCaption(const QString& caption);
  void SetHintPrefix(const QString& prefix);
  // Unchecks the item at the old default position.
  void SetDefaultIndex(int index);
  int DefaultIndex() const { return m_defaultIndex; }

  // The text of the closed field.
  QString ShownText();

  void hidePopup() override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 Q_SIGNALS:
  // One item's check was set or toggled.
  void CheckClick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Changed();
  void Recompute();
  QString ShortString(int index) const;
  // The short or the long names of the checked items, in the list's order.
  QStringList CheckedNames(bool shortOnes) const;
  // The closed field's text as the checked items give it now, without recomputing.
  QString FieldText() const;
  // hint widened so that the closed field holds FieldText whole.
  QSize FittingText(QSize hint) const;

  // The widest closed field asked for, in average characters.
  static constexpr int kMaxFieldChars = 40;

  QString m_caption;
  QString m_hintPrefix;
  int m_defaultIndex = -1;
  int m_checkedCount = 0;
  bool m_textStale = true;
  QString m_shown;
};
