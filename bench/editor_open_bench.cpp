// Opens a task in the editor window as korvane -edit does (its settings file, its task
// services, its questions on a desktop) and waits for the first paint of the source
// list; the window closes then. Prints the entries shown, the seconds to that paint and
// the peak memory of the process. Needs a display; the settings file is the second
// argument. Driven by bench/editor_run.
//
//   kv_editor_open_bench TASK_FILE SETTINGS_FILE
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QTimer>
#include <cstdio>

#include "app/edit_start.h"
#include "app/global_settings.h"
#include "bench/paint_watch.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/window_editor_ui.h"
#include "foundation/program_state.h"
#include "ui/widgets/window_task_services.h"

namespace {

// Notes when the list first paints and closes its window then.
class TFirstPaint final : public QObject {
 public:
  TFirstPaint(QListView& list, const QElapsedTimer& clock) : m_list(list), m_clock(clock) {
    list.viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && seconds < 0) {
      seconds = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
      rows = m_list.model()->rowCount();
      QTimer::singleShot(0, m_list.window(), &QWidget::close);
    }
    return QObject::eventFilter(watched, event);
  }
  double seconds = -1;
  int rows = 0;

 private:
  QListView& m_list;
  const QElapsedTimer& m_clock;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: kv_editor_open_bench TASK_FILE SETTINGS_FILE\n");
    return 2;
  }
  QElapsedTimer clock;
  clock.start();
  TProgramState& state = ProgramState();
  TGlobalSettings settings(state);
  TWindowEditorUi ui;
  TBackupForm form;
  TWindowTaskServices services;
  const TFirstPaint paint(*form.findChild<QListView*>(QStringLiteral("SelectedDirBox")), clock);
  RunTaskEditor(args[0], 0, QString(), state, settings, args[1], {&form, &ui, &services});
  std::printf("%d entries, first paint %.3f s, peak %.0f MiB\n", paint.rows, paint.seconds,
              PeakMiB());
  return paint.seconds >= 0 && paint.rows > 0 ? 0 : 1;
}
