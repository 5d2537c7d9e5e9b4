/*
 * Builds the controls for target, overwrite mode and file attributes, and converts between them
 * and TRestoreControls. Load pushes values into the widgets and Store pulls them out again, so the
 * widgets themselves are the state; only the visibility of the creation-time box is kept in a
 * field of its own. The two ellipsis buttons are merely forwarded as signals, and child widgets
 * belong to their Qt parents.
 */
#include "restore-program/widgets/restore_options_panel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "ui/widgets/history_combo.h"

namespace {

// The hint is also the accessible name, since "..." tells a screen reader nothing. The object name
// is what findChild looks up, so it must stay stable.
QToolButton* EllipsisButton(const QString& name, const QString& hint, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(QStringLiteral("..."));
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  return button;
}

}  // namespace

TRestoreOptionsPanel::TRestoreOptionsPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* targetRow = new QHBoxLayout;
  auto* targetLabel = new QLabel(Tr("Restore &to:"), this);
  m_target = new THistoryCombo(this);
  m_target->setObjectName(QStringLiteral("cbTarget"));
  m_target->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  targetLabel->setBuddy(m_target);
  QToolButton* selectTarget =
      EllipsisButton(QStringLiteral("btTarget"), Tr("Select where to restore files"), this);
  targetRow->addWidget(targetLabel);
  targetRow->addWidget(m_target, 1);
  targetRow->addWidget(selectTarget);
  layout->addLayout(targetRow);

  auto* options = new QHBoxLayout;
  auto* group = new QGroupBox(Tr("Overwrite existing files"), this);
  group->setObjectName(QStringLiteral("gbOverwrite"));
  auto* groupRow = new QHBoxLayout(group);
  // Radio buttons are exclusive among siblings with the same parent, so the three need group as
  // their parent: checking one clears the others.
  m_overwriteAll = new QRadioButton(Tr("&Always"), group);
  m_overwriteAll->setObjectName(QStringLiteral("rbOverwriteAll"));
  m_overwriteNone = new QRadioButton(Tr("Ne&ver"), group);
  m_overwriteNone->setObjectName(QStringLiteral("rbOverwriteNone"));
  m_overwriteOlder = new QRadioButton(Tr("Onl&y older"), group);
  m_overwriteOlder->setObjectName(QStringLiteral("rbOverwriteOlder"));
  m_timeSettings = EllipsisButton(QStringLiteral("btTimeSettings"),
                                  Tr("Settings for file comparison by timestamp"), group);
  for (QWidget* w : std::initializer_list<QWidget*>{m_overwriteAll, m_overwriteNone,
                                                    m_overwriteOlder, m_timeSettings})
    groupRow->addWidget(w);
  groupRow->addStretch(1);
  options->addWidget(group);

  auto* boxes = new QVBoxLayout;
  m_protected = new QCheckBox(Tr("Overwrite &write-protected files"), this);
  m_protected->setObjectName(QStringLiteral("cbProtected"));
  m_resetArchive = new QCheckBox(Tr("Reset archive &bit"), this);
  m_resetArchive->setObjectName(QStringLiteral("cbResArchive"));
  m_creationTime = new QCheckBox(Tr("Restore &creation time"), this);
  m_creationTime->setObjectName(QStringLiteral("cbCreationTime"));
  for (QWidget* w : std::initializer_list<QWidget*>{m_protected, m_resetArchive, m_creationTime})
    boxes->addWidget(w);
  options->addLayout(boxes, 1);
  layout->addLayout(options);

  // One mode is checked from the start, so Store gives kOverwriteNone even if Load was not called.
  m_overwriteNone->setChecked(true);
  connect(selectTarget, &QToolButton::clicked, this, &TRestoreOptionsPanel::SelectTargetClicked);
  connect(m_timeSettings, &QAbstractButton::clicked, this,
          &TRestoreOptionsPanel::TimeSettingsClicked);
  // The timestamp settings matter only to "Only older".
  connect(m_overwriteOlder, &QRadioButton::toggled, m_timeSettings, &QWidget::setEnabled);
  // toggled fires only on a change, and "Only older" starts unchecked, so the first disabled state
  // has to be set by hand.
  m_timeSettings->setEnabled(false);
}

void TRestoreOptionsPanel::Load(const TRestoreControls& controls) {
  m_target->setCurrentText(controls.Target);
  QRadioButton* mode = controls.Overwrite == kOverwriteAll     ? m_overwriteAll
                       : controls.Overwrite == kOverwriteOlder ? m_overwriteOlder
                                                               : m_overwriteNone;
  // Checking "Only older" here, or clearing it through another mode, also switches the timestamp
  // button through the toggled connection.
  mode->setChecked(true);
  m_protected->setChecked(controls.Protected);
  m_resetArchive->setChecked(controls.ResetArchive);
  m_creationTime->setChecked(controls.CreationTime);
}

void TRestoreOptionsPanel::Store(TRestoreControls& controls) const {
  controls.Target = m_target->currentText();
  controls.Overwrite = m_overwriteAll->isChecked()     ? kOverwriteAll
                       : m_overwriteOlder->isChecked() ? kOverwriteOlder
                                                       : kOverwriteNone;
  controls.Protected = m_protected->isChecked();
  controls.ResetArchive = m_resetArchive->isChecked();
  if (m_creationTimeShown) controls.CreationTime = m_creationTime->isChecked();
}

// The flag is kept apart from the widget because isVisible is also false while a parent window is
// hidden; Store would then drop the user's choice. Load fills the box even while it is hidden.
void TRestoreOptionsPanel::ShowCreationTime(bool shown) {
  m_creationTimeShown = shown;
  m_creationTime->setVisible(shown);
}
