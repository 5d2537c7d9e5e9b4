#pragma once
// The run log of kvrestore: the lines of the last run, written as a whole to
// KvRestore.log in the settings folder when the run ends (UTF-8, replacing the file of
// the run before). Passwords never reach it. Main thread.
#include <QDateTime>
#include <QString>
#include <QStringList>

class TRestoreLog final {
 public:
  // Clears the lines and writes the run's first two: the program title and
  // "  ==> Start: " with now.
  void Start(const QString& title, const QDateTime& now);
  void Add(const QString& line) { m_lines.append(line); }
  // Writes the lines to fileName; false when the file cannot be written.
  bool Write(const QString& fileName) const;

 private:
  QStringList m_lines;
};
