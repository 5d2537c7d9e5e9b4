/*
 * Puts the four log levels and three log options of a page on screen and reads them back. Fill
 * writes a page's values into the widgets and Read collects them again, both finding the check
 * boxes by the object names given in the constructor. The reset button changes the page through
 * ShowLogOptions, using the log mode of the session.
 */
#include "editor/widgets/log_settings_option_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/editor_session.h"
#include "foundation/translate.h"

TLogSettingsOptionPage::TLogSettingsOptionPage(QWidget* parent)
    : TOptionPageWidget("tsLog", Tr("Log settings"), parent) {
  auto* mode = Named(new QGroupBox(Tr("Mode"), this), "rgMode");
  auto* row = new QHBoxLayout(mode);
  m_level = new QButtonGroup(this);
  const char* const levels[] = {"Off", "Short", "Long", "Verbose"};
  // The button id is the LogLevel itself, so the order of the texts counts: "Off" is 0 and
  // "Verbose" is 3.
  for (int i = 0; i < 4; ++i) {
    auto* button = new QRadioButton(Tr(levels[i]), mode);
    button->setObjectName(QStringLiteral("rbLogLevel%1").arg(i));
    m_level->addButton(button, i);
    row->addWidget(button);
    Watch(button, [i](TOptionPage& p) { ChooseLogLevel(p, i); });
  }
  Body()->addWidget(mode);
  auto* options = Named(new QGroupBox(Tr("Options"), this), "gbLogOptions");
  auto* v = new QVBoxLayout(options);
  // Read and Fill look these boxes up by name and use the result unchecked, so a name changed here
  // has to change there too.
  const std::pair<const char*, const char*> boxes[] = {
      {"cbWarning", "Show skipped files in log"},
      {"cbPrint", "Print automatically after backup"},
      {"cbErrSummary", "Error summary"}};
  for (const auto& [name, text] : boxes) {
    auto* box = Named(new QCheckBox(Tr(text), options), name);
    v->addWidget(box);
    Watch(box);
  }
  Body()->addWidget(options);
  auto* reset = Named(new QPushButton(Tr("Set values to global preferences"), this), "bbLogReset");
  // Otherwise Enter in a surrounding dialog could press this button.
  reset->setAutoDefault(false);
  Body()->addWidget(reset, 0, Qt::AlignLeft);
  connect(reset, &QPushButton::clicked, this, [this] {
    if (!m_session) return;
    const int mode = m_session->Env().ProgramLogMode;
    Changed([mode](TOptionPage& p) { ShowLogOptions(p, mode); });
  });
}

void TLogSettingsOptionPage::Read(TOptionPage& page) const {
  // checkedId() is -1 while no level is checked; that reads as 0, "Off".
  page.LogLevel = std::max(0, m_level->checkedId());
  page.Warning = findChild<QCheckBox*>(QStringLiteral("cbWarning"))->isChecked();
  page.Print = findChild<QCheckBox*>(QStringLiteral("cbPrint"))->isChecked();
  page.ErrSummary = findChild<QCheckBox*>(QStringLiteral("cbErrSummary"))->isChecked();
}

void TLogSettingsOptionPage::Fill(const TOptionPage& page, const TControlStates& states) {
  // Needs a LogLevel from 0 to 3, the ids given in the constructor.
  m_level->button(page.LogLevel)->setChecked(true);
  auto* warning = findChild<QCheckBox*>(QStringLiteral("cbWarning"));
  // This caption comes from the states and replaces the constructor's text, so states must hold an
  // entry for the box.
  warning->setText(states.at(QStringLiteral("cbWarning")).Value);
  warning->setChecked(page.Warning);
  findChild<QCheckBox*>(QStringLiteral("cbPrint"))->setChecked(page.Print);
  findChild<QCheckBox*>(QStringLiteral("cbErrSummary"))->setChecked(page.ErrSummary);
  // Printing after a run needs a printer.
  findChild<QCheckBox*>(QStringLiteral("cbPrint"))
      ->setEnabled(m_session && m_session->Env().PrintingAvailable);
}
