/*
 * Lays out the whole preview dialog in its constructor: two labels, a tree view over a model made
 * from the given preview, and a Close button. Nothing is refreshed later, so the dialog shows the
 * preview as it was when handed over.
 */
#include "restore-program/widgets/file_preview_dialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "foundation/translate.h"
#include "restore-program/widgets/preview_model.h"

TFilePreviewDialog::TFilePreviewDialog(const QString& base, const QString& summary,
                                       TRestorePreview preview, QWidget* parent)
    : TKvDialog(parent) {
  setObjectName(QStringLiteral("FilePreview"));
  setWindowTitle(Tr("Files selected for restore"));
  auto* layout = new QVBoxLayout(this);
  auto* baseLabel = new QLabel(base, this);
  baseLabel->setObjectName(QStringLiteral("laBase"));
  baseLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* summaryLabel = new QLabel(summary, this);
  summaryLabel->setObjectName(QStringLiteral("laSummary"));
  m_list = new QTreeView(this);
  m_list->setObjectName(QStringLiteral("lvPreview"));
  m_list->setRootIsDecorated(false);
  // Lets the view work out row positions from one height, which keeps long previews quick.
  m_list->setUniformRowHeights(true);
  m_list->setAccessibleName(Tr("Files selected for restore"));
  // The preview came by value and is moved on into the model, which belongs to the dialog and goes
  // with it.
  m_list->setModel(new TPreviewModel(std::move(preview), this));
  m_list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  // Only column 0 takes the spare width.
  m_list->header()->setStretchLastSection(false);
  layout->addWidget(baseLabel);
  layout->addWidget(summaryLabel);
  layout->addWidget(m_list, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ResultButton(this, Tr("&Close"), "btClose", true, QDialog::Accepted));
  layout->addLayout(buttons);
  resize(640, 460);
  finishSetup();
}
