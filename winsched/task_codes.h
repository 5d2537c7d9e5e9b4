#pragma once
// The enumerations of scheduled tasks and their mapping to and from the numbers that
// task definitions store, with their display texts. Reading maps every number,
// also an unknown one, to a value; writing gives the stored number. Pure, any thread.
#include <QString>
#include <cstdint>

#include "foundation/thread_priority.h"

enum class TWinTaskStatus {
  tsUnknown = 0,
  tsReady = 1,
  tsQueued = 2,
  tsRunning = 3,
  tsDisabled = 4
};
enum class TWinTaskCompatibility { tcAT = 0, tcXP = 1, tcVista = 2, tcWin7 = 3, tcWin10 = 4 };
enum class TMultipleInstances { miParallel = 0, miQueue = 1, miIgnoreNew = 2, miStopExisting = 3 };
enum class TWinTaskActionType { taExec = 0, taCom = 1, taMail = 2, taMessage = 3 };
enum class TWinTaskTriggerType {
  ttEvent = 0,
  ttTime = 1,
  ttDaily = 2,
  ttWeekly = 3,
  ttMonthly = 4,
  ttMonthlyDow = 5,
  ttIdle = 6,
  ttRegistration = 7,
  ttBoot = 8,
  ttLogon = 9,
  ttSessionStateChange = 10,
  ttCustom = 11,
};
enum class TLogonType {
  ltNone = 0,
  ltPassword = 1,
  ltS4U = 2,
  ltToken = 3,
  ltGroup = 4,
  ltService = 5,
  ltTokenPassword = 6,
};

// Task states as stored: 1 disabled, 2 queued, 3 ready, 4 running.
TWinTaskStatus TaskStatusFromCode(int code);
TWinTaskCompatibility CompatibilityFromCode(int code);
int CompatibilityToCode(TWinTaskCompatibility value);
TMultipleInstances MultipleInstancesFromCode(int code);
int MultipleInstancesToCode(TMultipleInstances value);
// Program 0, file handler 5, mail 6, message 7.
TWinTaskActionType ActionTypeFromCode(int code);
int ActionTypeToCode(TWinTaskActionType value);
TLogonType LogonTypeFromCode(int code);
int LogonTypeToCode(TLogonType value);
// Task priorities 0 (time-critical) .. 10 (idle).
TThreadPriority PriorityFromCode(int code);
int PriorityToCode(TThreadPriority value);
// Run level 1 is the highest.
bool HighestRunLevelFromCode(int code);
int HighestRunLevelToCode(bool highest);
// Trigger types 0..9 in enumeration order, 11 session state change, 12 custom.
TWinTaskTriggerType TriggerTypeFromCode(int code);
int TriggerTypeToCode(TWinTaskTriggerType value);

// Display texts (translated).
QString TaskStatusText(TWinTaskStatus status);
QString ActionTypeText(TWinTaskActionType type);
QString CompatibilityText(TWinTaskCompatibility value);
QString TriggerTypeText(TWinTaskTriggerType type);
