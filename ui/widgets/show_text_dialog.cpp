/*
 * Shows a text file in a window with a line view, and lets the user search, jump, print, delete
 * and change the code page. ShowTextFile creates the one shared viewer, loads its saved view and
 * calls Execute, which only stores the file name: the file is read in showEvent. Reading maps the
 * file, ShowBytes picks the decoding, and PlaceCaret goes to the wanted line, waiting if the view
 * has not counted that far. Searches share the find dialog's text and direction. Large texts are
 * searched on a worker thread, while widgets are touched on the main thread only.
 */
#include "ui/widgets/show_text_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <thread>

#include "foundation/foundation_logging.h"
#include "foundation/viewer_settings.h"
#include "foundation/whole_file.h"
#include "platform/locked_append_file.h"
#include "platform/mapped_file.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/find_text_dialog.h"
#include "ui/widgets/font_styles.h"
#include "ui/widgets/list_select_dialog.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/text_printer.h"
#include "ui/widgets/text_search.h"

namespace {

constexpr qint64 kMaxFileSize = 2147483647;  // larger files are not loaded
constexpr int kAnsiCodePage = 1252;          // the code page of last resort
// The scale of the progress window: a searched share of 0.25 becomes step 250.
constexpr int kProgressSteps = 1000;
constexpr int kProgressShowMs = 400;  // a find that ends sooner shows no progress window
constexpr int kProgressTickMs = 100;

// Becomes null by itself when the viewer is deleted, so the next call creates a new one.
QPointer<TShowTextDialog> g_viewer;

// The layout order of the buttons, with the element of the button set that shows each.
struct TButtonInfo {
  // The object name, by which BuildButtons and ShowButtons look the button up again.
  const char* name;
  const char* text;  // empty: an icon with a hint
  const char* hint;
  QStyle::StandardPixmap icon;
  TShowDlgBtn element;
};
// ShowButtons pairs this table with m_buttons by index, so each entry must yield exactly one
// button, in this order. SP_CustomBase marks a button without an icon. Two entries may share an
// element and then appear together, as Open and Update do.
constexpr TButtonInfo kButtons[] = {
    {"OpenBtn", "&Open", "", QStyle::SP_DirOpenIcon, TShowDlgBtn::sbOpen},
    {"UpdateBtn", "", "Update", QStyle::SP_BrowserReload, TShowDlgBtn::sbOpen},
    {"FontBtn", "&Font", "Select font", QStyle::SP_CustomBase, TShowDlgBtn::sbFont},
    {"EncBtn", "&Codepage", "Select codepage", QStyle::SP_CustomBase, TShowDlgBtn::sbCodepage},
    {"PrintBtn", "&Print", "", QStyle::SP_CustomBase, TShowDlgBtn::sbPrint},
    {"DeleteBtn", "&Delete", "", QStyle::SP_TrashIcon, TShowDlgBtn::sbErase},
    {"SearchBtn", "&Search", "", QStyle::SP_FileDialogContentsView, TShowDlgBtn::sbSearch},
    {"PrevSectBtn", "", "Go to previous section", QStyle::SP_MediaSeekBackward,
     TShowDlgBtn::sbSection},
    {"NextSectBtn", "", "Go to next section", QStyle::SP_MediaSeekForward, TShowDlgBtn::sbSection},
    {"PrevErrBtn", "", "Go to previous error", QStyle::SP_ArrowUp, TShowDlgBtn::sbError},
    {"NextErrBtn", "", "Go to next error", QStyle::SP_ArrowDown, TShowDlgBtn::sbError},
};

// "Log files|*.log|all|*.*" as a file dialog's filter ("*.*" stands for every file).
QString DialogFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList filters;
  // Takes the parts in pairs of name and masks; a last name without masks is dropped, and an empty
  // filter gives an empty result. The example above becomes "Log files (*.log);;all (*)", and
  // masks such as "*.log;*.txt" are separated by a space instead.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(u';', u' ').replace(QStringLiteral("*.*"), QStringLiteral("*"));
    filters.append(parts[i] + QStringLiteral(" (") + masks + u')');
  }
  return filters.join(QStringLiteral(";;"));
}

}  // namespace

TShowTextDialog::TShowTextDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ShowTextDialog"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  BuildButtons(*bar);
  layout->addLayout(bar);
  m_memo = new TLineView(this);
  m_memo->setObjectName(QStringLiteral("Memo"));
  QFont font(QStringLiteral("DejaVu Sans Mono"), 8);
  font.setStyleHint(QFont::TypeWriter);
  m_memo->setFont(font);
  // Both are watched because keys arrive at the view itself and mouse presses at its viewport.
  m_memo->installEventFilter(this);
  m_memo->viewport()->installEventFilter(this);
  layout->addWidget(m_memo, 1);
  auto* status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar"));
  status->setSizeGripEnabled(false);
  m_linePanel = new QLabel(status);
  m_linePanel->setMinimumWidth(200);
  m_jumpPanel = new QLabel(status);
  status->addWidget(m_linePanel);
  status->addWidget(m_jumpPanel, 1);
  layout->addWidget(status);
  connect(m_memo, &TLineView::caretMoved, this, &TShowTextDialog::UpdateCounter);
  connect(m_memo, &TLineView::linesCounted, this, &TShowTextDialog::LinesCounted);
  connect(m_memo, &TLineView::invalidText, this, &TShowTextDialog::FallBackToAnsi);

  m_find = new TFindTextDialog(this);
  // Not reversed: the search runs in the direction set in the find dialog.
  connect(m_find, &TFindTextDialog::findNext, this, [this] { FindNext(false); });

  InitPrinterSettings(m_printer);
  resize(845, 512);
  // showEvent applies this width, so it has to hold a usable value before the first show.
  m_lWidth = width();
  finishSetup();
}

TShowTextDialog::~TShowTextDialog() {
  // m_iniName is set only after settings were read successfully, so a viewer without them writes
  // nothing; a settings file deleted meanwhile is not created again.
  if (m_iniName.isEmpty() || !QFileInfo::exists(m_iniName)) return;
  const QRect frame = frameGeometry();
  const QFont font = m_memo->font();
  // Position with the frame but size without it, matching what move and resize take in
  // LoadViewSettings.
  const TViewSettings view{frame.top(),   frame.left(),     height(),          width(),
                           font.family(), font.pointSize(), FontStylesOf(font)};
  // An exception leaving a destructor would end the program, so a failed save is only logged.
  try {
    SaveViewSettings(m_iniName, view);
  } catch (const std::exception& e) {
    qCWarning(lcFoundation) << "view settings not saved:" << e.what();
  }
}

void TShowTextDialog::BuildButtons(QLayout& bar) {
  for (const TButtonInfo& b : kButtons) {
    QPushButton* button = DialogButton(this, *b.text ? DlgTr(b.text) : QString(), b.name, false);
    // Otherwise Return pressed in the dialog could click one of these buttons.
    button->setAutoDefault(false);
    if (*b.hint) button->setToolTip(DlgTr(b.hint));
    if (b.icon != QStyle::SP_CustomBase) button->setIcon(style()->standardIcon(b.icon));
    bar.addWidget(button);
    m_buttons.append(button);
  }
  // The cast relies on the caller passing a QHBoxLayout, as the constructor does. The stretch
  // pushes Close to the right edge.
  static_cast<QHBoxLayout&>(bar).addStretch(1);
  // Close is not added to m_buttons, so ShowButtons neither hides it nor loses the match with the
  // table.
  QPushButton* close = DialogButton(this, DlgTr("Close"), "EndeBtn", false);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  bar.addWidget(close);
  const auto at = [this](const char* name) {
    return findChild<QPushButton*>(QString::fromLatin1(name));
  };
  m_encBtn = at("EncBtn");
  m_printBtn = at("PrintBtn");
  connect(at("OpenBtn"), &QPushButton::clicked, this, &TShowTextDialog::OpenOtherFile);
  // Reads the name at the time of the click, so it reloads whichever file is shown then.
  connect(at("UpdateBtn"), &QPushButton::clicked, this, [this] { LoadTextFile(m_textName); });
  connect(at("FontBtn"), &QPushButton::clicked, this, &TShowTextDialog::ChooseFont);
  connect(m_encBtn, &QPushButton::clicked, this, &TShowTextDialog::ShowCodePages);
  connect(m_printBtn, &QPushButton::clicked, this, &TShowTextDialog::PrintClicked);
  connect(at("DeleteBtn"), &QPushButton::clicked, this, &TShowTextDialog::DeleteText);
  connect(at("SearchBtn"), &QPushButton::clicked, this, &TShowTextDialog::OpenFindDialog);
  connect(at("PrevSectBtn"), &QPushButton::clicked, this, [this] { JumpSection(false); });
  connect(at("NextSectBtn"), &QPushButton::clicked, this, [this] { JumpSection(true); });
  connect(at("PrevErrBtn"), &QPushButton::clicked, this, [this] { JumpError(false); });
  connect(at("NextErrBtn"), &QPushButton::clicked, this, [this] { JumpError(true); });
}

bool TShowTextDialog::Execute(const TShowTextArgs& args) {
  // A viewer already on screen takes only the file from args and skips Prepare; if that file does
  // not exist, the present text stays.
  if (isVisible()) {
    if (QFileInfo::exists(args.TextDatei)) LoadTextFile(args.TextDatei);
    raise();
    activateWindow();
    return true;
  }
  if (!QFileInfo::exists(args.TextDatei)) {
    ErrorDialog(DlgTr("File: ") + DlgTr("\"%1\" not found!").arg(args.TextDatei),
                TDefaultMonitor::dmActiveForm);
    return false;
  }
  Prepare(args);
  // Set before the window is shown, because showEvent loads the file of this name.
  m_textName = args.TextDatei;
  if (args.DlgType == TShowDlgType::stModal) {
    exec();
  } else {
    show();
    raise();
    activateWindow();
  }
  return true;
}

void TShowTextDialog::Prepare(const TShowTextArgs& args) {
  // Without settings from the caller, the ones already held stay in use.
  if (args.PrtSettings) m_printer = *args.PrtSettings;
  // A position read from the settings file wins over the caller's.
  if (!m_posFromIni) placeAt(args.APos);
  m_title = args.Title;
  setWindowTitle(args.Title + QStringLiteral(" [") + args.TextDatei + u']');
  m_filter = args.Filter;
  // Counted from 1; zero or a negative number means the end of the text, see PlaceCaret.
  m_lPos = args.Line;
  ShowButtons(args.Buttons, args);
  // A code page chosen earlier in this viewer stays unless the caller names one.
  if (args.CodePage != 0) m_codePage = args.CodePage;
  m_dlgType = args.DlgType;
}

void TShowTextDialog::ShowButtons(TShowDlgButtons buttons, const TShowTextArgs& args) {
  m_shown = buttons;
  for (qsizetype i = 0; i < m_buttons.size(); ++i)
    m_buttons[i]->setVisible(buttons.contains(kButtons[i].element));
  if (buttons.contains(TShowDlgBtn::sbSection)) {
    m_sectText = args.SrchText1;
    findChild<QPushButton*>(QStringLiteral("PrevSectBtn"))->setToolTip(args.PrevCap1);
    findChild<QPushButton*>(QStringLiteral("NextSectBtn"))->setToolTip(args.NextCap1);
  }
  if (buttons.contains(TShowDlgBtn::sbError)) {
    m_errText = args.SrchText2;
    findChild<QPushButton*>(QStringLiteral("PrevErrBtn"))->setToolTip(args.PrevCap2);
    findChild<QPushButton*>(QStringLiteral("NextErrBtn"))->setToolTip(args.NextCap2);
  }
}

void TShowTextDialog::showEvent(QShowEvent* event) {
  TKvDialog::showEvent(event);
  resize(m_lWidth, height());
  // Runs on every show, so a viewer that was hidden and is shown again reads the file afresh.
  if (!m_textName.isEmpty()) LoadTextFile(m_textName);
  m_memo->setFocus();
}

void TShowTextDialog::closeEvent(QCloseEvent* event) {
  m_lWidth = width();
  TKvDialog::closeEvent(event);
}

void TShowTextDialog::LoadViewSettings(const QString& iniName) {
  const QRect frame = frameGeometry();
  const QFont font = m_memo->font();
  // Filled with the present geometry and font before the call, which takes it by reference.
  TViewSettings view{frame.top(),   frame.left(),     height(), width(),
                     font.family(), font.pointSize(), {}};
  try {
    // The "::" is needed because the member function of the same name hides the free one.
    if (!::LoadViewSettings(iniName, view)) return;
  } catch (const std::exception& e) {
    qCWarning(lcFoundation) << "view settings not read:" << e.what();
    return;
  }
  // From here on the destructor saves to this file; the returns above leave it unset, so a file
  // that could not be read is not overwritten.
  m_iniName = iniName;
  m_posFromIni = true;
  move(view.Left, view.Top);
  resize(view.Width, view.Height);
  m_lWidth = view.Width;
  // QFont reports a point size of -1 for a font set in pixels; such a saved value, or 0, becomes
  // 8.
  QFont viewFont(view.FontName, view.FontSize > 0 ? view.FontSize : 8);
  viewFont.setStyleHint(QFont::TypeWriter);
  ApplyFontStyles(viewFont, view.FontStyle);
  m_memo->setFont(viewFont);
}

void TShowTextDialog::ReloadText() {
  // A hidden viewer needs no reload, since showEvent reads the file when it appears.
  if (isVisible()) LoadTextFile(m_textName);
}

TShowTextDialog::TReadResult TShowTextDialog::ReadTextFile(const QString& fileName) {
  // Stored before the checks, so the Update button tries this file again even after a failure.
  m_textName = fileName;
  // A missing file has size 0 here and is reported by the failing Open below.
  if (QFileInfo(fileName).size() > kMaxFileSize) return TReadResult::rrTooLarge;
  std::uint32_t error = 0;
  std::shared_ptr<const IMappedBytes> bytes = TMappedFile::Open(fileName, error);
  if (!bytes) return TReadResult::rrCannotOpen;
  ShowBytes(bytes);
  return TReadResult::rrOk;
}

void TShowTextDialog::ShowBytes(const std::shared_ptr<const IMappedBytes>& bytes) {
  const QByteArrayView all(bytes->Data(), bytes->Length());
  const TTextEncoding encoding =
      ChooseTextEncoding(all.first(std::min<qsizetype>(all.size(), 4)), m_codePage);
  if (encoding.kind != TTextKind::kWhole) {
    // The view works on the mapped bytes with a decoder, so the whole file is not converted to a
    // QString here.
    m_memo->SetBytes(TTextBytes(bytes, encoding.skip), TLineDecoder(encoding),
                     encoding.kind != TTextKind::kWindows1252);
    return;
  }
  // Text without byte-wise line breaks is decoded whole and shown from memory.
  const QByteArray copy = all.toByteArray();
  // A chosen code page takes precedence; with 0 the byte order mark decides.
  std::optional<QString> text =
      m_codePage > 0 ? DecodeCodePage(copy, m_codePage) : DecodeByByteOrderMark(copy);
  if (text) {
    // NUL characters are dropped from the decoded text before it is shown.
    m_memo->SetText(text->remove(QChar(0)));
    return;
  }
  // The bytes must be in the view first: FallBackToAnsi takes its source from there.
  m_memo->SetBytes(TTextBytes(bytes, 0), TLineDecoder(), false);
  FallBackToAnsi();
}

// Runs when the view reports invalid text and when ShowBytes cannot decode a file. It tells the
// user, shows the same bytes as Windows-1252 and places the caret anew, because the line starts
// may differ.
void TShowTextDialog::FallBackToAnsi() {
  const QPoint corner = m_encBtn->mapToGlobal(QPoint(m_encBtn->width(), m_encBtn->height()));
  ErrorDialogAt(corner, DlgTr("Invalid code page - Windows default is used!"),
                TDefaultMonitor::dmActiveForm);
  // Kept for later loads too, until the user or a caller names another code page.
  m_codePage = kAnsiCodePage;
  m_memo->SetBytes(TTextBytes(m_memo->Bytes().Source(), 0),
                   TLineDecoder({TTextKind::kWindows1252, kAnsiCodePage, 0}), false);
  PlaceCaret();
  UpdateCounter();
}

void TShowTextDialog::LoadTextFile(const QString& fileName) {
  switch (ReadTextFile(fileName)) {
    case TReadResult::rrTooLarge:
      m_memo->SetText(QStringLiteral("*** ") + DlgTr("Error loading file: \"%1\"").arg(fileName));
      break;
    case TReadResult::rrCannotOpen:
      ErrorDialog(DlgTr("Cannot open file \"%1\"").arg(fileName), TDefaultMonitor::dmActiveForm);
      break;
    case TReadResult::rrOk:
      PlaceCaret();
      break;
  }
  UpdateCounter();
  // Searching starts upwards after each load, which suits a text opened at its end. Jump sets the
  // direction itself.
  m_find->SetDown(false);
}

// The number of lines as the user counts them: a final line break starts no line. Only
// once every line is counted.
static qint64 LineCount(const TLineView& memo) {
  const qint64 lines = memo.Lines().Count();
  // For "a\nb\n" the line starts are 0, 2 and 4 and the size is 4: the third start is at the end,
  // so 2 lines remain. For "a\nb" the last start, 2, is below the size 3, and both lines count.
  return memo.LineStart(lines - 1) >= memo.Size() ? lines - 1 : lines;
}

void TShowTextDialog::PlaceCaret() {
  // Cleared first, so that a pending placement is repeated only if this attempt has to wait again.
  m_placePending = false;
  if (m_lPos > 0) {
    // A line is there when a later one was counted, or when the count is over.
    if (m_memo->Lines().Count() > m_lPos + 1 ||
        (m_memo->Counted() && m_lPos < LineCount(*m_memo))) {
      m_memo->SetCaret(m_memo->LineStart(m_lPos - 1));
      m_memo->CenterOnCaret();
      return;
    }
    if (!m_memo->Counted()) {
      // The line may still turn up: LinesCounted calls again when the view has counted more.
      m_placePending = true;
      return;
    }
  }
  m_memo->SetCaret(m_memo->Size());
  m_memo->ScrollToEnd();
}

void TShowTextDialog::LinesCounted() {
  // Without a pending request the caret stays where the user has put it.
  if (m_placePending) PlaceCaret();
  UpdateCounter();
}

void TShowTextDialog::UpdateCounter() {
  if (!m_memo->Counted()) {
    // The share runs from 0 to 1, so 0.42 is shown as 42 %. The number of lines is not yet known
    // at this point.
    m_linePanel->setText(
        DlgTr(" Counting lines: %1 %").arg(static_cast<int>(m_memo->CountedShare() * 100)));
    return;
  }
  m_linePanel->setText(
      DlgTr(" Line: %1 of %2").arg(m_memo->CaretLine() + 1).arg(LineCount(*m_memo) + 1));
}

QString TShowTextDialog::StatusTextForTests(int panel) const {
  return (panel == 0 ? m_linePanel : m_jumpPanel)->text();
}

std::unique_ptr<QProgressDialog> NewSearchProgress(QWidget* parent) {
  auto progress = std::make_unique<QProgressDialog>(DlgTr("Searching ..."), DlgTr("Cancel"), 0,
                                                    kProgressSteps, parent);
  progress->setObjectName(QStringLiteral("SearchProgress"));
  progress->setWindowTitle(DlgTr("Search"));
  progress->setWindowModality(Qt::WindowModal);
  progress->setMinimumDuration(kProgressShowMs);
  // At the last step QProgressDialog would otherwise reset and hide itself while the search may
  // still be finishing; the window goes when its owner destroys it.
  progress->setAutoReset(false);
  return progress;
}

TFindHit TShowTextDialog::FindInMemo(const QString& text, bool down, bool lineStart) {
  const QTextDocument::FindFlags flags = m_find->Options();
  TFindRequest request;
  request.text = text;
  // Starting behind the present selection, or before it when going up, keeps a repeated search
  // from finding the same hit again.
  request.from = down ? m_memo->SelectionEnd() : m_memo->SelectionStart();
  request.backward = !down;
  request.caseSensitive = flags.testFlag(QTextDocument::FindCaseSensitively);
  request.wholeWords = flags.testFlag(QTextDocument::FindWholeWords);
  request.lineStart = lineStart;
  m_searchCancelled = false;
  // The worker gets these local objects and does not touch the widget, which belongs to the main
  // thread.
  const TTextBytes bytes = m_memo->Bytes();
  const TLineDecoder decoder = m_memo->Decoder();
  // Texts up to this size are searched directly, without a thread or a progress window.
  if (bytes.Size() <= m_memo->BackgroundFrom()) return FindText(bytes, decoder, request);
  // A large file is searched on a worker while the window shows how far it got.
  std::atomic<bool> cancel{false};
  std::atomic<int> done{0};
  TFindHit hit;
  QEventLoop loop;
  const std::unique_ptr<QProgressDialog> progress = NewSearchProgress(this);
  connect(progress.get(), &QProgressDialog::canceled, &loop, [&cancel] { cancel = true; });
  QTimer tick;
  // The worker only stores a number; the timer carries it to the window on the main thread.
  connect(&tick, &QTimer::timeout, progress.get(), [&] { progress->setValue(done); });
  tick.start(kProgressTickMs);
  std::thread worker([&] {
    hit = FindText(bytes, decoder, request, &cancel,
                   [&done](double share) { done = static_cast<int>(share * kProgressSteps); });
    // Queued, so quit takes effect inside loop.exec. A worker that finishes before the loop has
    // started would otherwise quit nothing, and the loop would wait for good.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  // The worker refers to locals of this function, so it must have ended before they are destroyed.
  // After Cancel the loop also runs on until the worker returns.
  worker.join();
  m_searchCancelled = cancel;
  // Once cancelled, a hit that was found at the last moment is dropped as well.
  return m_searchCancelled ? TFindHit{} : hit;
}

bool TShowTextDialog::SearchMemo(bool scrollAhead, const QString& text, bool reverse) {
  if (text.isEmpty() || m_memo->IsEmpty()) return false;
  // Sections are runs, whose header line starts with the search text; the same text
  // inside a line (a file name) starts none.
  const bool lineStart = !m_sectText.isEmpty() && text == m_sectText;
  // reverse flips the dialog's direction: with Down set, a reversed search goes up, and with Down
  // unset it goes down.
  const TFindHit hit = FindInMemo(text, m_find->Down() != reverse, lineStart);
  if (hit.start < 0) return false;
  m_memo->Select(hit.start, hit.end);
  m_memo->EnsureCaretVisible();
  // Moves two lines further unless the hit is already on the top line, so that more of the text
  // after it is seen.
  if (scrollAhead && m_memo->TopPosition() != m_memo->LineStartOf(m_memo->Caret()))
    m_memo->ScrollLines(2);
  return true;
}

// Backs F3, Shift+F3 and the find dialog. A search the user cancelled ends without the "not found"
// message, as it proves nothing about the text.
void TShowTextDialog::FindNext(bool reverse) {
  const QString text = m_find->FindText();
  if (SearchMemo(false, text, reverse)) {
    UpdateCounter();
    return;
  }
  if (!m_searchCancelled)
    InfoDialog(DlgTr("\"%1\" not found!").arg(text), TDefaultMonitor::dmActiveForm);
}

bool TShowTextDialog::Jump(const QString& text, bool forward, const QString& noneText) {
  // Leaves the text and direction in the find dialog, so F3 continues the jump.
  m_find->SetFindText(text);
  m_find->SetDown(forward);
  const bool found = SearchMemo(forward, text, false);
  if (found) {
    m_jumpPanel->clear();
  } else if (!m_searchCancelled) {
    // Without a further hit the caret goes to that end of the text, so a jump the other way
    // searches the whole text from there.
    m_memo->SetCaret(forward ? m_memo->Size() : 0);
    m_jumpPanel->setText(noneText);
  }
  UpdateCounter();
  return found;
}

bool TShowTextDialog::JumpSection(bool forward) {
  return Jump(m_sectText, forward, DlgTr("No further sections!"));
}

bool TShowTextDialog::JumpError(bool forward) {
  return Jump(m_errText, forward, DlgTr("No further errors!"));
}

void TShowTextDialog::OpenFindDialog() {
  const QWidget* search = findChild<QPushButton*>(QStringLiteral("SearchBtn"));
  m_find->adjustSize();
  m_find->move(search->mapToGlobal(QPoint(search->width(), 0)));
  m_find->show();
  m_find->raise();
  m_find->activateWindow();
}

QPoint TShowTextDialog::QuestionPos() const { return frameGeometry().topLeft() + QPoint(200, 100); }

// Asked after the user has confirmed and before anything changes, so a file in use keeps both its
// content and the text on screen.
bool TShowTextDialog::MayChange() {
  if (CanOpenUnshared(m_textName)) return true;
  ErrorDialogAt(QuestionPos(),
                DlgTr("The file \"%1\" is in use or cannot be written!").arg(m_textName),
                TDefaultMonitor::dmActiveForm);
  return false;
}

void TShowTextDialog::SaveText() {
  try {
    // Writes the whole text as UTF-8 whatever encoding was read; the three leading bytes are its
    // byte order mark, from which the next load can tell the encoding.
    WriteFileAtomic(m_textName, QByteArray("\xEF\xBB\xBF") + m_memo->PlainText().toUtf8());
  } catch (const std::exception& e) {
    ErrorDialogAt(QuestionPos(), QString::fromUtf8(e.what()), TDefaultMonitor::dmActiveForm);
  }
}

void TShowTextDialog::DeleteText() {
  // The Delete key comes here too, through eventFilter, so a viewer opened without the Delete
  // button must be turned away here.
  if (!m_shown.contains(TShowDlgBtn::sbErase) || m_textName.isEmpty()) return;
  if (m_memo->HasSelection()) {
    if (ConfirmDialogAt(QuestionPos(), DlgTr("Delete selected text?"), mbfYes,
                        TDefaultMonitor::dmActiveForm) &&
        MayChange()) {
      // SaveText writes what the view holds, so the selection has to be removed first.
      m_memo->RemoveSelectedText();
      SaveText();
    }
    // With a selection, the file itself is not offered for deletion, even if the user said no.
    return;
  }
  const bool yes = ConfirmDialogAt(QuestionPos(), DlgTr("Delete file \"%1\"?").arg(m_textName),
                                   mbfYes, TDefaultMonitor::dmActiveForm);
  if (yes && MayChange()) {
    if (QFile::remove(m_textName))
      m_memo->Clear();
    else
      ErrorDialogAt(QuestionPos(), DlgTr("Cannot delete \"%1\"").arg(m_textName),
                    TDefaultMonitor::dmActiveForm);
  }
  if (m_dlgType == TShowDlgType::stModal) reject();
}

void TShowTextDialog::keyPressEvent(QKeyEvent* event) {
  // The text pane leaves these keys to the window.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  // The modifiers must match exactly: Ctrl+Shift+F goes to the base class. F3 searches in the find
  // dialog's direction and Shift+F3 against it.
  if (event->key() == Qt::Key_F && mods == Qt::ControlModifier)
    OpenFindDialog();
  else if (event->key() == Qt::Key_F3 && mods == Qt::NoModifier)
    FindNext(false);
  else if (event->key() == Qt::Key_F3 && mods == Qt::ShiftModifier)
    FindNext(true);
  else
    TKvDialog::keyPressEvent(event);
}

bool TShowTextDialog::eventFilter(QObject* watched, QEvent* event) {
  // Without a selection the key is not taken here, so pressing Delete does not ask to delete the
  // whole file.
  if (watched == m_memo && event->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && m_memo->HasSelection()) {
    DeleteText();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyRelease) {
    m_placePending = false;  // the user went elsewhere before the line asked for was counted
    UpdateCounter();
  }
  return TKvDialog::eventFilter(watched, event);
}

void TShowTextDialog::ShowCodePages() {
  // Built once and reused; as a child of the viewer it is freed with it.
  if (!m_codePageList) {
    m_codePageList = new TListSelectDialog(this);
    m_codePageList->setObjectName(QStringLiteral("CodePageList"));
    // In the order of the code-page list: "Automatic" first.
    m_codePageList->SetSorted(false);
    m_codePageList->SetWidth(m_codePageList->width() / 4);
    connect(m_codePageList, &TListSelectDialog::OnSelect, this, &TShowTextDialog::ChooseCodePage);
  }
  // Made when first asked for, not when the viewer opens: finding the code pages the
  // converter knows loads and unloads a converter module for each of them.
  if (m_codePages.isEmpty()) m_codePages = GetCodePageList(DlgTr("Automatic"));
  m_codePageList->Clear();
  for (const TCodePageEntry& e : m_codePages) m_codePageList->AddItem(e.text, e.codePage);
  // Marks the page in use, which FallBackToAnsi may have changed since the list was last open.
  m_codePageList->SelectNumber(m_codePage);
  m_codePageList->ShowList(m_encBtn->mapToGlobal(QPoint(0, m_encBtn->height() + 2)),
                           m_memo->height());
}

void TShowTextDialog::ChooseCodePage(int codePage) {
  m_codePage = codePage;
  // The file is read again, because the text on screen was decoded with the previous code page.
  LoadTextFile(m_textName);
}

void TShowTextDialog::OpenOtherFile() {
  const QString folder = m_textName.isEmpty() ? QString() : QFileInfo(m_textName).absolutePath();
  const QString name = QFileDialog::getOpenFileName(this, m_title, folder, DialogFilter(m_filter));
  if (name.isEmpty()) return;
  if (ReadTextFile(name) == TReadResult::rrCannotOpen)
    ErrorDialog(DlgTr("Cannot open file \"%1\"").arg(name), TDefaultMonitor::dmActiveForm);
  setWindowTitle(m_title + QStringLiteral(" [") + m_textName + u']');
}

void TShowTextDialog::ChooseFont() {
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, m_memo->font(), this, DlgTr("Select font"),
                                          QFontDialog::MonospacedFonts);
  if (ok) m_memo->setFont(font);
}

void TShowTextDialog::ChoosePrinter() {
  // The print dialog always offers printing into a PDF file, so the print button stays
  // on without a system printer; only the printer's name follows what the system has.
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  if (printers.isEmpty())
    m_printer.PrinterName.clear();
  else if (!printers.contains(m_printer.PrinterName))
    m_printer.PrinterName = QPrinterInfo::defaultPrinterName();
}

void TShowTextDialog::PrintClicked() {
  // m_printing is set while PrintTo runs, so a click arriving meanwhile starts no second print.
  if (m_printing) return;
  bool selectionOnly = false;
  if (m_memo->HasSelection())
    selectionOnly =
        ConfirmDialog(DlgTr("Print selected lines?"), mbfYes, TDefaultMonitor::dmActiveForm);
  // Asked of the system only now: its printers are looked up through a plug-in and the
  // print service, which would hold up every opening of the viewer.
  ChoosePrinter();
  QPrinter printer(QPrinter::HighResolution);
  // With no name, QPrinter keeps the printer it chose itself.
  if (!m_printer.PrinterName.isEmpty()) printer.setPrinterName(m_printer.PrinterName);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) PrintTo(printer, selectionOnly);
  m_memo->setFocus();
}

bool TShowTextDialog::PrintTo(QPrinter& printer, bool selectionOnly) {
  qint64 first = 0;
  qint64 last = m_memo->Size();
  if (selectionOnly) {
    // A selection that ends at a line's start leaves that line out.
    first = m_memo->SelectionStart();
    // If the selection runs from 0 to 10 and a line starts at 10, last is 9 and that line is not
    // printed. The maximum covers an empty selection: at 5 it gives 5 instead of 4.
    last = std::max(m_memo->SelectionStart(), m_memo->SelectionEnd() - 1);
  }
  const QStringList lines = m_memo->LinesBetween(first, last);
  m_printing = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TTextPrinter page(m_printer, m_title, m_textName);
  const bool printed = page.Print(printer, windowTitle(), lines);
  QApplication::restoreOverrideCursor();
  m_printing = false;
  return printed;
}

// Prints without showing the window. It uses ReadTextFile rather than LoadTextFile, so a file that
// cannot be read gives false and no error box.
bool TShowTextDialog::PrintFile(const QString& fileName, const TPrinterSettings& settings,
                                int codePage, QPrinter& printer) {
  m_printer = settings;
  m_codePage = codePage;
  if (ReadTextFile(fileName) != TReadResult::rrOk) return false;
  // PrintTo hands the window title to the page printer, so the file's name has to be set before
  // it.
  setWindowTitle(QFileInfo(fileName).fileName());
  return PrintTo(printer, false);
}

TShowTextDialog* TextViewer() { return g_viewer.data(); }

// Deleting a null pointer does nothing, so this may be called without a viewer.
void FreeTextViewer() { delete g_viewer.data(); }

bool ShowTextFile(const TShowTextArgs& args) {
  if (!g_viewer) {
    g_viewer = new TShowTextDialog;
    // Before Execute, so that Prepare knows whether a saved position replaces the caller's.
    g_viewer->LoadViewSettings(ViewerSettingsFile());
  }
  const bool shown = g_viewer->Execute(args);
  // Freeing the viewer runs its destructor, which saves position, size and font. After a modeless
  // call the viewer stays and serves the next one.
  if (args.DlgType == TShowDlgType::stModal) FreeTextViewer();
  return shown;
}

bool ViewTextFile(const QString& title, const QString& fileName, const QPoint& pos,
                  TShowDlgType type, TShowDlgButtons buttons, const TPrinterSettings& settings,
                  bool atEnd, int codePage) {
  TShowTextArgs args;
  args.Title = title;
  args.TextDatei = fileName;
  args.APos = pos;
  // PlaceCaret takes -1 as the end of the text and 1 as its first line.
  args.Line = atEnd ? -1 : 1;
  args.DlgType = type;
  args.Buttons = buttons;
  args.PrtSettings = settings;
  args.CodePage = codePage;
  return ShowTextFile(args);
}

void PrintTextFile(const QString& fileName, const TPrinterSettings& settings, int codePage,
                   QPrinter* printer) {
  if (!QFileInfo::exists(fileName)) return;
  // A viewer created here has loaded no view settings, so its destructor saves none.
  if (!g_viewer) g_viewer = new TShowTextDialog;
  QPrinter own(QPrinter::HighResolution);
  // The printer in settings is used only when the caller passes no QPrinter of its own.
  if (!printer && !settings.PrinterName.isEmpty()) own.setPrinterName(settings.PrinterName);
  g_viewer->PrintFile(fileName, settings, codePage, printer ? *printer : own);
  FreeTextViewer();
}
