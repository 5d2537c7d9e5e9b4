#include "editor/widgets/control_binding.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QWidget>

void ShowControlStates(QWidget& root, const TControlStates& states) {
  for (const auto& [name, state] : states.All()) {
    auto* widget = root.findChild<QWidget*>(name);
    if (!widget) continue;
    widget->setEnabled(state.Enabled);
    // A hidden window keeps its controls' own visibility, so that it shows them later.
    widget->setVisible(state.Visible);
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && button->isCheckable()) {
      const QSignalBlocker quiet(button);
      button->setChecked(state.Checked);
    }
  }
}
