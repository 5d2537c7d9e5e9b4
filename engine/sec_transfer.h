#pragma once
// TLS mode of a mail connection, shared by the mailer and the mail settings of tasks
// (which store its ordinal).
#include <cstdint>

#include "foundation/enum_set.h"

enum class TSecTransfer : std::uint8_t {
  stNone = 0,      // plain connection
  stExplicit = 1,  // STARTTLS when the server offers it
  stRequired = 2,  // STARTTLS, and nothing is sent without it
  stImplicit = 3   // TLS from the start of the connection
};
