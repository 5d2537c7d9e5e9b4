/*
 * Shows a log file as read-only text in a window of its own, with buttons that jump between
 * sections and errors and one that prints. ShowLogViewWindow creates the window, Load reads the
 * whole file and passes its bytes through DecodeLogText, and the window is shown only when that
 * worked. The jumps go through the loaded text line by line from the text cursor, which alone
 * remembers where the last jump ended.
 */
#include "backup/widgets/log_view_window.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <memory>
#include <QVBoxLayout>

#include "foundation/program_info.h"
#include "foundation/translate.h"
#include "ui/widgets/kv_dialog.h"

namespace {

// Windows-1252 where it differs from Latin-1 (0x80..0x9F); 0 where it has no character.
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString FromWindows1252(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Where char is signed, byte 0x80 would be negative and miss the range test below. As unsigned
    // it takes table entry 0, U+20AC; 0xE9 lies outside the table and stays U+00E9, and 0x81 has a
    // 0 entry and stays U+0081.
    const auto b = static_cast<unsigned char>(bytes[i]);
    const char16_t high = b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : 0;
    text[i] = QChar(high != 0 ? high : static_cast<char16_t>(b));
  }
  return text;
}

QPushButton* JumpButton(QWidget* parent, const QString& text, const char* name) {
  QPushButton* b = DialogButton(parent, text, name, false);
  b->setAutoDefault(false);
  return b;
}

}  // namespace

QString DecodeLogText(const QByteArray& bytes) {
  QString text;
  // A byte order mark decides first, then valid UTF-8, and Windows-1252 comes last because it
  // accepts any bytes and so could never be ruled out.
  if (auto bom = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decoder(*bom, QStringConverter::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    // Text marked as UTF-8 goes on to the check below, so that invalid bytes after the mark still
    // lead to the Windows-1252 reading.
    if (*bom != QStringConverter::Utf8) return text.remove(QChar(0)).remove(QChar(0xFEFF));
  }
  // Stateless makes a sequence cut off at the end of the data an error, instead of being held back
  // for a next call.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  text = utf8.decode(bytes);
  if (utf8.hasError()) text = FromWindows1252(bytes);
  return text.remove(QChar(0)).remove(QChar(0xFEFF));
}

TLogViewWindow::TLogViewWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("LogViewWindow"));
  setWindowTitle(QString::fromLatin1(kv::kProductName) + QStringLiteral(" - ") + Tr("Show log file"));
  auto* layout = new QVBoxLayout(this);
  m_text = new QPlainTextEdit(this);
  m_text->setObjectName(QStringLiteral("LogText"));
  m_text->setReadOnly(true);
  m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_text->setFont(QFont(QStringLiteral("DejaVu Sans Mono")));
  layout->addWidget(m_text, 1);
  auto* row = new QHBoxLayout;
  const QString section = QString::fromLatin1(kv::kProductName) + QStringLiteral(" -");
  const QString error = QStringLiteral("  *** ");
  // Section patterns must stand at the start of a line, while the error mark may stand anywhere in
  // it.
  const struct {
    const char* text;
    const char* name;
    QString pattern;
    bool forward;
    bool lineStart;
  } jumps[] = {{"Previous section", "btPrevSection", section, false, true},
               {"Next section", "btNextSection", section, true, true},
               {"Previous error", "btPrevError", error, false, false},
               {"Next error", "btNextError", error, true, false}};
  for (const auto& j : jumps) {
    QPushButton* b = JumpButton(this, Tr(j.text), j.name);
    // Copies for the lambda, which runs on a click, long after the constructor's jumps array is
    // gone.
    const QString pattern = j.pattern;
    const bool forward = j.forward, lineStart = j.lineStart;
    connect(b, &QPushButton::clicked, this, [this, pattern, forward, lineStart] { Jump(pattern, forward, lineStart); });
    row->addWidget(b);
  }
  QPushButton* print = JumpButton(this, Tr("&Print"), "PrintBtn");
  connect(print, &QPushButton::clicked, this, [this] {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted) Print(printer);
  });
  row->addWidget(print);
  row->addStretch(1);
  QPushButton* close = DialogButton(this, Tr("Close"), "btClose", true);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  row->addWidget(close);
  layout->addLayout(row);
  resize(760, 520);
}

// A file that cannot be opened leaves text and title unchanged.
bool TLogViewWindow::Load(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  m_text->setPlainText(DecodeLogText(file.readAll()));
  setWindowTitle(windowTitle() + QStringLiteral(": ") + QFileInfo(fileName).fileName());
  return true;
}

bool TLogViewWindow::Jump(const QString& pattern, bool forward, bool lineStart) {
  QTextBlock block = m_text->textCursor().block();
  block = forward ? block.next() : block.previous();
  while (block.isValid()) {
    const QString line = block.text();
    if (lineStart ? line.startsWith(pattern) : line.contains(pattern)) {
      m_text->setTextCursor(QTextCursor(block));
      m_text->centerCursor();
      return true;
    }
    block = forward ? block.next() : block.previous();
  }
  return false;
}

void TLogViewWindow::Print(QPrinter& printer, int fontSize) {
  // A copy of the text, so that the window's own font and layout stay as they are.
  std::unique_ptr<QTextDocument> doc(m_text->document()->clone());
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  // A size of 0 or less selects 9 points.
  font.setPointSize(fontSize > 0 ? fontSize : 9);
  doc->setDefaultFont(font);
  printer.setDocName(windowTitle());
  doc->print(&printer);
}

// A plain QWidget does not close on Escape as a QDialog does, so it is handled here.
void TLogViewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) close();
  else QWidget::keyPressEvent(event);
}

bool ShowLogViewWindow(const QString& fileName) {
  if (!QFileInfo(fileName).isFile()) return false;
  auto* window = new TLogViewWindow;
  // The window has no parent to delete it, so it deletes itself once closed. One whose load fails
  // is never shown or closed, and is deleted by hand below.
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (!window->Load(fileName)) {
    delete window;
    return false;
  }
  window->show();
  return true;
}
