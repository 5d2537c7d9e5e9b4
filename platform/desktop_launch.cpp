#include "platform/desktop_launch.h"

#include <QByteArray>

#include "platform/child_process.h"
#include "platform/file_name_codec.h"
#include "platform/platform_logging.h"

bool OpenWithDesktop(const QString& target) {
  TStartStep step;
  int error = 0;
  // The child is not waited for: its object reaps it in the background.
  const bool started =
      TChildProcess::Start({"xdg-open", {EncodeFileName(target)}, {}, TChildOutput::kInherit, true},
                           step, error) != nullptr;
  if (!started) qCWarning(lcPlatform) << "xdg-open could not be started:" << error;
  return started;
}
