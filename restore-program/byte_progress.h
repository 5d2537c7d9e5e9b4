#pragma once
// The restore window's progress bar: the bytes done of all the bytes a run restores,
// where the file in progress counts with the share of its current step that its
// worker has reported. A worker reports in its own units (packed or unpacked bytes,
// one step or several), so a file counts by its share, weighed with the file's bytes.
// The bar never moves back within a run. Plain values; any thread that owns it.
#include <QtGlobal>

class TByteProgress final {
 public:
  // A run of total bytes in all begins; 0 leaves the bar at 0 until its files are done.
  void Start(qint64 total);
  // A file of bytes begins; the file before it counts as done.
  void BeginFile(qint64 bytes);
  // A report of the file's worker: a negative count opens a step of -count bytes (-1: of
  // unknown size), a count of 0 or more is the bytes done in that step.
  void Report(qint64 count);
  // The file in progress is over: restored, refused, skipped or failed.
  void EndFile();
  // The bar's position, 0 to 100.
  int Percent() const;

 private:
  qint64 m_total = 0;
  qint64 m_done = 0;   // bytes of the files that are over
  qint64 m_file = 0;   // bytes of the file in progress
  qint64 m_step = -1;  // bytes of its current step; -1 unknown
  double m_share = 0;  // of the file in progress, 0 to 1
};
