// Opens a task in the editor window as korvane -edit does and, once its source list has
// painted, asks for "Show all files to be backed up ..." of the task menu: the seconds
// from that command to the first paint of the preview's file list, with the files the
// preview lists (the file lines of its list) and the peak memory. The preview and the
// window close then. Needs a display; the settings file is the second argument. Driven
// by bench/editor_run.
//
//   kv_editor_preview_bench TASK_FILE SETTINGS_FILE
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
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
#include "ui/widgets/file_preview_model.h"
#include "ui/widgets/window_task_services.h"

namespace {

// Starts the preview after the editor's first paint and notes the first paint of the
// preview's file list, then closes the preview and the editor.
class TPreviewPaint final : public QObject {
 public:
  TPreviewPaint(TBackupForm& form, QListView& sources) : m_form(form) {
    sources.viewport()->installEventFilter(&m_editorPainted);
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
    if (m_editorPainted.painted && !m_started) {
      m_started = true;
      // The command opens modal windows: it runs from the event loop, not from here.
      QTimer::singleShot(0, &m_form, [this] {
        m_clock.start();
        m_form.RunCommand(QStringLiteral("pmiBackupInfo"));
        m_form.close();
      });
    }
    if (seconds < 0 && watched->parent() &&
        watched->parent()->objectName() == QLatin1String("lvFiles"))
      Painted(static_cast<QAbstractItemView*>(watched->parent()));
    return QObject::eventFilter(watched, event);
  }

  double seconds = -1;
  int files = 0;

 private:
  void Painted(QAbstractItemView* view) {
    seconds = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    // The preview takes the rows after its first batch from the event loop: all of them
    // are counted.
    auto* model = qobject_cast<TFilePreviewModel*>(view->model());
    model->FillAll();
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->index(row, 0).data(Qt::UserRole).toString().startsWith(u' ')) ++files;
    QTimer::singleShot(0, view->window(),
                       [dialog = view->window()] { static_cast<QDialog*>(dialog)->accept(); });
  }

  TBackupForm& m_form;
  TPaintWatch m_editorPainted;
  bool m_started = false;
  QElapsedTimer m_clock;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: kv_editor_preview_bench TASK_FILE SETTINGS_FILE\n");
    return 2;
  }
  TProgramState& state = ProgramState();
  TGlobalSettings settings(state);
  TWindowEditorUi ui;
  TBackupForm form;
  TWindowTaskServices services;
  TPreviewPaint paint(form, *form.findChild<QListView*>(QStringLiteral("SelectedDirBox")));
  RunTaskEditor(args[0], 0, QString(), state, settings, args[1], {&form, &ui, &services});
  std::printf("%d files, first paint %.3f s, peak %.0f MiB\n", paint.files, paint.seconds,
              PeakMiB());
  return paint.seconds >= 0 && paint.files > 0 ? 0 : 1;
}
