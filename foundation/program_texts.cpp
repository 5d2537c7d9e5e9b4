#include "foundation/program_texts.h"

#include "foundation/translate.h"

QString BackupResultText(int code) {
  const char* text = "Unexpected error";
  switch (code) {
    case 1: text = "Task not found"; break;
    case 2: text = "Destination path not found"; break;
    case 3: text = "Source directory not found"; break;
    case 4: text = "Errors during backup"; break;
    case 5: text = "The backup was aborted by the user or due to an error"; break;
    case 6: text = "Invalid task configuration"; break;
    default: break;
  }
  return Tr(text) + QLatin1Char('!');
}

bool IsQuietMode(TInteraction mode) {
  return mode == TInteraction::iaQuiet || mode == TInteraction::iaQuietError;
}

bool IsErrorPromptMode(TInteraction mode) {
  return mode == TInteraction::iaPrompt || mode == TInteraction::iaErrorPrompt ||
         mode == TInteraction::iaQuietError;
}
