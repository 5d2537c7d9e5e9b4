/*
 * Edits the settings for security copies through a plain form value, TBakSecForm, that stands
 * between the widgets and TSecSettings. Load turns the settings into a form and Show writes it to
 * the widgets; Form reads it back, and ApplyView derives from it what is visible and enabled. A
 * click on a location or on the date box takes the form, lets a rule function change it and shows
 * it again. Execute ties this together and stores the form only after OK, which done lets through
 * only with a valid suffix.
 */
#include "editor/widgets/suffix_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/widgets/sec_dialog_parts.h"
#include "foundation/translate.h"
#include "task/sec_naming.h"
#include "ui/widgets/help_key.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/range_edit.h"

TSuffixDialog::TSuffixDialog(QWidget* parent, const TKvSecCopySettings* program)
    : TKvDialog(parent), m_program(program ? *program : ProgramSecCopySettings()) {
  setObjectName(QStringLiteral("SuffixDialog"));
  setWindowTitle(Tr("Security copies during backups"));

  m_suffixBox = new QGroupBox(Tr("Rename older file versions"), this);
  auto* suffixRow = new QHBoxLayout(m_suffixBox);
  auto* suffixLabel = new QLabel(Tr("Su&ffix:"), m_suffixBox);
  m_suffix = new QLineEdit(m_suffixBox);
  m_suffix->setObjectName(QStringLiteral("edtSuffix"));
  suffixLabel->setBuddy(m_suffix);
  suffixRow->addWidget(suffixLabel);
  suffixRow->addWidget(m_suffix, 1);
  // The order of these buttons matters: ApplyView enables the first by a rule of its own and the
  // others by a common one.
  m_placeholders = PlaceholderButtons(m_suffixBox, suffixRow, m_suffix, QStringLiteral("btn"));

  auto* locationBox = new QGroupBox(Tr("Location for older file versions"), this);
  auto* locationColumn = new QVBoxLayout(locationBox);
  // The button ids are the numeric values of TSecLocation; Show, ApplyView and LocationClicked
  // convert between the two by a cast.
  m_locations = new QButtonGroup(this);
  LocationButtons(locationBox, locationColumn, m_locations);
  auto* rootOptions = new QHBoxLayout;
  rootOptions->addSpacing(20);
  m_byDate = new QCheckBox(Tr("Separated by backup &date"), locationBox);
  m_byDate->setObjectName(QStringLiteral("cbUseBuDate"));
  m_byDrive = new QCheckBox(Tr("Separated by dri&ve"), locationBox);
  m_byDrive->setObjectName(QStringLiteral("cbByDrive"));
  rootOptions->addWidget(m_byDate);
  rootOptions->addWidget(m_byDrive);
  rootOptions->addStretch();
  locationColumn->addLayout(rootOptions);
  auto* prefixRow = new QHBoxLayout;
  m_prefixLabel = new QLabel(Tr("Directory &name:"), locationBox);
  m_prefix = new QLineEdit(locationBox);
  m_prefix->setObjectName(QStringLiteral("edtPrefix"));
  m_prefixLabel->setBuddy(m_prefix);
  m_dirSuffix = new QLabel(locationBox);
  m_dirSuffix->setObjectName(QStringLiteral("laDirSuffix"));
  prefixRow->addWidget(m_prefixLabel);
  prefixRow->addWidget(m_prefix, 1);
  prefixRow->addWidget(m_dirSuffix);
  locationColumn->addLayout(prefixRow);

  m_ageBox = new QGroupBox(Tr("Maximum age of older versions"), this);
  auto* ageColumn = new QVBoxLayout(m_ageBox);
  auto* ageRow = new QHBoxLayout;
  m_age = CounterField(m_ageBox, ageRow, "edAge", 0, 999);
  ageRow->addWidget(new QLabel(Tr("weeks"), m_ageBox));
  ageRow->addStretch();
  ageColumn->addLayout(ageRow);
  ageColumn->addWidget(new QLabel(Tr("Set to 0 to retain all older versions"), m_ageBox));

  m_historyBox = new QGroupBox(Tr("History copies"), this);
  auto* historyRow = new QHBoxLayout(m_historyBox);
  historyRow->addWidget(new QLabel(Tr("Maximum number:"), m_historyBox));
  // Both counters start at 1, unlike the age, where 0 has a meaning of its own. ApplyView lowers
  // the upper limit of the minimum further.
  m_maxHist = CounterField(m_historyBox, historyRow, "edMaxCounter", 1, 99);
  historyRow->addSpacing(12);
  historyRow->addWidget(new QLabel(Tr("Minimum number:"), m_historyBox));
  m_minHist = CounterField(m_historyBox, historyRow, "edMinCounter", 1, 99);
  historyRow->addStretch();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("OK"), "btnOk", true, QDialog::Accepted));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "btnCancel", false, QDialog::Rejected));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_suffixBox);
  layout->addWidget(locationBox);
  layout->addWidget(m_ageBox);
  layout->addWidget(m_historyBox);
  layout->addStretch();
  layout->addLayout(buttons);

  // These signals come from clicks only, so Show can set the buttons and boxes without starting
  // the handlers again.
  connect(m_locations, &QButtonGroup::idClicked, this, [this](int id) { LocationClicked(id); });
  connect(m_byDate, &QCheckBox::clicked, this, [this](bool on) { ByDateClicked(on); });
  // The view depends on these texts too, so it is worked out anew on each edit. The casts give the
  // list a single element type.
  for (QLineEdit* edit : {static_cast<QLineEdit*>(m_suffix), static_cast<QLineEdit*>(m_age),
                          static_cast<QLineEdit*>(m_maxHist)})
    connect(edit, &QLineEdit::textChanged, this, [this] { ApplyView(); });
  InstallHelpKey(*this, QStringLiteral("kv-options.html#save"));
  finishSetup();
}

void TSuffixDialog::Load(TSecSettings& bak, TSecTarget target, bool sepDrives) {
  // The target and the drive flag must be set before Show, since Form and ApplyView read them.
  m_target = target;
  m_sepDrives = sepDrives;
  AdjustBakSecOnOpen(bak, target, sepDrives);
  Show(BakSecToForm(bak));
}

void TSuffixDialog::Show(const TBakSecForm& form) {
  // Without the blocker the new suffix would start ApplyView while the other fields still hold old
  // values. The call at the end makes up for the blocked signal.
  const QSignalBlocker blockSuffix(m_suffix);
  m_suffix->setText(form.suffix);
  m_prefix->setText(form.prefix);
  m_dirSuffix->setText(form.dirSuffix);
  m_locations->button(static_cast<int>(form.location))->setChecked(true);
  m_byDate->setChecked(form.byDate);
  m_byDrive->setChecked(form.byDrive);
  m_age->SetValue(form.ageInWeeks);
  m_maxHist->SetValue(form.maxHist);
  m_minHist->SetValue(form.minHist);
  ApplyView();
}

TBakSecForm TSuffixDialog::Form() const {
  TBakSecForm f;
  f.suffix = m_suffix->text();
  f.prefix = m_prefix->text();
  f.dirSuffix = m_dirSuffix->text();
  f.location = CheckedLocation(m_locations);
  // A box may stay checked while it does not apply, so its state counts only under its condition:
  // the date only with the location slRoot, the drive only when the destination is separated by
  // drives.
  f.byDate = f.location == TSecLocation::slRoot && m_byDate->isChecked();
  f.byDrive = m_sepDrives && m_byDrive->isChecked();
  f.maxHist = static_cast<int>(m_maxHist->Value());
  f.minHist = static_cast<int>(m_minHist->Value());
  f.ageInWeeks = static_cast<int>(m_age->Value());
  return f;
}

// The rules work on the form and not on stored settings, so the view follows what is in the fields
// at this moment, saved or not.
void TSuffixDialog::ApplyView() {
  const TBakSecForm f = Form();
  const TBakSecView v = BakSecView(f, m_target, m_sepDrives);
  m_prefix->setVisible(v.prefixShown);
  m_prefixLabel->setVisible(v.prefixShown);
  m_dirSuffix->setVisible(v.prefixShown);
  // The locations slSepDir and slRoot are offered or hidden together.
  m_locations->button(static_cast<int>(TSecLocation::slSepDir))->setVisible(v.sepDirOffered);
  m_locations->button(static_cast<int>(TSecLocation::slRoot))->setVisible(v.sepDirOffered);
  m_ageBox->setVisible(v.ageShown);
  m_ageBox->setTitle(v.byDateTitle ? Tr("Maximum age of backup")
                                   : Tr("Maximum age of older versions"));
  m_byDate->setVisible(v.byDateShown);
  m_byDrive->setVisible(v.byDriveShown);
  m_byDrive->setEnabled(v.byDriveEnabled);
  m_suffixBox->setVisible(v.fileGroupsShown);
  m_historyBox->setVisible(v.fileGroupsShown);
  m_maxHist->setEnabled(v.historyEnabled);
  // The minimum may not exceed the maximum: with 5 entered as maximum, the field for the minimum
  // accepts 5 at most.
  m_minHist->SetMaxValue(f.maxHist);
  m_minHist->setEnabled(v.historyEnabled && v.minEnabled);
  for (QAbstractButton* b : m_placeholders) {
    b->setVisible(v.placeholdersShown);
    b->setEnabled(b == m_placeholders.front() ? v.fileDateEnabled : v.placeholdersEnabled);
  }
}

void TSuffixDialog::LocationClicked(int id) {
  // Qt has already checked the clicked button when the signal arrives, so this form holds the new
  // location together with the other fields as they were.
  TBakSecForm f = Form();
  ChooseBakLocation(f, static_cast<TSecLocation>(id), m_program);
  Show(f);
}

void TSuffixDialog::ByDateClicked(bool on) {
  // The form starts from the fields on screen, so edits not yet stored survive the switch.
  TBakSecForm f = Form();
  SetBakByDate(f, on);
  Show(f);
}

void TSuffixDialog::done(int result) {
  // Only OK is checked; Cancel closes with any suffix. Returning without the base call keeps the
  // dialog open, with the focus on the field to correct.
  if (result == QDialog::Accepted && !IsValidBakSuffix(Form())) {
    ErrorDialog(Tr("Invalid suffix for backup copies!"), TDefaultMonitor::dmActiveForm);
    m_suffix->setFocus();
    return;
  }
  TKvDialog::done(result);
}

bool TSuffixDialog::Execute(TSecTarget target, bool sepDrives, TSecSettings& bak) {
  Load(bak, target, sepDrives);
  if (exec() != QDialog::Accepted) return false;
  // The widgets keep their values after the dialog has closed, so the form can still be read here.
  BakSecFromForm(Form(), bak, m_program);
  return true;
}

bool ShowSuffixDialog(int options, bool sepDrives, TSecSettings& bakSec, QWidget* parent) {
  TSuffixDialog dialog(parent);
  if (!parent) dialog.placeAt(DefaultPos);
  // Values other than 1 and 2, not just 0, are taken as a local destination.
  const TSecTarget target = options == 1   ? TSecTarget::stFtp
                            : options == 2 ? TSecTarget::stZip
                                           : TSecTarget::stLocal;
  return dialog.Execute(target, sepDrives, bakSec);
}
