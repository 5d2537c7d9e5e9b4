#pragma once
// Puts the process in a time zone for the lifetime of the object and back into the
// one it had afterwards. The C library caches the zone, so it is read again (tzset)
// after each change of TZ, also after the old value is put back, and our own time
// conversions are told of the change.
#include <QByteArray>
#include <ctime>
#include <optional>

#include "platform/testing/scoped_env.h"
#include "platform/time_zone_change.h"

class TScopedZone final {
 public:
  explicit TScopedZone(const QByteArray& zone) : m_env(std::in_place, "TZ", zone) {
    tzset();
    NoteTimeZoneChange();
  }
  ~TScopedZone() {
    m_env.reset();
    tzset();
    NoteTimeZoneChange();
  }
  TScopedZone(const TScopedZone&) = delete;
  TScopedZone& operator=(const TScopedZone&) = delete;

 private:
  std::optional<TScopedEnv> m_env;
};
