#pragma once
// The status line under a folder list: "Reading directory ..." with a Stop button
// while the folder is read, "Reading was stopped." after a stop, nothing otherwise.
// Main thread.
#include <QWidget>

class QLabel;
class QPushButton;
class TFolderListModel;

class TListingStatus final : public QWidget {
  Q_OBJECT
 public:
  TListingStatus(TFolderListModel& model, QWidget* parent);

 private:
  void Show();

  TFolderListModel& m_model;
  QLabel* m_text;
  QPushButton* m_stop;
  bool m_stopped = false;
};
