#pragma once
// What the restore, verify and clean-up runs need of windows beyond the backup run's
// interface (task/run_ui.h): the confirmation list of the files found. The quiet form
// answers at once with "no answer": a run without a window takes the list as confirmed,
// as a quiet run does, so that "Canceled by user" stands only for a real cancel. UI
// thread.
#include <QString>

#include "tools/file_transfer_list.h"

enum class TConfMode : std::uint8_t { cmRestore = 0, cmRestoreZip = 1, cmCleanupFiles = 2, cmCleanUpDirs = 3 };

enum class TConfirmAnswer : std::uint8_t {
  caConfirmed = 0,  // the user confirmed (the list's selection may have changed)
  caCancelled = 1,  // the user cancelled
  caNoAnswer = 2,   // nobody could be asked
};

// The texts the confirmation list shows beside the files.
struct TConfirmRequest {
  TConfMode Mode = TConfMode::cmRestore;
  QString Task;
  QString Source;
  QString Destination;
  QString Mode1;  // "Mode: ..."
  QString Age;    // "Age: ..."
  QString Filter;
  int Count = 0;
};

class IToolRunUi {
 public:
  virtual ~IToolRunUi() = default;
  virtual TConfirmAnswer ShowConfirmFiles(const TConfirmRequest& request, TFileTransferList& list) = 0;
};

class TQuietToolRunUi final : public IToolRunUi {
 public:
  TConfirmAnswer ShowConfirmFiles(const TConfirmRequest&, TFileTransferList&) override {
    return TConfirmAnswer::caNoAnswer;
  }
};
