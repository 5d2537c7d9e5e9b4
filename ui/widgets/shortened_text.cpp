#include "ui/widgets/shortened_text.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/text_measure.h"

namespace {

// Where the edit keeps the whole text it shows shortened.
constexpr char kWholeText[] = "kvWholeText";

}  // namespace

void SetShortenedText(QLineEdit& edit, const QString& text) {
  edit.setProperty(kWholeText, text);
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
  const QRect room = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  const QMargins margins = edit.textMargins();
  // The line edit keeps two pixels free on either side of its text. A field not shown
  // has no width of its own yet: it shows the whole text until it is laid out.
  const int width = edit.isVisible() ? room.width() - margins.left() - margins.right() - 4 : 0;
  const QFontMetrics metrics(edit.font());
  const QString shown = ShortenPathToWidth(
      text, [&metrics](const QString& line) { return metrics.horizontalAdvance(line); }, width);
  edit.setText(shown);
  edit.setCursorPosition(0);
  edit.setToolTip(shown.size() < text.size() ? text : QString());
}

void RefitShortenedText(QLineEdit& edit) {
  const QVariant whole = edit.property(kWholeText);
  if (whole.isValid()) SetShortenedText(edit, whole.toString());
}
