/*
 * Decides when a check is due and which version it compares with, creates the update thread, and
 * turns its final status into prompts and a download. UpdateCheckDone expects a thread that has
 * ended; when the user wants the update, DownloadNewVersion asks that same thread for the address
 * and file name. Both change the shared settings in place, and these are saved after the download
 * attempt, whether or not it succeeded.
 */
#include "app/program_update.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "app/global_settings.h"
#include "engine/net/update_download.h"
#include "foundation/date_format.h"
#include "foundation/path_utils.h"
#include "foundation/program_info.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "runkit/ftp_connection.h"

namespace {

// Versions are compared over four parts, as in 6.9.0.0. VersionToCompare and the update thread
// share the value, so that both rank versions alike.
constexpr int kVersionParts = 4;

// Deletes the earlier downloads in folder: the files named like the version file.
void DeleteOldDownloads(const QString& folder, const QString& verName) {
  const QString base = QFileInfo(verName).completeBaseName();
  QDir dir(folder);
  for (const QString& name : dir.entryList({base + QStringLiteral("*")}, QDir::Files))
    dir.remove(name);
}

// The download and what follows it.
void DownloadNewVersion(TUpdateThread& thread, TGlobalSettings& settings, const QString& version,
                        const QString& documents, IUpdateUi& ui) {
  QString url, name;
  if (!thread.GetDownloadInfo(url, name)) {
    ui.Error(thread.ErrorMessage());
    return;
  }
  const QString folder = settings.DownloadDir.isEmpty()
                             ? AddPathDelimiter(documents) + QStringLiteral("Korvane/Setup/")
                             : settings.DownloadDir;
  QDir().mkpath(folder);
  const QString target = ui.ChooseTarget(folder, name);
  if (target.isEmpty()) return;
  // Taken from the chosen file, since the user may have left the proposed folder. The clean-up
  // works in this folder and comes before the download, so it cannot take the new file.
  settings.DownloadDir = AddPathDelimiter(QFileInfo(target).absolutePath());
  if (settings.CleanUpDl) DeleteOldDownloads(settings.DownloadDir, DefaultUpdateSite().verName);
  // A download is kept only when the published hash matches: no choice turns that off.
  if (settings.CheckHash <= kHashCheckNone) settings.CheckHash = kHashCheckSha256;
  QString error;
  if (!ui.Download(SafeFormat(Tr("Download Korvane Version %s"), version), url, target,
                   settings.CheckHash, error)) {
    ui.Error(SafeFormat(Tr("Error on downloading update (%s)\r\nfrom \"%s\"\r\nto \"%s\""), error,
                        url, target));
    return;
  }
  // The setup is never started from here: the user installs it himself.
  if (ui.Confirm(Tr("Download was successful!\r\nDo you want to proceed with installation of "
                    "update right now?")))
    ui.OpenUrl(settings.DownloadDir);
}

}  // namespace

TUpdateSite DefaultUpdateSite() {
  // Read on each call, so a change of the variable takes effect with the next check; set but empty
  // counts as not set.
  const QString url = qEnvironmentVariable("KORVANE_UPDATE_URL");
  return {url.isEmpty() ? QStringLiteral("https://www.korvane.org/korvane/download/") : url,
          QStringLiteral("kv-setup-63.ver")};
}

QString DownloadPageUrl() { return QStringLiteral("https://www.korvane.org/download.html"); }

// Both times are floored, so the hour of a check does not count. After a check on Wednesday the
// 9th with updateDay 3, Tuesday gives 6 days and false, Wednesday 7 and true; on Friday the
// weekday differs, but 9 days exceed 7.
bool UpdateCheckDue(TDateTime today, int updateDay, TDateTime lastCheck) {
  const double days = std::floor(today) - std::floor(lastCheck);
  return (DayOfTheWeek(today) == updateDay && days > 6) || days > 7;
}

// The + 7 keeps the remainder from going negative: with updateDay 3, Tuesday goes back (2 - 3 + 7)
// % 7 = 6 days, Friday (5 - 3 + 7) % 7 = 2, and Wednesday 0.
TDateTime LastUpdateDay(TDateTime today, int updateDay) {
  return std::floor(today) - ((DayOfTheWeek(today) - updateDay + 7) % 7);
}

QString VersionToCompare(const QString& lastChecked, const QString& own) {
  return lastChecked.isEmpty() || IsNewerVersion(lastChecked, own, kVersionParts) ? own
                                                                                  : lastChecked;
}

TUpdateThread* StartUpdateThread(const TGlobalSettings& settings, const TProgramState& state,
                                 const QString& version, bool showFault,
                                 std::function<bool()> quiet, std::function<void()> onDone) {
  const TUpdateSite site = DefaultUpdateSite();
  THttpSSLParams ssl;
  SetHttpSSLParams(settings.ProgramDir, QStringLiteral("korvaneroot.pem"),
                   QStringLiteral("korvane.crt"), QStringLiteral("korvane.key"), FtpKeyPassword(),
                   ssl);
  return new TUpdateThread(site.url, site.verName, version,
                           state.ProgramSettings.StartSettings.ProxySettings, ssl, kVersionParts,
                           std::move(quiet), std::move(onDone), showFault);
}

void UpdateCheckDone(TUpdateThread& thread, TGlobalSettings& settings, bool portable,
                     bool startTask, const QString& documents, IUpdateUi& ui) {
  const QString version = thread.UpdateVersion();
  switch (thread.UpdateStatus()) {
    case TUpdateStatus::usAvail: {
      const QString offer =
          SafeFormat(Tr("There is an update available to\r\nKorvane Version %s"), version);
      if (portable) {
        if (ui.Confirm(offer + QStringLiteral("\r\n") +
                       Tr("Download updated portable version as zip file?")))
          ui.OpenUrl(DownloadPageUrl());
        return;
      }
      // CleanUpDl and CheckHash go in by reference, so the dialog's choices are in settings before
      // DownloadNewVersion reads them. "No" is offered only by a check without ShowFault.
      const int answer = ui.AskUpdate(version, !thread.ShowFault, startTask, settings.CleanUpDl,
                                      settings.CheckHash);
      if (answer == kUpdateSkip) {
        settings.SaveDownloadSettings(version);
        return;
      }
      if (answer == kUpdateDownload) DownloadNewVersion(thread, settings, version, documents, ui);
      // Handing back the old LastCheckedVersion saves the other download settings without marking
      // this version as skipped, so after "Later" it can be offered again.
      settings.SaveDownloadSettings(settings.LastCheckedVersion);
      return;
    }
    case TUpdateStatus::usNotAvail:
      if (thread.ShowFault) ui.Info(Tr("There is no new update available!"));
      return;
    case TUpdateStatus::usNoServer:
      if (thread.ShowFault)
        ui.Error(Tr("Update server is not available!") + QStringLiteral("\r\n") +
                 thread.ErrorMessage());
      return;
    case TUpdateStatus::usCancel:
      return;
  }
}
