#pragma once
// A restore view for tests: password answers and Yes/No answers are taken from
// scripts in order (an empty script answers Cancel or No), and everything shown is
// recorded.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

#include "restore-program/restore_controller.h"
#include "restore-program/restore_view.h"

class TScriptedRestoreView final : public IRestoreView {
 public:
  QList<std::pair<TPasswordAnswer, QString>> Passwords;
  QList<bool> Answers;
  QStringList Prompts, Questions, Errors, Infos;
  QString DetailText;
  QStringList Details;
  QList<int> Progress;  // the bar's positions, as set
  // Called on every ProcessMessages, so that a test can press Stop during a run.
  std::function<void()> OnIdle;

  TPasswordAnswer QueryPassword(const QString& prompt, bool offerSkip, QString& password) override {
    Prompts.append(prompt + (offerSkip ? QStringLiteral(" [skip]") : QString()));
    if (Passwords.isEmpty()) return TPasswordAnswer::paCancel;
    const auto next = Passwords.takeFirst();
    password = next.second;
    return next.first;
  }
  bool Confirm(const QString& question) override {
    Questions.append(question);
    return !Answers.isEmpty() && Answers.takeFirst();
  }
  void ShowError(const QString& text) override { Errors.append(text); }
  void ShowInfo(const QString& text) override { Infos.append(text); }
  void ShowDetails(const QString& text, const QStringList& details) override {
    DetailText = text;
    Details = details;
  }
  void SetFileLabel(const QString&) override {}
  void SetCountLabel(const QString&) override {}
  void SetProgress(int percent) override { Progress.append(percent); }
  void ProcessMessages() override {
    if (OnIdle) OnIdle();
  }
};

// A controller whose "Open" records the files it would hand to the desktop in opened
// (which must outlive it), with tempDir as its private folder.
inline std::unique_ptr<TRestoreController> RecordingViewer(IRestoreView& view,
                                                           const QString& logName,
                                                           const QString& tempDir,
                                                           QStringList& opened) {
  return std::make_unique<TRestoreController>(
      view, logName, tempDir, [] { return QDateTime::currentDateTime(); },
      [&opened](const QString& file) {
        opened << file;
        return true;
      });
}
