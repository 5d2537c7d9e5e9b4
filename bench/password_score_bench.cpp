// Rates a pasted password of 10,000 characters as the new-password dialog does on
// every key press: with the rating's limit of the first characters, and over the
// whole text, to show what the limit saves.
//
//   kv_password_score_bench [LENGTH]
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "ui/password_score.h"

namespace {

template <typename F>
double Milliseconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  const int length = argc > 1 ? std::atoi(argv[1]) : 10000;
  QString pwd;
  for (int i = 0; i < length; ++i) pwd += QChar(u"aB3$xY7!qZ"[i % 10] + (i / 10) % 7);
  int capped = 0, whole = 0;
  const double cappedMs = Milliseconds([&] { capped = RatePasswordStats(AnalysePassword(pwd)); });
  const double wholeMs =
      Milliseconds([&] { whole = RatePasswordStats(AnalysePassword(pwd, pwd.size())); });
  std::printf(
      "%d characters: capped at %lld %.3f ms (raw %d), whole %.3f ms (raw %d), ratio %.0f\n",
      length, static_cast<long long>(kPasswordScoreLimit), cappedMs, capped, wholeMs, whole,
      cappedMs > 0 ? wholeMs / cappedMs : 0.0);
  return 0;
}
