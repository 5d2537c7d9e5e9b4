#pragma once
// The hand-over between korvane starts of one user: a second interactive start asks
// the background korvane to show itself or hands it a task file, through a local
// socket beside the instance lock (in the private runtime folder). A message is a
// 4-byte little-endian length and that many bytes: "S" (show), or "T", the mode
// ('0' edit, '1' select on the control panel) and the task file name in UTF-8. Names
// have no length limit of their own; a message longer than kMaxHandOver is refused.
// A peer of another user is refused as well. Main thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;

inline constexpr qsizetype kMaxHandOver = 1 << 20;

struct THandOver {
  enum class TKind { kShow, kTask };
  TKind kind = TKind::kShow;
  int mode = 0;  // kTask: 0 edit, 1 select on the control panel
  QString taskFile;

  friend bool operator==(const THandOver&, const THandOver&) = default;
};

// The message of a hand-over, length first.
QByteArray EncodeHandOver(const THandOver& message);
// The hand-over of a complete message (length and payload); nothing for a message
// that is malformed, of another length than it says, or longer than kMaxHandOver.
std::optional<THandOver> DecodeHandOver(const QByteArray& bytes);

// The socket of the background korvane whose instance lock lies in folder.
QString HandOverSocketPath(const QString& folder);

// Serves the hand-over socket of the first instance. Each received hand-over goes
// to the callback; peers of another user and malformed messages are logged and
// dropped.
class TInstanceServer final {
 public:
  explicit TInstanceServer(std::function<void(const THandOver&)> onHandOver);
  ~TInstanceServer();
  TInstanceServer(const TInstanceServer&) = delete;
  TInstanceServer& operator=(const TInstanceServer&) = delete;

  // Listens at path, replacing a socket left there (the caller holds the instance
  // lock, so no live instance uses it). False when it cannot listen.
  bool Listen(const QString& path);

 private:
  void Accept();

  std::function<void(const THandOver&)> m_onHandOver;
  std::unique_ptr<QLocalServer> m_server;
};

// Sends message to the instance listening at path and waits until it has taken it.
// False when no instance listens there or the message could not be delivered.
bool SendHandOver(const QString& path, const THandOver& message);
