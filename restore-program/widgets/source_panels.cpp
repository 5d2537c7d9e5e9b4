/*
 * Builds the two settings panels and the filter line they share, and moves values between them and
 * TRestoreControls. Each panel's Load and Store pass the filter on to its own TFilterLine, which
 * keeps mode and text as fields because its edit box shows only a rendering of them. The filter
 * changes through the dialog or through Load; only the dialog path emits Changed. Preview clicks
 * are merely announced as signals, and widgets are owned through their Qt parents.
 */
#include "restore-program/widgets/source_panels.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <functional>

#include "foundation/enum_set.h"
#include "foundation/text_filter.h"
#include "foundation/translate.h"
#include "restore-program/restore_settings.h"
#include "restore-program/window_rules.h"
#include "ui/widgets/filter_dialog.h"
#include "ui/widgets/kv_dialog.h"

namespace {

// A date field that Tab leaves at once (the arrow keys move between day, month and
// year), so that the keyboard reaches every control after it.
class TDateField final : public QDateEdit {
 public:
  using QDateEdit::QDateEdit;

 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

QDateEdit* DateField(const char* name, QWidget* parent) {
  auto* d = new TDateField(parent);
  d->setObjectName(QString::fromLatin1(name));
  d->setCalendarPopup(true);
  return d;
}

// A date field with its "Set to today" button.
QHBoxLayout* DateRow(QDateEdit* date, const char* todayName, QWidget* parent) {
  auto* row = new QHBoxLayout;
  QPushButton* today = DialogButton(parent, Tr("Set to today"), todayName, false);
  // date is the context object, so the connection ends with the field whose pointer the lambda
  // holds. The day is read at the click, not when the row is built.
  QObject::connect(today, &QPushButton::clicked, date,
                   [date] { date->setDate(QDate::currentDate()); });
  row->addWidget(date);
  row->addWidget(today);
  row->addStretch(1);
  return row;
}

// The "Preview" button at the right of its row.
QHBoxLayout* PreviewRow(const char* name, QWidget* parent, const std::function<void()>& clicked) {
  auto* row = new QHBoxLayout;
  QPushButton* preview = DialogButton(parent, Tr("Pr&eview"), name, false);
  preview->setToolTip(Tr("Show selected files"));
  QObject::connect(preview, &QPushButton::clicked, parent, clicked);
  row->addStretch(1);
  row->addWidget(preview);
  return row;
}

}  // namespace

TFilterLine::TFilterLine(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(Tr("&Filter:"), this);
  m_text = new QLineEdit(this);
  m_text->setObjectName(QStringLiteral("edFilter"));
  // Read-only because the text comes from FilterFieldText and is not parsed back; editing goes
  // through the dialog.
  m_text->setReadOnly(true);
  label->setBuddy(m_text);
  m_regular = new QLabel(Tr("As regular expression"), this);
  QPushButton* settings = DialogButton(this, Tr("Settings"), "btFilter", false);
  settings->setToolTip(Tr("Filter for filenames"));
  row->addWidget(label);
  row->addWidget(m_text, 1);
  row->addWidget(m_regular);
  row->addWidget(settings);
  connect(settings, &QPushButton::clicked, this, [this] {
    TTextFilter filter(true, true);
    filter.SetRegular((m_mode & kFilterRegularBit) != 0);
    // The low three bits of m_mode are the TFilterMode ordinal and kFilterRegularBit is the syntax
    // flag beside them; an ordinal without an enumerator becomes fmOff.
    filter.SetMode(OrdinalToEnum<TFilterMode>(m_mode & 7).value_or(TFilterMode::fmOff));
    try {
      filter.SetFilter(m_filter);
    } catch (const EFilterError&) {
      // The dialog starts from the match-all filter.
    }
    {
      // When Execute returns false, m_mode and m_filter stay as they were and nothing is emitted.
      // The inner block ends the dialog's life before the new values are stored and announced.
      TFilterDialog dialog(this);
      if (!m_historyFile.isEmpty()) dialog.LoadFromIni(m_historyFile, QStringLiteral("FileFilter"));
      if (!dialog.Execute(DefaultPos, Tr("Filter for filenames"), Tr("Restore files"), true, true,
                          filter))
        return;
    }
    m_mode = static_cast<int>(filter.Mode()) | (filter.Regular() ? kFilterRegularBit : 0);
    m_filter = filter.Filter();
    ShowFilter();
    Q_EMIT Changed(m_mode, m_filter);
  });
}

// Emits no Changed, so one line can be loaded from another's Changed signal without the two
// calling each other endlessly.
void TFilterLine::Load(int filterMode, const QString& filter) {
  m_mode = filterMode;
  m_filter = filter;
  ShowFilter();
}

void TFilterLine::Store(TRestoreControls& controls) const {
  controls.FilterMode = m_mode;
  controls.Filter = m_filter;
}

void TFilterLine::ShowFilter() {
  m_text->setText(FilterFieldText(m_mode, m_filter));
  // With zero mode bits the label stays hidden even if the regular bit is set; the bit itself
  // stays in m_mode and is stored.
  m_regular->setVisible((m_mode & 7) != 0 && (m_mode & kFilterRegularBit) != 0);
}

TWholeDirPanel::TWholeDirPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_filter = new TFilterLine(this);
  layout->addWidget(m_filter);
  m_subDirs = new QCheckBox(Tr("Include subdirectories"), this);
  m_subDirs->setObjectName(QStringLiteral("cbSubdirs"));
  m_emptyDirs = new QCheckBox(Tr("Restore em&pty subdirectories"), this);
  m_emptyDirs->setObjectName(QStringLiteral("cbEmptyDirs"));
  layout->addWidget(m_subDirs);
  layout->addWidget(m_emptyDirs);

  m_bakGroup = new QGroupBox(Tr("Security copies created on backup"), this);
  m_bakGroup->setObjectName(QStringLiteral("gbBakCopies"));
  auto* group = new QVBoxLayout(m_bakGroup);
  auto* modes = new QHBoxLayout;
  const QString texts[3] = {Tr("Ignore"), Tr("E&xclude"), Tr("Include")};
  const char* names[3] = {"rbBakIgnore", "rbBakExclude", "rbBakInclude"};
  // The position in the arrays is the BakMode value: Load uses the mode as an index and Store
  // writes the index back, so the order of texts and names has to follow kBakIgnore to
  // kBakInclude.
  for (int i = 0; i < 3; ++i) {
    m_bakModes[i] = new QRadioButton(texts[i], m_bakGroup);
    m_bakModes[i]->setObjectName(QString::fromLatin1(names[i]));
    modes->addWidget(m_bakModes[i]);
    connect(m_bakModes[i], &QRadioButton::toggled, this, [this, i](bool on) {
      // toggled also comes from the button being switched off; reacting to it would let the old
      // mode set the fields.
      if (on) ShowBakMode(i);
    });
  }
  modes->addStretch(1);
  group->addLayout(modes);
  auto* suffixRow = new QHBoxLayout;
  auto* suffixLabel = new QLabel(Tr("Filename suffix:"), m_bakGroup);
  m_suffix = new QLineEdit(m_bakGroup);
  m_suffix->setObjectName(QStringLiteral("edtBakSuffix"));
  suffixLabel->setBuddy(m_suffix);
  m_defaultSuffix =
      DialogButton(m_bakGroup, Tr("Use default placeholder"), "btDefaultSuffix", false);
  connect(m_defaultSuffix, &QPushButton::clicked, this,
          [this] { m_suffix->setText(QStringLiteral("bak-#")); });
  suffixRow->addWidget(suffixLabel);
  suffixRow->addWidget(m_suffix, 1);
  suffixRow->addWidget(m_defaultSuffix);
  group->addLayout(suffixRow);
  auto* dateLabel = new QLabel(
      Tr("Restore the latest version of each file relative to a given date"), m_bakGroup);
  dateLabel->setWordWrap(true);
  m_bakDate = DateField("dtpBakDate", m_bakGroup);
  dateLabel->setBuddy(m_bakDate);
  group->addWidget(dateLabel);
  group->addLayout(DateRow(m_bakDate, "btBakToday", m_bakGroup));
  // DateRow returns only the layout, so the button is fetched by name; this works only after
  // DateRow has created it under m_bakGroup.
  m_bakToday = m_bakGroup->findChild<QPushButton*>(QStringLiteral("btBakToday"));
  layout->addWidget(m_bakGroup);

  layout->addLayout(PreviewRow("bbPreviewDir", this, [this] { Q_EMIT PreviewClicked(); }));
  layout->addStretch(1);
}

void TWholeDirPanel::Load(const TRestoreControls& c) {
  m_filter->Load(c.FilterMode, c.Filter);
  m_subDirs->setChecked(c.SubDirs);
  m_emptyDirs->setChecked(c.EmptyDirs);
  m_suffix->setText(c.BakSuffix);
  // An invalid date becomes today, so a Store after Load hands back a real day rather than the
  // missing one.
  m_bakDate->setDate(c.BakDate.isValid() ? c.BakDate : QDate::currentDate());
  // A mode outside the range, such as kBakInclude + 1, becomes kBakIgnore, which also keeps the
  // index inside m_bakModes.
  const int mode = c.BakMode >= kBakIgnore && c.BakMode <= kBakInclude ? c.BakMode : kBakIgnore;
  m_bakModes[mode]->setChecked(true);
  ShowBakMode(mode);
}

void TWholeDirPanel::Store(TRestoreControls& c) const {
  m_filter->Store(c);
  c.SubDirs = m_subDirs->isChecked();
  c.EmptyDirs = m_emptyDirs->isChecked();
  c.BakSuffix = m_suffix->text();
  c.BakDate = m_bakDate->date();
  // No button is checked until the first Load, and BakMode then keeps the caller's value.
  for (int i = 0; i < 3; ++i)
    if (m_bakModes[i]->isChecked()) c.BakMode = i;
}

// Hiding affects only the display: Store still writes the subfolder and security-copy values of
// the hidden controls. The filter and the empty-folder box stay visible.
void TWholeDirPanel::ShowFolderOptions(bool shown) {
  m_subDirs->setVisible(shown);
  m_bakGroup->setVisible(shown);
}

// kBakIgnore disables suffix and date, kBakExclude leaves only the suffix editable, and
// kBakInclude enables both, since only it picks a version by day.
void TWholeDirPanel::ShowBakMode(int mode) {
  m_suffix->setEnabled(mode != kBakIgnore);
  m_defaultSuffix->setEnabled(mode != kBakIgnore);
  m_bakDate->setEnabled(mode == kBakInclude);
  m_bakToday->setEnabled(mode == kBakInclude);
}

TSchedPanel::TSchedPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* form = new QFormLayout;
  m_stepMask = new QLineEdit(this);
  m_stepMask->setObjectName(QStringLiteral("edDirFilter"));
  m_driveMask = new QLineEdit(this);
  m_driveMask->setObjectName(QStringLiteral("edDriveId"));
  m_date = DateField("dtpRest", this);
  form->addRow(Tr("Scan only matching subdirectories:"), m_stepMask);
  form->addRow(Tr("Only for this drive identifier:"), m_driveMask);
  form->addRow(Tr("Date:"), DateRow(m_date, "btRestToday", this));
  layout->addLayout(form);
  m_filter = new TFilterLine(this);
  layout->addWidget(m_filter);
  layout->addLayout(PreviewRow("bbPreviewSched", this, [this] { Q_EMIT PreviewClicked(); }));
  layout->addStretch(1);
}

void TSchedPanel::Load(const TRestoreControls& c) {
  m_stepMask->setText(c.StepMask);
  m_driveMask->setText(c.DriveMask);
  m_date->setDate(c.RestoreDate.isValid() ? c.RestoreDate : QDate::currentDate());
  m_filter->Load(c.FilterMode, c.Filter);
}

void TSchedPanel::Store(TRestoreControls& c) const {
  c.StepMask = m_stepMask->text();
  c.DriveMask = m_driveMask->text();
  c.RestoreDate = m_date->date();
  m_filter->Store(c);
}
