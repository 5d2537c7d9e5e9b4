/*
 * Lets the user edit three texts, two program paths and an option line, and hands them back only
 * on OK. The constructor lays out a two-column grid with small helpers whose row numbers have to
 * fit together. Execute fills the fields through Prepare, runs the dialog and copies the trimmed
 * texts to the caller's variables. Browse changes only the field it was called for, so a path
 * chosen there is still dropped by Cancel.
 */
#include "tools/widgets/external_viewer_dialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "foundation/translate.h"

TExternalViewerDialog::TExternalViewerDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ExternalViewerDialog"));
  setWindowTitle(Tr("Select external programs"));
  auto* grid = new QGridLayout(this);
  // Takes two grid rows, the caption at row and the edit below it. field(3, ...) therefore fills
  // rows 3 and 4, and the next free row is 5. The buddy makes the caption's & shortcut jump to the
  // edit.
  const auto field = [this, grid](int row, const QString& label, const char* name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(360);
    auto* caption = new QLabel(label, this);
    caption->setBuddy(edit);
    grid->addWidget(caption, row, 0, 1, 2);
    grid->addWidget(edit, row + 1, 0);
    return edit;
  };
  const auto note = [this, grid](int row, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    grid->addWidget(label, row, 0, 1, 2);
  };
  m_viewer = field(0, Tr("External &viewer:"), "edViewer");
  note(2, Tr("Leave this field empty if you want to use the default file associations of the "
             "desktop."));
  m_compare = field(3, Tr("External &program for file comparison:"), "edCompare");
  note(5, Tr("You can use a file-comparison program to compare a saved file with the current "
             "version."));
  m_options = field(6, Tr("Command line &options for file comparison:"), "edOptions");
  // The row here is that of the edit itself, one below the row given to field: 1 for the viewer, 4
  // for the compare program.
  const auto browse = [this, grid](int row, QLineEdit* edit, const QString& title,
                                   const char* name) {
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setToolTip(title);
    grid->addWidget(button, row, 1);
    connect(button, &QToolButton::clicked, this, [this, edit, title] { Browse(edit, title); });
    return button;
  };
  QToolButton* viewerButton = browse(1, m_viewer, Tr("Select external file viewer"), "btViewer");
  QToolButton* compareButton =
      browse(4, m_compare, Tr("Select external file-comparison program"), "btCompare");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* ok = ResultButton(this, Tr("OK"), "OKBtn", true, QDialog::Accepted);
  QPushButton* cancel = ResultButton(this, Tr("Cancel"), "CancelBtn", false, QDialog::Rejected);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  // The options field, which has no note, ends at row 7, so the buttons go into row 8. Inserting a
  // field above means renumbering all rows below it.
  grid->addLayout(buttons, 8, 0, 1, 2);
  // Qt's default tab order is the order of creation, which would visit all three fields before the
  // browse buttons. The chain puts each button right after its field.
  setTabOrder(m_viewer, viewerButton);
  setTabOrder(viewerButton, m_compare);
  setTabOrder(m_compare, compareButton);
  setTabOrder(compareButton, m_options);
  setTabOrder(m_options, ok);
  setTabOrder(ok, cancel);
}

void TExternalViewerDialog::Prepare(const QString& viewProg, const QString& compProg,
                                    const QString& compOpt) {
  m_viewer->setText(viewProg);
  m_compare->setText(compProg);
  m_options->setText(compOpt);
  adjustSize();
}

// On Cancel the three references keep their values. Trimming turns a field holding only blanks
// into an empty one, which for the viewer selects the desktop's default. placeAt follows Prepare
// because that adjusts the size.
bool TExternalViewerDialog::Execute(QString& viewProg, QString& compProg, QString& compOpt) {
  Prepare(viewProg, compProg, compOpt);
  placeAt(DefaultPos);
  if (exec() != QDialog::Accepted) return false;
  viewProg = m_viewer->text().trimmed();
  compProg = m_compare->text().trimmed();
  compOpt = m_options->text().trimmed();
  return true;
}

// An empty field starts in the program's own folder. A bare name such as "viewer" is resolved
// against the working directory, so the search starts there. A cancelled file dialog returns an
// empty string and leaves the field as it was.
void TExternalViewerDialog::Browse(QLineEdit* edit, const QString& title) {
  const QString current = edit->text().trimmed();
  const QString start = current.isEmpty() ? QCoreApplication::applicationDirPath()
                                          : QFileInfo(current).absolutePath();
  const QString chosen =
      QFileDialog::getOpenFileName(this, title, start, Tr("Programs") + QStringLiteral(" (*)"));
  if (!chosen.isEmpty()) edit->setText(chosen);
}

bool ShowExternalViewerDialog(QString& viewProg, QString& compProg, QString& compOpt) {
  TExternalViewerDialog dialog;
  return dialog.Execute(viewProg, compProg, compOpt);
}
