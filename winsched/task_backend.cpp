/*
 * Converts system error numbers into result codes and result codes into messages, which
 * ThrowSchedulerError packs into an exception together with the code.
 */
#include "winsched/task_backend.h"

#include "foundation/system_error.h"
#include "foundation/translate.h"

HRESULT HResultFromWin32(std::uint32_t code) {
  if (code == 0) return 0;
  // Only the low 16 bits survive: 5 becomes 0x80070005, and SchedulerErrorText recovers the 5 to
  // look up the system's text.
  return static_cast<HRESULT>((code & 0xFFFFu) | 0x80070000u);
}

QString SchedulerErrorText(HRESULT code) {
  switch (static_cast<std::uint32_t>(code)) {
    case 0x80041315u:
      return Tr("The systemd user manager is not running.");
    case 0x8004131Au:
      return Tr("The task XML is malformed.");
    case 0x80041309u:
      return Tr("A task's trigger is not found.");
    default:
      break;
  }
  if ((static_cast<std::uint32_t>(code) & 0xFFFF0000u) == 0x80070000u)
    return SystemErrorText(static_cast<std::uint32_t>(code) & 0xFFFFu);
  return SystemErrorText(static_cast<std::uint32_t>(code));
}

void ThrowSchedulerError(HRESULT code) { throw EOleSysError(SchedulerErrorText(code), code); }
