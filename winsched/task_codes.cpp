/*
 * Translates between the numbers in task definitions and the enumerations, and gives display texts
 * for some of them. The reading functions accept any int and fall back to a default value, so no
 * number is rejected. Where the two numberings agree, a range check and a cast are enough; where
 * they differ, a switch does the mapping. Some numbers share a value, so reading and writing back
 * can change the stored number.
 */
#include "winsched/task_codes.h"

#include "foundation/translate.h"

// The stored order differs from the enumeration: disabled is stored as 1 while tsDisabled is 4, so
// a cast would give the wrong state.
TWinTaskStatus TaskStatusFromCode(int code) {
  switch (code) {
    case 1:
      return TWinTaskStatus::tsDisabled;
    case 2:
      return TWinTaskStatus::tsQueued;
    case 3:
      return TWinTaskStatus::tsReady;
    case 4:
      return TWinTaskStatus::tsRunning;
    default:
      return TWinTaskStatus::tsUnknown;
  }
}

TWinTaskCompatibility CompatibilityFromCode(int code) {
  // Code 4 fails the range check yet still ends as tcWin10, the same value that negative and
  // higher codes get.
  if (code >= 0 && code <= 3) return static_cast<TWinTaskCompatibility>(code);
  return TWinTaskCompatibility::tcWin10;
}

int CompatibilityToCode(TWinTaskCompatibility value) { return static_cast<int>(value); }

TMultipleInstances MultipleInstancesFromCode(int code) {
  if (code >= 1 && code <= 3) return static_cast<TMultipleInstances>(code);
  return TMultipleInstances::miParallel;
}

int MultipleInstancesToCode(TMultipleInstances value) { return static_cast<int>(value); }

TWinTaskActionType ActionTypeFromCode(int code) {
  switch (code) {
    case 5:
      return TWinTaskActionType::taCom;
    case 6:
      return TWinTaskActionType::taMail;
    case 7:
      return TWinTaskActionType::taMessage;
    default:
      return TWinTaskActionType::taExec;
  }
}

int ActionTypeToCode(TWinTaskActionType value) {
  // Without a default case, a compiler can warn when a new enumerator is not handled.
  switch (value) {
    case TWinTaskActionType::taCom:
      return 5;
    case TWinTaskActionType::taMail:
      return 6;
    case TWinTaskActionType::taMessage:
      return 7;
    case TWinTaskActionType::taExec:
      break;
  }
  return 0;
}

TLogonType LogonTypeFromCode(int code) {
  if (code >= 1 && code <= 6) return static_cast<TLogonType>(code);
  return TLogonType::ltNone;
}

int LogonTypeToCode(TLogonType value) { return static_cast<int>(value); }

// Eleven stored levels fold into seven priorities; 4, 5, 6 and anything outside 0 to 10 give
// tpNormal.
TThreadPriority PriorityFromCode(int code) {
  switch (code) {
    case 0:
      return TThreadPriority::tpTimeCritical;
    case 1:
      return TThreadPriority::tpHighest;
    case 2:
    case 3:
      return TThreadPriority::tpHigher;
    case 7:
    case 8:
      return TThreadPriority::tpLower;
    case 9:
      return TThreadPriority::tpLowest;
    case 10:
      return TThreadPriority::tpIdle;
    default:
      return TThreadPriority::tpNormal;
  }
}

// Gives one number per priority, so a round trip may move a code within its group: 2 is written
// back as 3, 8 as 7 and 4 as 5.
int PriorityToCode(TThreadPriority value) {
  switch (value) {
    case TThreadPriority::tpIdle:
      return 10;
    case TThreadPriority::tpLowest:
      return 9;
    case TThreadPriority::tpLower:
      return 7;
    case TThreadPriority::tpHigher:
      return 3;
    case TThreadPriority::tpHighest:
      return 1;
    case TThreadPriority::tpTimeCritical:
      return 0;
    case TThreadPriority::tpNormal:
      break;
  }
  return 5;
}

bool HighestRunLevelFromCode(int code) { return code == 1; }
int HighestRunLevelToCode(bool highest) { return highest ? 1 : 0; }

TWinTaskTriggerType TriggerTypeFromCode(int code) {
  if (code >= 0 && code <= 9) return static_cast<TWinTaskTriggerType>(code);
  // The stored numbers skip 10, so 11 maps to the enumerator with value 10, and 10 itself reads as
  // ttCustom.
  if (code == 11) return TWinTaskTriggerType::ttSessionStateChange;
  return TWinTaskTriggerType::ttCustom;
}

int TriggerTypeToCode(TWinTaskTriggerType value) {
  switch (value) {
    case TWinTaskTriggerType::ttSessionStateChange:
      return 11;
    case TWinTaskTriggerType::ttCustom:
      return 12;
    default:
      // Types 0 to 9 get here, where both numberings agree.
      return static_cast<int>(value);
  }
}

QString TaskStatusText(TWinTaskStatus status) {
  // The enumerator is the index, so the texts must stay in enumeration order, not stored order.
  static const char* const kTexts[] = {"Unknown", "Ready", "Queued", "Running", "Disabled"};
  return Tr(kTexts[static_cast<int>(status)]);
}

QString ActionTypeText(TWinTaskActionType type) {
  static const char* const kTexts[] = {"Start a program", "File handler", "Send an email",
                                       "Display a message"};
  return Tr(kTexts[static_cast<int>(type)]);
}

QString CompatibilityText(TWinTaskCompatibility value) {
  static const char* const kTexts[] = {"deprecated", "Windows XP", "Windows Vista", "Windows 7",
                                       "Windows 10"};
  return Tr(kTexts[static_cast<int>(value)]);
}

QString TriggerTypeText(TWinTaskTriggerType type) {
  // Both monthly types show the same text, so it cannot be mapped back to a type.
  static const char* const kTexts[] = {"On an event",
                                       "One time",
                                       "Daily",
                                       "Weekly",
                                       "Monthly",
                                       "Monthly",
                                       "On idle",
                                       "On task creation/modification",
                                       "At startup",
                                       "At log on",
                                       "On session state change",
                                       "Custom trigger"};
  return Tr(kTexts[static_cast<int>(type)]);
}
