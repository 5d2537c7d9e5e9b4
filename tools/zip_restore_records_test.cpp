// A restore of zip members writes the archive-attribute records of each folder's new
// files together. The store must end up holding what writing each record at once
// gives: the same records for new and replaced files, none for a member that keeps its
// archive bit or that could not be written, and a warning for each file whose record
// the store refused.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/testing/qt_printers.h"
#include "tools/restore_run.h"
#include "tools/testing/zip_records_fixture.h"

namespace {

class ZipRestoreRecords : public ZipRecordsFixture {
 protected:
  // The batched way: a restore run of the whole archive into dest.
  TRestoreRun& RestoreRun(const QByteArray& dest) {
    Write("/r.rsj", "[Restore]\nSource=" + Raw("/set.zip") +
                        "\nRestoreMode=2\nOverwrite=0\nDestDir=" + Raw(dest) +
                        "\nLogFile=3\nLogName=" + Raw("/log.txt") + "\n");
    TRestoreServices services;
    services.ui = &m_ui;
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    m_run = std::make_unique<TRestoreRun>(services);
    m_run->StartRestore(Path("/r.rsj"), 0, 0, TInteraction::iaQuiet);
    return *m_run;
  }
  QString Log() const {
    QFile f(Path("/log.txt"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  TQuietRunUi m_ui;
  std::unique_ptr<TRestoreRun> m_run;
};

TEST_F(ZipRestoreRecords, TheStoreHoldsWhatWritingEachRecordAtOnceGives) {
  Prepare("/batched");
  Prepare("/each");
  RestoreRun("/batched");
  ExtractEach("/each");
  EXPECT_EQ(Read("/batched/a/old.txt"), "a/old.txta/old.txta/old.txt");
  ExpectRecordsAsWrittenEach("/batched", "/each");
}

TEST_F(ZipRestoreRecords, AStoreThatRefusesTheRecordsGivesEachFileItsWarning) {
  Prepare("/batched");
  Prepare("/each");
  UseRefusingStore();
  const TRestoreRun& run = RestoreRun("/batched");
  // new, old and ro: each file that needs a record, as when each is written at once.
  EXPECT_EQ(run.Counters.Warnings, 3) << Log().toStdString();
  EXPECT_EQ(run.Counters.Warnings, ExtractEach("/each"));
  for (const char* name : {"a/new.txt", "a/old.txt", "b/ro.txt"})
    EXPECT_TRUE(Log().contains(Path("/batched/") + name)) << name;
  EXPECT_EQ(Read("/batched/a/new.txt"), "a/new.txta/new.txta/new.txt");
}

}  // namespace
