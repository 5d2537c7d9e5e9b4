#pragma once
// The one loop that moves a file's data from a source to a destination a buffer at a
// time, for the plain file copies of the file layer and the copy workers alike. What
// the ends are (descriptors, devices, memory) and what happens between buffers (a
// pause, progress, a checksum, a cancel) belongs to the caller's ends object; the
// loop only decides the order of the steps and where the copy ended.
//
// A loop runs on the caller's thread and keeps no state of its own.
#include <cstdint>

// Where a copy loop ended.
enum class TCopyLoopEnd : std::uint8_t {
  kComplete,      // every byte asked for arrived (or the source ended, for an open length)
  kReadFailed,    // ReadChunk failed
  kShortSource,   // a source with a length delivered fewer bytes than asked for
  kWriteFailed,   // WriteChunk failed
  kKernelFailed,  // CopyInKernel failed
  kCancelled,     // Cancelled() answered true after a buffer
};

// The two ends of a copy and what the copy does between its buffers. The ends keep
// the error behind a failure themselves.
class ICopyLoopEnds {
 public:
  // CopyInKernel's answer when the two ends cannot be copied that way.
  static constexpr std::int64_t kNoKernelCopy = -2;

  virtual ~ICopyLoopEnds() = default;
  // Reads up to count bytes into buffer; got is what arrived. False on failure.
  virtual bool ReadChunk(char* buffer, std::int64_t count, std::int64_t& got) = 0;
  // Writes count bytes; false when not all of them reached the destination.
  virtual bool WriteChunk(const char* buffer, std::int64_t count) = 0;
  // Copies up to count bytes from source to destination inside the kernel: the bytes
  // copied, 0 at the end of the source, -1 on failure, or kNoKernelCopy (nothing
  // copied; the loop goes on through the buffer and does not ask again).
  virtual std::int64_t CopyInKernel(std::int64_t /*count*/) { return kNoKernelCopy; }
  // Before each buffer, where a paused copy waits.
  virtual void BeforeChunk() {}
  // After count bytes arrived and before they are written: data is nullptr when they
  // were copied inside the kernel (and are written already).
  virtual void Arrived(const char* /*data*/, std::int64_t /*count*/) {}
  // After each buffer: true ends the copy as cancelled.
  virtual bool Cancelled() { return false; }
  // The buffer of a loop that was given none, asked for once, when the copy first goes
  // through a buffer: ends that mostly copy in the kernel make it only then.
  virtual char* ChunkBuffer() { return nullptr; }
};

// Copies length bytes (a negative length: up to the end of the source) in pieces of
// at most bufferSize bytes through buffer (nullptr: the ends' ChunkBuffer). With an
// open length a short read is only a short delivery and a read of nothing is the end;
// with a length, a read of fewer bytes than asked for is kShortSource. A cancel wins
// over a write failure of the same buffer.
TCopyLoopEnd RunCopyLoop(ICopyLoopEnds& ends, char* buffer, std::int64_t bufferSize,
                         std::int64_t length);
