#pragma once
// How kvrestore's restores reach the person in front of them: the password query,
// questions, message boxes, the detail list at the end of a run, and the labels of
// the status area. The window implements it; TQuietRestoreView answers every question
// with "no answer" and writes messages to a stream, for starts without a window and for
// tests that script their own answers. UI thread.
#include <QString>
#include <QStringList>
#include <cstdio>

enum class TPasswordAnswer : std::uint8_t { paOk = 0, paSkip = 1, paCancel = 2 };

class IRestoreView {
 public:
  virtual ~IRestoreView() = default;
  // Asks for a password with prompt; offerSkip adds a "Skip" button.
  virtual TPasswordAnswer QueryPassword(const QString& prompt, bool offerSkip,
                                        QString& password) = 0;
  // A Yes/No question; true on Yes.
  virtual bool Confirm(const QString& question) = 0;
  virtual void ShowError(const QString& text) = 0;
  virtual void ShowInfo(const QString& text) = 0;
  // The detail dialog of a run with failures: its text and the lines of the error list.
  virtual void ShowDetails(const QString& text, const QStringList& details) = 0;
  virtual void SetFileLabel(const QString& text) = 0;
  virtual void SetCountLabel(const QString& text) = 0;
  // The progress bar: percent (0 to 100) of the bytes of the run done. Only a view with
  // a bar shows it.
  virtual void SetProgress(int percent) { (void)percent; }
  // Lets the event loop run (pause, stop, painting) during long work.
  virtual void ProcessMessages() = 0;
};

class TQuietRestoreView final : public IRestoreView {
 public:
  explicit TQuietRestoreView(std::FILE* out) : m_out(out) {}
  TPasswordAnswer QueryPassword(const QString&, bool, QString&) override {
    return TPasswordAnswer::paCancel;
  }
  bool Confirm(const QString&) override { return false; }
  void ShowError(const QString& text) override { Print(text); }
  void ShowInfo(const QString& text) override { Print(text); }
  void ShowDetails(const QString& text, const QStringList& details) override {
    Print(text);
    for (const QString& line : details) Print(line);
  }
  void SetFileLabel(const QString&) override {}
  void SetCountLabel(const QString&) override {}
  void ProcessMessages() override {}

 private:
  void Print(const QString& text) {
    if (m_out) std::fprintf(m_out, "%s\n", text.toLocal8Bit().constData());
  }
  std::FILE* m_out;
};
