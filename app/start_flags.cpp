#include "app/start_flags.h"

QString ScanStartParam(const QString& param, std::uint8_t& flags) {
  if (!IsOptionParam(param)) return param;
  const TCommandOption* option = FindStartOption(param.mid(1));
  if (option == nullptr) return param;
  flags |= option->StartFlags;
  return option->Id == TOptionId::oiElevate ? QString() : param;
}

std::uint8_t ScanStartParams(const QStringList& args, TOptionFileReader& reader,
                             QStringList& params) {
  std::uint8_t flags = 0;
  params.clear();
  auto scan = [&](const QString& param) {
    const QString kept = ScanStartParam(param, flags);
    if (!kept.isEmpty()) params.append(kept);
  };
  for (const QString& arg : args) {
    if (arg.startsWith(QLatin1Char('@'))) {
      for (const QString& option : reader.Read(arg.mid(1)).split(QLatin1Char('|'), Qt::SkipEmptyParts))
        scan(option);
    } else {
      scan(arg);
    }
  }
  return flags;
}

QString GetFirstTaskParam(const QStringList& args) {
  for (const QString& arg : args)
    if (!arg.isEmpty() && !arg.startsWith(QLatin1Char('@')) && !IsOptionParam(arg)) return arg;
  return QString();
}
