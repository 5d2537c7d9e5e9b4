/*
 * Runs TVolumeShadowCopy against a fake snapshot provider held in memory and compares what comes
 * out: log bytes, status texts, thrown errors and the provider's own record of snapshots. The
 * fixture hands the provider to the requester and keeps a plain pointer, through which a test sets
 * up answers before a call and reads the effects after it. The log goes to a scratch folder and is
 * read back while the requester still has it open, so a line must reach the file as soon as it is
 * written. Tests that need a set call Initialize before CreateSnapshotSet. The first tests need no
 * fixture, as they check the log class and the step texts alone.
 */
#include "winsched/volume_shadow_copy.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "foundation/stream_errors.h"
#include "foundation/testing/german_texts.h"
#include "platform/testing/scratch_dir.h"
#include "winsched/testing/fake_snapshot_provider.h"

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a missing log
// shows up as a failed comparison and not as an error of its own.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A requester over a fake provider, logging into a scratch folder.
class VolumeShadowCopyTest : public ::testing::Test {
 protected:
  // The plain pointer is taken before the move, because the local unique_ptr is empty afterwards.
  // The log name is set before logging is switched on, so no log is opened under the default name.
  VolumeShadowCopyTest() {
    auto provider = std::make_unique<TFakeSnapshotProvider>();
    fake = provider.get();
    copy = std::make_unique<TVolumeShadowCopy>(std::move(provider));
    copy->SetLogFileName(LogPath());
    copy->SetWriteLog(true);
    copy->SetOnStatusMessage([this](const QString& s) { status << s; });
  }
  QString LogPath() const { return dir.path() + QStringLiteral("/KvVss.log"); }
  QString LogText() const { return QString::fromUtf8(ReadAll(LogPath())); }

  // Declared before copy and therefore destroyed after it: the folder object outlives the
  // requester that logs into it.
  TScratchDir dir;
  // Not owned. It points into the provider that copy owns and dangles once copy is reset.
  TFakeSnapshotProvider* fake = nullptr;
  std::unique_ptr<TVolumeShadowCopy> copy;
  QStringList status;
};

TEST(VssLog, Utf8WithCrLfAndAnEmptyLineBetweenRuns) {
  TScratchDir dir;
  const QString path = dir.path() + QStringLiteral("/KvVss.log");
  // Each round has its own log object, whose destructor ends the run, so the second round opens a
  // file that already has content.
  for (const QString& line : {QStringLiteral("erste Zeile \u00e4"), QStringLiteral("zweite")}) {
    TVssLog log;
    ASSERT_TRUE(log.Open(path));
    log.Write(line);
    log.Write(QString());
  }
  // Of the three CR LF in a row, the first ends the text line, the second is the empty line
  // written by the test, and the third separates the runs. The first run gets no separator because
  // the file was new.
  EXPECT_EQ(ReadAll(path), QByteArray("erste Zeile \xc3\xa4\r\n\r\n\r\nzweite\r\n\r\n"));
  TVssLog closed;
  closed.Write(QStringLiteral("lost"));  // not open: nothing, no crash
  EXPECT_FALSE(closed.Open(dir.path() + QStringLiteral("/missing/KvVss.log")));
}

TEST(VssSteps, LogAndStatusTexts) {
  EXPECT_EQ(VssStepLogText(1), QStringLiteral("Initializing IVssBackupComponents Interface ..."));
  EXPECT_EQ(VssStepLogText(8), QStringLiteral("Discover excluded writes ..."));
  EXPECT_EQ(VssStepStatusText(8), QStringLiteral("Discover excluded writers ..."));
  // The placeholder is still in the raw step text; the set's id is filled in only when the step is
  // reported.
  EXPECT_EQ(VssStepLogText(18), QStringLiteral("Creating shadow set {%s} ..."));
  EXPECT_EQ(VssStepLogText(19), QStringLiteral("Completing the backup ..."));
  // The last index is 19, so 20 is the first one out of range and gives an empty text.
  EXPECT_TRUE(VssStepLogText(20).isEmpty());
  EXPECT_EQ(GetWriterStateText(6), QStringLiteral("Writer state : failed at identy"));
  EXPECT_EQ(GetWriterStateText(14), QStringLiteral("Writer state : failed at post restore"));
  // Numbers on both sides of the known states, 15 and 0, must fall back to the text with the
  // number.
  EXPECT_EQ(GetWriterStateText(15), QStringLiteral("Unknown constant: 15"));
  EXPECT_EQ(GetWriterStateText(0), QStringLiteral("Unknown constant: 0"));
}

// A German user reads every step of the snapshot log and every writer state in German.
TEST(VssSteps, LogTextsAndWriterStatesAreInGerman) {
  // The English texts must be collected before the TGermanTexts object exists, since the texts are
  // looked up in the language shown at the moment of the call.
  QStringList english;
  for (int step = 0; step < kVssStepCount; ++step) english << VssStepLogText(step);
  for (int state = 0; state <= 15; ++state) english << GetWriterStateText(state);
  const TGermanTexts german;
  ASSERT_TRUE(german.Built());
  QStringList shown;
  for (int step = 0; step < kVssStepCount; ++step) shown << VssStepLogText(step);
  for (int state = 0; state <= 15; ++state) shown << GetWriterStateText(state);
  // Stops the test on a difference in length, because the loop below uses one index for both
  // lists. Each should hold 36 texts: 20 steps and the states 0 to 15.
  ASSERT_EQ(shown.size(), english.size());
  for (int i = 0; i < shown.size(); ++i)
    EXPECT_NE(shown[i], english[i]) << english[i].toStdString();
  EXPECT_EQ(VssStepLogText(8), QStringLiteral("Ausgeschlossene Writer werden ermittelt ..."));
  EXPECT_EQ(GetWriterStateText(1), QStringLiteral("Zustand des Writers : stabil"));
  EXPECT_EQ(GetWriterStateText(15), QStringLiteral("Unbekannte Konstante: 15"));
}

TEST_F(VolumeShadowCopyTest, WithoutSnapshotsInitializeRaisesAfterAnEmptyLine) {
  fake->IsAvailable = false;
  try {
    copy->Initialize(0, QString(), false);
    ADD_FAILURE() << "no exception";
  } catch (const EVssError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Volume Shadow Copy could not be initialized on this system!"));
  }
  // Only the empty line comes before the exception. No step has been reported by then, so the
  // status list stays empty too.
  EXPECT_EQ(LogText(), QStringLiteral("\r\n"));
  EXPECT_TRUE(status.isEmpty());
}

TEST_F(VolumeShadowCopyTest, ASetIsMadeReportedAndReleasedByBackupComplete) {
  EXPECT_TRUE(copy->GetLastShadowDeviceName().isEmpty());
  copy->Initialize(0, QString(), false);
  copy->CreateSnapshotSet(QStringLiteral("vol-a"));
  ASSERT_EQ(fake->Snapshots.size(), 1u);
  const QString set = copy->LatestSnapshotSetID;
  EXPECT_EQ(copy->GetLastShadowDeviceName(), QStringLiteral("/snapshots/") + set);
  // Only the first four reports are compared; they fix the order in which metadata is gathered and
  // initialized before components are excluded.
  EXPECT_EQ(status.mid(0, 4),
            (QStringList{QStringLiteral("Initializing IVssBackupComponents Interface ..."),
                         QStringLiteral("Gathering writer metadata ..."),
                         QStringLiteral("Initialize writer metadata ..."),
                         QStringLiteral("Discover directly excluded components ...")}));
  // The outer braces belong to the step text and are not part of the id.
  EXPECT_TRUE(status.contains(QStringLiteral("Creating shadow set {") + set + u'}' +
                              QStringLiteral(" ...")));
  const QString log = LogText();
  EXPECT_TRUE(log.contains(QStringLiteral("- Adding volume vol-a [/a] to the shadow set...\r\n")));
  EXPECT_TRUE(log.contains(QStringLiteral("Querying all shadow copies with the SnapshotSetID ") +
                           set + QStringLiteral(" ...\r\n\r\n* SNAPSHOT ID = ")));
  // Context 0 asks for a set that is released at the end, which the log shows as this attribute.
  EXPECT_TRUE(log.contains(QStringLiteral("   - Attributes:  Auto_Release\r\n")));

  // One object makes one set. The second request must fail before it reaches the provider, so the
  // count stays at 1.
  EXPECT_THROW(copy->CreateSnapshotSet(QStringLiteral("vol-b")), std::logic_error);
  EXPECT_EQ(fake->Snapshots.size(), 1u);

  copy->BackupComplete(true);
  EXPECT_TRUE(fake->Snapshots.empty());
  // This test gives the fake no writers, so completing the backup has no component to mark and
  // says so in its last log line.
  EXPECT_TRUE(
      LogText().endsWith(QStringLiteral("- There were no writer components in this backup\r\n")));
}

TEST_F(VolumeShadowCopyTest, TheDestructorDeletesASnapshotThatStillExists) {
  bool releasedFirst = false;
  // The result goes into a local variable because the reset below destroys the provider as well,
  // and fake may not be read after that. It starts as false, so a callback that never runs also
  // fails the test.
  fake->OnDestroy = [&](const TFakeSnapshotProvider& p) { releasedFirst = p.Snapshots.empty(); };
  copy->Initialize(0, QString(), false);
  copy->CreateSnapshotSet(QStringLiteral("vol-a"));
  copy.reset();
  EXPECT_TRUE(releasedFirst);
}

TEST_F(VolumeShadowCopyTest, ARefusedVolumeGivesTheThreeLinesAndTheSystemText) {
  fake->AddResult = kHrAccessDenied;
  copy->Initialize(0, QString(), false);
  try {
    copy->CreateSnapshotSet(QStringLiteral("vol-a"));
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), kHrAccessDenied);
    // The comparison stops at the opening bracket, because the text after it comes from the system
    // for this code.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
        "TVolumeShadowCopy.AddToSnapshotSet:VssBackupComponents.AddToSnapshotSet (")));
  }
  EXPECT_TRUE(LogText().contains(QStringLiteral("- Returned HRESULT = $80070005\r\n")));
  EXPECT_TRUE(fake->Snapshots.empty());
}

TEST_F(VolumeShadowCopyTest, AFailedSelectedWriterNamesItsStateNotASystemError) {
  TWriterMetadata w;
  w.WriterName = QStringLiteral("Db");
  w.InstanceId = QStringLiteral("{11111111-0000-0000-0000-000000000000}");
  w.WriterId = QStringLiteral("{22222222-0000-0000-0000-000000000000}");
  TWriterComponentInfo c;
  c.Name = QStringLiteral("data");
  // The path lies under /a, where vol-a is mounted, so the component belongs to the volume in the
  // set and its writer stays selected.
  c.Files.push_back({QStringLiteral("/a/db"), QStringLiteral("*"), QString(), true});
  w.Components.push_back(c);
  fake->Writers = {w};
  // The writer reports state 7 and, separately, a failure code. The cast is needed because the
  // unsigned constant does not fit the signed HRESULT inside braces.
  fake->Status = {{w.InstanceId, w.WriterId, w.WriterName, 7, static_cast<HRESULT>(0x800423F4u)}};
  copy->Initialize(0, QString(), false);
  try {
    copy->CreateSnapshotSet(QStringLiteral("vol-a"));
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    // For a failed writer the error code carries the writer state and not an HRESULT, so callers
    // cannot look it up as a system error.
    EXPECT_EQ(e.ErrorCode(), 7);
    EXPECT_EQ(e.Message(),
              QStringLiteral("Selected writer \"Db\" is in failed state (Writer state : "
                             "failed at prepare backup)"));
  }
  // The ids already contain braces and the log text adds its own pair, hence the double ones.
  EXPECT_TRUE(LogText().contains(QStringLiteral(
      "ERROR : Selected writer \"Db\" is in failed state!\r\nStatus: 7 (Writer state : "
      "failed at prepare backup)\r\nWriter Failure code : $800423F4\r\nWriter ID : "
      "{{22222222-0000-0000-0000-000000000000}}\r\nInstance ID : "
      "{{11111111-0000-0000-0000-000000000000}}\r\n")));
  EXPECT_TRUE(fake->Snapshots.empty());  // the writer failed before the snapshot
}

TEST_F(VolumeShadowCopyTest, TheDocumentIsUtf16LeWithoutMarkAndNeverReplacesAFile) {
  copy->Initialize(0, QString(), false);
  copy->CreateSnapshotSet(QStringLiteral("vol-a"));
  const QString doc = dir.path() + QStringLiteral("/VssBackupDoc.xml");
  copy->SaveBackupComponentsDocument(doc);
  const QByteArray bytes = ReadAll(doc);
  ASSERT_GE(bytes.size(), 4);
  // The length is given because the zero bytes would otherwise end the literal. Starting with the
  // character itself proves that no byte-order mark comes first.
  EXPECT_EQ(bytes.left(4), QByteArray("<\0B\0", 4));
  EXPECT_NE(bytes.right(2), QByteArray("\0\0", 2));
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
  EXPECT_TRUE(text.contains(QStringLiteral("snapshotSetId=\"") + copy->LatestSnapshotSetID));
  EXPECT_TRUE(text.contains(QStringLiteral("path=\"/snapshots/")));
  EXPECT_TRUE(text.contains(QStringLiteral("volume=\"vol-a\"")));

  // The name is taken by the first save, so exclusive creation must fail.
  EXPECT_THROW(copy->SaveBackupComponentsDocument(doc), EFCreateError);
  // The link points to a name that does not exist. If the save followed it, the target would be
  // created, which the last check rules out.
  const QString link = dir.path() + QStringLiteral("/link.xml");
  ASSERT_EQ(::symlink((dir.path() + QStringLiteral("/target")).toUtf8().constData(),
                      link.toUtf8().constData()),
            0);
  EXPECT_THROW(copy->SaveBackupComponentsDocument(link), EFCreateError);
  EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/target")));
}

TEST_F(VolumeShadowCopyTest, MaintenanceDeletesOnlyWhatTheProviderCallsOurs) {
  copy->Initialize(0, QString(), false);
  TSnapshotProps older, newer;
  older.SnapshotId = older.SnapshotSetId = QStringLiteral("{old}");
  older.OriginalVolumeName = newer.OriginalVolumeName = QStringLiteral("vol-a");
  older.CreationTime = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
  newer.SnapshotId = newer.SnapshotSetId = QStringLiteral("{new}");
  newer.CreationTime = QDateTime::fromSecsSinceEpoch(2000, Qt::UTC);
  // The newer snapshot stands first, so taking the first entry would delete the wrong one; only
  // the creation times, 1000 and 2000 seconds, tell which is oldest.
  fake->Snapshots = {newer, older};
  // A folder below the mount point is enough: it is resolved to vol-a before the snapshots are
  // compared.
  copy->DeleteOldestSnapshot(QStringLiteral("/a/some/folder"));
  EXPECT_EQ(fake->Deleted, QStringList{QStringLiteral("{old}")});
  EXPECT_THROW(copy->DeleteSnapshot(QStringLiteral("{not-ours}")), EOleSysError);
  copy->DeleteSnapshotSet(QStringLiteral("{new}"));
  // Nothing is left at this point, so the call must log that and return without an error or
  // another deletion.
  copy->DeleteAllSnapshots();
  EXPECT_EQ(fake->Deleted, (QStringList{QStringLiteral("{old}"), QStringLiteral("{new}")}));
  EXPECT_TRUE(LogText().contains(QStringLiteral("There are no shadow copies on the system")));
}

// The properties of one of the suite's snapshots, and the error lines for an id the
// provider does not know.
TEST_F(VolumeShadowCopyTest, PropertiesOfOneSnapshot) {
  copy->Initialize(0, QString(), false);
  copy->CreateSnapshotSet(QStringLiteral("vol-a"));
  ASSERT_EQ(copy->LatestSnapshotIdList.size(), 1);
  const QString id = copy->LatestSnapshotIdList[0];
  const qsizetype before = LogText().size();
  // The upper-case id must still find the snapshot. The heading repeats the id as given, while the
  // listing shows it as the provider holds it.
  copy->GetSnapshotProperties(id.toUpper());
  const QString listed = LogText().mid(before);
  EXPECT_TRUE(listed.startsWith(QStringLiteral("- Properties of shadow copy \"") + id.toUpper() +
                                QStringLiteral("\" ...\r\n* SNAPSHOT ID = ") + id))
      << listed.toStdString();
  EXPECT_TRUE(listed.contains(QStringLiteral("   - Original Volume name: vol-a [/a]\r\n")))
      << listed.toStdString();
  EXPECT_TRUE(listed.contains(QStringLiteral("   - Shadow copy device name: /snapshots/")))
      << listed.toStdString();

  try {
    copy->GetSnapshotProperties(QStringLiteral("{not-ours}"));
    ADD_FAILURE() << "no exception";
  } catch (const EOleSysError& e) {
    EXPECT_EQ(e.ErrorCode(), kHrObjectNotFound);
  }
  EXPECT_TRUE(LogText().contains(QStringLiteral(
      "Error while retrieving properties of shadow copy ...\r\nERROR : COM call "
      "\"TVolumeShadowCopy.etSnapshotProperties:VssBackupComponents.GetSnapshotProperties\" "
      "failed.")))
      << LogText().toStdString();
  copy->BackupComplete(true);
}

TEST_F(VolumeShadowCopyTest, ExecuteCommandRaisesOnlyForAFailedCommand) {
  EXPECT_NO_THROW(copy->ExecuteCommand(QStringLiteral("/bin/true"), {}));
  EXPECT_TRUE(LogText().contains(QStringLiteral("- Command completed.\r\n")));
  // The shell must receive "exit 3" as one argument; split into two, it would run a plain exit and
  // return 0.
  EXPECT_THROW(copy->ExecuteCommand(QStringLiteral("/bin/sh"),
                                    {QStringLiteral("-c"), QStringLiteral("exit 3")}),
               std::runtime_error);
  EXPECT_TRUE(LogText().contains(QStringLiteral("- Returned error code: 3\r\n")));
}

}  // namespace
