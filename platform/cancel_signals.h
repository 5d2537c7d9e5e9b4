#pragma once
// Interrupt, termination and hang-up signals as a request to stop: the first one sets
// a flag that the program polls (a batch run takes it as its Cancel button and ends
// with its "cancelled" result); a second one ends the process as the signal would
// without the handler, so that a run that does not stop can still be ended.
#include <atomic>

// Installs the handlers; flag must live until the process ends. Call on the main
// thread at start-up.
void WatchCancelSignals(std::atomic<bool>& flag);

// A descriptor that becomes readable once the first of these signals came, so that an
// event loop can watch for the request; -1 before WatchCancelSignals.
int CancelSignalDescriptor();
