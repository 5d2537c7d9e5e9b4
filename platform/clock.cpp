/*
 * Hands out one shared system clock, made at first use.
 */
#include "platform/clock.h"

IClock& SystemClock() {
  static TSystemClock clock;
  return clock;
}
