#include "app/app_list.h"

#include <QFileInfo>

#include "foundation/unicode_ini_file.h"

namespace {

QString AppKey(int n) { return QStringLiteral("App%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

TAppList LoadAppList(const TMemIniFile& ini, const QString& section) {
  TAppList list;
  const int count = ini.ReadInteger(section, QStringLiteral("Count"), 0);
  for (int n = 0; n < count; ++n) {
    const QString value = ini.ReadString(section, AppKey(n), QString());
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    const QString caption = bar < 0 ? value : value.left(bar);
    const QString path = bar < 0 ? QString() : value.mid(bar + 1);
    if (!caption.isEmpty() && QFileInfo(path).isFile()) list.push_back({caption, path});
  }
  return list;
}

void SaveAppList(TUnicodeIniFile& ini, const QString& section, const TAppList& list) {
  ini.WriteInteger(section, QStringLiteral("Count"), static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i)
    ini.WriteString(section, AppKey(static_cast<int>(i)),
                    list[i].caption + QLatin1Char('|') + list[i].path);
}
