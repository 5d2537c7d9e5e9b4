#pragma once
// The language of the user interface: chosen before any window exists, from the
// "lang" option of the command line or from the configuration file "Korvane.cfg" in
// the settings folder ([Language] LangID=de), else from the user's locale. The
// options "ini" and "portable" move the configuration file along with the settings
// file. Texts come from the GNU message catalogues below the program folder
// (locale/<code>/LC_MESSAGES/<domain>.mo).
//
// The state below is set by InitLanguage at start-up and changed afterwards only
// through SaveLanguageCode and ChangeLanguage; everything here runs on the main
// thread.
#include <QLocale>
#include <QString>
#include <QStringList>

// The two-letter ISO 639-1 code of a language ("de"); empty: the user's default.
using TLangCodeString = QString;

// Full path of the configuration file.
extern QString ConfigFileName;
// The language in use.
extern TLangCodeString CurrentLangCode;
// True when the language did not come from the command line, so that a change is
// written back to the configuration file.
extern bool LangFromConfig;

// Name of the configuration file of the main program.
inline constexpr const char* kLanguageConfigName = "Korvane.cfg";

// The folder of the message catalogues: ProgramDir + "locale/".
QString LocaleDir();

// The program's parameters (without the program itself).
QStringList CommandLineParams();

// Sets up the configuration file and the text domains and selects the start
// language:
//  - ConfigFileName: CfgName, or ProgramName + ".cfg" when CfgName is empty, in the
//    folder Path; a relative Path lies below the application-data folder and is
//    remembered as AppDataSubPath;
//  - each of Domains is bound to LocaleDir();
//  - the language is GetLanguageCode(Params); the catalogues switch to it, and the
//    default locale (QLocale()) to its LanguageLocale.
void InitLanguage(const QString& Path, const QString& CfgName, const QStringList& Domains,
                  const QStringList& Params = CommandLineParams());

// Reads the options "lang:<code>", "ini:<settings path>" and "portable" (written
// with "-" or "/", abbreviated as any leading part; a later option overrides an
// earlier one) and moves ConfigFileName as "ini" and "portable" say:
//  - a settings path ending with "/" is a folder, and the configuration file keeps
//    its name there;
//  - otherwise it names the settings file; the configuration file takes that
//    file's name with the extension ".cfg" in portable mode, else keeps its name,
//    and lies in the settings file's folder: an absolute path as it is; a bare name
//    in the program folder (portable) or beside the configuration file; any other
//    relative path below the program folder (portable) or the current folder.
//  "portable" without a settings path before it means the program folder.
// Returns the code of "lang" (its first two characters) with LangFromConfig false;
// otherwise the LangID of the configuration file (empty when missing) with
// LangFromConfig true.
TLangCodeString ReadLanguageOption(const QStringList& Params = CommandLineParams());

// ReadLanguageOption, else GetUserLanguageCode; the result becomes CurrentLangCode.
TLangCodeString GetLanguageCode(const QStringList& Params = CommandLineParams());

// The language of the user's messages locale (LC_ALL, LC_MESSAGES, LANG in that
// order), through LangIdToCode.
TLangCodeString GetUserLanguageCode();

// The code of a locale name ("de_DE.UTF-8" gives "de") for the languages that have
// a code of their own in the suite's language table; every other language (Hebrew
// among them) and the "C" locale give "en". Norwegian Bokmål and Nynorsk give "no",
// Serbian and Bosnian "hr", as the table groups them.
TLangCodeString LangIdToCode(const QString& LangId);

// CurrentLangCode = Code; when LangFromConfig, Code is written as LangID into the
// section "Language" of the configuration file at once. A file that cannot be
// written is logged and left.
void SaveLanguageCode(const TLangCodeString& Code);

// The locale that windows show dates, times and numbers in for the language Code (as
// CurrentLangCode holds it) of a user whose own locale is User: User itself when Code is
// empty or User speaks that language (the plain "C" locale counting as English), so that
// the country's forms stay; else the language's own locale, so that a German window never
// shows an English date.
QLocale LanguageLocale(const TLangCodeString& Code, const QLocale& User);

// SaveLanguageCode, then switches the catalogues to Code (the user's language for
// the empty code) and the default locale to LanguageLocale, and sends a QEvent::LanguageChange to
// the application object, which hands it on to every window, so that each translates its texts
// anew.
void ChangeLanguage(const TLangCodeString& Code);
