/*
 * Asks how files are compared: by which mode, with what tolerance in seconds, and whether an hour
 * of difference is ignored. One dialog serves two uses, with the mode choices for a backup and
 * without them otherwise. Execute fills the widgets through Prepare, runs the dialog and copies
 * the values back through Mode, Diff and DlSt after OK. The Show functions create a fresh dialog
 * for one such run.
 */
#include "ui/widgets/time_compare_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/dialog_texts.h"
#include "ui/time_compare.h"

namespace {
// The position in this table is the mode's number, which Mode returns, and kModeNames follows the
// same order. Moving a line in one of them changes what a choice means to callers.
const char* const kModeTexts[kCompareModeCount] = {
    DlgText("Backup only files with &newer timestamps"),
    DlgText("Backup all files with &differing timestamps"),
    DlgText("Backup all files with differing timestamps o&r differing sizes"),
    DlgText("Backup all files with differing si&zes, ignore timestamps"),
};
const char* const kModeNames[kCompareModeCount] = {"rbNewer", "rbDiffTime", "rbDiffTimeSize",
                                                   "rbDiffSize"};
}  // namespace

TTimeCompareDialog::TTimeCompareDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("TimeCompareDialog"));
  setWindowTitle(DlgTr("Settings for file comparison"));
  auto* layout = new QVBoxLayout(this);
  m_modeGroup = new QGroupBox(DlgTr("Compare mode"), this);
  m_modeGroup->setObjectName(QStringLiteral("rgCompareMode"));
  auto* modes = new QVBoxLayout(m_modeGroup);
  for (int i = 0; i < kCompareModeCount; ++i) {
    m_modes[i] = new QRadioButton(DlgTr(kModeTexts[i]), m_modeGroup);
    m_modes[i]->setObjectName(QString::fromLatin1(kModeNames[i]));
    modes->addWidget(m_modes[i]);
  }
  layout->addWidget(m_modeGroup);
  auto* times = new QGroupBox(DlgTr("Timestamp comparison"), this);
  times->setObjectName(QStringLiteral("gbTimestamp"));
  auto* grid = new QVBoxLayout(times);
  auto* row = new QHBoxLayout;
  auto* label = new QLabel(DlgTr("Time comparison &tolerance in s:"), times);
  m_diff = new QSpinBox(times);
  m_diff->setObjectName(QStringLiteral("edTimeDiff"));
  m_diff->setRange(kMinTimeTolerance, kMaxTimeTolerance);
  m_diff->setToolTip(DlgTr("Time stamps that differ by no more than this count as equal"));
  // The buddy makes the label's shortcut, Alt+T, put the focus into the number field.
  label->setBuddy(m_diff);
  row->addWidget(label);
  row->addWidget(m_diff);
  row->addStretch(1);
  grid->addLayout(row);
  m_dlSt = new QCheckBox(DlgTr("&Ignore 1 hour winter/summer time difference"), times);
  m_dlSt->setObjectName(QStringLiteral("cbDlSt"));
  grid->addWidget(m_dlSt);
  layout->addWidget(times);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = ResultButton(this, DlgTr("OK"), "OKBtn", true, QDialog::Accepted);
  auto* cancel = ResultButton(this, DlgTr("Cancel"), "CancelBtn", false, QDialog::Rejected);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // Ties the dialog's size to its contents, so it shrinks when Prepare hides the mode group
  // instead of leaving a gap.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  finishSetup();
}

void TTimeCompareDialog::Prepare(const QPoint& pos, bool bottomPos, bool isBackup, bool noSzComp,
                                 int mode, int diff, bool dlSt) {
  m_diff->setValue(ToleranceFieldValue(diff));
  m_dlSt->setChecked(dlSt);
  m_modeGroup->setVisible(isBackup);
  // Without a backup the group hides its buttons anyway; they are set visible again so that no
  // choice stays hidden from an earlier call.
  for (int i = 0; i < kCompareModeCount; ++i)
    m_modes[i]->setVisible(!isBackup || CompareChoiceVisible(i, isBackup, noSzComp));
  // Radio buttons with the same parent exclude each other, so checking one clears the choice left
  // from before.
  m_modes[isBackup ? CompareChoiceOf(mode) : 0]->setChecked(true);
  adjustSize();
  // One negative coordinate is enough to fall back to the default place. The size is settled
  // first, as a position counted from the bottom depends on the height.
  placeAt(pos.x() < 0 || pos.y() < 0 ? DefaultPos : pos, bottomPos);
  (isBackup ? static_cast<QWidget*>(m_modes[CompareChoiceOf(mode)]) : m_diff)->setFocus();
}

// Choice 0 is the answer when none of the others is checked, so it needs no test of its own.
int TTimeCompareDialog::Mode() const {
  for (int i = 1; i < kCompareModeCount; ++i)
    if (m_modes[i]->isChecked()) return i;
  return 0;
}

int TTimeCompareDialog::Diff() const { return m_diff->value(); }

bool TTimeCompareDialog::DlSt() const { return m_dlSt->isChecked(); }

bool TTimeCompareDialog::Execute(const QPoint& pos, bool bottomPos, bool isBackup, bool noSzComp,
                                 int& mode, int& diff, bool& dlSt) {
  Prepare(pos, bottomPos, isBackup, noSzComp, mode, diff, dlSt);
  // On Cancel the caller's mode, diff and dlSt keep their values, as they are written after this
  // point.
  if (exec() != QDialog::Accepted) return false;
  // The hidden buttons say nothing about the caller's wish, so a call without a backup gets 0
  // whatever it passed in.
  mode = isBackup ? Mode() : 0;
  diff = Diff();
  dlSt = DlSt();
  return true;
}

// The short form for comparing times alone; the mode it has to pass is dropped on return.
bool TTimeCompareDialog::Execute(const QPoint& pos, int& diff, bool& dlSt) {
  int mode = 0;
  return Execute(pos, false, false, false, mode, diff, dlSt);
}

bool ShowCompareModeDialog(const QPoint& pos, bool bottomPos, bool isBackup, bool noSzComp,
                           int& mode, int& diff, bool& dlSt) {
  TTimeCompareDialog dialog(MainWindow());
  return dialog.Execute(pos, bottomPos, isBackup, noSzComp, mode, diff, dlSt);
}

bool ShowTimeCompareDialog(const QPoint& pos, int& diff, bool& dlSt) {
  TTimeCompareDialog dialog(MainWindow());
  return dialog.Execute(pos, diff, dlSt);
}
