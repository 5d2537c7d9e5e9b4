#pragma once
// The base of the pages of the option list on "Other options". A page shows the values
// of the option page being edited (TOptionPage, owned by the options panel) and writes
// its controls back into it; nothing reaches the task before "Apply changes". After a
// user's change a page applies the control rule of that control to the values and
// reports Edited, after which the panel shows the page again with its derived states
// and enables "Apply changes". UI thread only.
#include <QWidget>
#include <functional>

#include "editor/option_pages.h"
#include "editor/widgets/control_binding.h"

class QAbstractButton;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

class TOptionPageWidget : public QWidget {
  Q_OBJECT
 public:
  // title is shown above the page's controls.
  TOptionPageWidget(const char* name, const QString& title, QWidget* parent = nullptr);

  // The values edited and the session they belong to; neither is owned.
  void Attach(TOptionPage* page, TEditorSession* session);
  // Shows the values with the states derived from them.
  void Show(const TControlStates& states);
  // The controls into the values.
  virtual void Read(TOptionPage& page) const = 0;

 Q_SIGNALS:
  void Edited();

 protected:
  // The values into the controls (ShowControlStates has set enabled, visible, ticks).
  virtual void Fill(const TOptionPage& page, const TControlStates& states) = 0;
  // The layout below the title, for the page's controls.
  class QVBoxLayout* Body() const {
    return m_body;
  }
  // A user's change of the control: Read, then rule on the values, then Edited.
  void Watch(QAbstractButton* button, std::function<void(TOptionPage&)> rule = {});
  void Watch(QLineEdit* edit);
  void Watch(QPlainTextEdit* edit);
  void Watch(QSpinBox* spin, std::function<void(TOptionPage&)> rule = {});
  void Changed(const std::function<void(TOptionPage&)>& rule);

  TOptionPage* m_page = nullptr;
  TEditorSession* m_session = nullptr;

 private:
  class QVBoxLayout* m_body;
  bool m_filling = false;
};
