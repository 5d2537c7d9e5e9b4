#pragma once
// The state of the editor's controls as its rules derive it: per control name (the
// window's objectName) whether it is enabled, visible and checked, and the value it
// shows. The window binds its controls by these names. Plain values, any thread.
#include <QString>
#include <map>

struct TControlState {
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  QString Value;  // the shown text or list index; empty for a check box
  friend bool operator==(const TControlState&, const TControlState&) = default;
};

class TControlStates final {
 public:
  // The state of the control; a control no rule has named is enabled, visible, unticked.
  TControlState& operator[](const QString& name) { return m_states[name]; }
  const TControlState& at(const QString& name) const;
  const std::map<QString, TControlState>& All() const { return m_states; }
  // Sets Enabled of every named control.
  void Enable(std::initializer_list<const char*> names, bool enabled);
  friend bool operator==(const TControlStates&, const TControlStates&) = default;

 private:
  std::map<QString, TControlState> m_states;
};
