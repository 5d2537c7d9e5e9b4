#pragma once
// The option dialogs that the editor's settings pages open, as one port: each call edits
// the values in place and returns true when the user pressed OK (false leaves them as
// they were). The window's user interface reaches these dialogs only through this port.
// TWindowOptionDialogs is the program's port: its dialogs, and for the confirmation of
// source deletion, which has none yet, a note of which dialog would open that changes
// nothing. UI thread only.
#include <QPoint>
#include <QString>
#include <optional>

#include "editor/editor_ui.h"

class QWidget;

class IOptionDialogs {
 public:
  virtual ~IOptionDialogs() = default;
  // The report mail settings with its test mail; taskCaption names the task.
  virtual bool EditMail(QWidget* parent, TMailData& data, TMailMode& mode,
                        const QString& taskCaption) = 0;
  // The programs before and after a run; cmdEnc 1 stores the two commands protected.
  virtual bool EditExternalPrograms(QWidget* parent, TExternalProg& pre, TExternalProg& post,
                                    int& cmdEnc) = 0;
  // The comparison of source and destination times, opened at the point at.
  virtual bool EditCompare(QWidget* parent, const QPoint& at, TCompareSettings& settings) = 0;
  // The placeholder dialog on its page (the page names of the placeholder tables: "ptTime",
  // "ptPath", "ptBuLog", "ptOtherLog", ...): the chosen placeholder, or nothing.
  virtual std::optional<QString> ChoosePlaceholder(QWidget* parent, const QPoint& at,
                                                   const QString& page) = 0;
  // The confirmation of source deletion; deleteDirs takes which emptied folders go too.
  virtual bool ConfirmSourceDeletion(QWidget* parent, const QString& title, int& deleteDirs) = 0;
};

class TWindowOptionDialogs final : public IOptionDialogs {
 public:
  bool EditMail(QWidget* parent, TMailData& data, TMailMode& mode,
                const QString& taskCaption) override;
  bool EditExternalPrograms(QWidget* parent, TExternalProg& pre, TExternalProg& post,
                            int& cmdEnc) override;
  bool EditCompare(QWidget* parent, const QPoint& at, TCompareSettings& settings) override;
  std::optional<QString> ChoosePlaceholder(QWidget* parent, const QPoint& at,
                                           const QString& page) override;
  bool ConfirmSourceDeletion(QWidget* parent, const QString& title, int& deleteDirs) override;
};

// The port the window's user interface uses: the program's dialogs.
IOptionDialogs& OptionDialogs();
