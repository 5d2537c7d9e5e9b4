#pragma once
// Gives every test the program-wide state that the test program had when it started,
// so that no test sees what another left behind, whatever order they run in:
//
//  - before each test, a home of its own (tests/support/test_home.h) with the default
//    archive-attribute store inside it;
//  - after each test, back to the start: the environment (every variable, and with it
//    the home of the test program), the working folder, the file-creation mask, the C
//    and Qt locales, the language of the texts and the folder of their catalogues,
//    the program's name, folder and version block, the configuration file and its
//    language, the program state (settings, settings folder, exit code, log settings),
//    the lock file, the hash stop flag and the stored-password key material.
//
// State that a library adds at program level belongs in this list. The listener is
// made by the test main before the first test and called on the main thread.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <memory>

#include "foundation/program_state.h"
#include "foundation/system_services.h"
#include "tests/support/test_home.h"

class TFreshStartListener final : public ::testing::EmptyTestEventListener {
 public:
  // Takes the state to return to after each test: the state at this moment.
  TFreshStartListener();
  ~TFreshStartListener() override;

  void OnTestStart(const ::testing::TestInfo& test) override;
  void OnTestEnd(const ::testing::TestInfo& test) override;

  // What OnTestEnd does, for a check of the listener itself.
  void RestoreStart();

 private:
  void RestoreProcess();
  void RestoreProgram();

  // The process.
  QList<QByteArray> m_environment;  // "NAME=value" entries
  QByteArray m_workingFolder;
  mode_t m_umask = 0;
  QByteArray m_cLocale;
  QLocale m_qtLocale;
  QByteArray m_catalogueFolder;
  // The libraries' program-wide state.
  QString m_programDir;
  QString m_programName;
  QString m_appDataSubPath;
  TFileVersionInfo m_versionInfo;
  QString m_configFileName;
  QString m_langCode;
  bool m_langFromConfig = false;
  QString m_lockFilePath;
  TProgramState m_programState;
  QByteArray m_keyMaterial;
  QString m_archiveStore;

  std::unique_ptr<TTestHome> m_testHome;
};
