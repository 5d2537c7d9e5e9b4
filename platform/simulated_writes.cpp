/*
 * Keeps a per-thread chain of scopes: while one is alive, Skip reports a write to its note and
 * tells the caller to leave it out.
 */
#include "platform/simulated_writes.h"

#include <utility>

namespace {

thread_local TSimulatedWrites* t_current = nullptr;

}  // namespace

TSimulatedWrites::TSimulatedWrites(std::function<void(const QString&)> note)
    : m_note(std::move(note)), m_outer(t_current) {
  t_current = this;
}

// Restores the enclosing scope, so scopes must end in reverse order on their own thread.
TSimulatedWrites::~TSimulatedWrites() { t_current = m_outer; }

bool TSimulatedWrites::Skip(const QString& what, const QString& path) {
  TSimulatedWrites* current = t_current;
  if (!current) return false;
  // What the note itself writes (the log) is written for real.
  t_current = nullptr;
  if (current->m_note) current->m_note(what + QStringLiteral(": ") + path);
  t_current = current;
  return true;
}

bool TSimulatedWrites::Active() { return t_current != nullptr; }
