#pragma once
// What a program learns about the terminal its output goes to. Any thread.
#include <cstdio>

// True when stream is open on a terminal.
bool IsTerminal(std::FILE* stream);
// The terminal's width in columns; 80 when stream is no terminal or does not say.
int TerminalColumns(std::FILE* stream);
