/*
 * Keeps the control states in one map: Enable creates an entry that is missing, while a read
 * through at never does.
 */
#include "editor/control_states.h"

const TControlState& TControlStates::at(const QString& name) const {
  static const TControlState kUnnamed;
  const auto it = m_states.find(name);
  return it == m_states.end() ? kUnnamed : it->second;
}

void TControlStates::Enable(std::initializer_list<const char*> names, bool enabled) {
  for (const char* name : names) m_states[QString::fromLatin1(name)].Enabled = enabled;
}
