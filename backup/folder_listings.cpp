#include "backup/folder_listings.h"

#include <QRunnable>
#include <algorithm>
#include <future>
#include <utility>
#include <vector>

#include "backup/kept_threads.h"
#include "foundation/lock_file.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"

namespace {

// Enough threads for the folder entered and the next one's listings ahead at once.
QThreadPool& ListingThreads() {
  static QThreadPool* const pool = NewKeptThreads(3);
  return *pool;
}

// Reads the files of a source listing standing at rec (code: its state) into files
// until ahead of them wait or the listing ends.
void ReadSourceFiles(TSearchRec& rec, std::uint32_t& code, std::deque<TSearchRec>& files,
                     std::size_t ahead) {
  while (code == 0 && files.size() < ahead) {
    if (!(rec.Attr & kFileAttributeDirectory) &&
        rec.Name.compare(QLatin1String(kLockFileName), Qt::CaseInsensitive) != 0) {
      // The entry moves into the list, its listing state stays: FindNext fills every
      // field of the next entry anew.
      std::shared_ptr<TFindState> state = std::move(rec.State);
      files.push_back(std::move(rec));
      rec.State = std::move(state);
    }
    code = FindNext(rec);
  }
}

// One listing of the folder Folder read on a listing thread: TListing::Read fills it.
template <class TListing>
class TListingJob : public QRunnable {
 public:
  explicit TListingJob(const QString& folder, TListing listing = {})
      : Folder(folder), Listing(std::move(listing)), m_ended(m_done.get_future()) {
    setAutoDelete(false);
  }
  void run() override {
    Listing.Read(Folder);
    m_done.set_value();
  }
  // Waits for the listing; one that no thread has begun yet is read here rather than
  // waited for.
  void Finish() {
    if (ListingThreads().tryTake(this)) run();
    m_ended.wait();
  }
  // Ends a listing that nobody takes: one that no thread has begun is taken back, else
  // it is waited for.
  void Abandon() {
    if (!ListingThreads().tryTake(this)) m_ended.wait();
  }

  const QString Folder;
  TListing Listing{};

 private:
  std::promise<void> m_done;
  std::future<void> m_ended;
};

// The listings of one kind begun ahead, by folder: one for each walk of subfolders
// under way.
template <class TJob>
class TListingsAhead {
 public:
  // The listing begun for folder, no longer held here; null when there is none.
  static std::unique_ptr<TJob> Take(const QString& folder) {
    auto& jobs = Jobs();
    const auto begun = std::find_if(jobs.begin(), jobs.end(),
                                    [&](const auto& job) { return job->Folder == folder; });
    if (begun == jobs.end()) return nullptr;
    std::unique_ptr<TJob> job = std::move(*begun);
    jobs.erase(begun);
    return job;
  }
  template <class... TArgs>
  static void Begin(const QString& folder, TArgs&&... args) {
    auto& jobs = Jobs();
    if (std::any_of(jobs.begin(), jobs.end(),
                    [&](const auto& job) { return job->Folder == folder; }))
      return;
    jobs.push_back(std::make_unique<TJob>(folder, std::forward<TArgs>(args)...));
    ListingThreads().start(jobs.back().get());
  }
  static void Drop(const QString& folder) {
    if (const std::unique_ptr<TJob> job = Take(folder)) job->Abandon();
  }

 private:
  static std::vector<std::unique_ptr<TJob>>& Jobs() {
    static std::vector<std::unique_ptr<TJob>> jobs;
    return jobs;
  }
};

// The first call of a source folder's listing.
std::uint32_t StartSourceListing(const QString& folder, bool leaveStatus, TSearchRec& rec) {
  const QString all = JoinPath(folder, QStringLiteral("*"));
  return leaveStatus ? FindFirstLeavingStatus(all, kFaFiles, rec) : FindFirst(all, kFaFiles, rec);
}

struct TSourceRead {
  bool LeaveStatus = false;
  TSearchRec Rec{};
  std::uint32_t Code = kErrorNoMoreFiles;
  std::deque<TSearchRec> Files{};
  void Read(const QString& folder) {
    Code = StartSourceListing(folder, LeaveStatus, Rec);
    ReadSourceFiles(Rec, Code, Files, TSourceFiles::kDefaultAhead);
  }
};

struct TDestRead {
  bool Ok = false;
  QHash<QString, TFileInfo> Files;
  void Read(const QString& folder) { Ok = ReadFolderFiles(folder, Files); }
};

}  // namespace

class TSourceFiles::TJob final : public TListingJob<TSourceRead> {
  using TListingJob::TListingJob;
};

class TDestListing::TJob final : public TListingJob<TDestRead> {
  using TListingJob::TListingJob;
};

TSourceFiles::TSourceFiles(const QString& folder, std::size_t ahead, bool leaveStatus)
    : m_ahead(ahead < 1 ? 1 : ahead) {
  if (const std::unique_ptr<TJob> job = TListingsAhead<TJob>::Take(folder)) {
    if (job->Listing.LeaveStatus == leaveStatus) {
      job->Finish();
      m_rec = std::move(job->Listing.Rec);
      m_code = job->Listing.Code;
      m_files = std::move(job->Listing.Files);
      return;
    }
    job->Abandon();
  }
  m_code = StartSourceListing(folder, leaveStatus, m_rec);
}

TSourceFiles::~TSourceFiles() { FindClose(m_rec); }

void TSourceFiles::ReadAhead() { ReadSourceFiles(m_rec, m_code, m_files, m_ahead); }

bool TSourceFiles::Next(TSearchRec& rec) {
  if (m_files.empty()) ReadAhead();
  if (m_files.empty()) return false;
  rec = std::move(m_files.front());
  m_files.pop_front();
  return true;
}

void TSourceFiles::Close() {
  FindClose(m_rec);
  m_files.clear();
  if (m_code == 0) m_code = kErrorNoMoreFiles;  // the entry in hand is not given out either
}

void TSourceFiles::BeginAhead(const QString& folder, bool leaveStatus) {
  TListingsAhead<TJob>::Begin(folder, TSourceRead{.LeaveStatus = leaveStatus});
}

void TSourceFiles::DropAhead(const QString& folder) { TListingsAhead<TJob>::Drop(folder); }

TDestListing::TDestListing(const QString& folder) : m_job(TListingsAhead<TJob>::Take(folder)) {
  if (m_job) return;
  m_job = std::make_unique<TJob>(folder);
  ListingThreads().start(m_job.get());
}

TDestListing::~TDestListing() {
  if (m_job) m_job->Abandon();
}

void TDestListing::BeginAhead(const QString& folder) { TListingsAhead<TJob>::Begin(folder); }

void TDestListing::DropAhead(const QString& folder) { TListingsAhead<TJob>::Drop(folder); }

bool TDestListing::Take(QHash<QString, TFileInfo>& files) {
  m_job->Finish();
  files = std::move(m_job->Listing.Files);
  const bool ok = m_job->Listing.Ok;
  m_job.reset();
  return ok;
}
