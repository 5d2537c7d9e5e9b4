/*
 * Chooses the interface language at start-up and applies later changes. InitLanguage sets the
 * configuration path, then GetLanguageCode asks ReadLanguageOption for a code from the command
 * line or that file and falls back to the user's locale; the result goes to the catalogues and the
 * default QLocale. ConfigFileName has to be set before ReadLanguageOption runs, which takes the
 * file's name from it. The LangFromConfig flag left by that read later decides whether
 * SaveLanguageCode writes.
 */
#include "foundation/language_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include "foundation/command_options.h"
#include "foundation/foundation_logging.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_environment.h"
#include "foundation/translate.h"

QString ConfigFileName;
TLangCodeString CurrentLangCode;
bool LangFromConfig = false;

namespace {

const QString kLanguageSection = QStringLiteral("Language");
const QString kLangIdKey = QStringLiteral("LangID");

// The languages with a code of their own, as the language table of the suite
// lists them.
constexpr const char* kLanguageCodes[] = {
    "ar", "bg", "ca", "zh", "cs", "da", "de", "el", "en", "es", "fi", "fr", "hu", "is",
    "it", "ja", "ko", "nl", "no", "pl", "pt", "rm", "ro", "ru", "hr", "sk", "sq", "sv",
    "th", "tr", "ur", "id", "uk", "be", "sl", "et", "lv", "lt", "fa", "vi", "hy", "mk",
    "st", "ve", "xh", "zu", "af", "ka", "fo", "hi", "mt", "se", "ga", "kk", "ky", "sw",
    "tk", "uz", "tt", "pa", "or", "ta", "sa", "mn", "bo", "cy", "lo", "gl", "ne", "fy",
    "ps", "yo", "lb", "om", "so", "ii", "ug", "mi", "co", "wo", "gd", "ku"};

// Languages that the table counts under another one's code.
constexpr struct {
  const char* language;
  const char* code;
} kGroupedLanguages[] = {{"nb", "no"}, {"nn", "no"}, {"sr", "hr"}, {"bs", "hr"}};

// Folder part of a path, with its trailing "/"; empty for a bare name.
QString FolderOf(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }
// Without a "/" lastIndexOf gives -1, so mid(0) returns the whole name; a path ending with "/"
// gives an empty one.
QString NameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

}  // namespace

QString LocaleDir() { return ProgramDir + QStringLiteral("locale/"); }

QStringList CommandLineParams() {
  // arguments() needs an application object; without one the list is empty.
  return QCoreApplication::instance() ? QCoreApplication::arguments().mid(1) : QStringList();
}

void InitLanguage(const QString& Path, const QString& CfgName, const QStringList& Domains,
                  const QStringList& Params) {
  CurrentLangCode.clear();
  LangFromConfig = false;
  const QString name = CfgName.isEmpty() ? ProgramName + QStringLiteral(".cfg") : CfgName;
  QString folder = Path;
  // An absolute Path leaves AppDataSubPath as it was.
  if (!IsAbsolutePath(Path)) {
    folder = GetAppDataDir() + QLatin1Char('/') + Path;
    AppDataSubPath = Path;
  }
  ConfigFileName = AddPathDelimiter(folder) + name;
  for (const QString& domain : Domains) BindTextDomain(domain, LocaleDir());
  UseLanguage(GetLanguageCode(Params));
  // GetLanguageCode has just stored CurrentLangCode, and it is not empty here: LangIdToCode ends
  // at "en" when nothing else fits.
  QLocale::setDefault(LanguageLocale(CurrentLangCode, QLocale::system()));
}

TLangCodeString ReadLanguageOption(const QStringList& Params) {
  TLangCodeString code;
  bool codeGiven = false;
  QString settingsPath;
  bool portable = false;
  for (const QString& param : Params) {
    QString value;
    const TCommandOption* option = IsOptionParam(param) ? FindOption(param.mid(1), value) : nullptr;
    if (option == nullptr) continue;
    const TOptionId id = option->Id;
    if (id == TOptionId::oiLang) {
      code = value.left(2);
      // Kept apart from code, so that an empty value still counts as given: the configuration file
      // is then not read, and GetLanguageCode goes on to the user's locale.
      codeGiven = true;
    } else if (id == TOptionId::oiIni) {
      settingsPath = ExpandPathPlaceholders(value);
    } else if (id == TOptionId::oiPortable) {
      portable = true;
      // Fills only a path that is still empty. "-portable -ini:my.ini" sets ProgramDir and then
      // replaces it, "-ini:my.ini -portable" keeps my.ini; both end at my.cfg.
      if (settingsPath.isEmpty()) settingsPath = ProgramDir;
    }
  }

  if (settingsPath.endsWith(QLatin1Char('/'))) {
    ConfigFileName = settingsPath + NameOf(ConfigFileName);
  } else if (!settingsPath.isEmpty()) {
    const QString name = portable ? ReplaceExt(NameOf(settingsPath), QStringLiteral(".cfg"))
                                  : NameOf(ConfigFileName);
    // A bare name brings no folder. Without "portable" it takes the folder and the name of
    // ConfigFileName, so "-ini:my.ini" leaves that path unchanged.
    const bool bare = !settingsPath.contains(QLatin1Char('/'));
    QString folder;
    if (IsAbsolutePath(settingsPath))
      folder = FolderOf(settingsPath);
    else if (portable)
      folder = bare ? ProgramDir : FolderOf(ExpandPath(ProgramDir, settingsPath));
    else
      folder =
          bare ? FolderOf(ConfigFileName) : FolderOf(ExpandPath(QDir::currentPath(), settingsPath));
    ConfigFileName = AddPathDelimiter(folder) + name;
  }

  // Set before the file is read, so that the flag is also true after a failed read and a later
  // SaveLanguageCode writes to this path.
  LangFromConfig = !codeGiven;
  if (codeGiven) return code;
  try {
    const TMemIniFile config(ConfigFileName);
    return config.ReadString(kLanguageSection, kLangIdKey, QString()).left(2);
  } catch (const std::exception& e) {
    qCWarning(lcFoundation) << "language configuration not readable:" << ConfigFileName << e.what();
    return {};
  }
}

TLangCodeString GetLanguageCode(const QStringList& Params) {
  TLangCodeString code = ReadLanguageOption(Params);
  if (code.isEmpty()) code = GetUserLanguageCode();
  CurrentLangCode = code;
  return code;
}

TLangCodeString GetUserLanguageCode() {
  // The first variable that is not empty decides, even when its language is unknown: LC_ALL=C with
  // LANG=de_DE gives "en".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) return LangIdToCode(value);
  }
  return LangIdToCode(QString());
}

TLangCodeString LangIdToCode(const QString& LangId) {
  qsizetype end = 0;
  while (end < LangId.size() && LangId.at(end).isLetter()) ++end;
  // The whole run of leading letters is compared: "nb_NO.UTF-8" gives "nb", while "deu" matches
  // nothing and ends at "en". Cutting to two letters happens only in ReadLanguageOption.
  const QByteArray language = LangId.left(end).toLower().toLatin1();
  // These four are absent from kLanguageCodes and would fall through to "en" without this loop.
  for (const auto& g : kGroupedLanguages)
    if (language == g.language) return QString::fromLatin1(g.code);
  for (const char* code : kLanguageCodes)
    if (language == code) return QString::fromLatin1(code);
  return QStringLiteral("en");
}

QLocale LanguageLocale(const TLangCodeString& Code, const QLocale& User) {
  if (Code.isEmpty()) return User;
  const QLocale language(Code);
  // Only the language is compared: a de_AT user keeps Austrian forms for "de". The C locale has a
  // language value of its own, hence the second test.
  const bool spoken = User.language() == language.language() ||
                      (User.language() == QLocale::C && language.language() == QLocale::English);
  return spoken ? User : language;
}

void SaveLanguageCode(const TLangCodeString& Code) {
  CurrentLangCode = Code;
  // A code from the command line holds for this run alone: CurrentLangCode has changed, the file
  // stays as it is.
  if (!LangFromConfig) return;
  try {
    QDir().mkpath(FolderOf(ConfigFileName));
    TMemIniFile config(ConfigFileName);
    config.WriteString(kLanguageSection, kLangIdKey, Code);
    config.UpdateFile();
  } catch (const std::exception& e) {
    qCWarning(lcFoundation) << "language not saved:" << ConfigFileName << e.what();
  }
}

void ChangeLanguage(const TLangCodeString& Code) {
  SaveLanguageCode(Code);
  // The empty code is stored as it is, so that the next start follows the user's locale again; the
  // catalogues need a real code now.
  UseLanguage(Code.isEmpty() ? GetUserLanguageCode() : Code);
  QLocale::setDefault(LanguageLocale(Code, QLocale::system()));
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // Sent last, so that receivers find the new catalogues and locale in place. sendEvent returns
    // after the event is handled, which is why the event can live on the stack.
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(app, &event);
  }
}
