#include "foundation/translate.h"

#include <libintl.h>

#include <QByteArray>
#include <clocale>
#include <cstring>

#include "platform/file_name_codec.h"

// Raised whenever the catalogues change, so that gettext drops the translations it
// has looked up before.
extern "C" int _nl_msg_cat_cntr;

QString Tr(const char* msgid) {
  if (msgid == nullptr) return QString();
  return QString::fromUtf8(dgettext(kv::kTextDomain, msgid));
}

void BindTextDomain(const QString& domain, const QString& folder) {
  const QByteArray name = domain.toUtf8();
  bindtextdomain(name.constData(), EncodeFileName(folder).constData());
  bind_textdomain_codeset(name.constData(), "UTF-8");
}

void UseLanguage(const QString& code) {
  // gettext honours the language list only outside the plain "C" locale; the
  // UTF-8 variant of it is always there and keeps every other setting alike.
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages == nullptr || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  qputenv("LANGUAGE", code.toUtf8());
  ++_nl_msg_cat_cntr;
}
