/*
 * Prints lines of text by hand with QPainter, keeping positions in tenths of a millimetre and
 * multiplying by m_scale when something is drawn. Print sets up paper size, scale and font, then
 * cuts each line into pieces that fit between the margins. PageCheck runs before each piece and
 * moves m_y past the header when a page starts, so it must come before DrawText. m_y is the state
 * they share: it tells where the next piece goes and whether a header is due.
 */
#include "ui/widgets/text_printer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <cmath>

#include "foundation/path_utils.h"
#include "ui/dialog_texts.h"
#include "ui/print_lines.h"
#include "ui/widgets/font_styles.h"

TTextPrinter::TTextPrinter(const TPrinterSettings& settings, const QString& title,
                           const QString& fileName)
    : m_settings(settings), m_title(title), m_fileName(fileName) {}

bool TTextPrinter::Print(QPrinter& printer, const QString& docName, const QStringList& lines) {
  printer.setPageOrientation(m_settings.Orientation == TPrinterOrientation::poLandscape
                                 ? QPageLayout::Landscape
                                 : QPageLayout::Portrait);
  // Puts the origin at the paper's corner, so that the margins of the settings, counted from
  // there, are not added to the printer's own.
  printer.setFullPage(true);
  printer.setDocName(docName);
  const QSizeF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter).size();
  m_pageWidth = paper.width() > 0 ? static_cast<int>(std::lround(paper.width() * 10)) : 2000;
  m_pageHeight = paper.height() > 0 ? static_cast<int>(std::lround(paper.height() * 10)) : 2900;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  m_device = &printer;
  // An inch has 254 tenths of a millimetre; at 600 dots per inch one of them is about 2.36 pixels.
  m_scale = printer.resolution() / 254.0;
  m_font = QFont(m_settings.FontName);
  m_font.setStyleHint(QFont::TypeWriter);
  ApplyFontStyles(m_font, m_settings.FontStyle);
  // The font's height in tenths of a millimetre (a point is 3.53 of them), rounded half
  // to even.
  const int fontHeight = static_cast<int>(std::nearbyint(m_settings.FontSize * 3.53));
  m_font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontHeight * m_scale))));
  // At font size 10 the height is 35.3, rounded to 35, and the lines are 38 apart.
  m_lineStep = fontHeight + 3;
  m_metrics.emplace(m_font, m_device);
  painter.setFont(m_font);
  painter.setBackground(Qt::white);
  m_y = m_settings.Margins.top();
  m_page = 0;
  const double printable = m_pageWidth - m_settings.Margins.right() - m_settings.Margins.left();
  for (const QString& line : lines) {
    for (const QString& piece : SplitPrintLine(
             line, [this](const QString& t) { return TextWidth(t); }, printable)) {
      PageCheck(printer, painter);
      DrawText(painter, m_settings.Margins.left(), piece);
      m_y += m_lineStep;
    }
  }
  return painter.end();
}

void TTextPrinter::PageCheck(QPrinter& printer, QPainter& painter) {
  if (m_y >= m_pageHeight - m_settings.Margins.bottom()) {
    m_y = m_settings.Margins.top();
    printer.newPage();
  }
  // m_y equal to the top margin marks a page without a header, be it the first or one just begun.
  // The header moves m_y on, so it is drawn once a page, and an empty list of lines prints none.
  if (m_y != m_settings.Margins.top()) return;
  ++m_page;
  QFont bold = m_font;
  bold.setBold(true);
  painter.setFont(bold);
  const int right = m_pageWidth - m_settings.Margins.right();
  DrawText(painter, m_settings.Margins.left(), m_title);
  const QString page = DlgTr("Page: %1").arg(m_page);
  // The width comes in pixels and is divided by the scale before it is taken from the right
  // margin. It is measured in bold, the font it is drawn in.
  DrawText(painter, right - QFontMetricsF(bold, m_device).horizontalAdvance(page) / m_scale, page);
  m_y += m_lineStep;
  const QString file = QStringLiteral("File: ");
  DrawText(painter, m_settings.Margins.left(),
           DlgTr("File: ") + ShortenPath(m_fileName, 80 - file.size()));
  m_y += m_lineStep;
  painter.drawLine(QPointF(m_settings.Margins.left() * m_scale, m_y * m_scale),
                   QPointF(right * m_scale, m_y * m_scale));
  painter.setFont(m_font);
  m_y += 20;
}

void TTextPrinter::DrawText(QPainter& painter, double x, const QString& text) {
  const QFontMetricsF metrics(painter.font(), m_device);
  // drawText takes the baseline, so the ascent is added to make m_y the top of the text. The
  // metrics follow the painter's current font, as the header is bold and the text is not.
  painter.drawText(QPointF(x * m_scale, m_y * m_scale + metrics.ascent()), text);
}

double TTextPrinter::TextWidth(const QString& text) const {
  return m_metrics->horizontalAdvance(text) / m_scale;
}
