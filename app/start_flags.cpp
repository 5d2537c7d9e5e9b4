#include "app/start_flags.h"

#include "foundation/option_abbrev.h"

namespace {

bool Plain(const QString& word, const char* keyword) {
  return IsOptionAbbrev(word, QString::fromLatin1(keyword));
}
bool Valued(const QString& word, const char* keyword) {
  QString s = word;
  return CutOptionName(s, QString::fromLatin1(keyword));
}

}  // namespace

QString ScanStartParam(const QString& param, std::uint8_t& flags) {
  if (!IsOptionParam(param)) return param;
  const QString w = param.mid(1);
  if (Plain(w, "force") || Plain(w, "clean") || Plain(w, "restore") || Plain(w, "verify") ||
      Plain(w, "showlog"))
    flags |= kStartBatch;

  if (Plain(w, "auto")) {
    flags |= kStartAuto;
  } else if (Plain(w, "edit")) {
    flags |= kStartEdit;
  } else if (Valued(w, "ini") || Plain(w, "portable")) {
    flags |= kStartIniNamed;
  } else if (Valued(w, "end")) {
    flags |= kStartEnd;
  } else if (Valued(w, "directory")) {
    flags |= kStartBatch;
  } else if (Plain(w, "elevate")) {
    flags |= kStartElevate;
    return QString();
  }
  return param;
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
