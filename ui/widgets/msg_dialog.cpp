/*
 * Runs the message dialog in two stages: prepare() turns the type into buttons, sign, time-out and
 * size while the dialog is hidden, then Execute() runs it modally. Button clicks, the timer,
 * closing keys and reject() end in done() with a modal result. prepare() sets m_runTimer, which
 * showEvent() uses to start the countdown and keyPressEvent() to let a key close the dialog. The
 * free functions go through ShowMsgDialog(), and the Boolean ones compare its result with the one
 * answer they ask about.
 */
#include "ui/widgets/msg_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "ui/dialog_texts.h"
#include "ui/text_measure.h"
#include "ui/widgets/glyph_icons.h"
#include "ui/widgets/message_icons.h"

namespace {

// Design sizes: a minimum; buttons grow to their translated captions.
constexpr int kSideButtonWidth = 87;
constexpr int kCloseButtonWidth = 112;
constexpr int kButtonSpacing = 3;
constexpr int kIconSize = 32;

// The close button's cross follows the palette; the other glyphs are coloured pictures
// that read on either look.
QIcon GlyphOf(const QStyle& style, TButtonGlyph glyph) {
  switch (glyph) {
    case TButtonGlyph::Close:
      return GlyphIcon(TGlyph::kClose);
    case TButtonGlyph::Cancel:
      return style.standardIcon(QStyle::SP_DialogCancelButton);
    case TButtonGlyph::Yes:
      return style.standardIcon(QStyle::SP_DialogYesButton);
    case TButtonGlyph::No:
      return style.standardIcon(QStyle::SP_DialogNoButton);
    case TButtonGlyph::Retry:
      return style.standardIcon(QStyle::SP_BrowserReload);
  }
  // A glyph without a case gets a null icon, so its button shows the caption alone.
  return {};
}

}  // namespace

TShowMsgDialog::TShowMsgDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ShowMsgDialog"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  m_icon = new QLabel(this);
  m_icon->setObjectName(QStringLiteral("imgIcon"));
  m_icon->setGeometry(5, 15, kIconSize, kIconSize);
  m_info = new QLabel(this);
  m_info->setObjectName(QStringLiteral("stInfo"));
  m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Plain text keeps a message that contains angle brackets from being read as HTML.
  m_info->setTextFormat(Qt::PlainText);
  const char* names[] = {"btLeft", "btCenter", "btClose"};
  for (int i = 0; i < 3; ++i) {
    m_buttons[i] = new QPushButton(this);
    m_buttons[i]->setObjectName(QString::fromLatin1(names[i]));
    // With autoDefault on, QDialog would let a button act as the default even where the type names
    // none, and Enter would press it.
    m_buttons[i]->setAutoDefault(false);
  }
  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer"));
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, [this] { done(mrCancel); });
  finishSetup();
  // The message takes the focus, so that no button is pressed by Enter unless it is
  // the default, and a screen reader reads the text first.
  m_info->setFocusPolicy(Qt::StrongFocus);
}

// May be called again on the same dialog: each call resets the buttons, the timer interval and the
// size. An empty text returns before anything is changed.
bool TShowMsgDialog::prepare(const QPoint& pos, const QString& text, int delay, TMsgDialogType type,
                             TMsgDlgBtn defaultButton, TDefaultMonitor) {
  if (text.isEmpty()) return false;
  const TMsgDialogSpec spec = MsgDialogSpec(type, defaultButton);
  const bool custom = type == TMsgDialogType::mdtCustom;
  // The buttons fill the slots from the right: the last one is always btClose.
  const int first = 3 - static_cast<int>(spec.buttons.size());
  // Cleared first, so that a type without buttons leaves Esc nothing to press.
  m_cancel = nullptr;
  for (int slot = 0; slot < 3; ++slot) {
    QPushButton* b = m_buttons[slot];
    // Drops the click connection of an earlier prepare(), which would otherwise still call done()
    // with the old result.
    b->disconnect(this);
    b->setDefault(false);
    b->setVisible(slot >= first);
    // With two buttons first is 1: btLeft stays hidden, buttons[0] goes to btCenter and buttons[1]
    // to btClose. With none, first is 3 and all slots are hidden.
    if (slot < first) continue;
    const TMsgButton& spec_b = spec.buttons[static_cast<std::size_t>(slot - first)];
    b->setText(DlgTr(spec_b.caption));
    b->setIcon(GlyphOf(*style(), spec_b.glyph));
    b->setDefault(spec_b.isDefault);
    connect(b, &QPushButton::clicked, this, [this, r = spec_b.result] { done(r); });
    // Esc presses the rightmost button whatever it says, so in a plain Yes/No question it answers
    // No.
    if (slot == 2) m_cancel = b;
  }
  m_icon->setVisible(!custom);
  m_icon->setPixmap(MessagePixmap(spec.icon, kIconSize, *this));
  // The interval depends on the type as well as on delay: a custom dialog is timed even with a
  // delay of 0.
  const int interval = MsgDialogInterval(type, delay, text.size());
  m_runTimer = interval > 0;
  m_timer->setInterval(interval);
  // A timed dialog is titled Information whatever its type, an error included.
  setWindowTitle(DlgTr(m_runTimer ? DlgText("Information") : spec.caption));
  // The size comes from the captions, icons and visibility set above, and placing the dialog
  // inside the work area needs that size, so this order must stay.
  layOut(text, custom);
  placeAt(pos);
  m_info->setFocus();
  return true;
}

// Measures the text and the button row, fixes the client size, then sets the label and buttons by
// hand, as no Qt layout is involved.
void TShowMsgDialog::layOut(const QString& text, bool custom) {
  m_info->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  const QFontMetrics fm(m_info->font());
  const int textWidth =
      MaxLineWidth(text, [&](const QString& line) { return fm.horizontalAdvance(line); });
  const QSize textSize(textWidth + 2, fm.height() * LineCount(text));
  // The row counts btCenter even where it is hidden, so that a one-button message is
  // as wide as a question.
  const int widths[] = {kSideButtonWidth, kSideButtonWidth, kCloseButtonWidth};
  int row = 0;
  int buttonHeight = 32;
  int w[3];
  for (int i = 0; i < 3; ++i) {
    w[i] = std::max(widths[i], m_buttons[i]->sizeHint().width());
    buttonHeight = std::max(buttonHeight, m_buttons[i]->sizeHint().height());
    // isVisibleTo() is asked because the dialog itself is not shown yet and isVisible() would be
    // false. At the minimum widths the row is 87 + 112 = 199 for one or two buttons and 286 for
    // three.
    if (i > 0 || m_buttons[0]->isVisibleTo(this)) row += w[i];
  }
  TMsgDialogMetrics metrics;
  metrics.buttonHeight = buttonHeight;
  const QSize client = MsgDialogClientSize(textSize, row, custom, metrics);
  setFixedSize(client);
  // The label takes at least the height of its text, and more when the client area leaves room
  // above the buttons.
  m_info->setGeometry(metrics.textLeft, metrics.textTop,
                      client.width() - metrics.textLeft - 2 * metrics.textTop,
                      std::max(textSize.height(),
                               client.height() - metrics.textTop - 2 * metrics.gap - buttonHeight));
  // The buttons are placed from the right edge leftwards, so btClose keeps its corner however many
  // buttons are shown.
  int x = client.width() - metrics.gap / 2;
  const int y = client.height() - metrics.gap - buttonHeight;
  for (int i = 2; i >= 0; --i) {
    x -= w[i];
    m_buttons[i]->setGeometry(x, y, w[i], buttonHeight);
    x -= kButtonSpacing;
  }
}

int TShowMsgDialog::Execute(const QPoint& pos, const QString& text, int delay, TMsgDialogType type,
                            TMsgDlgBtn defaultButton, TDefaultMonitor monitor) {
  if (!prepare(pos, text, delay, type, defaultButton, monitor)) return mrNone;
  const int result = exec();
  // A button may have closed the dialog before the time-out; the timer must not fire done()
  // afterwards.
  m_timer->stop();
  return result;
}

void TShowMsgDialog::showEvent(QShowEvent* event) {
  TKvDialog::showEvent(event);
  // The countdown begins when the dialog appears, so time spent between prepare() and showing it
  // does not count.
  if (m_runTimer) m_timer->start();
}

// The order of the tests matters: in a timed dialog Esc closes like any other key and never
// reaches the button it would press otherwise.
void TShowMsgDialog::keyPressEvent(QKeyEvent* event) {
  if (m_runTimer || event->key() == Qt::Key_F11) {
    done(mrCancel);
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Esc is used up here even when there is no button to press, so QDialog does not handle it as
    // well.
    if (m_cancel != nullptr && m_cancel->isVisible()) m_cancel->click();
    return;
  }
  TKvDialog::keyPressEvent(event);
}

// QDialog sends the close box here. Its own reject() would end with 0, which is mrNone and would
// look like an empty text.
void TShowMsgDialog::reject() { done(mrCancel); }

int ShowMsgDialog(const QPoint& pos, const QString& text, int delay, TMsgDialogType type,
                  TMsgDlgBtn defaultButton, TDefaultMonitor monitor) {
  if (text.isEmpty()) return mrNone;
  TShowMsgDialog dialog;
  return dialog.Execute(pos, text, delay, type, defaultButton, monitor);
}

int MsgDialog(const QString& text, TMsgDialogType type) {
  return ShowMsgDialog(DefaultPos, text, 0, type, TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm);
}
int ErrorMsg(const QString& text, int delay) {
  return ShowMsgDialog(DefaultPos, text, delay, TMsgDialogType::mdtError, TMsgDlgBtn::mbYes,
                       TDefaultMonitor::dmActiveForm);
}
int ErrorMsgAt(const QPoint& pos, const QString& text, TDefaultMonitor monitor) {
  return ShowMsgDialog(pos, text, 0, TMsgDialogType::mdtError, TMsgDlgBtn::mbCancel, monitor);
}
int InfoMsg(const QString& text, int delay) {
  return ShowMsgDialog(DefaultPos, text, delay, TMsgDialogType::mdtInformation, TMsgDlgBtn::mbYes,
                       TDefaultMonitor::dmActiveForm);
}
int InfoMsgAt(const QPoint& pos, const QString& text, TDefaultMonitor monitor) {
  return ShowMsgDialog(pos, text, 0, TMsgDialogType::mdtInformation, TMsgDlgBtn::mbCancel, monitor);
}
bool ConfirmMsg(const QString& text) {
  return ConfirmMsgAt(DefaultPos, text, TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm);
}
// Only mrYes confirms: No, the close box, F11 and an empty text all give false.
bool ConfirmMsgAt(const QPoint& pos, const QString& text, TMsgDlgBtn defaultButton,
                  TDefaultMonitor monitor) {
  return ShowMsgDialog(pos, text, 0, TMsgDialogType::mdtConfirm, defaultButton, monitor) == mrYes;
}
// The close box and F11 also give mrCancel and so count as a stop, while an empty text gives false
// and the action goes on.
bool ConfirmCancelMsg(const QString& text) {
  return ShowMsgDialog(DefaultPos, text, 0, TMsgDialogType::mdtConfirmCancel, TMsgDlgBtn::mbYes,
                       TDefaultMonitor::dmActiveForm) == mrCancel;
}
// The affirmative button of this type returns mrOk, not mrYes, although it is chosen as default
// with mbYes.
bool ConfirmErrorMsgAt(const QPoint& pos, const QString& text, TMsgDlgBtn defaultButton,
                       TDefaultMonitor monitor) {
  return ShowMsgDialog(pos, text, 0, TMsgDialogType::mdtConfirmError, defaultButton, monitor) ==
         mrOk;
}
// mbYes makes neither button of the retry question the default, so Enter on the message does
// nothing and Retry has to be chosen on purpose.
bool ConfirmRetryMsg(const QString& text) {
  return ConfirmRetryMsgAt(DefaultPos, text, TMsgDlgBtn::mbYes, TDefaultMonitor::dmActiveForm);
}
bool ConfirmRetryMsgAt(const QPoint& pos, const QString& text, TMsgDlgBtn defaultButton,
                       TDefaultMonitor monitor) {
  return ShowMsgDialog(pos, text, 0, TMsgDialogType::mdtConfirmRetry, defaultButton, monitor) ==
         mrRetry;
}
// Hands back the raw result, because No and Cancel mean different things here. An empty text gives
// mrNone, which callers have to expect too.
int ConfirmYesNoMsgAt(const QPoint& pos, const QString& text, TMsgDlgBtn defaultButton,
                      TDefaultMonitor monitor) {
  return ShowMsgDialog(pos, text, 0, TMsgDialogType::mdtConfirmYesNo, defaultButton, monitor);
}
