#pragma once
// The error vocabulary of the snapshot layer: the texts of its result codes, the check
// that turns a failed call into an exception after logging it, and the exceptions.
//
// Result codes are 32-bit values in the Windows HRESULT form (task_backend.h), so that
// the snapshot log reads the same wherever a snapshot is made: the provider failures
// of Linux (unsupported volume, access denied, no space) are mapped onto the codes of
// that vocabulary. All functions are pure or throw; any thread may call them.
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "winsched/task_backend.h"

// One line of text for a log or a status display; may be empty (then nothing is done).
using TOutputString = std::function<void(const QString&)>;

inline constexpr HRESULT kHrSFalse = 1;
inline constexpr HRESULT kHrUnexpected = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT kHrTooLate = static_cast<HRESULT>(0x80010119u);
inline constexpr HRESULT kHrBadState = static_cast<HRESULT>(0x80042301u);
inline constexpr HRESULT kHrProviderVeto = static_cast<HRESULT>(0x80042306u);
inline constexpr HRESULT kHrObjectNotFound = static_cast<HRESULT>(0x80042308u);
inline constexpr HRESULT kHrVolumeNotSupported = static_cast<HRESULT>(0x8004230Cu);
inline constexpr HRESULT kHrVolumeNotSupportedByProvider = static_cast<HRESULT>(0x8004230Eu);
inline constexpr HRESULT kHrInsufficientStorage = static_cast<HRESULT>(0x8004231Fu);
inline constexpr HRESULT kHrWriterStatusNotAvailable = static_cast<HRESULT>(0x80042409u);

// Raised when no snapshot provider can serve this system at all.
class EVssError : public std::runtime_error {
 public:
  explicit EVssError(const QString& message)
      : std::runtime_error(message.toStdString()), m_message(message) {}
  const QString& Message() const { return m_message; }

 private:
  QString m_message;
};

// The message of an EOleSysError raised without a text of its own: the system's text
// of a Windows-facility code, else "OLE error %.8x" with the code.
QString OleErrorMessage(HRESULT hr);

// The text of a result code: the fixed table of the snapshot layer; for another code
// of the Windows facility (7) the system's text of its low word; else
// "<Unknown error code>"; in the language shown (the English texts without a catalogue).
QString VssErrorText(HRESULT hr);

// Throws EOleSysError with the message callName + " (" + VssErrorText(hr) + ")" and hr.
[[noreturn]] void RaiseComCallError(HRESULT hr, const QString& callName);

// Returns at once for hr >= 0. Otherwise writes three lines through output (when
// set): the failed call ("<unknown>" for an empty name), the code as $XXXXXXXX and its
// text; then RaiseComCallError.
void CheckComCall(HRESULT hr, const QString& callName, const TOutputString& output);
