#pragma once
// The group "Miscellaneous" of "Other options": the list of the fifteen option topics,
// the page of the chosen topic, and "Apply changes". A page is filled from the draft
// when its topic is chosen; its changes stay on the page until "Apply changes" takes
// them into the draft through the tested handlers (option_pages.h). UI thread only.
#include <QGroupBox>
#include <vector>

#include "editor/option_pages.h"

class QListWidget;
class QPushButton;
class QStackedWidget;
class TOptionPageWidget;

class TOptionsPanel final : public QGroupBox {
  Q_OBJECT
 public:
  explicit TOptionsPanel(QWidget* parent = nullptr);

  // The session whose draft the pages edit; nullptr detaches the panel.
  void SetSession(TEditorSession* session);
  // Chooses the topic and fills its page from the draft; "Apply changes" is disabled.
  void ShowTopic(int topic);
  int Topic() const;
  // "Apply changes": the shown page into the draft. A refused password change keeps
  // the page's values and "Apply changes" enabled.
  void Apply();
  QListWidget* List() const { return m_list; }
  TOptionPageWidget* Page(int topic) const { return m_pages.at(static_cast<size_t>(topic)); }

 Q_SIGNALS:
  // The draft took the page of topic.
  void Applied(int topic);

 private:
  void ShowPage();

  TEditorSession* m_session = nullptr;
  TOptionPage m_page;
  QListWidget* m_list;
  QStackedWidget* m_stack;
  QPushButton* m_apply;
  std::vector<TOptionPageWidget*> m_pages;
};
