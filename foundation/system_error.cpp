#include "foundation/system_error.h"

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/win_error.h"

QString SystemErrorText(std::uint32_t code) {
  if (const char* id = WinErrorTextId(code)) return Tr(id);
  return ErrnoText(ErrnoOfCode(code));
}

QString SystemErrorMessage(std::uint32_t code) {
  const QString text = SystemErrorText(code);
  if (text.isEmpty()) return Tr("Error code") + SafeFormat(QStringLiteral(" = 0x%.8x"), code);
  return text + SafeFormat(QStringLiteral(" (0x%.8x)"), code);
}

QString UnixPathToDosPath(const QString& path) { return QString(path).replace(u'/', u'\\'); }

QString DosPathToUnixPath(const QString& path) { return QString(path).replace(u'\\', u'/'); }
