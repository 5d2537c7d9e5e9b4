/*
 * Builds a question dialog anew for each call: prepare creates the buttons, measures the texts,
 * lays everything out from top to bottom and sets tab order and focus; Execute then runs it
 * modally. The buttons record their choice in m_selection, which result() combines with the check
 * box into one number. The free functions wrap this in a dialog that lives for one call.
 */
#include "ui/widgets/select_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "foundation/system_info.h"
#include "ui/dialog_texts.h"
#include "ui/select_layout.h"
#include "ui/text_measure.h"
#include "ui/widgets/message_icons.h"

namespace {
constexpr int kDesignButtonWidth = 105;
constexpr int kCaptionTop = 10;
constexpr int kRowGap = 5;
}  // namespace

TSelectDialog::TSelectDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("SelectDialog"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  m_icon = new QLabel(this);
  m_icon->setObjectName(QStringLiteral("imgIcon"));
  m_icon->setGeometry(5, 15, 32, 32);
  m_caption = new QLabel(this);
  m_caption->setObjectName(QStringLiteral("stCaption"));
  m_caption->setTextFormat(Qt::PlainText);
  m_caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_option = new QCheckBox(this);
  m_option->setObjectName(QStringLiteral("cbOption"));
  finishSetup();
}

void TSelectDialog::prepare(const QPoint& pos, const QString& title, const QString& caption,
                            TMsgDlgType type, bool bold, const QStringList& answers,
                            const QString& option, int buttonWidth, int preSelection,
                            const QString& cancelCaption) {
  // A dialog may be prepared more than once, so the previous buttons go first. The selection
  // returns to -1, the answer that stands if the dialog is closed without a button.
  qDeleteAll(m_buttons);
  m_buttons.clear();
  m_selection = -1;
  setWindowTitle(title);
  QFont font = this->font();
  font.setBold(bold);
  m_caption->setFont(font);
  m_caption->setText(QString(caption).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  const QFontMetrics fm(font);
  const int questionWidth =
      MaxLineWidth(caption, [&](const QString& l) { return fm.horizontalAdvance(l); }) + 4;

  QStringList captions = answers;
  // The cancel caption is last in the list, so there is at least one button even without answers,
  // and front() and back() below are valid.
  captions << (cancelCaption.isEmpty() ? DlgTr("Cancel") : cancelCaption);
  int w = buttonWidth > 0 ? buttonWidth : kDesignButtonWidth;
  for (int i = 0; i < captions.size(); ++i) {
    auto* b = new QPushButton(captions[i], this);
    b->setObjectName(i + 1 < captions.size() ? QStringLiteral("btAnswer%1").arg(i)
                                             : QStringLiteral("btCancel"));
    // Captured by value in the handler, since i moves on. An answer carries its index, the cancel
    // button -1.
    const int tag = i + 1 < captions.size() ? i : -1;
    connect(b, &QPushButton::clicked, this, [this, tag] {
      m_selection = tag;
      done(tag < 0 ? QDialog::Rejected : QDialog::Accepted);
    });
    // All buttons share the widest width: if one caption needs 140, each button gets 140 instead
    // of the default 105.
    w = std::max(w, b->sizeHint().width());
    m_buttons << b;
  }
  // Leaves room for two lines of text, or more if the style asks for it.
  const int buttonHeight = std::max(2 * fm.height(), m_buttons.front()->sizeHint().height());
  const TSelectMetrics metrics;
  const int clientWidth = SelectClientWidth(questionWidth, w, metrics);
  const int lineHeight = fm.lineSpacing();
  m_caption->setGeometry(metrics.leftColumn, kCaptionTop,
                         std::max(questionWidth, clientWidth - metrics.leftColumn - metrics.gap),
                         metrics.gap + LineCount(caption) * lineHeight);
  // QRect::bottom() is the last row inside the rectangle, so + 1 gives the first row below it.
  int y = m_caption->geometry().bottom() + 1 + metrics.gap;
  m_option->setVisible(!option.isEmpty());
  m_option->setText(option);
  m_option->setChecked(SelectStartsTicked(preSelection));
  // Only a visible check box takes up height; otherwise the buttons start right below the
  // question.
  if (!option.isEmpty()) {
    const int optionWidth = clientWidth - metrics.leftColumn - 10;
    m_option->setGeometry(metrics.leftColumn, y - 5, optionWidth, m_option->sizeHint().height());
    y += m_option->height();
  }
  m_icon->setVisible(type != TMsgDlgType::mtCustom);
  m_icon->setPixmap(MessagePixmap(MsgIconOf(type), 32, *this));

  const int rowStep = buttonHeight + kRowGap;
  const QList<QPoint> at =
      SelectButtonPositions(static_cast<int>(m_buttons.size()), clientWidth, w, y, rowStep);
  for (int i = 0; i < m_buttons.size(); ++i)
    m_buttons[i]->setGeometry(QRect(at[i], QSize(w, buttonHeight)));
  // The last position belongs to the cancel button, so its row determines the height of the
  // dialog.
  setFixedSize(clientWidth, at.back().y() + rowStep + kRowGap);

  // Tab order: the question (under a screen reader) and the check box first there;
  // else the answers, the check box, the cancel button.
  const bool reader = IsScreenReaderActive();
  m_caption->setFocusPolicy(reader ? Qt::StrongFocus : Qt::NoFocus);
  QList<QWidget*> order;
  if (reader) order << m_caption << m_option;
  for (int i = 0; i + 1 < m_buttons.size(); ++i) order << m_buttons[i];
  if (!reader) order << m_option;
  order << m_buttons.back();
  // setTabOrder links two widgets at a time, so the whole order is built as a chain of neighbours.
  for (int i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
  // Under a screen reader no button is given the focus here, so that reading can begin with the
  // question.
  if (!reader)
    m_buttons[SelectFocusIndex(preSelection, static_cast<int>(answers.size()))]->setFocus();
  // Placed last, once the final size is set.
  placeAt(pos);
}

// Hides QDialog::result(), which tells only accepted from rejected and not which answer was
// pressed.
int TSelectDialog::result() const {
  if (m_selection < 0) return -1;
  // Asks isHidden() because the dialog is already closed here and isVisible() would be false for
  // every child. Answer 1 with the box ticked gives 257; a box that prepare hid adds nothing, even
  // if it is checked.
  return m_selection + (!m_option->isHidden() && m_option->isChecked() ? 256 : 0);
}

int TSelectDialog::Execute(const QPoint& pos, const QString& title, const QString& caption,
                           TMsgDlgType type, bool bold, const QStringList& answers,
                           const QString& option, int buttonWidth, int preSelection,
                           const QString& cancelCaption) {
  prepare(pos, title, caption, type, bold, answers, option, buttonWidth, preSelection,
          cancelCaption);
  // The return value isn't needed: Esc and the close box leave m_selection at the -1 set by
  // prepare.
  exec();
  return result();
}

int ShowSelectDialogAt(const QPoint& pos, const QString& title, const QString& caption,
                       TMsgDlgType type, bool bold, const QStringList& answers,
                       const QString& option, int buttonWidth, int preSelection,
                       const QString& cancelCaption) {
  TSelectDialog dialog;
  return dialog.Execute(pos, title, caption, type, bold, answers, option, buttonWidth, preSelection,
                        cancelCaption);
}

int ShowSelectDialog(const QString& title, const QString& caption, TMsgDlgType type, bool bold,
                     const QStringList& answers, const QString& option, int buttonWidth,
                     int preSelection, const QString& cancelCaption) {
  return ShowSelectDialogAt(DefaultPos, title, caption, type, bold, answers, option, buttonWidth,
                            preSelection, cancelCaption);
}
