// Writes the seeds that come from Korvane's own writers into the corpus folders named
// on the command line's one argument (tests/fuzz/corpus): single-file copies in every
// form (".gz", ".gze", ".enc", single-file zip), zip archives (deflated, stored, AES,
// split into segments, joined by kFuzzPartMark), a task file and a settings file.
// Run by tests/fuzz/make_seeds; the seeds are kept in the repository.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "engine/backup_file_info.h"
#include "engine/zip_write.h"
#include "foundation/unicode_ini_file.h"
#include "platform/file_system.h"
#include "task/task_file.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/fuzz/fuzz_worker.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
}

// A small text that deflates well and a few bytes that do not.
QByteArray Sample(int lines) {
  QByteArray data;
  for (int i = 0; i < lines; ++i) data += "line " + QByteArray::number(i * 7919 % 1009) + '\n';
  return data + QByteArray::fromHex("00ff10ef7f80");
}

void Copies(const QString& corpus, const QString& source) {
  struct Form {
    const char* target;
    const char* name;
    std::initializer_list<TCopyOption> options;
    int keyMode;  // 0: not encrypted
  } forms[] = {
      {"gz", "own.gz", {TCopyOption::coCompress}, 0},
      {"gz", "own-aes1.gze", {TCopyOption::coCompress}, 1},
      {"gz", "own-aes3.gze", {TCopyOption::coCompress}, 3},
      {"enc", "own-aes1.enc", {}, 1},
      {"enc", "own-aes2.enc", {}, 2},
      {"zip", "own-single.zip", {TCopyOption::coCompress, TCopyOption::coZipCompress}, 0},
      {"zip", "own-single-aes3.zip", {TCopyOption::coCompress, TCopyOption::coZipCompress}, 3},
      {"zip", "own-single-stored.zip", {TCopyOption::coZipCompress}, 0},
  };
  for (const Form& form : forms) {
    TEncryption encryption(kFuzzPassword, form.keyMode, 1 << 16);
    TCopyOptions options = form.options;
    const QString dest = FuzzPath(QString::fromLatin1(form.name));
    TWinCopyThread copy(source, dest, form.keyMode != 0 ? &encryption : nullptr, options, 1 << 16);
    if (FuzzRunWorker(copy) != 0) {
      std::fprintf(stderr, "%s: %s\n", form.name, qPrintable(copy.SysErrorMsg()));
      std::exit(1);
    }
    Put(corpus + u'/' + form.target + u'/' + form.name, ReadAll(dest));
  }
}

void Archives(const QString& corpus, const QString& folder) {
  struct Archive {
    const char* name;
    qint64 maxSize;
    int keyMode;
  } archives[] = {{"own-archive.zip", 0, 0},
                  {"own-archive-aes1.zip", 0, 1},
                  {"own-split.zip", 400, 0},
                  {"own-split-aes3.zip", 500, 3}};
  for (const Archive& a : archives) {
    const QString path = FuzzPath(QString::fromLatin1(a.name));
    {
      TZipWrite zip(path, folder, a.maxSize, a.keyMode != 0 ? kFuzzPassword : "", a.keyMode, 0);
      int count = 0;
      zip.AddFiles(folder, QStringLiteral("*"), {}, count, nullptr);
      zip.AddDir(folder + QStringLiteral("/sub"));
      zip.AddFiles(folder + QStringLiteral("/sub"), QStringLiteral("*"), QStringLiteral("sub"),
                   count, nullptr);
      zip.WriteDirectory();
    }
    // The segments and the last part, joined as the zip target cuts them.
    QByteArray joined;
    for (int i = 0; i < GetZipSegmentCount(RealFileSystem(), path); ++i)
      joined += ReadAll(GetZipSegmentName(path, i)) + kFuzzPartMark;
    Put(corpus + QStringLiteral("/zip/") + a.name, joined + ReadAll(path));
  }
}

void Settings(const QString& corpus, const QString& folder) {
  // A task as a user writes it, read and written again by the task-file writer.
  const QString written = FuzzPath(QStringLiteral("written.buj"));
  Put(written,
      "[Global]\nDestination=/backup/%date%\nDestMode=2\nCompress=1\nDirCount=2\n"
      "[Dir000]\nEnabled=1\nBackupMode=1\nSource=" +
          QFile::encodeName(folder) + "\nMask=*.txt;*.bin\n[Dir001]\nSource=:LABEL:/data\n");
  QDir().mkpath(corpus + QStringLiteral("/task_file"));
  QDir().mkpath(corpus + QStringLiteral("/ini"));
  TBackupTask task(45000);
  TQuietTaskServices services;
  TTaskFile file(task, services);
  if (!file.LoadTask(written, true, TInteraction::iaQuiet) ||
      !file.SaveTask(corpus + QStringLiteral("/task_file/own-task.buj"))) {
    std::fprintf(stderr, "the task file was not written\n");
    std::exit(1);
  }
  auto ini =
      TUnicodeIniFile::CreateForWrite(corpus + QStringLiteral("/ini/own-settings.ini"), true);
  ini.WriteProgramInfo(QStringLiteral("Program"), QStringLiteral("Korvane"));
  ini.WriteString(QStringLiteral("Global"), QStringLiteral("Destination"),
                  QStringLiteral("/backup"));
  ini.WriteInteger(QStringLiteral("Global"), QStringLiteral("Count"), -17);
  ini.WriteInt64(QStringLiteral("Global"), QStringLiteral("Size"), 1LL << 40);
  ini.Destroy();
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kv_fuzz_seed_writer CORPUS_FOLDER\n");
    return 2;
  }
  const QString corpus = QFile::decodeName(argv[1]);
  const QString folder = FuzzPath(QStringLiteral("source"));
  Put(folder + QStringLiteral("/data.txt"), Sample(300));
  Put(folder + QString::fromUtf8(u8"/sub/d\u00e4ten \u20ac.bin"), Sample(3));
  Put(folder + QStringLiteral("/empty"), {});
  Copies(corpus, folder + QStringLiteral("/data.txt"));
  Archives(corpus, folder);
  Settings(corpus, folder);
  return 0;
}
