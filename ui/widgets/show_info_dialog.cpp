/*
 * Builds and runs a small information window whose size follows from its text. The constructor
 * creates the children without a layout; prepare measures the text, places every child by hand,
 * fixes the size and moves the window, so it has to run before the window is shown. Execute does
 * both and records the window in g_current while it is open, which is how ShowInfoStatus reaches
 * it from elsewhere in the program. The free functions wrap this in a dialog on the stack.
 */
#include "ui/widgets/show_info_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "foundation/translate.h"
#include "ui/info_dialog_layout.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/message_icons.h"
#include "ui/widgets/screen_positions.h"

namespace {

constexpr int kDesignWidth = 330;
constexpr int kPictureSize = 32;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 28;

// Set by Execute while its window runs; it does not own the window.
TShowInfoDialog* g_current = nullptr;

}  // namespace

TShowInfoDialog::TShowInfoDialog(QWidget* parent)
    : TKvDialog(parent), m_defaultWidth(kDesignWidth) {
  setObjectName(QStringLiteral("ShowInfoDialog"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  m_top = new QWidget(this);
  m_top->setObjectName(QStringLiteral("paTop"));
  // The role takes effect only together with autoFillBackground: a plain child widget otherwise
  // paints no background of its own.
  m_top->setBackgroundRole(QPalette::Base);
  m_top->setAutoFillBackground(true);
  m_picture = new QLabel(m_top);
  m_picture->setObjectName(QStringLiteral("imgInfo"));
  m_picture->setPixmap(MessagePixmap(TMsgIcon::Information, kPictureSize, *this));
  m_picture->setGeometry(kInfoMargin, kInfoMargin, kPictureSize, kPictureSize);
  m_info = new QLabel(m_top);
  m_info->setObjectName(QStringLiteral("laInfo"));
  // Keeps characters such as "<" literal; QLabel would otherwise guess whether the text is markup.
  m_info->setTextFormat(Qt::PlainText);
  m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_status = new QLabel(m_top);
  m_status->setObjectName(QStringLiteral("laStatus"));
  m_status->setTextFormat(Qt::PlainText);
  m_status->hide();
  m_bottom = new QWidget(this);
  m_bottom->setObjectName(QStringLiteral("paBottom"));
  m_open = DialogButton(m_bottom, Tr("Control Panel"), "btOpen", false);
  m_open->setToolTip(Tr("Open Control Panel"));
  connect(m_open, &QPushButton::clicked, this, [this] { done(mrYes); });
  m_close = DialogButton(m_bottom, Tr("Close"), "btClose", true);
  connect(m_close, &QPushButton::clicked, this, [this] { done(mrCancel); });
  setWindowTitle(QString());
  finishSetup();
}

TShowInfoDialog::~TShowInfoDialog() {
  // Compared first, so that destroying a window that was only prepared leaves the entry of an open
  // one alone.
  if (g_current == this) g_current = nullptr;
}

void TShowInfoDialog::prepare(const QString& titel, const QString& infoText,
                              const QString& buttonText, const QPoint& pos, bool bottomRight,
                              bool showDesktopBtn, bool showStatus) {
  setWindowTitle(titel);
  QString text = infoText;
  // A "\r" left at the line ends would be measured and shown with the text.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  m_info->setText(text);
  const QFontMetrics fm = m_info->fontMetrics();
  TInfoTextMetrics m;
  const QStringList lines = text.split(QLatin1Char('\n'));
  // "a\nb" gives 2 lines; an empty text still counts as 1, since split returns one empty string.
  m.Lines = static_cast<int>(lines.size());
  for (const QString& line : lines)
    m.WidestLine = std::max(m.WidestLine, fm.horizontalAdvance(line));
  // A line takes 1.2 times the font's height: 15 pixels give 18, and 16 give 19.2, rounded to 19.
  m.LineHeight = static_cast<int>(std::lround(fm.height() * 12.0 / 10.0));
  // The text starts right of the picture, with one margin before the picture and one after it.
  m.TextTopLeft = QPoint(2 * kInfoMargin + kPictureSize, kInfoMargin);
  m.DefaultWidth = m_defaultWidth;
  m.StatusLine = showStatus;
  const QSize client = InfoDialogClientSize(m);
  const int textHeight = InfoTextHeight(m);
  const int topHeight = client.height() - kInfoButtonPanelHeight;
  m_top->setGeometry(0, 0, client.width(), topHeight);
  m_info->setGeometry(m.TextTopLeft.x(), m.TextTopLeft.y(),
                      client.width() - m.TextTopLeft.x() - kInfoMargin, textHeight);
  // The status line begins where the text ends and is one line high; m.StatusLine tells the size
  // calculation about it.
  m_status->setGeometry(m.TextTopLeft.x(), m.TextTopLeft.y() + textHeight,
                        client.width() - m.TextTopLeft.x() - kInfoMargin, m.LineHeight);
  m_status->hide();
  m_bottom->setGeometry(0, topHeight, client.width(), kInfoButtonPanelHeight);
  const int buttonTop = (kInfoButtonPanelHeight - kButtonHeight) / 2;
  const int closeLeft = client.width() - kInfoMargin - kButtonWidth;
  m_close->setGeometry(closeLeft, buttonTop, kButtonWidth, kButtonHeight);
  // Has to come before the size hint is read, because the hint depends on the caption.
  if (!buttonText.isEmpty()) m_open->setText(buttonText);
  // The button grows to the left for a long caption: a hint of 140 gives 140, a hint of 90 stays
  // at 110.
  const int openWidth = std::max(kButtonWidth, m_open->sizeHint().width());
  m_open->setGeometry(closeLeft - kInfoMargin - openWidth, buttonTop, openWidth, kButtonHeight);
  m_open->setVisible(showDesktopBtn);
  setFixedSize(client);
  // Done before the window is shown, because Qt hides a visible window when its flags change.
  if (showStatus) setWindowFlag(Qt::WindowStaysOnTopHint, true);
  QList<QRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas << s->availableGeometry();
  const QScreen* primary = QGuiApplication::primaryScreen();
  // The work areas leave out taskbars, while this is the whole primary screen; it is an empty
  // rectangle when there is none.
  const QRect screen = primary ? primary->geometry() : QRect();
  // The frame is not known before the first show; the title bar's height is added by
  // the window manager and stays within the margins kept from the edges.
  move(InfoDialogPosition(areas, screen, client, pos, bottomRight));
  m_close->setFocus();
}

int TShowInfoDialog::Execute(const QString& titel, const QString& infoText,
                             const QString& buttonText, const QPoint& pos, bool bottomRight,
                             bool showDesktopBtn, bool showStatus) {
  prepare(titel, infoText, buttonText, pos, bottomRight, showDesktopBtn, showStatus);
  g_current = this;
  const int result = exec();
  g_current = nullptr;
  // Whatever else ended the window, such as Escape, is reported as mrCancel.
  return result == mrYes ? mrYes : mrCancel;
}

void TShowInfoDialog::ShowStatus(const QString& status) {
  m_status->setText(status);
  m_status->show();
  // Paints at once, so the status is seen even if the caller does not return to the event loop
  // soon.
  m_status->repaint();
}

TShowInfoDialog* TShowInfoDialog::Current() { return g_current; }

void TShowInfoDialog::showEvent(QShowEvent* event) {
  TKvDialog::showEvent(event);
  // Brought to the front as a whole, also when it opens from the notification area.
  raise();
  activateWindow();
}

int ShowInfoDialog(const QString& titel, const QString& infoText, const QString& buttonText,
                   const QPoint& pos, bool bottomRight, bool showDesktopBtn) {
  TShowInfoDialog dialog;
  return dialog.Execute(titel, infoText, buttonText, pos, bottomRight, showDesktopBtn);
}

bool ShowInfoDialog(const QString& titel, const QString& infoText, const QPoint& pos,
                    bool bottomRight, bool showDesktopBtn, bool showStat) {
  TShowInfoDialog dialog;
  // The empty caption makes prepare keep "Control Panel" on the second button.
  return dialog.Execute(titel, infoText, QString(), pos, bottomRight, showDesktopBtn, showStat) ==
         mrYes;
}

void ShowInfoStatus(const QString& status) {
  if (g_current) g_current->ShowStatus(status);
}

QPoint TrayInfoAnchor() {
  const QScreen* screen = QGuiApplication::screenAt(GetCursorPoint());
  // screenAt finds nothing when the point lies on no screen; the primary screen then stands in,
  // and 800 x 600 if there is none either.
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  return InfoAnchor(GetTaskbarPos().edge, area);
}
