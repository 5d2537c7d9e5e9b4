#pragma once
// Pins the local time zone (TZ) for the life of one scope and puts the previous
// one back, so that local times, offsets and daylight-saving changes are checked in
// a known zone. The zone also reaches the programs a test starts.
#include <time.h>

#include "platform/testing/scoped_env.h"

class TTimeZoneScope final {
 public:
  explicit TTimeZoneScope(const char* zone) : m_env("TZ", zone) { tzset(); }
  ~TTimeZoneScope() { tzset(); }
  TTimeZoneScope(const TTimeZoneScope&) = delete;
  TTimeZoneScope& operator=(const TTimeZoneScope&) = delete;

 private:
  TScopedEnv m_env;
};
