// The fault table of zip archives: names that are not UTF-8 come back byte for byte
// from the zip layouts, also those whose bytes read as other characters in the zip code
// page, two members that would restore to one file are reported instead of one
// replacing the other, and a damaged directory is an error whatever its damage.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDirIterator>

#include "platform/testing/python_runner.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// Names that are not UTF-8: Latin-1 e-grave and e-acute (which once both read as the
// same "x" sign), a Latin-1 word, bytes that are never UTF-8, a broken sequence in a
// folder's name, and bytes that the code-page tables of zip names read as other
// characters (u-umlaut, a no-break space).
const QByteArray kNames[] = {"caf\xe8.txt",    "caf\xe9.txt",         "Gr\xfc\xdf.txt",
                             "\xff\xfe.bin",   "d\xc3\x28/inner.txt", "old\x81-dos.txt",
                             "bad\xffname.txt"};

// Compares each file below argv[1] with the file of the same name below argv[2], by
// cmp; prints each one that is missing or differs.
const char* const kCompareByName = R"(
import os, subprocess, sys
src, out = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
restored = {}
for root, _, files in os.walk(out):
    for f in files:
        restored[os.path.relpath(os.path.join(root, f), out)] = os.path.join(root, f)
for root, _, files in os.walk(src):
    for f in files:
        rel = os.path.relpath(os.path.join(root, f), src)
        match = [p for r, p in restored.items() if r == rel or r.endswith(b'/' + rel)]
        if len(match) != 1 or subprocess.run(['cmp', '-s', os.path.join(root, f), match[0]]).returncode:
            print('differs or missing:', rel)
)";

class FaultsArchives : public KorvaneRun {
 protected:
  // Writes bytes to the file of the name rel (bytes, "/" between folders) below folder.
  void WriteRaw(const QString& folder, const QByteArray& rel, const QByteArray& bytes) {
    const QByteArray path = QFile::encodeName(folder) + '/' + rel;
    const qsizetype slash = path.lastIndexOf('/');
    ::mkdir(path.left(slash).constData(), 0755);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << rel.toHex().constData();
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
  }

  // The bytes of the file of the name rel (bytes) below folder; empty when it is missing.
  static QByteArray ReadRaw(const QString& folder, const QByteArray& rel) {
    const int fd = ::open((QFile::encodeName(folder) + '/' + rel).constData(), O_RDONLY);
    if (fd < 0) return {};
    QByteArray bytes(4096, '\0');
    const ssize_t n = ::read(fd, bytes.data(), size_t(bytes.size()));
    ::close(fd);
    bytes.resize(n > 0 ? n : 0);
    return bytes;
  }

  // The one zip archive below folder.
  static QString ArchiveIn(const QString& folder) {
    QDirIterator it(folder, {"*.zip"}, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  }

  // Restores the archive into folder out; korvane's exit code.
  int RestoreArchive(const QString& archive, const QString& out) {
    return RunRestoreTask({"Source=" + archive, "DestDir=" + out, "RestoreMode=2"}, Environment());
  }
};

TEST_F(FaultsArchives, NamesThatAreNotUtf8ComeBackByteForByteFromTheZipLayouts) {
  for (const QByteArray& name : kNames) WriteRaw(Path("src"), name, "the file " + name.toHex());
  for (const char* layout : {"4", "5"}) {
    SCOPED_TRACE(layout);
    const QString dest = Path("dest") + layout;
    const QString out = Path("out") + layout;
    ASSERT_EQ(Korvane(Task({"Destination=" + dest, QStringLiteral("DestMode=") + layout,
                            "Compress=1", "ZipDefault=Run"},
                           {Path("src")})),
              0)
        << m_output.toStdString() << Log();
    const QString archive = ArchiveIn(dest);
    ASSERT_FALSE(archive.isEmpty());
    ASSERT_EQ(RestoreArchive(archive, out), 0) << RestoreLog();
    const TPythonResult compared = RunPython(kCompareByName, {Path("src"), out});
    ASSERT_TRUE(compared.ok()) << compared.err.toStdString();
    EXPECT_EQ(compared.out.toStdString(), "");
  }
}

// A name that is not UTF-8 whose bytes the code-page tables do give back ("\x81" reads as
// u-umlaut in code page 437) comes back as its bytes, beside the UTF-8 name of that
// character: the archive marks it as a file name's bytes. Two members that do read as
// one name (an archive of another program) are reported instead of one replacing the
// other.
TEST_F(FaultsArchives, NamesThatReadAlikeStayApartAndTwoOfOneNameAreReported) {
  WriteRaw(Path("src"), "\x81.txt", "old DOS name");
  WriteRaw(Path("src"), "\xc3\xbc.txt", "UTF-8 name");
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=5", "Compress=1", "ZipName=-Run"},
                   {Path("src")})),
      0)
      << Log();
  EXPECT_EQ(RestoreArchive(ArchiveIn(Path("dest")), Path("out")), 0) << RestoreLog();
  EXPECT_EQ(ReadRaw(Path("out"), "\x81.txt"), "old DOS name");
  EXPECT_EQ(ReadRaw(Path("out"), "\xc3\xbc.txt"), "UTF-8 name");

  const TPythonResult made = RunPython(R"(
import sys, warnings, zipfile
warnings.simplefilter('ignore')
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('same.txt', 'first')
    z.writestr('same.txt', 'second')
)",
                                       {Path("twice.zip")});
  ASSERT_TRUE(made.ok()) << made.err.toStdString();
  EXPECT_EQ(RestoreArchive(Path("twice.zip"), Path("out2")), 4);
  EXPECT_THAT(RestoreLog(), HasSubstr("Two members restore to the same file: \"same.txt\""));
  // The file holds the member restored first, whole: the second was not written over it.
  EXPECT_EQ(ReadFile(Path("out2/same.txt")), "first");
}

// Directories whose end records claim what they cannot hold: each restore is an error
// line and exit code 4, never "nothing to restore".
TEST_F(FaultsArchives, ADamagedDirectoryIsAnErrorWhateverItsClaim) {
  const TPythonResult made =
      RunPython(R"(
import struct, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('a.txt', 'a')
data = open(sys.argv[1], 'rb').read()
end = data[-22:]
size, offset = struct.unpack_from('<II', end, 12)
body = data[:-22]
zip64 = struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, 1 << 40, 1 << 40, size, offset)
locator = struct.pack('<IIQI', 0x07064b50, 0, len(body), 1)
tail = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
open(sys.argv[2], 'wb').write(body + zip64 + locator + tail)
open(sys.argv[3], 'wb').write(body + end[:8] + struct.pack('<HH', 0, 0) + end[12:])
)",
                {Path("good.zip"), Path("zip64-claims-2^40.zip"), Path("claims-none.zip")});
  ASSERT_TRUE(made.ok()) << made.err.toStdString();
  ASSERT_EQ(RestoreArchive(Path("good.zip"), Path("out")), 0) << RestoreLog();
  for (const char* archive : {"zip64-claims-2^40.zip", "claims-none.zip"}) {
    SCOPED_TRACE(archive);
    EXPECT_EQ(RestoreArchive(Path(archive), Path("out")), 4);
    EXPECT_THAT(RestoreLog(),
                HasSubstr(std::string("Error reading from \"") + Path(archive).toStdString()));
  }
}

}  // namespace
