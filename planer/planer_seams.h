#pragma once
// What KvPlaner's core reaches outside itself: the date, the start of korvane, the
// messages for a user and the event log. The program passes the real ones; tests
// pass recorders. All are called on the main thread.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

// Today's local date.
using TPlanerClock = std::function<QDate()>;

// Marks an exit code in the result of IProgramStarter::StartAndWait.
inline constexpr std::uint32_t kExitCodeFlag = 0x20000000;

class IProgramStarter {
 public:
  virtual ~IProgramStarter() = default;
  // Starts program with the argument vector args (no shell). Without wait: 0 once
  // started. With wait: waits for the end; 0 for exit code 0, else the exit code
  // with kExitCodeFlag set. A start that fails gives its Windows error code
  // (platform/win_error.h), never with kExitCodeFlag.
  virtual std::uint32_t StartAndWait(const QString& program, const QStringList& args,
                                     bool wait) = 0;
};

class IPlanerMessages {
 public:
  virtual ~IPlanerMessages() = default;
  virtual void ShowError(const QString& text) = 0;
  // An error that nobody is shown (a silent schedule, a start without a desktop),
  // written where the person who started the program may still read it: standard
  // error, never a window.
  virtual void ErrorLine(const QString& text) = 0;
  // An information that closes itself after closeAfterSeconds.
  virtual void ShowInfo(const QString& text, int closeAfterSeconds) = 0;
  // A question; true for Yes. Without anybody to answer: false at once.
  virtual bool AskYesNo(const QString& question) = 0;
};

// Event types of the event log.
enum class TEventType : std::uint16_t { Error = 1, Information = 4 };

class IPlanerEvents {
 public:
  virtual ~IPlanerEvents() = default;
  // Writes one event of KvPlaner's category.
  virtual void WriteEvent(TEventType type, std::uint32_t id, const QStringList& strings) = 0;
};
