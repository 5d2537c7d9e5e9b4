/*
 * Builds web addresses for the help menu and the credits text, passing page names and credits
 * through Tr so that a translation can replace them.
 */
#include "app/maker_pages.h"

#include "foundation/translate.h"

namespace {

const QString kSite = QStringLiteral("https://www.korvane.org/");

}  // namespace

QString MakerPageUrl(TMakerPage page) {
  switch (page) {
    case TMakerPage::kDownload:
      return kSite + Tr("index-e.html?korvane-e.html#download6");
    case TMakerPage::kDonate:
      return kSite + Tr("index-e.html?donate-e.html");
    // The home page shares the return after the switch, which also catches a value outside the
    // enumeration.
    case TMakerPage::kHome:
      break;
  }
  return kSite + Tr("index-e.html");
}

// The whole list is one Tr text, so a changed word here changes the text that translations are
// looked up by.
QString CreditsText() {
  return Tr(
      "Korvane is built on these components; thanks go to their authors:\r\n"
      "- zlib (Jean-loup Gailly, Mark Adler): compression\r\n"
      "- PCRE2 (Philip Hazel and contributors): regular expressions in filters\r\n"
      "- OpenSSL (The OpenSSL Project): AES encryption and secure connections\r\n"
      "- Qt (The Qt Company and contributors): windows, networking and settings\r\n"
      "- GNU gettext (Free Software Foundation): translations of the program's texts");
}
