#pragma once
// The group of "Up" and "Down" buttons with which the list dialogs reorder entries
// (UpBtn, DownBtn, each with its hint). Main thread.
class QGroupBox;
class QPushButton;
class QWidget;

struct TMoveButtons {
  QGroupBox* group;
  QPushButton* up;
  QPushButton* down;
};

// title: an untranslated text of the dialogs domain (DlgText).
TMoveButtons MakeMoveButtons(QWidget* parent, const char* title);
