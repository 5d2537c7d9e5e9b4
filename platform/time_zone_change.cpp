/*
 * Counts zone changes; the release and acquire pair shows a reader the TZ set before.
 */
#include "platform/time_zone_change.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> g_changes{0};

}  // namespace

void NoteTimeZoneChange() { g_changes.fetch_add(1, std::memory_order_release); }

std::uint64_t TimeZoneChanges() { return g_changes.load(std::memory_order_acquire); }
