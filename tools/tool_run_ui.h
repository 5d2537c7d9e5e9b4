#pragma once
// What the restore, verify and clean-up runs need of windows beyond the backup run's
// interface (task/run_ui.h): the status window of their scans, information messages of
// a prompting run, and the confirmation list of the files found. The quiet form shows
// nothing and answers the list with "no answer" at once: a run that was to ask and
// could not does not act on the list (see ConfirmGoesOn), so that nothing is written or
// deleted unseen and "Canceled by user" stands only for a real cancel. UI thread.
#include <QString>
#include <QStringList>

#include "tools/file_transfer_list.h"
#include "tools/list_scan_feed.h"

enum class TConfMode : std::uint8_t {
  cmRestore = 0,
  cmRestoreZip = 1,
  cmCleanupFiles = 2,
  cmCleanUpDirs = 3
};

// What the context menu of the list's rows offers: nothing, "Show file", or "Show file"
// and "Compare file".
enum class TContextMode : std::uint8_t { cmNone = 0, cmView = 1, cmAll = 2 };

enum class TConfirmAnswer : std::uint8_t {
  caConfirmed = 0,  // the user confirmed (the list's selection may have changed)
  caCancelled = 1,  // the user cancelled
  caNoAnswer = 2,   // nobody could be asked
};

// The texts and settings the confirmation list shows beside the files.
struct TConfirmRequest {
  TConfMode Mode = TConfMode::cmRestore;
  TContextMode Context = TContextMode::cmNone;
  QString Task;            // the task file, shown in the caption
  QString Source;          // the folder or archive shown as base
  QString Destination;     // the destination text (empty: the mode's own label)
  QStringList Notes;       // up to three description lines ("Mode: ...", "Age: ...", "Filter: ...")
  QString Password;        // of encrypted entries shown or compared; empty: asked when needed
  int KeyMode = 0;         // the zip reader's key mode for that password
  bool ShowEmpty = false;  // folders without files count as folders
  int Count = 0;           // entries found; 0 shows only a message
};

// Whether a run goes on after the confirmation list answered: only a confirmation.
// A list nobody could see is no confirmation.
inline bool ConfirmGoesOn(TConfirmAnswer answer) { return answer == TConfirmAnswer::caConfirmed; }

// The error line of a run that was to ask with the confirmation list and could not
// show it (no display): it acts on nothing and fails.
QString NoConfirmationText();
// The status window's information line of a scan: "Found: " and the count of files.
QString FoundText(int count);

class IToolRunUi {
 public:
  virtual ~IToolRunUi() = default;
  // The confirmation list on the caller's list; only the entries' selection changes.
  virtual TConfirmAnswer ShowConfirmFiles(const TConfirmRequest& request,
                                          TFileTransferList& list) = 0;
  // Whether ScanIntoConfirmFiles shows the list while its scan runs (a desktop): a run
  // may then hand its scan over in place of the status window and ShowConfirmFiles.
  virtual bool ConfirmsWhileScanning() const { return false; }
  // Runs scan into list (see TListScanFeed) and asks with the confirmation list
  // (request.Count is not used). Where the list shows while the scan runs, "Yes" waits
  // for the scan's end and "No" stops it. A scan that found no file, or a list that
  // could not be shown, answers caNoAnswer. Here: the scan runs to its end on this
  // thread, and nobody is asked.
  virtual TConfirmAnswer ScanIntoConfirmFiles(const TConfirmRequest& request,
                                              TFileTransferList& list,
                                              const TListScanFeed::TScan& scan);
  // An information message of a prompting run.
  virtual void ShowInfo(const QString& text) = 0;
  // The status window of a scan: its title ("Scanning directories"), its status line
  // (the folder or archive read), its information line ("Found: ...") and its Cancel
  // button, which ScanStopped reports until the next ShowScanStatus.
  virtual void ShowScanStatus(const QString& title) = 0;
  virtual void SetScanStatus(const QString& text) = 0;
  virtual void SetScanInfo(const QString& text) = 0;
  virtual bool ScanStopped() = 0;
  virtual void CloseScanStatus() = 0;
};

class TQuietToolRunUi final : public IToolRunUi {
 public:
  TConfirmAnswer ShowConfirmFiles(const TConfirmRequest&, TFileTransferList&) override {
    return TConfirmAnswer::caNoAnswer;
  }
  void ShowInfo(const QString&) override {}
  void ShowScanStatus(const QString&) override {}
  void SetScanStatus(const QString&) override {}
  void SetScanInfo(const QString&) override {}
  bool ScanStopped() override { return false; }
  void CloseScanStatus() override {}
};
