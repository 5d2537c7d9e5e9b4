#pragma once
// The numbered history of security copies on an FTP server, planned before anything
// is changed: the server's listing is read once, so every step is decided from it
// first and then carried out from the oldest copy down, each copy moved one number
// up before the next younger one takes its place.
#include <QSet>
#include <QString>
#include <vector>

// One step: Delete (when not empty) goes first, then From is renamed to To (when
// From is not empty). Names are plain file names in the history's folder.
struct TFtpHistoryStep {
  QString Delete;
  QString From;
  QString To;
  bool operator==(const TFtpHistoryStep&) const = default;
};

struct TFtpHistoryPlan {
  std::vector<TFtpHistoryStep> Steps;  // for the numbers 99 down to 2
  QString FirstCopy;                   // the name the replaced file takes: copy 1
};

// Copies are named base with suffix (its "#" replaced by the number) before base's
// extension, then ext; numbers have two digits when maxHist is 10 or more. Copies
// made under the other width (an earlier, shorter or longer history) are found too
// and take the current width when they move; a copy is deleted only when it is
// beyond the history or in the way of the oldest one. listing holds the names in the
// folder before the first step.
// maxHist is at least 2.
TFtpHistoryPlan PlanFtpHistoryShift(const QSet<QString>& listing, const QString& base,
                                    const QString& suffix, const QString& ext, int maxHist);
