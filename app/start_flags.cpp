/*
 * Turns raw start parameters into a set of start flags, and matches task files to the option that
 * runs them. ScanStartParams unfolds "@file" parameters and hands each piece to ScanStartParam,
 * which merges the option's flags and decides whether the parameter is kept for a restart.
 * StartOfTaskFile and WrongStartMessage share one table of extensions. The title functions stand
 * apart and work on the version block of the executable.
 */
#include "app/start_flags.h"

#include <QCoreApplication>
#include <array>

#include "foundation/path_utils.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/system_services.h"
#include "foundation/translate.h"

namespace {

struct TTaskFileStart {
  const char* Extension;
  TOptionId Start;
};

constexpr std::array<TTaskFileStart, 4> kTaskFileStarts = {{
    {"buj", TOptionId::oiForce},
    {"rsj", TOptionId::oiRestore},
    {"vfj", TOptionId::oiVerify},
    {"cuj", TOptionId::oiClean},
}};

// Gives an empty string for an id that CommandOptions() does not list.
QString KeywordOf(TOptionId id) {
  for (const TCommandOption& option : CommandOptions())
    if (option.Id == id) return QString::fromLatin1(option.Keyword);
  return QString();
}

}  // namespace

// start is written only on a match, so a caller can preset it and keep that value for an unknown
// extension.
bool StartOfTaskFile(const QString& name, TOptionId& start) {
  const QString ext = GetExtNoDot(name);
  for (const TTaskFileStart& kind : kTaskFileStarts) {
    if (ext.compare(QLatin1String(kind.Extension), Qt::CaseInsensitive) == 0) {
      start = kind.Start;
      return true;
    }
  }
  return false;
}

QString WrongStartMessage(const TCommandLine& cmd) {
  // With several of these set, the first in this order counts: force, restore, verify, clean.
  const TOptionId start = cmd.ForceTask    ? TOptionId::oiForce
                          : cmd.RestTask   ? TOptionId::oiRestore
                          : cmd.VerifyTask ? TOptionId::oiVerify
                          : cmd.CleanTask  ? TOptionId::oiClean
                                           : TOptionId::oiEnd;
  if (start == TOptionId::oiEnd) return QString();
  for (const QString& task : SplitTaskList(cmd.CmdTasks)) {
    // Preset so that an unknown extension passes as fitting. Under force, "a.buj" gives oiForce
    // and passes, while "a.rsj" gives oiRestore and is reported.
    TOptionId runs = start;
    if (StartOfTaskFile(task, runs) && runs != start)
      return SafeFormat(Tr("%s \"%s\" is not run by -%s; run it with -%s"), TaskKindName({task}),
                        task, KeywordOf(start), KeywordOf(runs));
  }
  return QString();
}

QString ScanStartParam(const QString& param, std::uint8_t& flags) {
  if (!IsOptionParam(param)) return param;
  const TCommandOption* option = FindStartOption(param.mid(1));
  if (option == nullptr) return param;
  // Bits are only added, so the caller has to start from zero, and a repeated option changes
  // nothing.
  flags |= option->StartFlags;
  return option->Id == TOptionId::oiElevate ? QString() : param;
}

std::uint8_t ScanStartParams(const QStringList& args, TOptionFileReader& reader,
                             QStringList& params) {
  std::uint8_t flags = 0;
  params.clear();
  auto scan = [&](const QString& param) {
    const QString kept = ScanStartParam(param, flags);
    // Empty is the sign for "leave out", so an empty argument is dropped along with "elevate".
    if (!kept.isEmpty()) params.append(kept);
  };
  for (const QString& arg : args) {
    if (arg.startsWith(QLatin1Char('@'))) {
      // Options in the file are separated by "|". A piece that itself begins with "@" is not
      // opened as a further file.
      for (const QString& option :
           reader.Read(arg.mid(1)).split(QLatin1Char('|'), Qt::SkipEmptyParts))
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

QString StartTitleOf(const QString& name, const QString& version) {
  const QString shownVersion = version.isEmpty() ? QString::fromLatin1(kv::kVersionText) : version;
  const qsizetype dot = shownVersion.lastIndexOf(u'.');
  return (name.isEmpty() ? QString::fromLatin1(kv::kProductName) : name) + u' ' +
         (dot < 0 ? shownVersion : shownVersion.left(dot));
}

QString GetStartTitle() {
  TFileVersionInfo info;
  if (!ReadFileVersionInfo(QCoreApplication::applicationFilePath(), info))
    return StartTitleOf(QString(), QString());
  return StartTitleOf(info.InternalName, info.Version);
}
