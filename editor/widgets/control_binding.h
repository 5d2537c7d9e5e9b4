#pragma once
// Shows derived control states on a window's controls, found by objectName below a
// root: enabled, visible, and for a check box or radio button its tick. Values are the
// caller's to show, since their meaning differs per control. Ticks are set without
// the controls' click signals, which only the user's actions raise. UI thread only.
#include <QString>

#include "editor/control_states.h"

class QWidget;

void ShowControlStates(QWidget& root, const TControlStates& states);

// widget with the objectName given (the control name the rules use), for building pages.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
