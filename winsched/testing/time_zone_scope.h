#pragma once
// Pins the local time zone (TZ) for the life of one scope and puts the previous
// one back, so that local times, offsets and daylight-saving changes are checked in
// a known zone. The zone also reaches the programs a test starts.
#include <time.h>

#include <optional>

#include "platform/testing/scoped_env.h"
#include "platform/time_zone_change.h"

class TTimeZoneScope final {
 public:
  explicit TTimeZoneScope(const char* zone) : m_env(std::in_place, "TZ", zone) { Changed(); }
  ~TTimeZoneScope() {
    m_env.reset();
    Changed();
  }
  TTimeZoneScope(const TTimeZoneScope&) = delete;
  TTimeZoneScope& operator=(const TTimeZoneScope&) = delete;

 private:
  // The C library and our own conversions read TZ again.
  static void Changed() {
    tzset();
    NoteTimeZoneChange();
  }

  std::optional<TScopedEnv> m_env;
};
