#pragma once
// A blocking TCP connection with time-outs, the network seam of the protocol
// clients. Reads and writes block for at most the time-out set on the socket; a
// time-out is reported as such, apart from a broken connection.
//
// A socket belongs to one thread at a time; it may be handed to another thread
// between calls (the FTP client's transfers run on a copy thread).
#include <QString>
#include <cstdint>

#include "platform/file_descriptor.h"

class TTcpSocket final {
 public:
  // What a call ended with.
  enum class TStatus { Ok, Timeout, Closed, Failed };

  TTcpSocket() = default;
  ~TTcpSocket();
  TTcpSocket(const TTcpSocket&) = delete;
  TTcpSocket& operator=(const TTcpSocket&) = delete;
  TTcpSocket(TTcpSocket&& other) noexcept;
  TTcpSocket& operator=(TTcpSocket&& other) noexcept;

  // Resolves host (a name or an address) and connects to port within timeoutMs
  // (0 or less: the system's limit). ipVersion 6 uses IPv6 only, anything else IPv4
  // only. On failure the socket stays closed and error holds the reason.
  TStatus Connect(const QString& host, std::uint16_t port, int ipVersion, int timeoutMs,
                  QString& error);
  // Opens a listening socket on a free port of the given local address.
  TStatus Listen(const QString& localAddress, QString& error);
  // Waits up to timeoutMs for one incoming connection on a listening socket and
  // makes `into` that connection.
  TStatus Accept(TTcpSocket& into, int timeoutMs, QString& error);

  // Limit of each blocking read and write (0 or less: no limit).
  void SetTimeout(int timeoutMs);
  // Reads what is there, at least one byte, up to count. Closed at the end of the
  // peer's data; Failed when the connection broke (reset).
  TStatus Read(char* buffer, std::int64_t count, std::int64_t& got, QString& error);
  // Writes all count bytes.
  TStatus Write(const char* buffer, std::int64_t count, QString& error);
  // True when the peer has data (or has closed) within timeoutMs (0: just test).
  bool WaitReadable(int timeoutMs) const;
  // True when the peer has closed or reset the connection (tested without waiting
  // and without consuming data).
  bool PeerClosed() const;

  // Ends the sending direction: the peer reads the end of the data.
  void ShutdownWrite();
  void Close();
  bool IsOpen() const { return m_fd.Valid(); }
  // The descriptor, for a TLS layer that reads and writes it itself.
  int Handle() const { return m_fd.Get(); }

  QString LocalAddress() const;
  std::uint16_t LocalPort() const;
  QString PeerAddress() const;
  // 4 or 6: the family of the connection.
  int IpVersion() const;

 private:
  TFileDescriptor m_fd;
  int m_timeoutMs = 0;
};
