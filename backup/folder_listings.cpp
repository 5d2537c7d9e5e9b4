#include "backup/folder_listings.h"

#include <QRunnable>
#include <QThreadPool>
#include <algorithm>
#include <future>
#include <utility>
#include <vector>

#include "foundation/lock_file.h"
#include "foundation/path_utils.h"
#include "platform/file_attributes.h"

TSourceFiles::TSourceFiles(const QString& folder, std::size_t ahead)
    : m_code(FindFirst(JoinPath(folder, QStringLiteral("*")), kFaFiles, m_rec)),
      m_ahead(ahead < 1 ? 1 : ahead) {}

TSourceFiles::~TSourceFiles() { FindClose(m_rec); }

void TSourceFiles::ReadAhead() {
  while (m_code == 0 && m_files.size() < m_ahead) {
    if (!(m_rec.Attr & kFileAttributeDirectory) &&
        m_rec.Name.compare(QLatin1String(kLockFileName), Qt::CaseInsensitive) != 0) {
      m_files.push_back(m_rec);
      m_files.back().State.reset();
    }
    m_code = FindNext(m_rec);
  }
}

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

namespace {

// The threads of the destination listings: two at most, kept a while between folders.
// Made once and never destroyed, so that no listing outlives its pool at exit.
QThreadPool& ListingThreads() {
  static QThreadPool* const pool = [] {
    auto* threads = new QThreadPool;
    threads->setMaxThreadCount(2);
    return threads;
  }();
  return *pool;
}

}  // namespace

class TDestListing::TJob final : public QRunnable {
 public:
  explicit TJob(const QString& folder) : m_folder(folder), m_ended(m_done.get_future()) { setAutoDelete(false); }
  void run() override {
    m_ok = ReadFolderFiles(m_folder, m_files);
    m_done.set_value();
  }
  // Waits until run has ended, where it was started.
  void Wait() const { m_ended.wait(); }

  QString m_folder;
  bool m_ok = false;
  QHash<QString, TFileInfo> m_files;

 private:
  std::promise<void> m_done;
  std::future<void> m_ended;
};

namespace {

// Ends a listing that nobody takes: one that no thread has begun is taken back, else
// it is waited for.
void EndUntaken(std::unique_ptr<TDestListing::TJob> job) {
  if (job && !ListingThreads().tryTake(job.get())) job->Wait();
}

// The listings begun ahead, by folder: one for each walk of subfolders under way.
std::vector<std::pair<QString, std::unique_ptr<TDestListing::TJob>>>& ListingsAhead() {
  static std::vector<std::pair<QString, std::unique_ptr<TDestListing::TJob>>> listings;
  return listings;
}

}  // namespace

TDestListing::TDestListing(const QString& folder) {
  auto& ahead = ListingsAhead();
  const auto begun = std::find_if(ahead.begin(), ahead.end(), [&](const auto& a) { return a.first == folder; });
  if (begun != ahead.end()) {
    m_job = std::move(begun->second);
    ahead.erase(begun);
    return;
  }
  m_job = std::make_unique<TJob>(folder);
  ListingThreads().start(m_job.get());
}

TDestListing::~TDestListing() { EndUntaken(std::move(m_job)); }

void TDestListing::BeginAhead(const QString& folder) {
  auto& ahead = ListingsAhead();
  if (std::any_of(ahead.begin(), ahead.end(), [&](const auto& a) { return a.first == folder; })) return;
  ahead.emplace_back(folder, std::make_unique<TJob>(folder));
  ListingThreads().start(ahead.back().second.get());
}

void TDestListing::DropAhead(const QString& folder) {
  auto& ahead = ListingsAhead();
  const auto begun = std::find_if(ahead.begin(), ahead.end(), [&](const auto& a) { return a.first == folder; });
  if (begun == ahead.end()) return;
  std::unique_ptr<TJob> job = std::move(begun->second);
  ahead.erase(begun);
  EndUntaken(std::move(job));
}

bool TDestListing::Take(QHash<QString, TFileInfo>& files) {
  // A listing no thread has begun yet is read here rather than waited for.
  if (ListingThreads().tryTake(m_job.get())) m_job->run();
  m_job->Wait();
  files = std::move(m_job->m_files);
  const bool ok = m_job->m_ok;
  m_job.reset();
  return ok;
}
