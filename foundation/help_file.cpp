/*
 * Opens the program's help for a topic through the desktop. ShowHelp gets the help file's path,
 * lets HelpTarget choose between a topic page and the help file, and hands the result to
 * OpenWithDesktop; an empty target skips that call and leads to the error callback.
 */
#include "foundation/help_file.h"

#include <QFileInfo>
#include <QUrl>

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

QString HelpTarget(const QString& helpFile, const QString& topic) {
  if (!topic.isEmpty()) {
    const QFileInfo info(helpFile);
    const QString page = topic.section(u'#', 0, 0);
    const QString path = info.path() + u'/' + info.completeBaseName() + u'/' + page;
    // A topic that is just an anchor, such as "#bak", has an empty page part and falls through to
    // the help file.
    if (!page.isEmpty() && QFileInfo(path).isFile()) {
      QUrl url = QUrl::fromLocalFile(path);
      // The anchor is set as the fragment because fromLocalFile would take a "#" in the path for
      // part of a file name and encode it as %23.
      if (topic.contains(u'#')) url.setFragment(topic.section(u'#', 1));
      return url.toString(QUrl::FullyEncoded);
    }
  }
  return QFileInfo(helpFile).isFile() ? helpFile : QString();
}

bool ShowHelp(const QString& Topic, const std::function<void(const QString&)>& ErrorMsg) {
  QString path;
  GetHelpFileName(path);
  const QString target = HelpTarget(path, Topic);
  qCDebug(lcFoundation) << "help asked for"
                        << (Topic.isEmpty() ? QStringLiteral("start page") : Topic) << "opens"
                        << target;
  if (!target.isEmpty() && OpenWithDesktop(target)) return true;
  if (ErrorMsg) ErrorMsg(Tr("Help is not available on this system!"));
  return false;
}
