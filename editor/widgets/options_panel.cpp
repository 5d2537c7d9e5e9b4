#include "editor/widgets/options_panel.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "editor/editor_keys.h"
#include "editor/widgets/buffer_option_page.h"
#include "editor/widgets/column_flow_layout.h"
#include "editor/widgets/desc_option_page.h"
#include "editor/widgets/display_option_page.h"
#include "editor/widgets/filenames_option_page.h"
#include "editor/widgets/junctions_option_page.h"
#include "editor/widgets/log_file_option_page.h"
#include "editor/widgets/log_settings_option_page.h"
#include "editor/widgets/priority_option_page.h"
#include "editor/widgets/security_option_page.h"
#include "editor/widgets/speed_option_page.h"
#include "editor/widgets/switch_option_page.h"
#include "editor/widgets/timeout_option_page.h"
#include "foundation/translate.h"

TOptionsPanel::TOptionsPanel(QWidget* parent) : QGroupBox(Tr("Miscellaneous"), parent) {
  setObjectName(QStringLiteral("gbOptions"));
  m_list = Named(new QListWidget(this), "lbOptions");
  m_list->addItems(OptionListItems());
  m_list->setFixedWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + 24);
  // Every topic in view: the list is never shorter than its rows, so that it does not
  // scroll inside the page, which scrolls as a whole where the window is low.
  m_list->setMinimumHeight(m_list->sizeHintForRow(0) * m_list->count() + 2 * m_list->frameWidth());
  m_stack = Named(new QStackedWidget(this), "pcOptions");
  m_pages = {
      new TDescOptionPage,
      new TSecurityOptionPage,
      new TLogFileOptionPage,
      new TLogSettingsOptionPage,
      new TFilenamesOptionPage,
      new TJunctionsOptionPage,
      new TBufferOptionPage,
      new TTimeoutOptionPage,
      new TPriorityOptionPage,
      new TSpeedOptionPage,
      new TSwitchOptionPage(TOptionTopic::otTimestamp, "cbTimestamp",
                            Tr("Write timestamp file to destination"), &TOptionPage::Timestamp),
      new TSwitchOptionPage(TOptionTopic::otSkip, "cbSkipDir",
                            Tr("Skip directories that are not available"), &TOptionPage::SkipDir),
      new TSwitchOptionPage(TOptionTopic::otScanDirs, "cbScanDirs",
                            Tr("Scan all directories before backup"), &TOptionPage::ScanDirs),
      new TDisplayOptionPage,
      new TSwitchOptionPage(TOptionTopic::otMedia, "cbNoVolume",
                            Tr("Do not check volume name of removable media"),
                            &TOptionPage::NoVolume)};
  for (TOptionPageWidget* page : m_pages) {
    // A page taller than the room left scrolls rather than being cut.
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Only downwards: a page is never narrower than its controls need, beside its
    // scroll bar, so that none stands hidden off the right edge.
    scroll->setMinimumWidth(page->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    m_stack->addWidget(scroll);
    page->Attach(&m_page, nullptr);
    connect(page, &TOptionPageWidget::Edited, this, [this] {
      ShowPage();
      // OptionsChange: any change on a page offers "Apply changes".
      m_apply->setEnabled(m_session != nullptr);
    });
  }
  m_apply = Named(new QPushButton(Tr("Apply chan&ges"), this), "btnApply");
  m_apply->setAutoDefault(false);
  m_apply->setEnabled(false);
  auto* pages = new QWidget(this);
  auto* pagesLayout = new QVBoxLayout(pages);
  pagesLayout->setContentsMargins(0, 0, 0, 0);
  pagesLayout->addWidget(m_stack, 1);
  pagesLayout->addWidget(m_apply, 0, Qt::AlignRight);
  // The topics beside their pages where the pane holds both, above them where it is too
  // narrow (longer topic names, a larger font).
  auto* columns = new TColumnFlowLayout(this);
  columns->addColumn(m_list, 0);
  columns->addColumn(pages, 1);
  connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) ShowTopic(row);
  });
  connect(m_apply, &QPushButton::clicked, this, &TOptionsPanel::Apply);
}

void TOptionsPanel::SetSession(TEditorSession* session) {
  m_session = session;
  for (TOptionPageWidget* page : m_pages) page->Attach(&m_page, session);
}

int TOptionsPanel::Topic() const { return static_cast<int>(m_page.Topic); }

void TOptionsPanel::ShowTopic(int topic) {
  if (m_list->currentRow() != topic) {
    m_list->setCurrentRow(topic);  // comes back here through the list's signal
    return;
  }
  if (!m_session) return;
  m_page = ShowOptionPage(m_session->Draft(), m_session->Env(), topic);
  m_stack->setCurrentIndex(static_cast<int>(m_page.Topic));
  ShowPage();
  m_apply->setEnabled(false);
}

void TOptionsPanel::ShowPage() {
  if (!m_session) return;
  Page(Topic())->Show(OptionPageControls(m_page, m_session->Draft()));
}

void TOptionsPanel::Apply() {
  if (!m_session) return;
  TOptionPageWidget* page = Page(Topic());
  page->Read(m_page);
  if (!ApplyOptionPage(*m_session, m_page)) {
    m_apply->setEnabled(true);
    if (auto* field = page->findChild<QLineEdit*>(QStringLiteral("edTaskPwd"))) field->setFocus();
    return;
  }
  const int topic = Topic();
  ShowTopic(topic);
  Q_EMIT Applied(topic);
}
