#pragma once
// The quiet run interface of a run started from a terminal: what the progress window
// and the final state would show, written as lines to a stream (standard error).
// Each error line of the task log appears as it is written, each task ends with one
// summary line, and while the stream is a terminal one progress line (current folder,
// files, bytes, speed) is redrawn at most four times a second and cleared before any
// other line and at the end of the task. A stream that is no terminal gets no
// progress line at all. Prompts get their quiet answers as in TQuietRunUi. UI thread.
#include <QString>
#include <cstdio>
#include <functional>

#include "task/run_ui.h"

// Writes text as one line to out: line breaks inside it become blanks, a line break
// ends it, and the stream is flushed.
void WriteTerminalLine(std::FILE* out, const QString& text);

// What the summary line of a task names.
struct TTaskSummary {
  QString Description;  // the run's description ("Backup task: name")
  QString Status;       // status text of the run
  QString Amounts;      // files copied of files found, bytes
  int Errors = 0;
  int Warnings = 0;
  QString LogFile;  // empty when no log was written
  int ExitCode = 0;
};

// The summary line of a task, without line break.
QString TaskSummaryLine(const TTaskSummary& summary);

class TTerminalRunUi final : public TQuietRunUi {
 public:
  // A monotonic clock in milliseconds; the progress line is paced by it.
  using TMilliClock = std::function<qint64()>;
  static constexpr qint64 kRedrawMilliseconds = 250;

  // lines: the sink of the quiet prompts' lines (the task log). out receives every
  // line and must outlive the object; columns is its width when it is a terminal,
  // 0 when it is none (no progress line then).
  TTerminalRunUi(TLineSink lines, std::FILE* out, int columns, TMilliClock clock);

  // An error line of the task log (with its "***" or "->" mark).
  void ErrorLine(const QString& text);
  // Ends a task: clears the progress line and writes its summary.
  void TaskSummary(const TTaskSummary& summary);

  void UpdatePrompt(TSourceSelection source, const QString& hint, const QString& prompt,
                    qint64 fileSize) override;
  void WriteStatus(int index, const QString& text) override;
  void WriteStatusWhenShown(int index, const TStatusText& text) override;
  void SetSpeed(const QString& text) override;
  void ErrorMsg(const QString& text, int delay) override;
  void ShowProgressError(const QString& text) override;

 private:
  void Redraw();
  void ClearProgress();
  void Write(const QString& text);

  std::FILE* m_out;
  int m_columns;
  TMilliClock m_clock;
  QString m_place;  // the folder, or with m_placeIsFile a file in it, being worked on
  bool m_placeIsFile = false;
  QString m_status;
  TStatusText m_statusText;  // makes m_status when the line is drawn next
  QString m_speed;
  qint64 m_lastDraw = 0;
  bool m_paced = false;  // m_lastDraw holds the time of a drawing
  bool m_drawn = false;  // the progress line stands on the terminal
};
