/*
 * Takes the settings sub-folder from GetIniPathOverride, or "Korvane6/" when that leaves it empty,
 * and starts the language with it.
 */
#include "foundation/program_language.h"

#include "foundation/language_setup.h"
#include "foundation/settings_folder.h"
#include "foundation/translate.h"

void InitProgramLanguage(const QStringList& args) {
  QString iniPath;
  GetIniPathOverride(QString(), iniPath);
  InitLanguage(iniPath.isEmpty() ? QStringLiteral("Korvane6/") : iniPath,
               QString::fromLatin1(kLanguageConfigName), {QString::fromLatin1(kv::kTextDomain)},
               args);
}
