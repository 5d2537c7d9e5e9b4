/*
 * Builds the picker's pages once, in a vector indexed by TPhPage, and serves lookups from it. A
 * caller maps its kind of text to a page with FirstPage, reads the entries through PhPage, hands a
 * click to PhClick and takes the chosen entry's text from PhResult. Switch entries carry an empty
 * result and a page number. The date and time pages switch only to each other, so a user who came
 * from a command page isn't led back there by a switch.
 */
#include "editor/placeholder_pages.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// Plain int, because these serve both as indexes into the page vector and as SwitchTo values,
// where -1 means no switch.
constexpr int kToDate = static_cast<int>(TPhPage::ppDate);
constexpr int kToTime = static_cast<int>(TPhPage::ppTime);
constexpr int kToSystem = static_cast<int>(TPhPage::ppSystem);

// Shared by the date page and the portable page, so the switch to the time page is left out;
// BuildPages adds it to the date page alone. The full date stays first because a switch to the
// date page selects entry 0.
std::vector<TPhChoice> DateChoices() {
  return {
      {"Date (e.g. 2010-12-04)", "%date%"},
      {"Year and week (e.g. 2009-53)", "%yaw%"},
      {"Short day of the week (e.g. Mon,Tue)", "%dow%"},
      {"Long day of the week (e.g. Monday)", "%ldow%"},
      {"Number of day of week (Monday = 1)", "%dnw%"},
      {"Day of year (001 .. 365)", "%day%"},
      {"Week of year (01 .. 53)", "%week%"},
      {"Day of month (01 .. 31)", "%dom%"},
      {"Week of month (1 .. 6)", "%wom%"},
      {"Month of year (01 .. 12)", "%month%"},
      {"Name of month (e.g. January)", "%lmonth%"},
      {"Year (e.g. 2010)", "%year%"},
  };
}

// Entry 0 is a switch without a result, which is why the pages built from this preselect entry 1,
// the task's file name. The entries for after go at the end, so the common ones keep the same
// index on both pages.
std::vector<TPhChoice> ExecChoices(bool after) {
  std::vector<TPhChoice> c = {
      {"Date and time", "", kToDate},   {"Filename of task", "%taskname%"},
      {"Destination path", "%dest%"},   {"Name of zip archive", "%zipname%"},
      {"System directory", "%sysdir%"}, {"Backup task path", "%taskdir%"},
      {"Korvane path", "%progpath%"},   {"User name", "%username%"},
      {"Password", "%password%"},
  };
  if (after) {
    c.push_back({"Log file", "%logfile%"});
    c.push_back({"Backup status", "%status%"});
  }
  return c;
}

std::vector<TPhChoice> LogChoices(bool backup) {
  std::vector<TPhChoice> c = {
      {"Date (e.g. 2010-12-04)", "%date%"},
      {"Time (000000 .. 235959)", "%time%"},
      {"Year and week (e.g. 2009-53)", "%yaw%"},
      {"Year and month (e.g. 2019-07)", "%yam%"},
      {"Year (e.g. 2010)", "%year%"},
      {"User name", "%username%"},
      {"Computer name", "%computername%"},
  };
  if (backup) {
    c.push_back({"Destination path", "%dest%"});
    c.push_back({"Drive of destination", "%drive%"});
    c.push_back({"Volume name of destination", "%volume%"});
  }
  return c;
}

std::vector<TPhPageInfo> BuildPages() {
  // The size has to cover the highest TPhPage value, 9 for ppPortable: the pages are filled by
  // unchecked indexing, so a new page value needs a larger vector.
  std::vector<TPhPageInfo> pages(10);
  pages[kToDate].Choices = DateChoices();
  pages[kToDate].Choices.push_back({"Other", "", kToTime});
  // The alternating entries spell out SwitchTo as -1 only to reach CycleMax, the field after it.
  pages[kToTime].Choices = {
      {"Time (000000 .. 235959)", "%time%"},
      {"Hour (00 .. 23)", "%hour%"},
      {"Minute (00 .. 59)", "%minute%"},
      {"Alternating days:", "%d#?%", -1, 366},
      {"Alternating weeks:", "%w#?%", -1, 53},
      {"Alternating months:", "%m#?%", -1, 12},
      {"Alternating versions:", "%v#?%", -1, 99},
      {"User name", "%username%"},
      {"Computer name", "%computername%"},
      {"Volume name of source", "%volume%"},
      {"Backup mode", "%mode%"},
      {"Other", "", kToDate},
  };
  pages[static_cast<int>(TPhPage::ppPath)].Choices = {
      {"My Documents", "%perspath%"},      {"Application data", "%apppath%"},
      {"User profile", "%profile%"},       {"Desktop", "%desktop%"},
      {"Favorites", "%favorites%"},        {"Program files", "%progfiles%"},
      {"Korvane path", "%progpath%"},      {"User name", "%username%"},
      {"Computer name", "%computername%"}, {"Other environment variables", "", kToSystem},
  };
  pages[kToSystem].Choices = {
      {"User application data", "%appdata%"},
      {"User local application data", "%localappdata%"},
      {"All users profile", "%allusersprofile%"},
      {"Public files", "%public%"},
      {"Program files", "%programfiles%"},
      {"Common program files", "%commonprogramfiles%"},
      {"Program files (x86)", "%programfiles(x86)%"},
      {"Common program files (x86)", "%commonprogramfiles(x86)%"},
      {"Program data", "%programdata%"},
  };
  pages[static_cast<int>(TPhPage::ppMail)].Choices = {
      {"Task name", "%taskname%"},         {"User name", "%username%"},
      {"Computer name", "%computername%"}, {"Start time of action", "%start%"},
      {"End time of action", "%end%"},     {"Duration of action", "%duration%"},
      {"Status of action", "%status%"},
  };
  pages[static_cast<int>(TPhPage::ppPreEx)] = {ExecChoices(false), 1};
  pages[static_cast<int>(TPhPage::ppPostEx)] = {ExecChoices(true), 1};
  pages[static_cast<int>(TPhPage::ppBuLog)].Choices = LogChoices(true);
  pages[static_cast<int>(TPhPage::ppOtherLog)].Choices = LogChoices(false);
  // Taken by reference, so the device entry and the twelve date entries land in the page itself.
  auto& portable = pages[static_cast<int>(TPhPage::ppPortable)].Choices;
  portable = {{"Device name", "%device%"}};
  for (const TPhChoice& c : DateChoices()) portable.push_back(c);
  return pages;
}

}  // namespace

// ptTime and values outside the enumeration both leave the switch and end at the date page.
TPhPage FirstPage(TPhType type) {
  switch (type) {
    case TPhType::ptPath:
      return TPhPage::ppPath;
    case TPhType::ptMail:
      return TPhPage::ppMail;
    case TPhType::ptPreEx:
      return TPhPage::ppPreEx;
    case TPhType::ptPostEx:
      return TPhPage::ppPostEx;
    case TPhType::ptBuLog:
      return TPhPage::ppBuLog;
    case TPhType::ptOtherLog:
      return TPhPage::ppOtherLog;
    case TPhType::ptPortable:
      return TPhPage::ppPortable;
    case TPhType::ptTime:
      break;
  }
  return TPhPage::ppDate;
}

// The table is built on the first call, which C++ guards against concurrent callers, and isn't
// changed afterwards, so returned references stay valid. A page beyond the table makes at() throw
// std::out_of_range.
const TPhPageInfo& PhPage(TPhPage page) {
  static const std::vector<TPhPageInfo> pages = BuildPages();
  return pages.at(static_cast<size_t>(page));
}

QString PhListCaption(TPhPage page, const QString& action) {
  // One text with the action in it; without one the caption ends after its noun, not on
  // a dangling "for".
  return page == TPhPage::ppMail && !action.isEmpty()
             ? SafeFormat(Tr("Placeholders for %s"), action)
             : Tr("Placeholders");
}

// With cycle 4, "%d#?%" becomes "%d#4%". The number isn't checked against CycleMax here; that is
// left to the caller. Entries whose CycleMax is 0 ignore it.
QString PhResult(const TPhChoice& choice, int cycle) {
  QString result = QString::fromLatin1(choice.Result);
  if (choice.CycleMax > 0) result.replace(u'?', QString::number(cycle));
  return result;
}

// An entry outside the list, such as -1, comes back unchanged; the bounds tests must stay ahead of
// the indexing. A switch lands on entry 0, not on Preselected; the two agree for the date, time
// and system pages, the only switch targets.
TPhPosition PhClick(TPhPage page, int entry) {
  const auto& choices = PhPage(page).Choices;
  if (entry < 0 || entry >= static_cast<int>(choices.size()) || choices[entry].SwitchTo < 0)
    return {page, entry};
  return {static_cast<TPhPage>(choices[entry].SwitchTo), 0};
}
