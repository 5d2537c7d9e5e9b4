/*
 * Checks task names and turns them into unit names. IsValidTaskName builds the timer's unit name
 * as its last step, because escaping can lengthen a name and the limit applies to the finished
 * text.
 */
#include "winsched/task_names.h"

#include "foundation/path_utils.h"

namespace {
constexpr qsizetype kMaxUnitName = 255;
}

bool IsValidTaskName(const QString& name) {
  if (name.isEmpty() || name.size() > kMaxTaskNameLength || !IsNotDotDir(name)) return false;
  for (QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
      return false;
    if (QStringView(u"*?<>:\"/\\|").contains(c)) return false;
  }
  // A name with lone surrogates has no UTF-8 form to write as a file name.
  if (!name.isValidUtf16()) return false;
  // The fixed parts take 19 characters and leave 236. A letter such as é is two UTF-8 bytes and
  // becomes eight characters, so 29 of them fit and 30 do not.
  return TaskTimerUnit(name).size() <= kMaxUnitName;
}

QString EscapeUnitPart(const QString& name) {
  const QByteArray bytes = name.toUtf8();
  QString out;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    // "-" is not plain, since it already stands for "/".
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == ':' || c == '_' || (c == '.' && i > 0);
    if (c == '/')
      out += u'-';
    else if (plain)
      out += QLatin1Char(c);
    else
      out += QStringLiteral("\\x") +
             QString::number(static_cast<unsigned char>(c), 16).rightJustified(2, u'0');
  }
  return out;
}

QString TaskTimerUnit(const QString& name) {
  return QStringLiteral("korvane-task@") + EscapeUnitPart(name) + QStringLiteral(".timer");
}

QString TaskServiceUnit(const QString& name) {
  return QStringLiteral("korvane-task@") + EscapeUnitPart(name) + QStringLiteral(".service");
}
