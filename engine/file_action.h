#pragma once
// The steps a worker reports progress for, and the callbacks it reports through.
#include <QtGlobal>
#include <cstdint>
#include <functional>

// The step that a progress report belongs to. The ordinals are stable: the progress
// window shows one text per value.
enum class TFileAction : std::uint8_t {
  acNone = 0,
  acCopy = 1,
  acCompress = 2,
  acUnCompress = 3,
  acEncrypt = 4,
  acDecrypt = 5,
  acVerify = 6,
  acZipVerify = 7,
  acAddVerify = 8,
  acFtpWrite = 9,
  acFtpRead = 10,
  acScan = 11,
  acSegmentCopy = 12,
};

// Progress of a step. A negative count opens a new step of -count bytes (-1: of
// unknown size); a count of 0 or more is the number of bytes done in the current
// step. speedLimit tells the receiver whether it may throttle this report (it does so
// by taking its time before it returns).
using TFileProgressEvent = std::function<void(TFileAction action, qint64 count, bool speedLimit)>;

// Cancel test: true when the running operation is to stop.
using TStatusEvent = std::function<bool()>;
