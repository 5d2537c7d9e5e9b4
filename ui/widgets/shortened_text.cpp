#include "ui/widgets/shortened_text.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include "ui/text_measure.h"

namespace {

// Where the edit keeps the whole text it shows shortened.
constexpr char kWholeText[] = "kvWholeText";

void ShowShortened(QLineEdit& edit, const QString& text) {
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

// Shortens the edit's whole text anew when the edit gets its width: its window shows
// (a text set while the window was hidden shows whole until then) or is resized.
class TRefitOnResize final : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const bool fits = event->type() == QEvent::Show || event->type() == QEvent::Resize;
    if (edit && fits && edit->isVisible())
      ShowShortened(*edit, edit->property(kWholeText).toString());
    return false;
  }
};

}  // namespace

void SetShortenedText(QLineEdit& edit, const QString& text) {
  if (!edit.property(kWholeText).isValid()) edit.installEventFilter(new TRefitOnResize(&edit));
  edit.setProperty(kWholeText, text);
  ShowShortened(edit, text);
}
