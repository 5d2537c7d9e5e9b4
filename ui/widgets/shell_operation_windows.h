#pragma once
// The kit's windows of the shell file operations (foundation/shell_operation_ui.h):
// the question before files are deleted or replaced, a progress window that appears
// when the items take more than a moment and can cancel them, and the error box of
// the item that failed. Main thread only.

// Makes the shell file operations use these windows for the rest of the program.
void InstallShellOperationWindows();
