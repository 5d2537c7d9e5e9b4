/*
 * Builds a tool bar above three stacked task panels and switches between them. A click on a bar
 * button goes to ShowTools, which turns the stack, checks the matching button, refreshes the panel
 * and emits the new title. One page number from 0 to 2 indexes stack, panels and buttons alike, so
 * their orders must agree.
 */
#include "app/widgets/tools_page.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/translate.h"

TToolsPage::TToolsPage(TPageServices& services, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tsTools"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  // A button group is exclusive by default, so checking one button in ShowTools unchecks the
  // previous one.
  auto* group = new QButtonGroup(this);
  // The bar's order: verify, restore, clean-up; the sub-pages': restore, verify, clean-up.
  struct TBarButton {
    const char* text;
    const char* name;
    int page;
  } const buttons[] = {
      {"&Verify", "sbVerify", 1}, {"&Restore", "sbRestore", 0}, {"Clean u&p", "sbCleanup", 2}};
  for (const TBarButton& b : buttons) {
    auto* button = new QToolButton(this);
    button->setText(Tr(b.text));
    button->setObjectName(QString::fromLatin1(b.name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group->addButton(button);
    bar->addWidget(button);
    // Stored by page, not by place in the bar: "Verify" comes first there but goes to
    // m_buttons[1].
    m_buttons[b.page] = button;
    connect(button, &QToolButton::clicked, this, [this, page = b.page] { ShowTools(page); });
  }
  bar->addStretch(1);
  auto* log = new QToolButton(this);
  log->setText(Tr("Show &log"));
  log->setObjectName(QStringLiteral("sbViewLog"));
  log->setAutoRaise(true);
  connect(log, &QToolButton::clicked, this, &TToolsPage::showLogRequested);
  bar->addWidget(log);
  layout->addLayout(bar);
  m_stack = new QStackedWidget(this);
  m_stack->setObjectName(QStringLiteral("pcTools"));
  for (int page = 0; page < 3; ++page) {
    // The page number doubles as the TToolKind value, so reordering that enum would swap the
    // panels.
    m_panels[page] = new TToolTaskPanel(static_cast<TToolKind>(page), services, m_stack);
    m_stack->addWidget(m_panels[page]);
  }
  layout->addWidget(m_stack, 1);
}

int TToolsPage::SubPage() const { return m_stack->currentIndex(); }

void TToolsPage::ShowTools(int page) {
  // A page out of range keeps the shown one, but the refresh and the signal below still happen.
  if (page >= 0 && page < 3) m_stack->setCurrentIndex(page);
  const int shown = SubPage();
  m_buttons[shown]->setChecked(true);
  m_panels[shown]->Refresh();
  static const char* const kTitles[] = {"Restore files", "Verify files", "Delete files"};
  Q_EMIT titleChanged(Tr(kTitles[shown]), 3 + shown);
}
