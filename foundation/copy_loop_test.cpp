/*
 * Runs the copy loop against ends that work on a string in memory and record their calls as
 * letters. The main table compares the end reason, the bytes written and the exact order of calls.
 * Two smaller kinds of ends then check when a buffer is requested, and that a kernel answer which
 * ends the copy is followed by no read or write.
 */
#include "foundation/copy_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Ends over a string: the source delivers at most `delivery` bytes a read, may fail
// its nth read or nth write, stop after `stock` bytes, cancel after the nth buffer,
// and copy in the kernel until that says it cannot.
struct TScriptedEnds final : ICopyLoopEnds {
  std::string source;
  // This limit and the next are far above the five bytes used in the tests, so they matter only in
  // a case that lowers them.
  std::int64_t delivery = 1 << 20;
  std::int64_t stock = 1 << 20;  // bytes the source really has
  // The first three are zero-based positions, and -1 never matches. kernelCopies is the number of
  // kernel calls granted before one is refused; a negative value means there is no kernel copy at
  // all.
  int failRead = -1, failWrite = -1, cancelAfter = -1, kernelCopies = -1;
  std::string written;
  std::string log;  // p: before a buffer, k: kernel copy, r: read, w: write, c: cancel test
  std::int64_t pos = 0;
  int reads = 0, writes = 0, buffers = 0;

  bool ReadChunk(char* buffer, std::int64_t count, std::int64_t& got) override {
    log += 'r';
    // The counter is compared before it grows, so failRead = 1 lets the first read through and
    // fails the second.
    if (reads++ == failRead) return false;
    // The smallest of the request, the delivery limit and what remains; at the end of the source
    // this is 0, which the loop takes as the end of an open-length copy.
    got = std::min(
        {count, delivery, std::min<std::int64_t>(stock, std::int64_t(source.size())) - pos});
    std::copy_n(source.data() + pos, got, buffer);
    pos += got;
    return true;
  }
  bool WriteChunk(const char* buffer, std::int64_t count) override {
    log += 'w';
    if (writes++ == failWrite) return false;
    written.append(buffer, count);
    return true;
  }
  std::int64_t CopyInKernel(std::int64_t count) override {
    // Returns before logging, so the cases without kernel copies show no k in their logs.
    if (kernelCopies < 0) return kNoKernelCopy;
    log += 'k';
    // With kernelCopies = 1 the first call copies and leaves 0; the second logs its k, is refused
    // and leaves -1.
    if (kernelCopies-- == 0) return kNoKernelCopy;
    const std::int64_t n = std::min<std::int64_t>(count, std::int64_t(source.size()) - pos);
    written.append(source, pos, n);
    pos += n;
    return n;
  }
  void BeforeChunk() override { log += 'p'; }
  bool Cancelled() override {
    log += 'c';
    // Counts the loop's questions, one after each buffer, so cancelAfter = 0 cancels after the
    // first.
    return buffers++ == cancelAfter;
  }
};

TEST(CopyLoop, EndsWhereTheSourceAndTheEndsSay) {
  struct Case {
    const char* name;
    std::int64_t length;
    void (*setup)(TScriptedEnds&);
    TCopyLoopEnd end;
    const char* written;
    const char* log;
  };
  // The source is "abcde" and the buffer holds four bytes. Deliveries of two give pieces of 2, 2
  // and 1 and then an empty read, hence three times prwc and a final pr. With a length of 5 and
  // only 3 bytes in stock, the first read asks for 4 and gets 3, so nothing is written. When the
  // kernel gives up, it has copied 4 bytes; its refused second call is followed by r and w for the
  // last byte in the same pass.
  const Case cases[] = {
      {"open length, short deliveries", -1, [](TScriptedEnds& e) { e.delivery = 2; },
       TCopyLoopEnd::kComplete, "abcde", "prwcprwcprwcpr"},
      {"exact length in buffers of four", 5, [](TScriptedEnds&) {}, TCopyLoopEnd::kComplete,
       "abcde", "prwcprwc"},
      {"length beyond a shrunk source", 5, [](TScriptedEnds& e) { e.stock = 3; },
       TCopyLoopEnd::kShortSource, "", "pr"},
      {"nothing to copy", 0, [](TScriptedEnds&) {}, TCopyLoopEnd::kComplete, "", ""},
      {"second read fails", -1, [](TScriptedEnds& e) { e.failRead = 1; }, TCopyLoopEnd::kReadFailed,
       "abcd", "prwcpr"},
      {"write fails", 5, [](TScriptedEnds& e) { e.failWrite = 0; }, TCopyLoopEnd::kWriteFailed, "",
       "prwc"},
      {"a cancel wins over the write failure", 5,
       [](TScriptedEnds& e) {
         // Both events fall on the first buffer, so the result shows which of them the loop
         // reports.
         e.failWrite = 0;
         e.cancelAfter = 0;
       },
       TCopyLoopEnd::kCancelled, "", "prwc"},
      {"cancel after the first buffer", -1, [](TScriptedEnds& e) { e.cancelAfter = 0; },
       TCopyLoopEnd::kCancelled, "abcd", "prwc"},
      {"kernel copies all", 5, [](TScriptedEnds& e) { e.kernelCopies = 9; },
       TCopyLoopEnd::kComplete, "abcde", "pkcpkc"},
      {"kernel reaches the end of an open source", -1, [](TScriptedEnds& e) { e.kernelCopies = 9; },
       TCopyLoopEnd::kComplete, "abcde", "pkcpkcpk"},
      {"kernel gives up, the buffer goes on", 5, [](TScriptedEnds& e) { e.kernelCopies = 1; },
       TCopyLoopEnd::kComplete, "abcde", "pkcpkrwc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedEnds ends;
    ends.source = "abcde";
    c.setup(ends);
    // One byte shorter than the source, so a full copy needs at least two passes.
    char buffer[4];
    EXPECT_EQ(RunCopyLoop(ends, buffer, 4, c.length), c.end);
    EXPECT_EQ(ends.written, c.written);
    EXPECT_EQ(ends.log, c.log);
  }
}

TEST(CopyLoop, ALoopWithoutBufferAsksTheEndsForOneOnlyWhenItLeavesTheKernel) {
  // b: the ends were asked for the buffer.
  struct TLateBuffer final : ICopyLoopEnds {
    // Does the real work and holds the log. BeforeChunk and Cancelled are not forwarded, so p and
    // c do not appear in these logs.
    TScriptedEnds inner;
    char buffer[4] = {};
    bool ReadChunk(char* b, std::int64_t count, std::int64_t& got) override {
      // The loop must read into the buffer it was handed by ChunkBuffer.
      EXPECT_EQ(b, buffer);
      return inner.ReadChunk(b, count, got);
    }
    bool WriteChunk(const char* b, std::int64_t count) override {
      return inner.WriteChunk(b, count);
    }
    std::int64_t CopyInKernel(std::int64_t count) override { return inner.CopyInKernel(count); }
    char* ChunkBuffer() override {
      inner.log += 'b';
      return buffer;
    }
  };
  // With 9 the kernel copies 4 and 1 bytes and no buffer is requested. With 1 it copies 4,
  // refuses, and one read fetches the last byte. With -1 the refusal is not logged, and the single
  // b before two reads shows that the buffer is kept for later passes.
  const struct {
    int kernelCopies;
    const char* log;
  } cases[] = {{9, "kk"}, {1, "kkbr"}, {-1, "brr"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    TLateBuffer ends;
    ends.inner.source = "abcde";
    ends.inner.kernelCopies = c.kernelCopies;
    EXPECT_EQ(RunCopyLoop(ends, nullptr, 4, 5), TCopyLoopEnd::kComplete);
    EXPECT_EQ(ends.inner.written, "abcde");
    std::string log = ends.inner.log;
    // The writes are taken out because only the kernel calls, the buffer request and the reads
    // matter here.
    std::erase(log, 'w');
    EXPECT_EQ(log, c.log);
  }
}

TEST(CopyLoop, AKernelCopyThatFailsOrFindsNoDataEndsTheLoop) {
  // Gives the same kernel answer each time and fails the test if the loop turns to the buffer
  // after it.
  struct TKernelOnly final : ICopyLoopEnds {
    std::int64_t answer;
    explicit TKernelOnly(std::int64_t a) : answer(a) {}
    bool ReadChunk(char*, std::int64_t, std::int64_t&) override {
      ADD_FAILURE() << "read after the kernel's answer";
      return false;
    }
    bool WriteChunk(const char*, std::int64_t) override {
      ADD_FAILURE() << "write after the kernel's answer";
      return false;
    }
    std::int64_t CopyInKernel(std::int64_t) override { return answer; }
  };
  char buffer[4];
  TKernelOnly failing(-1), empty(0);
  // -1 is a real failure, unlike kNoKernelCopy, so the loop must not try again through the buffer.
  EXPECT_EQ(RunCopyLoop(failing, buffer, 4, 8), TCopyLoopEnd::kKernelFailed);
  // The kernel reports the end of the source while 8 bytes are still due, which counts as a short
  // source, not as a complete copy.
  EXPECT_EQ(RunCopyLoop(empty, buffer, 4, 8), TCopyLoopEnd::kShortSource);
}

}  // namespace
