#pragma once
// What the mailer and the mail settings of tasks share: the TLS mode of a mail
// connection (the settings store its ordinal) and the default time-out.
#include <cstdint>

#include "foundation/enum_set.h"

enum class TSecTransfer : std::uint8_t {
  stNone = 0,      // plain connection
  stExplicit = 1,  // STARTTLS when the server offers it
  stRequired = 2,  // STARTTLS, and nothing is sent without it
  stImplicit = 3   // TLS from the start of the connection
};

// The time-out of the mailer in milliseconds: to connect, and for each exchange with
// the server as a whole.
inline constexpr int kMailTimeoutMs = 30000;
