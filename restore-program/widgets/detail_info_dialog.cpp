/*
 * Builds a message dialog whose detail list can be folded away. The constructor lays out the
 * widgets once, Prepare fills them for one message, and Execute prepares the dialog and then runs
 * it modally. Both Prepare and the button go through btDetailsClick, which alone shows or hides
 * the list and fixes the dialog's height to match.
 */
#include "restore-program/widgets/detail_info_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "ui/widgets/message_icons.h"

namespace {

constexpr int kListHeight = 94;  // the unfolded list's height at 96 pixels per inch

}  // namespace

TDetailInfoDialog::TDetailInfoDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("DetailInfoDialog"));
  setWindowTitle(Tr("Information"));
  auto* layout = new QVBoxLayout(this);
  m_top = new QWidget(this);
  auto* top = new QHBoxLayout(m_top);
  m_icon = new QLabel(m_top);
  m_icon->setAlignment(Qt::AlignTop);
  m_info = new QLabel(m_top);
  m_info->setObjectName(QStringLiteral("laInfo"));
  m_info->setWordWrap(true);
  m_info->setMinimumWidth(380);
  m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* buttons = new QVBoxLayout;
  m_details = DialogButton(m_top, Tr("&Details"), "btDetails", false);
  m_details->setCheckable(true);
  QPushButton* ok = ResultButton(this, Tr("OK"), "btOk", true, QDialog::Accepted);
  buttons->addWidget(ok);
  buttons->addWidget(m_details);
  buttons->addStretch(1);
  top->addWidget(m_icon);
  top->addWidget(m_info, 1);
  top->addLayout(buttons);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("lbDetails"));
  m_list->setAccessibleName(Tr("Details"));
  layout->addWidget(m_top);
  layout->addWidget(m_list, 1);
  connect(m_details, &QPushButton::clicked, this, [this] { btDetailsClick(); });
  finishSetup();
}

void TDetailInfoDialog::Prepare(const QPoint& pos, const QString& title, const QString& info,
                                TInfoIcon icon, const QStringList& details) {
  setWindowTitle(title.isEmpty() ? Tr("Information") : title);
  m_icon->setPixmap(MessagePixmap(
      icon == TInfoIcon::iiError ? TMsgIcon::Error : TMsgIcon::Information, 32, *this));
  m_info->setText(info);
  m_list->clear();
  m_list->addItems(details);
  // Set to true so that the toggle on the next line turns it to false: each message starts folded,
  // even after one that was left unfolded, and the height is worked out for the new text.
  m_showDetails = true;
  btDetailsClick();
  // Comes after the fold, so that the dialog already has its new height when it is placed.
  placeAt(pos);
}

int TDetailInfoDialog::Execute(const QPoint& pos, const QString& title, const QString& info,
                               TInfoIcon icon, const QStringList& details) {
  Prepare(pos, title, info, icon, details);
  return exec();
}

void TDetailInfoDialog::btDetailsClick() {
  m_showDetails = !m_showDetails;
  // A click has already toggled the checkable button, but the call from Prepare has not; setting
  // it from m_showDetails keeps both in step. setChecked does not emit clicked, so this does not
  // call itself.
  m_details->setChecked(m_showDetails);
  m_details->setIcon(
      style()->standardIcon(m_showDetails ? QStyle::SP_ArrowUp : QStyle::SP_ArrowDown));
  m_list->setVisible(m_showDetails);
  // The layout has to take in the changed text and visibility before its sizes are read below.
  layout()->activate();
  const int height = m_top->sizeHint().height() + layout()->contentsMargins().top() +
                     layout()->contentsMargins().bottom();
  // At 96 pixels per inch the list gets 94 pixels, at 144 it gets 94 * 144 / 96 = 141. Folded, the
  // spacing above the list goes too, which brings back the former height.
  const int listHeight = m_showDetails ? layout()->spacing() + kListHeight * logicalDpiY() / 96 : 0;
  setFixedHeight(height + listHeight);
}

void ShowDetailInfo(const QPoint& pos, const QString& title, const QString& info,
                    const QStringList& details, TInfoIcon icon) {
  TDetailInfoDialog dialog(QApplication::activeWindow());
  dialog.Execute(pos, title, info, icon, details);
}
