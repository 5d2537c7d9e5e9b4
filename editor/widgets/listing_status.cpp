/*
 * Mirrors the busy state of a folder list model in a label and a Stop button. Each BusyChanged
 * runs Show, which combines Busy() with the remembered stop; the model is held by reference and
 * must outlive the widget.
 */
#include "editor/widgets/listing_status.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "editor/widgets/folder_list_model.h"
#include "foundation/translate.h"

TListingStatus::TListingStatus(TFolderListModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  m_text = new QLabel(this);
  m_text->setObjectName(QStringLiteral("lbListing"));
  m_stop = new QPushButton(Tr("S&top"), this);
  m_stop->setObjectName(QStringLiteral("btStopListing"));
  m_stop->setAutoDefault(false);
  row->addWidget(m_text, 1);
  row->addWidget(m_stop);
  connect(m_stop, &QPushButton::clicked, this, [this] {
    // Set before Cancel, so a BusyChanged sent from inside that call already finds it.
    m_stopped = true;
    m_model.Cancel();
  });
  connect(&m_model, &TFolderListModel::BusyChanged, this, &TListingStatus::Show);
  Show();
}

void TListingStatus::Show() {
  // A new read forgets the earlier stop.
  if (m_model.Busy()) m_stopped = false;
  m_text->setText(m_model.Busy() ? Tr("Reading directory ...")
                  : m_stopped    ? Tr("Reading was stopped.")
                                 : QString());
  m_stop->setVisible(m_model.Busy());
}
