#pragma once
// Prints the lines of a text file on a printer the way the text viewer does: pages
// measured in tenths of a millimetre from the full paper (the printer's margins of
// settings), a bold header on every page (the title and "Page: n", then "File: " and
// the file's name, then a rule), the text in the settings' font and lines wider than
// the page cut into pieces (ui/print_lines.h). UI thread (it paints).
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/settings_types.h"

class QPainter;
class QPrinter;

class TTextPrinter final {
 public:
  // title heads every page; fileName is named below it.
  TTextPrinter(const TPrinterSettings& settings, const QString& title, const QString& fileName);

  // Prints lines as one job named docName. False when the printer cannot be opened;
  // what was printed until then stays.
  bool Print(QPrinter& printer, const QString& docName, const QStringList& lines);

 private:
  // Before each printed piece: a new page when the bottom is reached, and the header
  // at the top of a page.
  void PageCheck(QPrinter& printer, QPainter& painter);
  void DrawText(QPainter& painter, double x, const QString& text);
  double TextWidth(const QString& text) const;

  TPrinterSettings m_settings;
  QString m_title;
  QString m_fileName;
  QFont m_font;
  double m_scale = 1;  // device pixels per tenth of a millimetre
  int m_pageWidth = 0, m_pageHeight = 0;
  int m_y = 0;  // in tenths of a millimetre from the paper's top
  int m_lineStep = 0;
  int m_page = 0;
  QPaintDevice* m_device = nullptr;
  std::optional<QFontMetricsF> m_metrics;  // of m_font on the printer
};
