#include "backup/ftp_history_plan.h"

#include "task/sec_naming.h"

TFtpHistoryPlan PlanFtpHistoryShift(const QSet<QString>& listing, const QString& base,
                                    const QString& suffix, const QString& ext, int maxHist) {
  TFtpHistoryPlan plan;
  // The folder as it will be after the steps planned so far: a copy that has moved
  // up is not there to be deleted again.
  QSet<QString> listed = listing;
  const int width = HistoryWidth(maxHist);
  const auto name = [&](int n, int w) { return HistoryName(QString(), base, suffix, ext, n, w); };
  for (int n = 99; n >= 2; --n) {
    QString older = name(n - 1, n > 10 ? 2 : 1);
    if (n <= 10 && !listed.contains(older)) older = name(n - 1, 2);
    const QString newer = name(n, width);
    TFtpHistoryStep step;
    if (n <= maxHist && listed.contains(older)) {
      step.From = older;
      step.To = newer;
      if (n == maxHist && listed.contains(newer)) step.Delete = newer;
      listed.remove(older);
      listed.insert(newer);
    } else if (listed.contains(newer)) {
      step.Delete = newer;
      listed.remove(newer);
    }
    if (!step.Delete.isEmpty() || !step.From.isEmpty()) plan.Steps.push_back(step);
  }
  plan.FirstCopy = name(1, width);
  return plan;
}
