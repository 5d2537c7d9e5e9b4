#pragma once
// The pages of the placeholder picker: for each kind of text (dates and times, paths,
// mail subjects, commands before and after a backup, logs, portable devices) the list
// of choices, each a placeholder, a switch to another page, or a cycle placeholder whose
// "?" becomes a number. Pure tables and functions on QtCore.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

// The page a text offers; values outside the table show the date and time page.
enum class TPhType : std::uint8_t {
  ptTime = 0,
  ptPath,
  ptMail,
  ptPreEx,
  ptPostEx,
  ptBuLog,
  ptOtherLog,
  ptPortable,
};

// The pages themselves; the first two and the system page are reached by switches.
enum class TPhPage : std::uint8_t {
  ppDate = 0,
  ppTime,
  ppPath,
  ppSystem,
  ppMail,
  ppPreEx,
  ppPostEx,
  ppBuLog,
  ppOtherLog,
  ppPortable,
};

struct TPhChoice {
  const char* Caption;  // untranslated; shown through Tr
  const char* Result;   // the placeholder; "#?" parts take the cycle number
  int SwitchTo = -1;    // a page (TPhPage) to switch to instead of a result
  int CycleMax = 0;     // > 0: the number field's maximum for this entry
};

struct TPhPageInfo {
  std::vector<TPhChoice> Choices;
  int Preselected = 0;
};

TPhPage FirstPage(TPhType type);
const TPhPageInfo& PhPage(TPhPage page);
// The list's caption: "Placeholders for <action>" on the mail page, else "Placeholders".
QString PhListCaption(TPhPage page, const QString& action);
// The placeholder of a choice, with "?" replaced by cycle for cycle entries; empty for a
// switch.
QString PhResult(const TPhChoice& choice, int cycle);
// Where a click on a choice leads: the page switched to and the entry selected there,
// or the same page and entry.
struct TPhPosition {
  TPhPage Page;
  int Entry;
};
TPhPosition PhClick(TPhPage page, int entry);
