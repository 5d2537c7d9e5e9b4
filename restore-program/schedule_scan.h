#pragma once
// The scan of a schedule's step folders: below a base folder, each step folder (and,
// with a drive mask, each drive folder in it) holds the files of one backup step. For
// every path relative to its step (or drive) folder, the newest version dated before
// the day limit is kept. Paths are looked up through a hash index, so the scan stays
// linear in the number of files. Links to folders are not followed; hidden step and
// drive folders are passed over. UI thread (the tick hook may run the event loop).
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "foundation/text_filter.h"

struct TSchedFile {
  QString Rel;      // the path relative to the step or drive folder
  QString Root;     // the step or drive folder of the chosen version, one string for all its files
  qint64 Time = 0;  // last write, seconds UTC
  qint64 Size = 0;

  // The full path of the chosen version. Built when asked: a scan of many files keeps
  // one folder string per step instead of a full path per file.
  QString Source() const;
};

class TScheduleScan final {
 public:
  // filter (outlives the scan) selects by file name; files of dayLimit (seconds UTC) or
  // later are left out. stopped ends the scan between entries; both hooks may be empty.
  TScheduleScan(const TTextFilter& filter, qint64 dayLimit, std::function<bool()> stopped = {},
                std::function<void()> tick = {});

  // Scans the step folders of base that match stepMask; with driveMask not empty the
  // drive folders in them that match it ("*.*" for an empty mask is the caller's).
  void ScanSteps(const QString& base, const QString& stepMask, const QString& driveMask);
  // The files in the order first met.
  const QList<TSchedFile>& Files() const { return m_files; }

 private:
  bool Stopped() const { return m_stopped && m_stopped(); }
  void ScanSchedDir(const QString& folder, const QString& rel);
  void ScanDriveDirs(const QString& step, const QString& mask);

  const TTextFilter& m_filter;
  qint64 m_dayLimit;
  std::function<bool()> m_stopped;
  std::function<void()> m_tick;
  QList<TSchedFile> m_files;
  QHash<QString, qsizetype> m_index;
};
