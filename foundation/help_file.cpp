#include "foundation/help_file.h"

#include <QFileInfo>

#include "foundation/foundation_logging.h"
#include "foundation/program_environment.h"
#include "foundation/translate.h"
#include "platform/desktop_launch.h"

namespace {
constexpr const char* kHelpFileName = "kve-help.chm";
}  // namespace

void GetHelpFileName(QString& Path) {
  Path = ProgramDir + Tr("kve-help.chm");
  if (!QFileInfo::exists(Path)) Path = ProgramDir + QString::fromLatin1(kHelpFileName);
}

bool ShowHelp(const QString& Topic, const std::function<void(const QString&)>& ErrorMsg) {
  QString path;
  GetHelpFileName(path);
  qCDebug(lcFoundation) << "help asked for"
                        << (Topic.isEmpty() ? QStringLiteral("start page") : Topic);
  if (QFileInfo(path).isFile() && OpenWithDesktop(path)) return true;
  if (ErrorMsg) ErrorMsg(Tr("Help is not available on this system!"));
  return false;
}
