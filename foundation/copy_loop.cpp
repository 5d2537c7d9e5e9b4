/*
 * Moves data piece by piece, inside the kernel for as long as the ends can do that and through a
 * buffer for the rest. Each pass lets the ends wait, moves one piece, reports it and then asks
 * about a cancel; the first failure, shortage or cancel decides the result.
 */
#include "foundation/copy_loop.h"

#include <algorithm>

TCopyLoopEnd RunCopyLoop(ICopyLoopEnds& ends, char* buffer, std::int64_t bufferSize,
                         std::int64_t length) {
  const bool openLength = length < 0;
  // Only tested when a length was given; with an open length it just runs further below zero.
  std::int64_t left = length;
  bool inKernel = true;
  while (openLength || left > 0) {
    ends.BeforeChunk();
    const std::int64_t n = openLength ? bufferSize : std::min(bufferSize, left);
    if (inKernel) {
      const std::int64_t copied = ends.CopyInKernel(n);
      if (copied > 0) {
        // A short copy is followed by another, which tells why: the end of a source
        // that shrank, or the error of a destination that is full.
        ends.Arrived(nullptr, copied);
        if (ends.Cancelled()) return TCopyLoopEnd::kCancelled;
        left -= copied;
        continue;
      }
      if (copied == 0) return openLength ? TCopyLoopEnd::kComplete : TCopyLoopEnd::kShortSource;
      if (copied != ICopyLoopEnds::kNoKernelCopy) return TCopyLoopEnd::kKernelFailed;
      // Nothing was copied in this pass, so the same n now goes through the buffer.
      inKernel = false;
      // A caller that passes no buffer must have ends that override ChunkBuffer unless the kernel
      // copies everything, since the default returns nullptr.
      if (!buffer) buffer = ends.ChunkBuffer();
    }
    std::int64_t got = 0;
    if (!ends.ReadChunk(buffer, n, got)) return TCopyLoopEnd::kReadFailed;
    if (openLength && got == 0) return TCopyLoopEnd::kComplete;
    // The bytes that did arrive are dropped, not written: if 4 are asked for and 3 come, the
    // destination gets none of them.
    if (!openLength && got != n) return TCopyLoopEnd::kShortSource;
    ends.Arrived(buffer, got);
    const bool written = ends.WriteChunk(buffer, got);
    if (ends.Cancelled()) return TCopyLoopEnd::kCancelled;
    if (!written) return TCopyLoopEnd::kWriteFailed;
    left -= got;
  }
  return TCopyLoopEnd::kComplete;
}
