#include "tests/gallery/gallery_run.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <QTextStream>
#include <QWidget>

#include "foundation/program_state.h"
#include "foundation/translate.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/style_utils.h"
#include "ui/widgets/ui_language.h"

namespace {

// The largest work area a window of the suite must fit, in pixels: as narrow as a
// 1024x768 screen and as low as a 1280x720 one, less nothing for panels.
constexpr QSize kSmallWorkArea(1024, 720);
constexpr int kThumbWidth = 420;

struct TShot {
  QString name;
  QImage image;
};

QStringList CheckWindow(QWidget& w) {
  QStringList found;
  if (w.width() > kSmallWorkArea.width() || w.height() > kSmallWorkArea.height())
    found << QStringLiteral("is %1x%2, larger than a %3x%4 work area")
                 .arg(w.width())
                 .arg(w.height())
                 .arg(kSmallWorkArea.width())
                 .arg(kSmallWorkArea.height());
  for (const QString& s : CutOffTexts(w)) found << QStringLiteral("cut off: ") + s;
  for (const QString& s : ClashingAccelerators(w))
    found << QStringLiteral("accelerators clash: ") + s;
  for (const QString& s : UntitledMenuEntries(w)) found << QStringLiteral("no text: ") + s;
  for (const QString& s : BlurredRowIcons(w)) found << QStringLiteral("blurred: ") + s;
  for (const QString& s : BlurredPictures(w)) found << QStringLiteral("blurred: ") + s;
  for (const QString& s : SidewaysScrolledPages(w))
    found << QStringLiteral("scrolls sideways: ") + s;
  for (const QString& s : UnreachableControls(w))
    found << QStringLiteral("not reached by Tab: ") + s;
  return found;
}

QImage ContactSheet(const QList<TShot>& shots, const QPalette& palette) {
  const int columns = 3;
  const int cell = kThumbWidth + 20;
  int rowHeight = 0;
  for (const TShot& s : shots)
    rowHeight =
        std::max(rowHeight, s.image.scaledToWidth(std::min(kThumbWidth, s.image.width())).height());
  rowHeight += 30;
  const int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
  QImage sheet(columns * cell, std::max(1, rows) * rowHeight, QImage::Format_RGB32);
  sheet.fill(palette.color(QPalette::Window));
  QPainter p(&sheet);
  p.setPen(palette.color(QPalette::WindowText));
  for (int i = 0; i < shots.size(); ++i) {
    const QPoint at((i % columns) * cell + 10, (i / columns) * rowHeight + 5);
    const QImage& img = shots[i].image;
    p.drawImage(at + QPoint(0, 18), img.width() > kThumbWidth
                                        ? img.scaledToWidth(kThumbWidth, Qt::SmoothTransformation)
                                        : img);
    p.drawText(at + QPoint(0, 12), shots[i].name);
  }
  return sheet;
}

// Every sample of the gallery in one language and look: each window's picture saved
// (with faultsOnly, only where a check found something) and, in the light look, checked.
void ShowLook(const TGallery& gallery, const TGalleryOptions& options, const QString& look,
              const QString& lang, bool dark, QStringList& findings) {
  QList<TShot> shots;
  for (const TGallerySample& sample : gallery.samples()) {
    if (!options.folder.isEmpty() && sample.folder != options.folder) continue;
    const std::unique_ptr<QWidget> w = sample.make();
    ActivateWindow(*w);
    QApplication::processEvents();
    const QString name = sample.folder + QLatin1Char('-') + sample.name;
    // The picture shows the window as it opens: the Tab walk of the checks moves the
    // focus through it, and a page scrolls to each control it reaches.
    const QImage image = w->grab().toImage();
    QStringList found;
    if (options.check && !dark) found = CheckWindow(*w);
    for (const QString& f : found)
      findings << QStringLiteral("%1/%2/%3: %4").arg(lang, sample.folder, sample.name, f);
    if (options.faultsOnly && found.isEmpty()) continue;
    image.save(options.outDir + QLatin1Char('/') + look + QLatin1Char('-') + name +
               QStringLiteral(".png"));
    shots.push_back({name, image});
  }
  if (options.faultsOnly) return;
  ContactSheet(shots, QApplication::palette())
      .save(options.outDir + QStringLiteral("/sheet-") + look + QStringLiteral(".png"));
}

}  // namespace

QStringList RunGallery(const TGallery& gallery, const TGalleryOptions& options) {
  QStringList findings;
  SetDarkStyleName(QString::fromLatin1(kDarkStyleName));
  // Windows show the program's own texts beside the dialog texts: both catalogues.
  BindTextDomain(QString::fromLatin1(kv::kTextDomain), options.localeDir);
  const QString suffix = options.scale == 1 ? QString() : QStringLiteral("@%1x").arg(options.scale);
  for (const QString& lang : {QStringLiteral("en"), QStringLiteral("de")}) {
    UseDialogLanguage(lang, options.localeDir);
    // Each language pictured as on a desktop of its own locale: dates, day names, numbers.
    const QLocale locale(lang);
    QLocale::setDefault(locale);
    InitLocaleFormats(ProgramState(), locale);
    for (const bool dark : {false, true}) {
      if (dark && options.faultsOnly) continue;
      SetDarkMode(dark);
      const QString look =
          lang + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")) + suffix;
      ShowLook(gallery, options, look, lang, dark, findings);
    }
  }
  SetDarkMode(false);
  QFile file(options.outDir + QStringLiteral("/findings.txt"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    QTextStream out(&file);
    for (const QString& f : findings) out << f << '\n';
  }
  return findings;
}
