// One file of TZipRun (why: zip_run.h): the entries of the archive in work, put
// together side by side by the writer and booked on the run's thread in the order the
// walk found them, so that the log, the counts and the archive equal those of a run
// that adds one entry at a time.
#include <utility>

#include "backup/copies_in_flight.h"
#include "backup/zip_run.h"
#include "engine/zip_write.h"
#include "foundation/file_error.h"

namespace {

// Marks a call into the writer, during which its entries may be booked: what a
// booking would do to the writer itself waits until the call has returned.
class TWriterCall final {
 public:
  explicit TWriterCall(bool& inWriter) : m_inWriter(inWriter) { m_inWriter = true; }
  ~TWriterCall() { m_inWriter = false; }
  TWriterCall(const TWriterCall&) = delete;
  TWriterCall& operator=(const TWriterCall&) = delete;

 private:
  bool& m_inWriter;
};

}  // namespace

bool TZipRun::QueueFile(TDirCall& call, const TCopyProps& props, bool compress) {
  auto queued = std::make_unique<TQueuedEntry>();
  const std::uint64_t id = ++m_nextEntryId;
  queued->id = id;
  queued->call = &call;
  queued->props = props;
  m_entries.push_back(std::move(queued));
  TArchive* a = Current();
  if (!a || !a->writer) {
    const EZipError none(QString(), kFeZip | kFeError | kFeWrite, QString());
    OnEntryDone(id, -1, &none);
    return !std::exchange(m_returnAtOnce, false);
  }
  // What the archive holds is the file as it is read now.
  m_entries.back()->snapshot = TakeArchiveSnapshot(props.SName);
  TFileData data;
  if (!GetFileData(props.RName, data)) {
    data.FileName = props.SInfo.Name;
    data.FullPath = props.RName;
    data.FileSize = props.SInfo.Size;
    data.FileAttr = props.SInfo.Attr;
  }
  m_run.Copies().SwitchWatchdog(true);
  {
    const TWriterCall inWriter(m_inWriter);
    a->writer->QueueFileFrom(
        props.RName, props.SName, data, compress,
        [this, id](int ratio, const EZipError* error) { OnEntryDone(id, ratio, error); });
  }
  m_run.Copies().SwitchWatchdog(false);
  AfterWriterCall();
  // Still in work: what the walk logs from here on belongs after its booking.
  if (!m_entries.empty() && m_entries.back()->id == id) {
    TQueuedEntry& e = *m_entries.back();
    e.followed = true;
    e.countersAt = call.Counters;
    m_run.Log().HoldLines(&e.after);
  }
  return !std::exchange(m_returnAtOnce, false);
}

bool TZipRun::FlushEntries() {
  TArchive* a = Current();
  if (!m_entries.empty() && a && a->writer) {
    m_run.Copies().SwitchWatchdog(true);
    {
      const TWriterCall inWriter(m_inWriter);
      a->writer->FlushQueue();
    }
    m_run.Copies().SwitchWatchdog(false);
    AfterWriterCall();
  }
  // Entries the writer no longer has (its archive was given up) are never booked.
  if (!m_entries.empty()) DropQueuedEntries();
  return !std::exchange(m_returnAtOnce, false);
}

void TZipRun::OnEntryDone(std::uint64_t id, int ratio, const EZipError* error) {
  if (m_entries.empty() || m_entries.front()->id != id) return;  // dropped
  const std::unique_ptr<TQueuedEntry> e = std::move(m_entries.front());
  m_entries.pop_front();
  TDirCall& call = *e->call;
  // The next entry's time-out counts from here, where the writer turns to it.
  m_run.Copies().ResetWatchdog();
  TTaskLog& log = m_run.Log();
  // The booking's own lines are written at once: every line held so far belongs after.
  TLogHold* const hold = log.Hold();
  log.HoldLines(nullptr);
  const TRunCounters before = call.Counters;
  TCopyProps walking = std::exchange(call.Copy, e->props);
  TCopyProps& p = call.Copy;
  p.Valid = true;
  p.CRatio = ratio;
  const std::uint32_t result = EntryResult(error, p.ErrMsg);
  if (result == kEntryAdded) {
    ++m_folderEntries;
    if (TArchive* a = Current())
      a->sources.push_back({p.SName, m_sourceRoot, std::move(e->snapshot)});
  }
  const int answer = m_run.Copies().HandleCopyResult(result, call);
  call.Copy = std::move(walking);
  const bool stopped = m_run.Ui().Stopped();
  // A cancelled or timed-out folder archive is given up whole.
  if (stopped && m_run.Task().DestMode > kZipPerRootDestMode) DiscardFolderArchive();
  const TRunCounters& c = call.Counters;
  m_run.ShowTotalProgress(c.CopiedFiles, c.CopiedBytes);
  for (auto& later : m_entries)
    if (later->followed) AddCounterChange(later->countersAt, c, before);
  if (answer == 1 || stopped) {
    // The walk stops right after this file, as a run adding one entry at a time does.
    if (e->followed) {
      AddCounterChange(e->countersAt, c, before);
      call.Counters = e->countersAt;
    }
    DropQueuedEntries();
    m_returnAtOnce = answer == 1;
    return;
  }
  log.WriteHeld(e->after);
  log.HoldLines(hold == &e->after ? nullptr : hold);
}

void TZipRun::DropQueuedEntries() {
  m_entries.clear();
  m_run.Log().HoldLines(nullptr);
  m_cancelQueue = true;
  if (!m_inWriter) AfterWriterCall();
}

void TZipRun::AfterWriterCall() {
  if (std::exchange(m_cancelQueue, false)) {
    const TArchive* a = Current();
    if (a && a->writer) a->writer->Cancel();
  }
  if (std::exchange(m_discardPending, false)) Discard(m_folderArchive, false);
}
