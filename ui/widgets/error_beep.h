#pragma once
// The error beep of input that a control refuses (a typed character it does not take,
// a number it cannot read, a value out of its range). Main thread only.

// Sounds the error beep through the installed sink, else the desktop's bell.
void ErrorBeep();

// Where error beeps go instead of the bell (a test counts them); nullptr gives the
// bell back. Returns the sink it replaces.
using TBeepSink = void (*)();
TBeepSink SetBeepSinkForTests(TBeepSink sink);
