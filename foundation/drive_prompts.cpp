/*
 * Refuses every question at once and logs its text, so that work without a user never waits for an
 * answer.
 */
#include "foundation/drive_prompts.h"

#include "foundation/foundation_logging.h"

bool TQuietDrivePrompts::ConfirmRetry(const QString& text) {
  qCInfo(lcFoundation).noquote() << "not asked (quiet):" << text;
  return false;
}

void TQuietDrivePrompts::ShowError(const QString& text) {
  qCWarning(lcFoundation).noquote() << text;
}

// The password argument is left untouched.
bool TQuietDrivePrompts::QueryPassword(const QString& title, const QString& prompt, QString&) {
  qCInfo(lcFoundation).noquote() << "no password asked (quiet):" << title << prompt;
  return false;
}

IDrivePrompts& DrivePrompts() {
  static TQuietDrivePrompts quiet;
  return quiet;
}
