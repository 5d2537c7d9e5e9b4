#include "foundation/translate.h"

#include <libintl.h>

#include <QByteArray>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/file_name_codec.h"

// Raised whenever the catalogues change (a domain bound, a locale set, a language
// chosen), so that gettext drops the translations it has looked up before.
extern "C" int _nl_msg_cat_cntr;

namespace {

// Hashes a text by view, so that a look-up makes no copy of it.
struct TTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept {
    return std::hash<std::string_view>{}(text);
  }
};

// gettext works out every look-up anew: it reads the language from the environment and
// takes a lock. A run asks for the same few texts for every file it copies, so each
// thread keeps the texts it was given for as long as the catalogues stay as they were.
// Texts come from tables of the program, so the set stays small; should it ever grow
// past its bound, it starts anew.
class TLookedUpTexts final {
 public:
  QString Translate(const char* msgid) {
    if (m_catalogues != _nl_msg_cat_cntr || m_texts.size() >= kMaxTexts) {
      m_texts.clear();
      m_catalogues = _nl_msg_cat_cntr;
    }
    const std::string_view key(msgid);
    if (const auto it = m_texts.find(key); it != m_texts.end()) return it->second;
    QString text = QString::fromUtf8(dgettext(kv::kTextDomain, msgid));
    m_texts.emplace(std::string(key), text);
    return text;
  }

 private:
  static constexpr std::size_t kMaxTexts = 4096;
  int m_catalogues = 0;
  std::unordered_map<std::string, QString, TTextHash, std::equal_to<>> m_texts;
};

}  // namespace

QString Tr(const char* msgid) {
  if (msgid == nullptr) return QString();
  thread_local TLookedUpTexts texts;
  return texts.Translate(msgid);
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
