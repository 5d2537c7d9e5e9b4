#pragma once
// Writes left undone on one thread while a simulated backup run works there: the
// file layer's changing calls (moves, deletions, folders, attributes, times,
// permissions, the Trash) ask Skip first and, while a TSimulatedWrites lives on the
// calling thread, report the change to its note and succeed without touching the
// disk. Reading is never affected, so that the run decides as it would for real.
// Other threads (copy workers, which a simulated run does not start) write as usual.
#include <QString>
#include <functional>

class TSimulatedWrites final {
 public:
  // From now until destruction the calling thread's changes go to note (one line
  // each, "Delete: /path"). Nests: the innermost one receives them.
  explicit TSimulatedWrites(std::function<void(const QString&)> note);
  ~TSimulatedWrites();
  TSimulatedWrites(const TSimulatedWrites&) = delete;
  TSimulatedWrites& operator=(const TSimulatedWrites&) = delete;

  // True, with the change noted, when the calling thread simulates its writes: the
  // caller then returns success without doing it. False otherwise. What the note
  // writes itself is done for real.
  static bool Skip(const QString& what, const QString& path);
  // True while the calling thread simulates its writes.
  static bool Active();

 private:
  std::function<void(const QString&)> m_note;
  TSimulatedWrites* m_outer;
};
