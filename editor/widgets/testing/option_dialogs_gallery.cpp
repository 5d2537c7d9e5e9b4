/*
 * Offers the task editor's option dialogs to a widget gallery, filled with fixed sample settings
 * instead of a user's own. The registering function pairs each entry name with a callback; the
 * callback makes the dialog on the heap, loads it and passes ownership to its caller. The mail and
 * FTP settings come from two functions that build a fresh value per call, and two page helpers
 * open one kind of dialog on different tabs. Loading has to happen inside the callback, since
 * nothing here touches a dialog once it is returned.
 */
#include "editor/widgets/testing/option_dialogs_gallery.h"

#include <QTabWidget>
#include <memory>

#include "editor/mail_dialog_rules.h"
#include "editor/widgets/add_programs_dialog.h"
#include "editor/widgets/ftp_dialog.h"
#include "editor/widgets/ftp_dir_dialog.h"
#include "editor/widgets/ftp_proxy_dialog.h"
#include "editor/widgets/log_dialog.h"
#include "editor/widgets/mail_dialog.h"
#include "editor/widgets/mail_test_dialog.h"
#include "editor/widgets/placeholder_dialog.h"
#include "foundation/translate.h"
#include "tests/support/widgets/gallery.h"

namespace {

// The mail-test-failed entry repeats the server, the port and the archive address, so a change
// here belongs there too. Recipients is one comma-separated string with three entries: a plain
// address, one led by # and one led by *.
TMailData SampleMail() {
  TMailData d;
  d.SMTP = QStringLiteral("mail.example.org");
  d.Port = 587;
  d.SecureMode = TSecTransfer::stRequired;
  d.Username = QStringLiteral("anna");
  d.Password = QStringLiteral("secret12");
  d.Sender = QStringLiteral("Korvane");
  d.ReplyTo = QStringLiteral("anna@example.org");
  d.Recipients = QStringLiteral("anna@example.org,#admin@example.org,*archive@example.org");
  d.Subject = QStringLiteral("%taskname%: %status%");
  // The quotes are part of the value and enclose a path that contains a blank.
  d.Attachments = QStringLiteral("\"/home/anna/Documents/backup plan.odt\"");
  d.LogMode = TMailMode::mmError;
  d.ZipMode = TZipMode::zmYes;
  return d;
}

// The three FTP page entries load this whole value, while ftp-proxy takes only its Proxy member.
TFtpParams SampleFtp() {
  TFtpParams p;
  p.Host = QStringLiteral("backup.example.net");
  p.Username = QStringLiteral("anna");
  p.Password = QStringLiteral("secret");
  p.Directory = QStringLiteral("/korvane/%year%");
  p.SecureMode = 2;
  p.CertVerify = 2;
  p.Fingerprint = QStringLiteral("3A:91:0C:5F:7E:22:D4:18:BB:60:4F:E9:01:77:C2:3D");
  p.Proxy.Server = QStringLiteral("proxy.lan");
  p.Proxy.Port = 8021;
  p.Proxy.Mode = TFtpProxyType::fpcmUserSite;
  return p;
}

// Returns the loaded mail dialog with the given tab in front; the entries use pages 0 to 2. The
// tab is chosen after Load, so the page asked for wins over one that Load may select.
std::unique_ptr<QWidget> MailOnPage(int page) {
  auto d = std::make_unique<TMailDialog>(nullptr, QString(), nullptr, QStringLiteral("/tmp"));
  d->Load(Tr("Restore files from backup") + QStringLiteral(": /home/anna/Korvane/Tasks/docs.rsj"),
          SampleMail(), TMailMode::mmAlways);
  // The search goes by type alone and its result is used at once, so the dialog must contain a
  // QTabWidget. With several of them, the search order would decide which one turns its page.
  d->findChild<QTabWidget*>()->setCurrentIndex(page);
  return d;
}

// Unlike the mail helper, this one passes the page to Load and does not need to know how the
// dialog builds its tabs.
std::unique_ptr<QWidget> FtpOnPage(int page) {
  auto d = std::make_unique<TFtpDialog>(nullptr, QString());
  d->Load(SampleFtp(), true, page);
  return d;
}

}  // namespace

void RegisterOptionDialogsGallery(TGallery& g) {
  const QString editor = QStringLiteral("editor");
  g.add(editor, QStringLiteral("log-settings-backup"), [] {
    auto d = std::make_unique<TLogDialog>(
        nullptr, QStringLiteral("/home/anna/.local/share/Korvane6/Logs/"), 2);
    d->Prepare(TLogKind::lkBackup, true, 0x1C6, QStringLiteral("%taskname%-%date%.log"));
    return d;
  });
  g.add(editor, QStringLiteral("log-settings-restore-short"), [] {
    auto d = std::make_unique<TLogDialog>(
        nullptr, QStringLiteral("/home/anna/.local/share/Korvane6/Logs/"), 2);
    d->Prepare(TLogKind::lkRestore, true, 0x45, QString());
    return d;
  });
  g.add(editor, QStringLiteral("log-mode-cleanup"), [] {
    auto d = std::make_unique<TLogDialog>(nullptr, QString(), 2);
    d->Prepare(TLogKind::lkCleanup, false, 0x82, QString());
    return d;
  });
  g.add(editor, QStringLiteral("mail-server"), [] { return MailOnPage(0); });
  g.add(editor, QStringLiteral("mail-recipients"), [] { return MailOnPage(1); });
  g.add(editor, QStringLiteral("mail-message"), [] { return MailOnPage(2); });
  // The failure is written out as data: one refused recipient, on the server and port of
  // SampleMail.
  g.add(editor, QStringLiteral("mail-test-failed"), [] {
    auto d = std::make_unique<TMailTestDialog>();
    // The text a failed test mail gives, in the language shown.
    d->Prepare(TestMailFailure(
                   QStringLiteral("mail.example.org"), 587,
                   {{TSendErrorType::seFailedRecipient, QStringLiteral("archive@example.org")}}),
               QStringLiteral("/tmp/KvSmtp.log"), TMsgDlgType::mtError);
    return d;
  });
  g.add(editor, QStringLiteral("ftp-general"), [] { return FtpOnPage(0); });
  g.add(editor, QStringLiteral("ftp-advanced"), [] { return FtpOnPage(1); });
  g.add(editor, QStringLiteral("ftp-certificate"), [] { return FtpOnPage(2); });
  g.add(editor, QStringLiteral("ftp-proxy"), [] {
    auto d = std::make_unique<TFtpProxyDialog>();
    // The sample is a temporary that ends with this statement, so whatever the dialog shows later
    // must be its own copy.
    d->Load(SampleFtp().Proxy, true);
    return d;
  });
  g.add(editor, QStringLiteral("ftp-folders"), [] { return std::make_unique<TFtpDirDialog>(); });
  g.add(editor, QStringLiteral("external-programs"), [] {
    auto d = std::make_unique<TAddProgramsDialog>(nullptr, QString(), QString());
    // Each braced group is a command and two numbers combined bit by bit: 0x2000 | 30 gives 8222,
    // and 2 | 8 gives 10. The second command's path contains a blank and therefore carries its own
    // quotes.
    d->Load({QStringLiteral("/usr/local/bin/mount-backup-disk %dest%"), 2, 0x2000 | 30},
            {QStringLiteral("\"/home/anna/bin/send report.sh\" %status%"), 2 | 8, 0x2000}, 0);
    return d;
  });
  g.add(editor, QStringLiteral("placeholder-time"), [] {
    auto d = std::make_unique<TPlaceHolderDialog>();
    d->Prepare(TPhType::ptTime, QString());
    return d;
  });
  g.add(editor, QStringLiteral("placeholder-programs-after"), [] {
    auto d = std::make_unique<TPlaceHolderDialog>();
    d->Prepare(TPhType::ptPostEx, QString());
    return d;
  });
}
