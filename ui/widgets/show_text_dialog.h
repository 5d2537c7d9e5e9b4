#pragma once
// The text viewer: a text file (task logs, the error log, session logs) in a read-only
// line view (ui/widgets/line_view.h, which lays out only the lines in sight), with buttons that
// open another file, reload, choose the font and the code page, print, delete, search, and jump
// between runs (sections) and error lines, and a status bar with the caret's line and the result of
// the last jump.
//
// The file stays mapped and only the lines in sight are decoded, by the chosen code page
// (foundation/code_pages.h), or by its byte-order mark and else as UTF-8; its lines are
// counted in the background on a large file (the status bar shows how far), and a find
// in a large file runs on a worker with a progress window that can cancel it. Text that
// the code page cannot decode says so and shows as Windows-1252, so that every byte
// shows. Zero characters are removed, so UTF-16 text shows too. Files of 2 GiB or more
// are not loaded.
//
// Editing: the Delete key and the delete button remove the selected text or, without
// a selection, the whole file, after a question and only when the caller allowed
// erasing (TShowDlgBtn::sbErase). A log that a run holds (its append lock) is never
// changed; a changed log is written whole (UTF-8 with a byte-order mark) to a temporary
// file renamed over it.
//
// One viewer at a time: ShowTextFile creates it on demand, a modal showing frees it
// afterwards, a modeless one keeps it until the program ends (closing hides it). The
// window's place and font are read from and written to [View] of the settings file
// last named to LoadPrinterSettings (foundation/viewer_settings.h). UI thread only.
#include <QPointer>
#include <QStringList>
#include <memory>

#include "foundation/code_pages.h"
#include "foundation/settings_types.h"
#include "runkit/text_view_request.h"
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/line_view.h"

class IMappedBytes;
class QLabel;
class QPrinter;
class QProgressDialog;
struct TFindHit;
class QPushButton;
class TFindTextDialog;
class TListSelectDialog;

class TShowTextDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TShowTextDialog(QWidget* parent = nullptr);
  // Writes the view settings back when they came from a file.
  ~TShowTextDialog() override;

  // Shows args.TextDatei as asked (modal: returns when closed). When the viewer is
  // already visible, only reloads that file and comes to the front. False, after the
  // error message, when the file does not exist.
  bool Execute(const TShowTextArgs& args);
  // Sets the viewer up for args (title, buttons, jumps, line, code page, printer
  // settings) without loading or showing anything.
  void Prepare(const TShowTextArgs& args);
  // Takes the place, size and font from [View] of iniName when that file exists.
  void LoadViewSettings(const QString& iniName);
  // Reloads the shown file while the viewer is visible (a run appends to it).
  void ReloadText();
  // Loads fileName into the pane and puts the caret on the line asked for.
  void LoadTextFile(const QString& fileName);

  // Searches text from the selection (downward when the find dialog's direction
  // differs from reverse); a hit is selected and shown, with scrollAhead two lines
  // more below it. False for an empty text or pane, or without a hit.
  bool SearchMemo(bool scrollAhead, const QString& text, bool reverse);
  // Searches the find dialog's text again; tells when it is not found.
  void FindNext(bool reverse);
  // The jump buttons: to the previous or next section (run) or error line. False
  // when there is none (the status bar says so).
  bool JumpSection(bool forward);
  bool JumpError(bool forward);
  // Deletes the selection, or without one the whole file, after the question.
  void DeleteText();

  // Prints the whole text, or only the lines of the selection, on printer.
  bool PrintTo(QPrinter& printer, bool selectionOnly);
  // Loads fileName (decoded with codePage, 0 by byte-order mark) and prints it whole on
  // printer with settings, without a dialog. False when it cannot be read or printed.
  bool PrintFile(const QString& fileName, const TPrinterSettings& settings, int codePage,
                 QPrinter& printer);

  TLineView& Memo() { return *m_memo; }
  TFindTextDialog& FindDialogForTests() { return *m_find; }
  QString StatusTextForTests(int panel) const;
  int CodePage() const { return m_codePage; }
  const QString& TextName() const { return m_textName; }
  const TPrinterSettings& PrinterSettings() const { return m_printer; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Ctrl+F opens the find dialog, F3 and Shift+F3 search on; Esc closes.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class TReadResult { rrOk, rrTooLarge, rrCannotOpen };
  void BuildButtons(QLayout& bar);
  void ShowButtons(TShowDlgButtons buttons, const TShowTextArgs& args);
  TReadResult ReadTextFile(const QString& fileName);
  // Shows bytes decoded as the code page in use asks.
  void ShowBytes(const std::shared_ptr<const IMappedBytes>& bytes);
  // Says that the code page cannot decode the file, which then shows as Windows-1252.
  void FallBackToAnsi();
  void PlaceCaret();
  void LinesCounted();
  void UpdateCounter();
  bool Jump(const QString& text, bool forward, const QString& noneText);
  // Where text next occurs from the selection on; lineStart: only at a line's start.
  TFindHit FindInMemo(const QString& text, bool down, bool lineStart);
  void ShowCodePages();
  void ChooseCodePage(int codePage);
  void OpenOtherFile();
  void ChooseFont();
  void PrintClicked();
  void ChoosePrinter();
  void OpenFindDialog();
  // The log may be changed: not held by a run and writable. Says why not otherwise.
  bool MayChange();
  void SaveText();
  QPoint QuestionPos() const;

  TLineView* m_memo;
  QLabel* m_linePanel;
  QLabel* m_jumpPanel;
  TFindTextDialog* m_find;
  TListSelectDialog* m_codePageList = nullptr;  // the code-page pop-up, made when first shown
  QList<QPushButton*> m_buttons;                // in the order they are laid out
  QPushButton* m_encBtn = nullptr;
  QPushButton* m_printBtn = nullptr;

  int m_lPos = 0;
  QString m_iniName;
  QString m_title;
  QString m_filter;
  QString m_sectText;
  QString m_errText;
  bool m_posFromIni = false;
  TShowDlgType m_dlgType = TShowDlgType::stShow;
  TShowDlgButtons m_shown;
  int m_lWidth = 0;
  int m_codePage = 0;
  QList<TCodePageEntry> m_codePages;
  QString m_textName;
  TPrinterSettings m_printer;
  bool m_printing = false;
  bool m_placePending = false;     // the line asked for is not counted yet
  bool m_searchCancelled = false;  // the last find was cancelled by the user
};

// The progress window of a find in a large file, with its Cancel button.
std::unique_ptr<QProgressDialog> NewSearchProgress(QWidget* parent);

// Shows a file in the one viewer, creating it when there is none; after a modal showing
// the viewer is freed. False when the file does not exist (after the message).
bool ShowTextFile(const TShowTextArgs& args);
// Shows fileName with no jumps and no filter, at its end or its start.
bool ViewTextFile(const QString& title, const QString& fileName, const QPoint& pos,
                  TShowDlgType type, TShowDlgButtons buttons, const TPrinterSettings& settings,
                  bool atEnd, int codePage);
// Prints fileName without showing it (nothing when it does not exist) on printer, or
// nullptr: the printer the settings name (else the default one); a viewer that was open
// closes with it.
void PrintTextFile(const QString& fileName, const TPrinterSettings& settings, int codePage,
                   QPrinter* printer = nullptr);
// The viewer while there is one (visible or hidden), else nullptr.
TShowTextDialog* TextViewer();
// Frees the viewer; the program calls it when it ends.
void FreeTextViewer();
