#pragma once
// What "Preview" shows before a whole-folder or schedule restore: the files the restore
// of the same controls would write, grouped under a heading line per folder, with their
// restored names, times and sizes, and the summary line above the list. Filled by
// TRestoreController::Preview; the summary is a pure function. Any thread.
#include <QDate>
#include <QList>
#include <QString>

struct TPreviewLine {
  bool Heading = false;  // a folder: Text "./" + its relative path, Count its files
  QString Text;          // a file: its restored name
  int Count = 0;
  qint64 Time = 0;  // seconds UTC
  qint64 Size = 0;
};

struct TRestorePreview {
  QList<TPreviewLine> Lines;
  int Files = 0;
  qint64 Bytes = 0;
  bool Cancelled = false;  // the scan was cancelled: the list is not complete

  // Starts a folder's heading; its count grows with the files that follow it.
  void AddHeading(const QString& relFolder);
  void AddFile(const QString& name, qint64 time, qint64 size);
  // Removes the headings that no file follows (folders without files to restore).
  void DropEmptyHeadings();
};

// "No files", "1 file totaling %s" or "%u files totaling %s"; with a valid upTo
// (security copies as of a day) " (≤ date)" follows with the date in the short form.
QString PreviewSummary(int files, qint64 bytes, const QDate& upTo = QDate());
