#pragma once
// The check for a newer korvane: when the weekly check is due, which version it
// compares with, and what follows the end of a check (the update dialog, the
// download with its hash check, the question after it). The update thread of
// engine/net does the network work; the windows are reached through IUpdateUi.
//
// Downloaded code is never run: after a verified download the user is offered the
// folder that holds it, and installing stays with him and the package manager.
// Main thread.
#include <QString>
#include <functional>

#include "engine/net/update_check.h"
#include "foundation/date_time.h"

class TGlobalSettings;
struct TProgramState;

// Results of the update dialog.
inline constexpr int kUpdateDownload = 6;  // "Yes"
inline constexpr int kUpdateSkip = 7;      // "No": this version is not offered again
inline constexpr int kUpdateLater = 2;     // "Later", Escape, the dialog's own close

class IUpdateUi {
 public:
  virtual ~IUpdateUi() = default;
  // The update dialog on version: "No" only with showNeg; with autoClose it closes
  // itself after 10 s. clean and checkHash are written back on kUpdateDownload only.
  virtual int AskUpdate(const QString& version, bool showNeg, bool autoClose, bool& clean,
                        int& checkHash) = 0;
  // The file the download is saved as, chosen in folder with name preset; empty when
  // cancelled.
  virtual QString ChooseTarget(const QString& folder, const QString& name) = 0;
  // The download window; false with errorMsg when the download failed or was not
  // verified (the file is then gone).
  virtual bool Download(const QString& title, const QString& url, const QString& file,
                        int checkHash, QString& errorMsg) = 0;
  virtual bool Confirm(const QString& text) = 0;
  virtual void Info(const QString& text) = 0;
  virtual void Error(const QString& text) = 0;
  // Opens a web page or a folder in the desktop's program for it.
  virtual void OpenUrl(const QString& url) = 0;
};

// Where the versions are published: the download folder's URL (KORVANE_UPDATE_URL
// when set, so that a test serves its own) and the version file's name.
struct TUpdateSite {
  QString url;
  QString verName;
};
TUpdateSite DefaultUpdateSite();
// The web page that offers the portable version.
QString DownloadPageUrl();

// Whether the weekly check is due today (weekday 1 Monday .. 7 Sunday of today):
// on the update weekday more than 6 days after the last check, or more than 7 days
// after it on any day.
bool UpdateCheckDue(TDateTime today, int updateDay, TDateTime lastCheck);
// The most recent update weekday up to today: stored as the date of the last check.
TDateTime LastUpdateDay(TDateTime today, int updateDay);
// The version a weekly check compares with: the one the user skipped, unless it is
// empty or older than the running one.
QString VersionToCompare(const QString& lastChecked, const QString& own);

// A new update thread for settings' proxy; showFault: the absence of an update and
// server errors are reported. onDone runs on the calling thread when it has ended.
TUpdateThread* StartUpdateThread(const TGlobalSettings& settings, const TProgramState& state,
                                 const QString& version, bool showFault,
                                 std::function<bool()> quiet, std::function<void()> onDone);

// What follows a check that has ended: the offer of a newer version, the download
// and the question after it, or the report that there is none or no server.
// portable: only the download page is offered; startTask: the program runs tasks, so
// the dialog closes itself. The download settings are saved as the user left them. A
// download is always verified: a hash check of "none" becomes SHA-256.
void UpdateCheckDone(TUpdateThread& thread, TGlobalSettings& settings, bool portable,
                     bool startTask, const QString& documents, IUpdateUi& ui);
