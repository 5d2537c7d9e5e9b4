#pragma once
// "Set to default position" and "Set to default size" of the windows that open runs
// (the main window, the task editor) reach the progress window of the program's runs
// too, by one rule for all of them. Main thread.

// Puts the progress window at its default position (bit 1 of flags) and gives it its
// default size (bit 2); nothing while the program has none.
void ResetProgressWindow(int flags);
