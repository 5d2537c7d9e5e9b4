/*
 * Fetches dialog texts through gettext; a null msgid gives an empty string.
 */
#include "ui/dialog_texts.h"

#include <libintl.h>

QString DlgTr(const char* msgid) {
  if (msgid == nullptr) return {};
  return QString::fromUtf8(dgettext(kv::kDialogsDomain, msgid));
}
