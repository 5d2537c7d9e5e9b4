/*
 * Turns a resume from sleep into runner processes. The sleep watch's signal, connected in the
 * constructor and followed from Start on, leads to Woken, which lists the store's root folder,
 * works out a delay from each definition and sets a single-shot timer for it. When the timer
 * expires, StartRunner launches the process and does not wait for its end.
 */
#include "winsched/wake_watch.h"

#include <QTimer>

#include "platform/child_process.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"
#include "winsched/iso_texts.h"
#include "winsched/run_calendar.h"
#include "winsched/winsched_logging.h"

TWakeWatch::TWakeWatch(TTaskStore& store, QString runner, QString storeFolder, QDBusConnection bus)
    : m_store(store),
      m_runner(std::move(runner)),
      m_storeFolder(std::move(storeFolder)),
      m_sleep(std::move(bus)) {
  connect(&m_sleep, &TSleepWatch::Resumed, this, &TWakeWatch::Woken);
}

bool TWakeWatch::Start() { return m_sleep.Start(); }

void TWakeWatch::Woken() {
  QStringList names;
  try {
    names = m_store.TaskNames(QStringLiteral("\\"));
  } catch (const EOleSysError& e) {
    qCWarning(lcWinSched).noquote() << "The scheduled tasks cannot be listed:" << e.Message();
    return;
  }
  for (const QString& name : names) {
    qint64 delay = -1;
    try {
      delay = WakeDelay(m_store.Definition(name));
    } catch (const EOleSysError&) {
      continue;  // reported by the store; the task is left as it is
    }
    // Zero is a valid delay and still goes through the event loop; a negative one means no start.
    // The lambda copies the name because the list is gone when the timer fires.
    if (delay >= 0)
      QTimer::singleShot(std::chrono::seconds(delay), this, [this, name] { StartRunner(name); });
  }
}

void TWakeWatch::StartRunner(const QString& name) {
  TChildSpec spec;
  spec.program = EncodeFileName(m_runner);
  spec.args = {QByteArrayLiteral("--store"), EncodeFileName(m_storeFolder),
               QByteArrayLiteral("--task"), name.toUtf8(), QByteArrayLiteral("--wake")};
  spec.output = TChildOutput::kInherit;
  TStartStep step{};
  int error = 0;
  // The runner goes on by itself; its end is reaped in the background.
  if (!TChildProcess::Start(spec, step, error))
    qCWarning(lcWinSched).noquote()
        << "The runner for" << name << "cannot be started:" << ErrnoText(error);
}
