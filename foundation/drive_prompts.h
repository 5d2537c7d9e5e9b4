#pragma once
// The questions that finding a medium or a destination may put to the user: insert a
// medium (Retry/Cancel), an error message, and a password for a network account.
//
// Whoever asks is given the prompts to ask (a window's own, or a fake in tests); the
// quiet ones, the default, answer every question with "no" at once and write errors to
// the log. All calls are made on the UI thread.
#include <QString>

class IDrivePrompts {
 public:
  virtual ~IDrivePrompts() = default;
  // A question with Retry and Cancel; true for Retry.
  virtual bool ConfirmRetry(const QString& text) = 0;
  // An error message at the mouse position.
  virtual void ShowError(const QString& text) = 0;
  // Asks for a password under title with prompt; true, with the password, when confirmed.
  virtual bool QueryPassword(const QString& title, const QString& prompt, QString& password) = 0;
};

class TQuietDrivePrompts final : public IDrivePrompts {
 public:
  bool ConfirmRetry(const QString& text) override;
  void ShowError(const QString& text) override;
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override;
};

// The quiet prompts, for callers given no others.
IDrivePrompts& DrivePrompts();
