#include "foundation/translate.h"

#include <libintl.h>

QString Tr(const char* msgid) {
  if (msgid == nullptr) return QString();
  return QString::fromUtf8(dgettext(kv::kTextDomain, msgid));
}
