/*
 * Drives TByteProgress through scripted runs and compares the bar after each call. A case is a
 * list of steps, each naming a call, its argument and the percentage expected afterwards. Since
 * every step is checked, a bar that jumps back for a moment fails even if it ends at the right
 * place.
 */
#include "restore-program/byte_progress.h"

#include <gtest/gtest.h>

namespace {

enum class TOp : std::uint8_t { Start, Begin, Report, End };

// Percent is the value after rounding down. In the first case 100 bytes are done and half of a
// 300-byte file is reported: (100 + 150) / 400 = 62.5, expected as 62.
struct TStep {
  TOp Op;
  // Means the total for Start, the file's bytes for Begin and the raw count for Report, where a
  // negative number opens a step. End ignores it.
  qint64 Value;
  int Percent;  // the bar after the step
};

struct TCase {
  const char* Name;
  std::vector<TStep> Steps;
};

// Each case drives a run through the calls a restore makes and checks the bar after
// every call.
TEST(ByteProgress, TheBarFollowsTheBytesOfTheWholeRun) {
  const TCase cases[] = {
      {"two files, the first reported in halves",
       {{TOp::Start, 400, 0},
        {TOp::Begin, 100, 0},
        {TOp::Report, -100, 0},
        {TOp::Report, 50, 12},
        {TOp::Report, 100, 25},
        {TOp::End, 0, 25},
        {TOp::Begin, 300, 25},
        {TOp::Report, -300, 25},
        {TOp::Report, 150, 62},
        {TOp::End, 0, 100}}},
      {"a worker counting other units than the file's bytes (packed size)",
       {{TOp::Start, 1000, 0}, {TOp::Begin, 1000, 0}, {TOp::Report, -10, 0}, {TOp::Report, 5, 50}}},
      {"a second step starting at 0 does not move the bar back",
       {{TOp::Start, 100, 0},
        {TOp::Begin, 100, 0},
        {TOp::Report, -80, 0},
        {TOp::Report, 60, 75},
        {TOp::Report, -200, 75},
        {TOp::Report, 20, 75},
        {TOp::Report, 180, 90},
        {TOp::End, 0, 100}}},
      {"a step of unknown size moves nothing until the file is over",
       {{TOp::Start, 200, 0},
        {TOp::Begin, 100, 0},
        {TOp::Report, -1, 0},
        {TOp::Report, 70, 0},
        {TOp::End, 0, 50}}},
      {"a file without reports (refused, skipped, failed) counts when the next begins",
       {{TOp::Start, 300, 0}, {TOp::Begin, 100, 0}, {TOp::Begin, 200, 33}, {TOp::End, 0, 100}}},
      {"files larger than counted stop the bar at its end",
       {{TOp::Start, 10, 0}, {TOp::Begin, 30, 0}, {TOp::Report, -30, 0}, {TOp::Report, 20, 100}}},
      {"a run of no bytes stays at 0", {{TOp::Start, 0, 0}, {TOp::Begin, 0, 0}, {TOp::End, 0, 0}}},
      {"a new run starts from 0",
       {{TOp::Start, 10, 0}, {TOp::Begin, 10, 0}, {TOp::End, 0, 100}, {TOp::Start, 10, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh bar for each case, so that no state leaks between them; the reset done by Start is
    // tested within the last case.
    TByteProgress bar;
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      const TStep& s = c.Steps[i];
      switch (s.Op) {
        case TOp::Start:
          bar.Start(s.Value);
          break;
        case TOp::Begin:
          bar.BeginFile(s.Value);
          break;
        case TOp::Report:
          bar.Report(s.Value);
          break;
        case TOp::End:
          bar.EndFile();
          break;
      }
      // The index is counted from 0 and, with the case name from SCOPED_TRACE, points to the
      // failing row.
      EXPECT_EQ(bar.Percent(), s.Percent) << "after step " << i;
    }
  }
}

}  // namespace
