/*
 * Takes a snapshot of process and library state in the constructor and writes it back after a
 * test. OnTestStart makes a temporary home and points the archive store into it; OnTestEnd runs
 * RestoreStart and only then drops the home. RestoreStart puts the library globals back first and
 * the process state second, so the listener must be constructed before anything changes what it is
 * to preserve.
 */
#include "tests/support/fresh_start_listener.h"

#include <libintl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSet>
#include <QStandardPaths>
#include <clocale>
#include <ctime>

#include "engine/deflate_pool.h"
#include "engine/stored_password.h"
#include "foundation/language_setup.h"
#include "foundation/lock_file.h"
#include "foundation/process_execution.h"
#include "foundation/program_environment.h"
#include "foundation/shell_operation_ui.h"
#include "foundation/stream_hash.h"
#include "foundation/translate.h"
#include "platform/archive_store.h"

extern char** environ;

namespace {

// Copies each entry, so a later setenv or unsetenv cannot alter the snapshot or disturb a loop
// over it.
QList<QByteArray> Environment() {
  QList<QByteArray> entries;
  for (char** e = environ; *e; ++e) entries << QByteArray(*e);
  return entries;
}

QByteArray NameOf(const QByteArray& entry) { return entry.left(entry.indexOf('=')); }

// Empty when getcwd fails; RestoreProcess then leaves the working folder alone.
QByteArray WorkingFolder() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? QByteArray(buffer) : QByteArray();
}

mode_t CurrentUmask() {
  // The mask can only be read by setting one, so it is 0 until the next call puts it back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Where the archive-attribute store lies by default in the home in force: in the
// settings folder below $XDG_CONFIG_HOME.
QString DefaultArchiveStore() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Korvane6/ArchiveAttributes.db");
}

}  // namespace

// The null arguments to setlocale and bindtextdomain only query. m_qtLocale is not listed because
// a default-constructed QLocale is already the default locale of this moment.
TFreshStartListener::TFreshStartListener()
    : m_environment(Environment()),
      m_workingFolder(WorkingFolder()),
      m_umask(CurrentUmask()),
      m_cLocale(std::setlocale(LC_ALL, nullptr)),
      m_catalogueFolder(::bindtextdomain(kv::kTextDomain, nullptr)),
      m_programDir(ProgramDir),
      m_programName(ProgramName),
      m_appDataSubPath(AppDataSubPath),
      m_versionInfo(ProgramVersionInfo),
      m_configFileName(ConfigFileName),
      m_langCode(CurrentLangCode),
      m_langFromConfig(LangFromConfig),
      m_lockFilePath(LockFilePath),
      m_programState(ProgramState()),
      m_keyMaterial(ProgramKeyMaterial()),
      m_archiveStore(ArchiveStore()->DatabaseFileForTests()) {}

TFreshStartListener::~TFreshStartListener() = default;

void TFreshStartListener::OnTestStart(const ::testing::TestInfo&) {
  m_testHome = std::make_unique<TTestHome>();
  EXPECT_TRUE(m_testHome->isValid()) << "no home of its own for the test";
  // Needs the new home first: the path is worked out from the XDG_CONFIG_HOME that TTestHome has
  // just set.
  SetArchiveStoreFile(DefaultArchiveStore());
}

void TFreshStartListener::OnTestEnd(const ::testing::TestInfo&) {
  // Comes before the home is removed, so that the store file and working folder no longer point
  // into it.
  RestoreStart();
  m_testHome.reset();
}

void TFreshStartListener::RestoreStart() {
  RestoreProgram();
  RestoreProcess();
}

void TFreshStartListener::RestoreProcess() {
  // The catalogues are switched back while the test's language is still in force, so
  // that gettext forgets the texts it looked up for it.
  QByteArray language;
  // Stays empty when the start had no LANGUAGE; "LANGUAGE=de" gives "de".
  for (const QByteArray& entry : m_environment)
    if (NameOf(entry) == "LANGUAGE") language = entry.mid(entry.indexOf('=') + 1);
  UseLanguage(QString::fromUtf8(language));
  ::bindtextdomain(kv::kTextDomain, m_catalogueFolder.constData());

  // Variables the test added are removed first, then the saved ones are set again, which also
  // brings back those the test changed or unset.
  QSet<QByteArray> names;
  for (const QByteArray& entry : m_environment) names.insert(NameOf(entry));
  for (const QByteArray& entry : Environment())
    if (!names.contains(NameOf(entry))) ::unsetenv(NameOf(entry).constData());
  // The value starts after the first '=', so "A=b=c" sets A to "b=c".
  for (const QByteArray& entry : m_environment)
    ::setenv(NameOf(entry).constData(), entry.mid(entry.indexOf('=') + 1).constData(), 1);
  ::tzset();

  if (!m_workingFolder.isEmpty() && ::chdir(m_workingFolder.constData()) != 0)
    ADD_FAILURE() << "cannot return to the working folder " << m_workingFolder.constData();
  ::umask(m_umask);
  std::setlocale(LC_ALL, m_cLocale.constData());
  QLocale::setDefault(m_qtLocale);
}

void TFreshStartListener::RestoreProgram() {
  ProgramDir = m_programDir;
  ProgramName = m_programName;
  AppDataSubPath = m_appDataSubPath;
  ProgramVersionInfo = m_versionInfo;
  ConfigFileName = m_configFileName;
  CurrentLangCode = m_langCode;
  LangFromConfig = m_langFromConfig;
  // Released while LockFilePath still holds the test's value; the saved path follows.
  ReleaseLockFile();
  LockFilePath = m_lockFilePath;
  HashAbort = false;
  ProgramState() = m_programState;
  SetProgramKeyMaterial(m_keyMaterial);
  SetDeflateThreads(0);  // a run at low speed set one
  // A windowed start installs the kit's windows for the rest of its program.
  SetShellOperationUi(nullptr);
  // Like the hash flag and the deflate threads, this goes to a fixed value, not to one from the
  // snapshot.
  SetProcessMessages(nullptr);
  if (ArchiveStore()->DatabaseFileForTests() != m_archiveStore) SetArchiveStoreFile(m_archiveStore);
}
