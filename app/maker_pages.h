#pragma once
// The pages of korvane's web site that the help menu opens, and the credits of the
// components the program is built on. Pure functions; any thread.
#include <QString>

enum class TMakerPage { kHome, kDownload, kDonate };

// The address of page on korvane's web site; the page names follow the window's
// language.
QString MakerPageUrl(TMakerPage page);

// The text of "References": the components korvane uses and whom they are owed to.
QString CreditsText();
