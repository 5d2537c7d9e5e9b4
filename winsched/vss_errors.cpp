/*
 * Turns HRESULT values into readable texts and failed provider calls into EOleSysError.
 * CheckComCall is the usual way in: it lets success pass, and for a failure writes three lines to
 * the given output and throws through RaiseComCallError, whose message contains the text from
 * VssErrorText. That text comes from a table of code runs first and from the system's messages
 * second. OleErrorMessage is a separate path that does not use the table.
 */
#include "winsched/vss_errors.h"

#include <array>

#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"

namespace {

// Consecutive codes from First on, one text each.
struct TErrorRun {
  // Code of the first text; the text at position i belongs to First + i.
  std::uint32_t First;
  // Refers to its texts without owning them. The arrays behind the lists live as long as the table
  // because it is initialized in place, so a run should not be assigned from a temporary list.
  std::initializer_list<const char*> Texts;
};

// Position decides the code, so a text inserted or removed within a run shifts all the later ones,
// and a gap in the codes needs a new run. For example, the run at 0x80042301 has four texts and
// ends at 0x80042304; the next starts at 0x80042306, which leaves 0x80042305 without a text. Equal
// neighbouring texts hold a position each and must both stay.
const std::array<TErrorRun, 12>& ErrorRuns() {
  // Built once, at the first call. The texts are stored untranslated and translated at each
  // lookup, so a change of language needs no new table. The array size has to grow with each added
  // run.
  static const std::array<TErrorRun, 12> kRuns = {{
      {0x00000000u, {"Operation succeeded", "Operation succeeded but returned \"FALSE\""}},
      {0x00042309u,
       {"VSS: asynchronous operation is pending", "VSS: asynchronous operation has completed",
        "VSS: asynchronous operation has been cancelled"}},
      {0x80004001u, {"Not implemented"}},
      {0x8000FFFFu, {"Catastrophic failure"}},
      {0x80010119u,
       {"Security must be initialized before any interfaces are marshalled or unmarshalled. It "
        "cannot be changed once initialized.",
        "No security packages are installed on this machine or the user is not logged on or "
        "there are no compatible security packages between the client and server."}},
      {0x8007000Eu, {"Ran out of memory"}},
      {0x80042301u,
       {"VSS: called function was in incorrect state", "VSS: an unexpected error was encountered",
        "VSS: provider has already been registered", "VSS: provider is not registered"}},
      {0x80042306u,
       {"VSS: provider had an error", "VSS: provider is currently in use",
        "VSS: specified object was not found"}},
      {0x8004230Cu,
       {"VSS: specified volume is not supported", "VSS: object already exists.",
        "VSS: provider does not support the specified volume", "VSS:  unexpected provider error",
        "VSS: XML document is invalid", "VSS: XML document is invalid",
        "VSS: maximum number of volumes reached", "VSS: provider timed out while flushing data",
        "VSS: provider timed out while holding writes",
        "VSS: problems while sending events to writers",
        "VSS: Another shadow copy creation is already in progress",
        "VSS: maximum number of shadow copies reached",
        "VSS: problem occurred while trying to contact writers",
        "VSS: writer did not respond to a GatherWriterStatus",
        "VSS: writer has already successfully called the Subscribe function",
        "VSS: provider does not support the specified shadow copy type"}},
      {0x8004231Du,
       {"VSS: specified shadow copy storage association is in use",
        "VSS: Maximum number of shadow copy storage associations already reached",
        "VSS: Insufficient storage available", "VSS: No shadow copies were successfully imported",
        "VSS: Some shadow copies were not successfully imported",
        "VSS: maximum number of remote machines has been reached.",
        "VSS: remote server is unavailable",
        "VSS: that does not support remote shadow-copy creation",
        "VSS: revert is currently in progress", "VSS: volume being reverted was lost during revert",
        "VSS: reboot is required after this operation",
        "VSS: timeout occurred while freezing a transaction manager",
        "VSS: Too much time elapsed between freezing and thawing",
        "VSS: operation would overwrite a volume that is not explicitly selected",
        "VSS: shadow copy ID was not found", "VSS: specified volume is nested too deeply",
        "VSS: volume is not mounted on the local host",
        "VSS: timeout occurred while preparing a cluster shared volume"}},
      {0x800423F0u,
       {"VSS: shadow-copy set contains only a subset of the volumes",
        "VSS: resource allocation failed",
        "VSS: timeout expired between Freeze and Thaw",
        "VSS: writer experienced a transient error",
        "VSS: writer experienced a non-transient error",
        "VSS: writer experienced an error while trying to recover",
        "VSS: break operation failed, partition identities could not be reverted",
        "VSS: version of hardware provider does not support this operation",
        "VSS: expected disk did not arrive in the system",
        "VSS: expected hidden volume did not arrive in the system",
        "VSS: expected volume did not arrive in the system",
        "VSS: autorecovery operation failed",
        "VSS: error processing the dynamic disks",
        "VSS: Backup Components Document is non-transportable",
        "VSS: MBR signature or GPT ID could not be set",
        "VSS: LUN resynchronization operation could not be started",
        "VSS: clustered disks could not be enumerated",
        "VSS: too few disks on this computer",
        "VSS: cannot create a disk on this computer needed to restore",
        "VSS: computer needs to be restarted to finish preparing a hard disk for restore",
        "VSS: backup failed due to a missing disk for a dynamic volume",
        "VSS: Automated System Recovery failed",
        "VSS: data disk is currently set as active in BIOS.",
        "VSS: disk that is set as active in BIOS is too small",
        "VSS: failed to find enough suitable disks",
        "VSS: writer status is not available",
        "critical dynamic disk is a Virtual Hard Disk"}},
      {0x80042411u,
       {"critical volume exists on a disk which cannot be backed up by ASR",
        "No disk that can be used for recovering the system disk found",
        "no fixed disk found that can be used to recreate volumes",
        "no disk found which it can use for recreating volumes",
        "Restore failed because a disk which was critical at backup is excluded",
        "active system partition is hidden"}},
  }};
  return kRuns;
}

// The facility is held in bits 16 to 26 of a code, hence the shift by 16 and the mask 0x7FF. For
// 0x80070005 this gives 7, and the low 16 bits hold the Win32 error 5.
constexpr std::uint32_t kFacilityWin32 = 7;

}  // namespace

// The table goes before the facility test, so 0x8007000E gets its text from the table although its
// facility is 7 too. 0x80042305 is in no run and has facility 4, so it ends at the unknown text.
QString VssErrorText(HRESULT hr) {
  // Failure codes are negative as HRESULT; unsigned, they compare in the same order as the
  // constants of the table.
  const auto code = static_cast<std::uint32_t>(hr);
  for (const TErrorRun& run : ErrorRuns()) {
    // Skips a run that starts after the code or ends before it. 0x800423F4 lies 4 above
    // 0x800423F0, within that run, and gets its fifth text, the one about a non-transient writer
    // error.
    if (code < run.First || code - run.First >= run.Texts.size()) continue;
    return Tr(*(run.Texts.begin() + (code - run.First)));
  }
  if (((code >> 16) & 0x7FFu) == kFacilityWin32) return SystemErrorText(code & 0xFFFFu);
  return Tr("<Unknown error code>");
}

QString OleErrorMessage(HRESULT hr) {
  const auto code = static_cast<std::uint32_t>(hr);
  if (((code >> 16) & 0x7FFu) == kFacilityWin32) {
    const QString text = SystemErrorText(code & 0xFFFFu);
    // An empty system text is not returned; the code then appears as a number, as for the other
    // facilities.
    if (!text.isEmpty()) return text;
  }
  // The number is padded to eight digits: 0x80042308 gives "OLE error 80042308", even though the
  // table has a text for it.
  return SafeFormat(Tr("OLE error %.8x"), code);
}

// Throws for whatever code it is given, without testing the sign, so the caller must have
// established the failure. The code itself travels in the exception beside the text.
void RaiseComCallError(HRESULT hr, const QString& callName) {
  throw EOleSysError(callName + QStringLiteral(" (") + VssErrorText(hr) + u')', hr);
}

void CheckComCall(HRESULT hr, const QString& callName, const TOutputString& output) {
  // The sign bit marks a failure. 0, 1 and informational codes such as 0x00042309 are not
  // negative, so they return here without a log line.
  if (hr >= 0) return;
  // The replacement name is used in the log and in the exception alike, so neither shows an empty
  // name.
  const QString name = callName.isEmpty() ? Tr("<unknown>") : callName;
  // The output may be empty; then nothing is logged, but the exception is still thrown. The lines
  // are written first because the throw leaves the function.
  if (output) {
    output(SafeFormat(Tr("ERROR : COM call \"%s\" failed."), name));
    // The cast makes the format see the unsigned bit pattern, so access denied appears as
    // $80070005 and not as a negative number.
    output(SafeFormat(Tr("- Returned HRESULT = $%.8x"), static_cast<std::uint32_t>(hr)));
    output(SafeFormat(Tr("- Error text: %s"), VssErrorText(hr)));
  }
  RaiseComCallError(hr, name);
}
