/*
 * Locates the running executable through /proc/self/exe and derives the program's folder and name
 * from that path. The version strings are packed into a constant at compile time and placed in the
 * binary. GetProgramInfo reads the executable's block into the shared ProgramVersionInfo, and
 * ProgramVersionText and GetProgramTitle build their texts from that variable. While its Version
 * is empty, the built-in version text stands in.
 */
#include "foundation/program_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cstddef>
#include <string>

#include "foundation/program_info.h"
#include "foundation/shell_folders.h"
#include "foundation/translate.h"

namespace {

// The version block that ReadFileVersionInfo finds in each of our executables:
// company, description, version, internal name, copyright, comments. The internal
// name stays empty, so that every program shows the name it passes itself.
constexpr const char* kVersionFields[] = {
    kv::kProductName, "Korvane backup suite", kv::kVersionText, "", "", ""};

consteval std::size_t VersionBlockSize() {
  std::size_t n = 0;
  for (const char* f : kVersionFields) n += std::char_traits<char>::length(f) + 1;
  return n;
}

struct TVersionBlock {
  char bytes[VersionBlockSize()];
};

consteval TVersionBlock MakeVersionBlock() {
  TVersionBlock block{};
  std::size_t at = 0;
  // An empty field still writes its terminator; without it the fields after it would move up one
  // place.
  for (const char* f : kVersionFields) {
    for (std::size_t i = 0; f[i] != '\0'; ++i) block.bytes[at++] = f[i];
    block.bytes[at++] = '\0';
  }
  return block;
}

// Nothing in the code refers to this constant, so without gnu::used the compiler could drop it.
[[gnu::used, gnu::section(".korvane_version")]] constexpr TVersionBlock kVersionBlock =
    MakeVersionBlock();

QString ExecutablePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

}  // namespace

// These run in order during static initialisation. Static initialisers in other source files may
// run earlier and find them still empty.
QString ProgramDir = QFileInfo(ExecutablePath()).absolutePath() + QLatin1Char('/');
QString ProgramName = QFileInfo(ExecutablePath()).completeBaseName();
QString AppDataSubPath;
TFileVersionInfo ProgramVersionInfo;

QString GetAppDataDir() { return GetShellFolder(CSIDL_APPDATA); }

QString GetAppDataSubDir(const QString& SubPath, bool Create) {
  const QString base = GetAppDataDir();
  if (base.isEmpty()) return ProgramDir;
  const QString path = base + QLatin1Char('/') + SubPath;
  // mkpath also succeeds when the folder already exists. Without Create the path is returned
  // whether or not it exists.
  if (Create && !QDir().mkpath(path)) return ProgramDir;
  return path;
}

QString GetDocumentsDir() { return GetShellFolder(CSIDL_PERSONAL); }
QString GetProgramFilesFolder() { return GetShellFolder(CSIDL_PROGRAM_FILES); }

QString VersionText(const QString& Version, int Parts) {
  QString version = Version;
  for (int i = Parts; i < 4; ++i) {
    const qsizetype dot = version.lastIndexOf(QLatin1Char('.'));
    // The first part is never cut: "6.3" with Parts 1 allows three passes, but the second finds no
    // dot and stops.
    if (dot < 0) break;
    version.truncate(dot);
  }
  return Tr("Version") + QLatin1Char(' ') + version;
}

QString ProgramVersionText(int Parts) {
  // A program whose version block was not read (or that has none) shows the version it
  // was built as, never a bare "Version".
  return VersionText(ProgramVersionInfo.Version.isEmpty() ? QString::fromLatin1(kv::kVersionText)
                                                          : ProgramVersionInfo.Version,
                     Parts);
}

void GetProgramInfo(const QString& DefName, const QString& DefVersion, const QString& DefCopyright,
                    int Parts, QString& Name, QString& VersionInParens, QString& DateText) {
  const QString executable = ExecutablePath();
  if (ReadFileVersionInfo(executable, ProgramVersionInfo)) {
    if (ProgramVersionInfo.InternalName.isEmpty()) ProgramVersionInfo.InternalName = DefName;
  } else {
    ProgramVersionInfo.InternalName = DefName;
    ProgramVersionInfo.Version = DefVersion;
    ProgramVersionInfo.Copyright = DefCopyright;
  }
  // Has to follow the branches above, because ProgramVersionText reads the Version they set.
  ProgramVersionInfo.Comments = ProgramVersionText(Parts);
  Name = ProgramVersionInfo.InternalName;
  VersionInParens = QStringLiteral(" (") + ProgramVersionInfo.Comments + QLatin1Char(')');
  DateText =
      QLocale::system().toString(QFileInfo(executable).lastModified().date(), QLocale::ShortFormat);
}

void GetProgramTitle(const QString& DefName, const QString& DefVersion, const QString& DefCopyright,
                     QString& DateText, QString& Title, int Parts) {
  QString name;
  QString versionInParens;
  GetProgramInfo(DefName, DefVersion, DefCopyright, Parts, name, versionInParens, DateText);
  Title = name + versionInParens;
}
