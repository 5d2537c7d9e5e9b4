/*
 * Shows a summary of a backup task and returns the user's choice. ShowStartDialog creates the
 * window and calls Execute, which checks that the task file exists, has Prepare fill the widgets
 * from a TStartView, centres the window and runs it. Prepare also computes the fixed height, so
 * the texts must be set before it measures. ShowTaskName runs again on each resize and show,
 * because the shortened name depends on the label's current width.
 */
#include "editor/widgets/start_dialog.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "editor/widgets/start_pictures.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/drawn_icon.h"
#include "ui/widgets/msg_dialog.h"

namespace {

// The status row's pictures are small pictures, drawn at the screen's device pixels.
constexpr int kPictureSize = 16;

void ShowPicture(QLabel* label, const QIcon& picture) {
  label->setPixmap(DrawnPixmap(picture, kPictureSize, *label));
}

QLabel* StatusImage(QWidget* parent, const char* name, const QString& hint, TStartPicture picture) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setToolTip(hint);
  ShowPicture(label, StartPicture(picture));
  // Pictures start hidden and take no room in the row; Prepare shows those that apply to the task.
  label->hide();
  return label;
}

QLabel* InfoLabel(QWidget* parent, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

TStartDialog::TStartDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("StartDialog"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);

  m_top = new QWidget(this);
  m_top->setObjectName(QStringLiteral("paTop"));
  auto* top = new QVBoxLayout(m_top);
  top->setContentsMargins(0, 0, 0, 0);
  top->addWidget(new QLabel(Tr("Backup task:"), m_top));
  auto* row = new QWidget(m_top);
  row->setObjectName(QStringLiteral("paBackupName"));
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  m_name = InfoLabel(row, "lblTaskName");
  QFont bold = m_name->font();
  bold.setBold(true);
  m_name->setFont(bold);
  // The name is shortened to the room the row leaves it, not the other way round.
  m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  rowLayout->addWidget(m_name, 1);
  // This picture and the empty hint are only a start: Prepare replaces both before it shows the
  // label. The same holds for m_auto.
  m_process = StatusImage(row, "imgMode", QString(), TStartPicture::kLockedDrive);
  m_security = StatusImage(row, "imgSec", Tr("Security copies"), TStartPicture::kCopies);
  m_mail = StatusImage(row, "imgMail", Tr("Send mail after backup"), TStartPicture::kMail);
  m_scheduler = StatusImage(row, "imgSched", Tr("Triggered by a systemd user timer"),
                            TStartPicture::kCalendar);
  m_auto = StatusImage(row, "imgAuto", QString(), TStartPicture::kRunning);
  m_exec = StatusImage(row, "imgExec", Tr("External programs"), TStartPicture::kComputer);
  for (QLabel* image : {m_process, m_security, m_mail, m_scheduler, m_auto, m_exec})
    rowLayout->addWidget(image);
  top->addWidget(row);
  layout->addWidget(m_top);

  m_note = new QPlainTextEdit(this);
  m_note->setObjectName(QStringLiteral("memNote"));
  m_note->setReadOnly(true);
  m_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(m_note);

  m_info = new QWidget(this);
  m_info->setObjectName(QStringLiteral("paInfo"));
  auto* info = new QVBoxLayout(m_info);
  info->setContentsMargins(0, 0, 0, 0);
  m_lastBackup = InfoLabel(m_info, "laLastBuTime");
  info->addWidget(m_lastBackup);
  auto* destRow = new QHBoxLayout;
  auto* destLabel = new QLabel(Tr("Destination:"), m_info);
  m_destination = new QLineEdit(m_info);
  m_destination->setObjectName(QStringLiteral("edBuDest"));
  m_destination->setReadOnly(true);
  destLabel->setBuddy(m_destination);
  destRow->addWidget(destLabel);
  destRow->addWidget(m_destination, 1);
  info->addLayout(destRow);
  m_method = InfoLabel(m_info, "laBuMethod");
  m_mode = InfoLabel(m_info, "laBuSync");
  info->addWidget(m_method);
  info->addWidget(m_mode);
  layout->addWidget(m_info);

  m_buttons = new QWidget(this);
  m_buttons->setObjectName(QStringLiteral("paButtons"));
  auto* buttons = new QHBoxLayout(m_buttons);
  buttons->setContentsMargins(0, 0, 0, 0);
  // The last argument is the button's result, by which the caller of Execute tells the choices
  // apart.
  buttons->addWidget(ResultButton(this, Tr("&Start backup"), "StartBtn", true, mrOk));
  buttons->addWidget(ResultButton(this, Tr("&Edit"), "EditBtn", false, mrYes));
  buttons->addWidget(ResultButton(this, Tr("Control &Panel"), "PanelBtn", false, mrNo));
  buttons->addWidget(ResultButton(this, Tr("Cancel"), "CancelBtn", false, mrCancel));
  layout->addWidget(m_buttons);
  finishSetup();
}

void TStartDialog::Prepare(const QString& title, const QString& taskName, const TStartView& view) {
  setWindowTitle(title);
  m_taskName = taskName;
  m_process->setVisible(view.process != TStartImage::kNone);
  // Picture and hint are set only for a label that is shown; a hidden one keeps its old ones
  // unseen.
  if (view.process != TStartImage::kNone) {
    ShowPicture(m_process, StartImagePicture(view.process));
    m_process->setToolTip(view.processHint);
  }
  m_auto->setVisible(view.schedule != TStartImage::kNone);
  if (view.schedule != TStartImage::kNone) {
    ShowPicture(m_auto, StartImagePicture(view.schedule));
    m_auto->setToolTip(view.scheduleHint);
  }
  m_scheduler->hide();
  m_exec->setVisible(view.external);
  m_mail->setVisible(view.mail);
  m_security->setVisible(view.security);
  m_destination->setText(view.destination);
  m_destination->setPlaceholderText(Tr("Destination:") + u' ' + view.destination);
  m_destination->setToolTip(view.destinationTip);
  // setText leaves the cursor at the end, which would scroll a long destination to its tail;
  // position 0 shows its beginning.
  m_destination->setCursorPosition(0);
  m_method->setText(view.method);
  m_mode->setText(view.mode);
  m_lastBackup->setText(view.lastBackup);
  m_note->setPlainText(view.noteLines.join(u'\n'));
  m_note->setVisible(!view.noteLines.isEmpty());
  // The height follows the note: none hides the memo, each line adds its height.
  const QFontMetrics metrics(m_note->font());
  // The height of everything but the note. Four visible widgets have three gaps between them,
  // three have two. With hints of 50, 90 and 30, margins of 9 and spacing of 6 this gives 206 with
  // a note and 200 without.
  const int panels = m_top->sizeHint().height() + m_info->sizeHint().height() +
                     m_buttons->sizeHint().height() + layout()->contentsMargins().top() +
                     layout()->contentsMargins().bottom() +
                     layout()->spacing() * (view.noteLines.isEmpty() ? 2 : 3);
  // 96 dpi counts as scale 1. At 120 dpi the scale is 1.25, so the minimum width of 420 becomes
  // 525.
  const double scale = logicalDpiY() / 96.0;
  const int height =
      StartDialogHeight(panels, static_cast<int>(view.noteLines.size()), metrics.height(), scale);
  // The note gets what the panels leave, less a small reserve: at scale 1, a height of 300 with
  // panels of 206 leaves it 89.
  m_note->setFixedHeight(height - panels - static_cast<int>(5 * scale));
  // Only the height is fixed; the width can still change, which is why resizeEvent has to shorten
  // the name anew.
  setFixedHeight(height);
  resize(std::max(sizeHint().width(), static_cast<int>(420 * scale)), height);
  // Layouts are otherwise applied later; activating now gives m_name its width before ShowTaskName
  // measures it.
  layout()->activate();
  ShowTaskName();
}

void TStartDialog::resizeEvent(QResizeEvent* event) {
  TKvDialog::resizeEvent(event);
  ShowTaskName();
}

void TStartDialog::showEvent(QShowEvent* event) {
  TKvDialog::showEvent(event);
  // Prepare may have run while the window was still hidden, so the layout is settled once more
  // before the name is measured.
  layout()->activate();
  ShowTaskName();
}

void TStartDialog::ShowTaskName() {
  // The file name, shortened with an ellipsis to the label's width in its bold font.
  const QFontMetrics metrics(m_name->font());
  // Starts from m_taskName, not from the label's text, which may already be shortened and could
  // not grow back. Cutting in the middle keeps both the start of the path and the file name's end.
  // The minimum of 50 keeps a label that has no real width yet from showing little more than the
  // ellipsis.
  m_name->setText(metrics.elidedText(m_taskName, Qt::ElideMiddle, std::max(m_name->width(), 50)));
  m_name->setToolTip(m_taskName);
}

int TStartDialog::Execute(const QString& title, const QString& taskName,
                          const QString& settingsFile) {
  // A missing file ends here with the same result as a cancel, before anything is read or shown.
  if (!QFileInfo::exists(taskName)) {
    ErrorMsg(QStringLiteral("Korvane\r\n") +
             SafeFormat(Tr("File\r\n\"%s\"\r\nnot found!"), taskName));
    return mrCancel;
  }
  Prepare(title, taskName, ReadStartView(taskName, settingsFile));
  // It opens in the centre of the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // This has to follow Prepare, which sets the size being centred. move() places the frame's
    // corner, hence the frame geometry.
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  const int result = exec();
  // Escape or closing the window ends exec() with QDialog::Rejected; mapping it to mrCancel gives
  // callers one value for every way of cancelling.
  return result == QDialog::Rejected ? mrCancel : result;
}

int ShowStartDialog(const QString& title, const QString& taskName, const QString& settingsFile) {
  TStartDialog dialog;
  return dialog.Execute(title, taskName, settingsFile);
}
