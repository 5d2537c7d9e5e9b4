/*
 * Builds the panel for choosing a backup destination and turns what the user does there into
 * signals. Show, SetHistory and the other setters carry data in, and the signals carry requests
 * out; no button acts on the task here. Two stacked pages hold the folder field and the FTP
 * address, and the radio buttons report which kind is wanted, while Show switches the page.
 * Setters that touch the combo or radio buttons block their signals, so that showing a value is
 * not mistaken for a user's edit.
 */
#include "editor/widgets/dest_panel.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "editor/destination_controls.h"
#include "foundation/translate.h"
#include "ui/widgets/history_combo.h"

namespace {

// The hint also serves as the accessible name, since a text such as "%" says nothing to a screen
// reader.
QPushButton* ToolButton(QWidget* parent, const QString& text, const char* name,
                        const QString& hint) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setAccessibleName(hint);
  return button;
}

}  // namespace

TDestPanel::TDestPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DestPanel"));
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  auto* caption = new QLabel(Tr("Destination:"), this);
  caption->setObjectName(QStringLiteral("laDest"));
  m_win = new QRadioButton(Tr("&Local or network"), this);
  m_win->setObjectName(QStringLiteral("rbWin"));
  m_ftp = new QRadioButton(Tr("FTP ser&ver"), this);
  m_ftp->setObjectName(QStringLiteral("rbFtp"));
  m_win->setChecked(true);
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(caption);
  kinds->addSpacing(15);
  kinds->addWidget(m_win);
  kinds->addSpacing(10);
  kinds->addWidget(m_ftp);
  kinds->addStretch(1);
  layout->addLayout(kinds, 0, 0);

  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(QStringLiteral("pcDest"));
  auto* folderPage = new QWidget(m_pages);
  folderPage->setObjectName(QStringLiteral("tsWin"));
  auto* folderRow = new QHBoxLayout(folderPage);
  folderRow->setContentsMargins(0, 0, 0, 0);
  m_combo = new THistoryCombo(folderPage);
  m_combo->setObjectName(QStringLiteral("BuZiel"));
  // Must come before lineEdit() is used below, as a combo that is not editable has no line edit.
  m_combo->setEditable(true);
  m_combo->setToolTip(Tr("Backup destination"));
  m_combo->setAccessibleName(Tr("Backup destination"));
  m_combo->setMinimumContentsLength(30);
  // The width follows the 30 characters set above and not the longest history entry, so a long
  // path does not widen the panel.
  m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  caption->setBuddy(m_combo);
  folderRow->addWidget(m_combo, 1);
  auto* placeholder =
      ToolButton(folderPage, QStringLiteral("%"), "PhDirBtn", Tr("Insert placeholder"));
  auto* account = ToolButton(folderPage, Tr("Account"), "btnAccount",
                             Tr("Connect to network resource using different credentials"));
  auto* volume = ToolButton(folderPage, Tr("Volume"), "btnVolume",
                            Tr("Use volume name instead of drive letter"));
  auto* dir = ToolButton(folderPage, Tr("&Browse ..."), "btnDir",
                         Tr("Select backup destination directory"));
  folderRow->addWidget(placeholder);
  for (QPushButton* b : {account, volume, dir}) folderRow->addWidget(b);
  // The folder page is added first and gets index 0, the FTP page index 1; Show relies on this
  // order.
  m_pages->addWidget(folderPage);

  auto* ftpPage = new QWidget(m_pages);
  ftpPage->setObjectName(QStringLiteral("tsFtp"));
  auto* ftpRow = new QHBoxLayout(ftpPage);
  ftpRow->setContentsMargins(0, 0, 0, 0);
  m_ftpText = new QLineEdit(ftpPage);
  m_ftpText->setObjectName(QStringLiteral("edtFtp"));
  // The address is only displayed here; changes go through the connection button beside it.
  m_ftpText->setReadOnly(true);
  m_ftpText->setToolTip(Tr("Backup destination on FTP server"));
  ftpRow->addWidget(m_ftpText, 1);
  auto* ftpButton = ToolButton(ftpPage, Tr("FTP connec&tion ..."), "btnFtp", Tr("FTP connection"));
  ftpRow->addWidget(ftpButton);
  m_pages->addWidget(ftpPage);
  layout->addWidget(m_pages, 1, 0);

  m_start = ToolButton(this, Tr("Start backup"), "StartBtn", Tr("Start backup"));
  m_start->setMinimumHeight(m_start->sizeHint().height() * 2);
  // Spans both the row of radio buttons and the row of pages.
  layout->addWidget(m_start, 0, 1, 2, 1);

  auto* status = new QHBoxLayout;
  m_lastBackupCaption = new QLabel(Tr("Last backed up:"), this);
  m_lastBackupCaption->setObjectName(QStringLiteral("lblLastSave"));
  m_lastBackup = new QLabel(this);
  m_lastBackup->setObjectName(QStringLiteral("LastBuTime"));
  m_sum = new QLabel(this);
  m_sum->setObjectName(QStringLiteral("lblSum"));
  // The task's log mode; a click opens its settings.
  m_taskLog = new QPushButton(this);
  m_taskLog->setObjectName(QStringLiteral("paTaskLog"));
  m_taskLog->setFlat(true);
  m_taskLog->setAutoDefault(false);
  m_taskLog->setToolTip(Tr("Log settings"));
  status->addWidget(m_taskLog);
  status->addSpacing(10);
  status->addWidget(m_lastBackupCaption);
  status->addSpacing(10);
  status->addWidget(m_lastBackup);
  status->addStretch(1);
  status->addWidget(m_sum);
  layout->addLayout(status, 2, 0, 1, 2);
  layout->setColumnStretch(0, 1);
  // Stays hidden until SetLastBackup brings a text, so the caption never stands alone.
  m_lastBackupCaption->hide();

  // clicked is used and not toggled, so a change of the tick by code does not count as a user's
  // choice.
  connect(m_win, &QRadioButton::clicked, this, &TDestPanel::WinChosen);
  connect(m_ftp, &QRadioButton::clicked, this, &TDestPanel::FtpChosen);
  // This one is raised by changes from code too, which is why Show and SetHistory block the
  // combo's signals.
  connect(m_combo, &QComboBox::editTextChanged, this, &TDestPanel::FolderEdited);
  connect(m_combo, QOverload<int>::of(&QComboBox::activated), this,
          &TDestPanel::FolderChosenFromList);
  connect(dir, &QPushButton::clicked, this, &TDestPanel::DirClicked);
  connect(volume, &QPushButton::clicked, this, &TDestPanel::VolumeClicked);
  connect(account, &QPushButton::clicked, this, &TDestPanel::AccountClicked);
  connect(placeholder, &QToolButton::clicked, this, &TDestPanel::PlaceholderClicked);
  connect(ftpButton, &QPushButton::clicked, this, &TDestPanel::FtpSettingsClicked);
  connect(m_start, &QPushButton::clicked, this, &TDestPanel::StartClicked);
  connect(m_taskLog, &QPushButton::clicked, this, &TDestPanel::TaskLogClicked);
  if (QLineEdit* edit = m_combo->lineEdit()) {
    edit->installEventFilter(this);
    // The field's standard menu is switched off; eventFilter opens the panel's own menu in its
    // place.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
  }
  // Covers right clicks on the combo outside the text field, which arrive as
  // customContextMenuRequested.
  m_combo->setContextMenuPolicy(Qt::CustomContextMenu);
  BuildComboMenu();
  setTabOrder(m_win, m_ftp);
  setTabOrder(m_ftp, m_combo);
}

// Builds the context menu shared by the text field and the rest of the combo. The actions keep a
// pointer to the combo's line edit, so the combo has to be editable before this runs and stay so
// afterwards.
void TDestPanel::BuildComboMenu() {
  m_comboMenu = new QMenu(this);
  m_comboMenu->setObjectName(QStringLiteral("pmComboBox"));
  QLineEdit* edit = m_combo->lineEdit();
  QAction* cut = m_comboMenu->addAction(Tr("Cut selected text"), edit, [this, edit] {
    edit->cut();
    // Sent after the edit, so that the report carries the text that remains in the field.
    Q_EMIT FolderEdited(edit->text());
  });
  QAction* copy = m_comboMenu->addAction(Tr("Copy selected text"), edit, &QLineEdit::copy);
  QAction* paste = m_comboMenu->addAction(Tr("Paste from clipboard"), edit, [this, edit] {
    edit->paste();
    Q_EMIT FolderEdited(edit->text());
  });
  QAction* remove = m_comboMenu->addAction(Tr("Delete selected text"), edit, [this, edit] {
    // Without a selection del() would remove the character after the caret; the action is
    // therefore disabled in that case.
    edit->del();
    Q_EMIT FolderEdited(edit->text());
  });
  m_comboMenu->addSeparator();
  m_comboMenu->addAction(Tr("Edit list ..."), this, &TDestPanel::EditListClicked);
  QAction* clear =
      m_comboMenu->addAction(Tr("Clear whole list"), this, &TDestPanel::ClearListClicked);
  // Selection and clipboard change between two openings, so the states are worked out each time
  // the menu is about to show.
  connect(m_comboMenu, &QMenu::aboutToShow, this, [=, this] {
    const bool selected = edit->hasSelectedText();
    cut->setEnabled(selected);
    copy->setEnabled(selected);
    remove->setEnabled(selected);
    paste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    clear->setEnabled(m_combo->count() > 1);
  });
  connect(m_combo, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_comboMenu->popup(m_combo->mapToGlobal(at)); });
}

// Watches the combo's line edit for focus, keys and right clicks. Focus and key events are only
// reported and still reach the field, because the base class lets them pass.
bool TDestPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_combo->lineEdit()) {
    switch (event->type()) {
      case QEvent::FocusIn:
        Q_EMIT FolderEntered();
        break;
      case QEvent::FocusOut:
        Q_EMIT FolderLeft(Caret());
        break;
      // The release is used because by then the key press has already changed the text and moved
      // the caret.
      case QEvent::KeyRelease:
        Q_EMIT FolderKeyUp(Caret());
        break;
      case QEvent::ContextMenu:
        m_comboMenu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        // True ends the event here, so that no second menu opens for the same click.
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TDestPanel::Show(const TDestinationDisplay& display, const QString& folder) {
  // The blockers last until the function returns and cover all changes to these three controls.
  const QSignalBlocker blockWin(m_win), blockFtp(m_ftp), blockCombo(m_combo);
  m_win->setChecked(!display.FtpPage);
  m_ftp->setChecked(display.FtpPage);
  m_pages->setCurrentIndex(display.FtpPage ? 1 : 0);
  // Setting the text moves the caret to the end, so an equal text is left alone; otherwise typing
  // in the middle of a path would jump.
  if (m_combo->currentText() != folder) m_combo->setEditText(folder);
  m_combo->setToolTip(display.Hint.isEmpty() ? Tr("Backup destination") : display.Hint);
  m_ftpText->setText(display.FtpText);
}

void TDestPanel::SetHistory(const QStringList& history) {
  const QSignalBlocker block(m_combo);
  // The text is saved before the list is replaced and put back afterwards, so a half-typed folder
  // survives a new history.
  const QString text = m_combo->currentText();
  m_combo->AssignList(history);
  m_combo->setEditText(text);
}

QString TDestPanel::FolderText() const { return m_combo->currentText(); }

void TDestPanel::SetLastBackup(const QString& text) {
  m_lastBackup->setText(text);
  // An empty text hides the caption along with the time.
  m_lastBackupCaption->setVisible(!text.isEmpty());
}

void TDestPanel::SetSummary(const QString& text) { m_sum->setText(text); }

void TDestPanel::SetTaskLog(const QString& text) { m_taskLog->setText(text); }

// Gives 0 when the combo has no line edit.
int TDestPanel::Caret() const {
  const QLineEdit* edit = m_combo->lineEdit();
  return edit ? edit->cursorPosition() : 0;
}
