#include "task/terminal_run_ui.h"

#include <utility>

#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/string_utils.h"
#include "foundation/translate.h"

namespace {

// Clears the terminal's current line and puts the cursor at its start.
constexpr char kClearLine[] = "\r\033[K";

// A message's own line breaks become spaces; any other control character (from a file
// name) is shown escaped, as in the task log, so that it cannot move the cursor or
// change the terminal.
QString OneLine(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(u'\n', u' ');
  text.replace(u'\r', u' ');
  return EscapeLineControls(text);
}

}  // namespace

void WriteTerminalLine(std::FILE* out, const QString& text) {
  std::fputs((OneLine(text) + u'\n').toLocal8Bit().constData(), out);
  std::fflush(out);
}

QString TaskSummaryLine(const TTaskSummary& s) {
  QString line = s.Description + QStringLiteral(": ") + s.Status;
  if (!s.Amounts.isEmpty()) line += QStringLiteral(" - ") + s.Amounts;
  line += QStringLiteral(" - ") + SafeFormat(Tr("%d errors, %d warnings"), s.Errors, s.Warnings);
  line += QStringLiteral(" - ") +
          (s.LogFile.isEmpty() ? Tr("no log") : SafeFormat(Tr("log: %s"), s.LogFile));
  return line + QStringLiteral(" - ") + SafeFormat(Tr("exit code %d"), s.ExitCode);
}

TTerminalRunUi::TTerminalRunUi(TLineSink lines, std::FILE* out, int columns, TMilliClock clock)
    : TQuietRunUi(std::move(lines)), m_out(out), m_columns(columns), m_clock(std::move(clock)) {}

void TTerminalRunUi::Write(const QString& text) {
  ClearProgress();
  WriteTerminalLine(m_out, text);
}

void TTerminalRunUi::ErrorLine(const QString& text) { Write(text.trimmed()); }

void TTerminalRunUi::TaskSummary(const TTaskSummary& summary) {
  Write(TaskSummaryLine(summary));
  m_place.clear();
  m_placeIsFile = false;
  m_status.clear();
  m_speed.clear();
}

void TTerminalRunUi::UpdatePrompt(TSourceSelection source, const QString&, const QString& prompt,
                                  qint64) {
  // A file stands for its folder, which is cut from its path only when the line is drawn.
  if (source == TSourceSelection::ssDir || source == TSourceSelection::ssFile) {
    m_place = prompt;
    m_placeIsFile = source == TSourceSelection::ssFile;
  }
  Redraw();
}

void TTerminalRunUi::WriteStatus(int index, const QString& text) {
  if (index != 1) return;
  m_status = text;
  m_statusText = {};
  Redraw();
}

void TTerminalRunUi::WriteStatusWhenShown(int index, const TStatusText& text) {
  if (index != 1) return;
  m_statusText = text;
  Redraw();
}

void TTerminalRunUi::SetSpeed(const QString& text) {
  m_speed = text;
  Redraw();
}

void TTerminalRunUi::ErrorMsg(const QString& text, int delay) {
  TQuietRunUi::ErrorMsg(text, delay);
  Write(text);
}

void TTerminalRunUi::ShowProgressError(const QString& text) {
  TQuietRunUi::ShowProgressError(text);
  Write(text);
}

void TTerminalRunUi::Redraw() {
  if (m_columns <= 0) return;
  const qint64 now = m_clock();
  if (m_paced && now - m_lastDraw < kRedrawMilliseconds) return;
  m_paced = true;
  m_lastDraw = now;
  if (m_statusText) m_status = std::exchange(m_statusText, {})();
  QString line = m_status;
  if (!m_speed.isEmpty()) line += (line.isEmpty() ? QString() : QStringLiteral(" - ")) + m_speed;
  // The folder gives way first: the line must not wrap, or the next redraw would
  // leave its start behind.
  const QString gap = line.isEmpty() ? QString() : QStringLiteral(" - ");
  const qsizetype room = m_columns - 1 - line.size() - gap.size();
  const QString folder = m_placeIsFile ? GetParentDir(m_place) : m_place;
  if (room > 3 && !folder.isEmpty())
    line = (folder.size() > room ? QStringLiteral("...") + folder.right(room - 3) : folder) + gap +
           line;
  line = OneLine(line).left(m_columns - 1);
  std::fputs(kClearLine, m_out);
  std::fputs(line.toLocal8Bit().constData(), m_out);
  std::fflush(m_out);
  m_drawn = true;
}

void TTerminalRunUi::ClearProgress() {
  if (!m_drawn) return;
  std::fputs(kClearLine, m_out);
  std::fflush(m_out);
  m_drawn = false;
}
