#pragma once
// The "Files" page of the selected source entry: the file-name filter with its copy from
// the entry above, the attribute pairs ("Only" / "Not"), the size filter and the time
// slot and the preview of the selection. The page only shows the entry
// and hands each change to the editor's file-filter edits (editor/file_filters.h); it
// says so by Changed, after which the window shows the session again. UI thread only.
#include <QWidget>

#include "editor/editor_session.h"
#include "editor/file_filters.h"
#include "editor/selection_preview.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TFileFilterPage final : public QWidget {
  Q_OBJECT
 public:
  explicit TFileFilterPage(QWidget* parent = nullptr);

  void Attach(TEditorSession* session);
  // Fills the page from the entry at index (-1: none); the task's edit status stays.
  void ShowFileFilters(int index);

  // The handlers that menus and keys reach as well.
  void FilterBtnClick();
  void PreviewBtnClick(TPreviewKind kind = TPreviewKind::pvSelected);
  void FocusTimeSlot();

 Q_SIGNALS:
  void Changed();

 private:
  QGroupBox* BuildNameFilter();
  QGroupBox* BuildAttributes();
  QGroupBox* BuildSize();
  QGroupBox* BuildTimeSlot();
  TExtensionList* Entry() const;
  void Arrange();
  // The first picker shows a time of day for "Today from", else a date.
  void SetFromFormat();
  void AttributeClicked(int attr, bool only);
  void SizeModeClicked(TSizeMode mode);
  void SizeFieldLeft(TSizeSide side);
  void TimeSlotChosen(int index);
  void ApplyTimeSlot();
  void FromDateChanged();
  void ToDateChanged();
  TTimeSlotFields Fields() const;
  void Done();

  TEditorSession* m_session = nullptr;
  int m_index = -1;
  bool m_filling = false;
  QLabel* m_filterText;
  QLabel* m_regexLabel;
  QPushButton* m_filterBtn;
  QPushButton* m_copyBtn;
  QCheckBox* m_attr[4][2];  // archive, read-only, hidden, system; "Only", "Not"
  QGroupBox* m_sizeGroup;
  QRadioButton* m_size[4];  // all, smaller, larger, between
  QLineEdit* m_min;
  QLineEdit* m_max;
  QLabel* m_and;
  QComboBox* m_timeSlot;
  QLabel* m_fromLabel;
  QLabel* m_toLabel;
  QDateTimeEdit* m_from;
  QDateEdit* m_to;
  QSpinBox* m_days;
  QLabel* m_daysLabel;
  QLabel* m_since;
  QPushButton* m_apply;
  QPushButton* m_copyTime;
  QGroupBox* m_ref;
  QRadioButton* m_refs[3];  // modified, created, both
};
