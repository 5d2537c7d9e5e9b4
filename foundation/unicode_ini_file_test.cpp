/*
 * Exercises TUnicodeIniFile and the one-shot functions such as ReadIniString and WriteIniString on
 * real files, inside a temporary folder that every test gets afresh. Files are written through the
 * class or as raw bytes, then checked as bytes on disk or as values read back. Python and iconv
 * act as independent writers and readers, so an error made alike by the class's own reading and
 * writing would still show. The later tests make opening or writing fail and check the exception
 * raised and, where an old file exists, that its bytes are unchanged.
 */
#include "foundation/unicode_ini_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <stdexcept>

#include "foundation/stream_errors.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/test_files.h"

namespace {

// A file that cannot be opened gives a marker text, which keeps it apart from an empty file.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Runs a program and returns its standard output; fails the test on a non-zero exit.
QByteArray RunProgram(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return p.readAllStandardOutput();
}

// The arguments reach the script as sys.argv[1] onwards; paths and non-ASCII values are passed
// that way instead of being pasted into the script.
QByteArray Python(const char* script, const QStringList& args = {}) {
  const TPythonResult result = RunPython(QString::fromUtf8(script), args);
  EXPECT_TRUE(result.ok()) << result.err.toStdString();
  return result.out;
}

// Decodes a file we wrote as UTF-16LE with its mark.
QString Utf16Text(const QString& path) {
  const QByteArray b = ReadBytes(path);
  EXPECT_TRUE(b.startsWith("\xFF\xFE"));
  // Skips the two bytes of the mark and halves the rest, because fromUtf16 counts 16-bit units.
  // The units are taken in the machine's own byte order, so this relies on a little-endian host.
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2),
                            (b.size() - 2) / 2);
}

class IniFileTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  // Removed with its contents when the fixture ends; since each test has its own fixture, file
  // names can recur between tests.
  QTemporaryDir m_dir;
};

// Mixes characters of one, two and more bytes in UTF-8, including one outside the basic plane that
// takes two units in UTF-16.
const QString kNonAscii = QStringLiteral(u"Bäckup \u20AC \U0001F600 漢字");

TEST_F(IniFileTest, NewFileIsByteExactUtf16WithUnicodeSectionFirst) {
  const QString path = Path("task.buj");
  {
    auto ini = TUnicodeIniFile::CreateForWrite(path, true);
    ini.WriteProgramInfo("Program", "Korvane");
    ini.WriteProgramInfo("Version", "6.0.0");
    ini.WriteString("Global", "Destination", "/mnt/" + kNonAscii);
    ini.WriteInteger("Global", "DirCount", -2);
    ini.WriteBool("Dir000", "Enabled", true);
    ini.Destroy();
  }
  // The same file written by an independent writer.
  const QString expected = Path("expected.buj");
  Python(R"(import sys
text = ("[Unicode]\r\nEncoding=UTF-16LE\r\nProgram=Korvane\r\nVersion=6.0.0\r\n\r\n"
        "[Global]\r\nDestination=/mnt/" + sys.argv[2] + "\r\nDirCount=-2\r\n\r\n"
        "[Dir000]\r\nEnabled=1\r\n\r\n")
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le")))",
         {expected, kNonAscii});
  // Compares every byte, so the mark, the CRLF line ends, the section order, the empty line after
  // each section and the "1" written for true all count.
  EXPECT_EQ(ReadBytes(path), ReadBytes(expected));

  // iconv decodes it, and Python's INI reader reads it after decoding.
  const QByteArray decoded = RunProgram("/usr/bin/iconv", {"-f", "UTF-16LE", "-t", "UTF-8", path});
  // Told the byte order, iconv passes the mark on as a character; fromUtf8 drops it at the start,
  // and Utf16Text skips it too.
  EXPECT_EQ(QString::fromUtf8(decoded), Utf16Text(path));
  const QByteArray read = Python(R"(import configparser, sys
c = configparser.ConfigParser()
c.optionxform = str
c.read_string(open(sys.argv[1], "rb").read().decode("utf-16"))
sys.stdout.buffer.write("|".join([c["Unicode"]["Encoding"], c["Global"]["Destination"],
                                  c["Global"]["DirCount"], c["Dir000"]["Enabled"]]).encode()))",
                                 {path});
  EXPECT_EQ(QString::fromUtf8(read), "UTF-16LE|/mnt/" + kNonAscii + "|-2|1");
}

// The same text stored in every encoding the reader accepts, written by Python.
struct TEncodingCase {
  // None of these codecs writes a mark itself, so the script puts the bytes of mark in front. They
  // travel as Latin-1 text, one character for each byte.
  const char* pythonCodec;
  const char* mark;
};

TEST_F(IniFileTest, ReadsEveryEncodingAndOneShotWritesKeepIt) {
  const TEncodingCase cases[] = {
      {"utf-8", ""},
      {"utf-8", "\xEF\xBB\xBF"},
      {"utf-16-le", "\xFF\xFE"},
      {"utf-16-be", "\xFE\xFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pythonCodec + std::string(*c.mark ? " with mark" : ""));
    const QString path = Path("language.cfg");
    // The text mixes LF, CRLF and a lone CR on purpose; the reader must accept each of them as a
    // line end.
    Python(R"(import sys
text = "[Language]\nLangID=de\r\nName=" + sys.argv[3] + "\r[Other]\nKey=1\n"
open(sys.argv[1], "wb").write(sys.argv[4].encode("latin-1") + text.encode(sys.argv[2])))",
           {path, c.pythonCodec, kNonAscii, QString::fromLatin1(c.mark)});

    // Section and key are spelled in another case than in the file, as look-ups ignore case.
    EXPECT_EQ(ReadIniString(path, "language", "NAME", ""), kNonAscii);
    EXPECT_EQ(ReadIniInteger(path, "Other", "Key", 0), 1);

    WriteIniString(path, "Language", "LangID", "fr");
    WriteIniBool(path, "Other", "Flag", true);
    const QByteArray after = ReadBytes(path);
    // Holds for any file when the mark is empty. In that case the script below does the checking:
    // a mark added by mistake would stand before "[Language]", and the parser would refuse that
    // line as a header.
    EXPECT_TRUE(after.startsWith(c.mark));
    const QByteArray check = Python(R"(import configparser, sys
c = configparser.ConfigParser()
raw = open(sys.argv[1], "rb").read()[len(sys.argv[3].encode("latin-1")):]
c.read_string(raw.decode(sys.argv[2]))
sys.stdout.buffer.write((c["Language"]["LangID"] + c["Language"]["Name"] + c["Other"]["Flag"]).encode()))",
                                    {path, c.pythonCodec, QString::fromLatin1(c.mark)});
    EXPECT_EQ(QString::fromUtf8(check), "fr" + kNonAscii + "1");

    // Opened for writing, every file becomes UTF-16LE.
    TUnicodeIniFile::CreateForWrite(path, false).Destroy();
    EXPECT_TRUE(ReadBytes(path).startsWith("\xFF\xFE"));
    EXPECT_EQ(ReadIniString(path, "Language", "Name", ""), kNonAscii);
  }
}

TEST_F(IniFileTest, ParsesLinesAndRewritesFirstOccurrencesOnly) {
  const QString path = Path("settings.ini");
  ASSERT_TRUE(WriteTestFile(path,
                            "orphan=dropped\r\n"
                            "; comment\n"
                            "[ Global ]\r\n"
                            "\t Key1 =  spaced value = with equals \t\r\n"
                            "\r\n"
                            "raw line without equals sign\r"
                            "key1=second occurrence\n"
                            "Empty=\n"
                            "; another comment\r\n"
                            "[Global]\r\n"
                            "Key1=second section\r\n"
                            "[Last]"));
  {
    auto ini = TUnicodeIniFile::CreateForRead(path);
    // The line is split at its first "=", blanks around key and value are dropped, and the first
    // of the duplicate keys wins.
    EXPECT_EQ(ini.ReadString("GLOBAL", "key1", "def"), "spaced value = with equals");
    EXPECT_EQ(ini.ReadString("Global", "Empty", "def"), "");
    EXPECT_EQ(ini.ReadString("Global", "orphan", "def"), "def");
    EXPECT_EQ(ini.ReadString("Missing", "Key1", "def"), "def");
    // Lists the keys of the first "Global" section alone: duplicates are kept, while the comments
    // and the line without "=" are left out.
    EXPECT_EQ(ini.ReadSection("global"), QStringList({"Key1", "key1", "Empty"}));
    EXPECT_FALSE(ini.SectionExists("Last"));  // present but empty
    EXPECT_TRUE(ini.SectionExists("Global"));
    EXPECT_TRUE(ini.ValueExists("Global", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("Global", "raw line without equals sign"));
  }
  {
    // Opening for writing adds the missing "Unicode" section at once, which is why it follows
    // "Last" but precedes "New" in the result.
    auto ini = TUnicodeIniFile::CreateForWrite(path, false);
    // The key is found whatever its case, and its line takes the new spelling and the value with
    // its blanks.
    ini.WriteString("global", "KEY1", "  new  ");
    ini.WriteString("Global", "Added", "x");
    ini.WriteString("Last", "Key", "y");
    ini.WriteString("New", "Key", "z");
    ini.Destroy();
  }
  // Every line read stays as it stood; written keys change in place, an added key
  // follows the section's last entry, new sections end the file.
  EXPECT_EQ(
      Utf16Text(path),
      "orphan=dropped\r\n; comment\r\n"
      "[ Global ]\r\nKEY1=  new  \r\n\r\nraw line without equals sign\r\nkey1=second occurrence\r\n"
      "Empty=\r\nAdded=x\r\n; another comment\r\n"
      "[Global]\r\nKey1=second section\r\n"
      "[Last]\r\nKey=y\r\n\r\n"
      "[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n"
      "[New]\r\nKey=z\r\n\r\n");
  // Blanks around a written value are gone after a reload.
  EXPECT_EQ(ReadIniString(path, "Global", "Key1", ""), "new");
}

TEST_F(IniFileTest, ReadsNumbersAndBooleansByTheValueRules) {
  struct TValueCase {
    const char* text;
    qint32 integer;  // with default 77
    bool boolean;    // with default false
    qint64 int64;    // with default 77
  };
  // "0x" and "$" introduce hexadecimal digits. "$FFFFFFFF" fits 32 bits and reads as -1, yet as
  // 4294967295 in 64 bits; decimal "2147483648" is beyond the 32-bit range and gives the default.
  // ReadBool follows the 32-bit result: non-zero is true, and what does not parse gives the
  // default.
  const TValueCase cases[] = {
      {"12", 12, true, 12},
      {"-5", -5, true, -5},
      {"0", 0, false, 0},
      {"2", 2, true, 2},
      {"0x1F", 31, true, 31},
      {"0X1f", 31, true, 31},
      {"$ff", 255, true, 255},
      {"$FFFFFFFF", -1, true, 4294967295},
      {"0x", 77, false, 77},
      {"$", 77, false, 77},
      {"abc", 77, false, 77},
      {"yes", 77, false, 77},
      {"12abc", 77, false, 77},
      {"", 77, false, 77},
      {"2147483647", 2147483647, true, 2147483647},
      {"-2147483648", -2147483647 - 1, true, -2147483648},
      {"2147483648", 77, false, 2147483648},
      {"$100000000", 77, false, 4294967296},
      {"0x7FFFFFFFFFFFFFFF", 77, false, INT64_MAX},
      {"9223372036854775808", 77, false, 77},
  };
  const QString path = Path("values.ini");
  {
    auto ini = TUnicodeIniFile::CreateForWrite(path, true);
    // The text serves as both key and value. Keys ignore case, so texts that differ only in case
    // share one entry and must expect the same numbers.
    for (const auto& c : cases) ini.WriteString("V", c.text, c.text);
    ini.Destroy();
  }
  const auto ini = TUnicodeIniFile::CreateForRead(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ini.ReadInteger("V", c.text, 77), c.integer);
    EXPECT_EQ(ini.ReadBool("V", c.text, false), c.boolean);
    EXPECT_EQ(ini.ReadInt64("V", c.text, 77), c.int64);
  }
  // Asks with the default true, since the loop above uses false and could not tell a returned
  // default from a parsed zero.
  EXPECT_TRUE(ini.ReadBool("V", "missing", true));
}

TEST_F(IniFileTest, SectionEditsKeepOrEndThePosition) {
  const QString path = Path("auto.ini");
  {
    auto ini = TUnicodeIniFile::CreateForWrite(path, true);
    for (const char* s : {"A", "B", "C"}) ini.WriteString(s, "Old", "1");
    // Beyond the 32-bit range, so a value cut to 32 bits on the way would show.
    ini.WriteInt64("B", "Big", Q_INT64_C(-6000000000));
    ini.Destroy();
  }
  {
    auto ini = TUnicodeIniFile::CreateForWrite(path, false);
    EXPECT_EQ(ini.ReadInt64("B", "Big", 0), Q_INT64_C(-6000000000));
    // Emptying "A" keeps its place, while erasing "B" removes the section and the next write
    // appends it after "C". "C" loses its one key but keeps its header, and emptying a missing
    // section creates none.
    ini.EraseSectionValues("A");
    ini.WriteString("A", "New", "2");
    ini.EraseSection("B");
    ini.WriteString("B", "New", "3");
    ini.DeleteKey("C", "old");
    ini.EraseSectionValues("Missing");
    ini.Destroy();
  }
  EXPECT_EQ(Utf16Text(path),
            "[Unicode]\r\nEncoding=UTF-16LE\r\n\r\n[A]\r\nNew=2\r\n\r\n[C]\r\n\r\n"
            "[B]\r\nNew=3\r\n\r\n");
}

TEST_F(IniFileTest, WriteOpeningKeepsAStoredEncodingValueAndReadOpeningNeverWrites) {
  const QString path = Path("old.buj");
  const QByteArray original = "\xEF\xBB\xBF[Unicode]\nEncoding=UTF-8\n[Global]\nA=1\n";
  ASSERT_TRUE(WriteTestFile(path, original));
  {
    auto ini = TUnicodeIniFile::CreateForRead(path);
    // An object opened for reading accepts the change in memory; Destroy then returns without
    // touching the file.
    ini.WriteString("Global", "A", "2");
    ini.Destroy();
  }
  EXPECT_EQ(ReadBytes(path), original);

  TUnicodeIniFile::CreateForWrite(path, false).Destroy();
  // The stored value "UTF-8" survives although the file is now UTF-16LE. Line ends become CRLF,
  // but no empty lines are added between sections that were read.
  EXPECT_EQ(Utf16Text(path), "[Unicode]\r\nEncoding=UTF-8\r\n[Global]\r\nA=1\r\n");
}

TEST_F(IniFileTest, OnlyDestroyWritesNotAnErrorThatUnwinds) {
  // A save that fails halfway, after the old entries were cleared, must not replace
  // the file with what it had filled in so far.
  const QString path = Path("task.buj");
  {
    auto ini = TUnicodeIniFile::CreateForWrite(path, false);
    ini.WriteString("Global", "Destination", "/mnt/full");
    ini.WriteInteger("Global", "DirCount", 3);
    ini.Destroy();
  }
  const QByteArray saved = ReadBytes(path);
  try {
    auto ini = TUnicodeIniFile::CreateForWrite(path, true);
    ini.WriteString("Global", "Destination", "/mnt/half");
    // Unwinding destroys ini before the handler runs, so the comparison below sees what the
    // destructor left on disk.
    throw std::runtime_error("the save fails before it is complete");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(ReadBytes(path), saved);

  // Nor does an object freed without Destroy create a file.
  { auto ini = TUnicodeIniFile::CreateForWrite(Path("new.buj"), true); }
  EXPECT_FALSE(QFile::exists(Path("new.buj")));
}

TEST_F(IniFileTest, NewFilesAreOwnerOnlyAndExistingFilesKeepTheirMode) {
  const QString fresh = Path("new.buj");
  TUnicodeIniFile::CreateForWrite(fresh, true).Destroy();
  // The mask picks the owner, group and other bits. Qt also reports a separate set for the current
  // user, which would otherwise spoil the comparison.
  EXPECT_EQ(QFile::permissions(fresh) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);

  const QString shared = Path("shared.buj");
  ASSERT_TRUE(WriteTestFile(shared, "[A]\nB=1\n"));
  const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(shared, mode));
  TUnicodeIniFile::CreateForWrite(shared, false).Destroy();
  // The new content arrives as another file renamed over this one, so the old mode has to be
  // carried over to it.
  EXPECT_EQ(QFile::permissions(shared) & 0x7077, mode);
}

TEST_F(IniFileTest, DamagedFilesReadWithoutCrashing) {
  struct TDamageCase {
    const char* name;
    QByteArray bytes;
    const char* value;  // of [a] k, default "def"
  };
  // The first two cases pass their length because the text holds zero bytes, at which the plain
  // constructor would stop. In the first, 18 bytes form the mark and whole units and the 19th is
  // half a unit, which must not harm the value before it. Each invalid UTF-8 byte becomes one
  // U+FFFD.
  const TDamageCase cases[] = {
      {"odd-length UTF-16", QByteArray("\xFF\xFE[\0a\0]\0\n\0k\0=\0v\0\n\0A", 19), "v"},
      {"truncated UTF-16", QByteArray("\xFF\xFE[", 3), "def"},
      {"mark only", QByteArray("\xFE\xFF"), "def"},
      {"no sections", QByteArray("k=v\r\nother=1\r\n"), "def"},
      {"invalid UTF-8", QByteArray("[a]\nk=\xFF\xFEv\n"), "\uFFFD\uFFFDv"},
      {"empty", QByteArray(), "def"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path("damaged.ini");
    ASSERT_TRUE(WriteTestFile(path, c.bytes));
    EXPECT_EQ(ReadIniString(path, "a", "k", "def"), QString::fromUtf8(c.value));
  }
  EXPECT_EQ(ReadIniInteger(Path("missing.ini"), "a", "k", 5), 5);
  // Reading a missing file gives the default and must not create it.
  EXPECT_FALSE(QFile::exists(Path("missing.ini")));
}

TEST_F(IniFileTest, UnreadableFileFailsWithOpenError) {
  const QString path = Path("folder.ini");
  // A folder in the file's place exists but cannot be read as a file, even by root, whom
  // permission bits would not stop.
  ASSERT_TRUE(QDir().mkdir(path));
  try {
    TUnicodeIniFile::CreateForRead(path);
    FAIL() << "no exception";
  } catch (const EFOpenError& e) {
    // Compares just the beginning, as the reason that follows is not fixed here.
    EXPECT_TRUE(e.Message().startsWith("Cannot open file \"" + path + "\". ")) << e.what();
  }
}

TEST_F(IniFileTest, MissingFolderFailsWithWriteErrorOrCreateError) {
  // A plain file stands where the path needs a folder, so creating anything below it fails for
  // every user.
  ASSERT_TRUE(WriteTestFile(Path("plain"), "not a folder"));
  const QString path = Path("plain/task.buj");
  // Opening succeeds, because the path counts as a missing file; the error appears when Destroy
  // writes.
  auto ini = TUnicodeIniFile::CreateForWrite(path, true);
  try {
    ini.Destroy();
    FAIL() << "no exception";
  } catch (const EWriteError& e) {
    EXPECT_EQ(e.Message(), "Error writing to \"" + path + "\"");
  }
  ini.Destroy();  // written once only: no second attempt, no exception

  // The one-shot writers pass the stream error on unchanged.
  try {
    WriteIniString(path, "A", "B", "C");
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + path + "\". ")) << e.what();
  }
}

// Makes a folder that refuses writes: a read-only tmpfs when running as root (root
// ignores permission bits), else a folder without write permission.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& path) : m_path(path) {
    // The folder must exist before a file system can be mounted on it.
    QDir().mkpath(path);
    m_mounted = geteuid() == 0 &&
                QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", path}) == 0;
  }
  // Call after the folder is filled.
  bool Protect() {
    if (m_mounted) return QProcess::execute("mount", {"-o", "remount,ro", m_path}) == 0;
    // False for root whose mount failed, since permission bits would prove nothing there; the test
    // is then skipped. Otherwise the read and execute bits stay, so files inside can still be
    // opened.
    return geteuid() != 0 && QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
  }
  // Undoes the protection so that the temporary folder can be deleted. This object is local to the
  // test body and so ends before the fixture's folder does.
  ~ReadOnlyFolder() {
    if (m_mounted) QProcess::execute("umount", {m_path});
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

 private:
  QString m_path;
  bool m_mounted = false;
};

TEST_F(IniFileTest, ReadOnlyFolderLeavesTheOldFileIntact) {
  ReadOnlyFolder folder(Path("ro"));
  const QString path = Path("ro/Korvane.ini");
  const QByteArray original = "[Global]\r\nA=1\r\n";
  ASSERT_TRUE(WriteTestFile(path, original));
  // Comes after the old file is written, as nothing can be created in the folder from here on.
  if (!folder.Protect()) GTEST_SKIP() << "cannot make a read-only folder here";

  auto ini = TUnicodeIniFile::CreateForWrite(path, false);
  ini.WriteString("Global", "A", "2");
  EXPECT_THROW(ini.Destroy(), EWriteError);
  EXPECT_THROW(WriteIniString(path, "Global", "A", "3"), EStreamError);
  EXPECT_EQ(ReadBytes(path), original);
}

// Limits the size of files this process may write, as a full disk does.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    // Going over the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
    // the write fails with an error instead.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    // Lowers the soft limit alone: without privileges a lowered hard limit could not be raised
    // again.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit and the signal handling hold for the whole process, so they must be put back before
  // anything else writes files.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int);
};

TEST_F(IniFileTest, FullDiskLeavesTheOldFileIntact) {
  const QString path = Path("Korvane.ini");
  TUnicodeIniFile::CreateForWrite(path, true).Destroy();
  const QByteArray original = ReadBytes(path);

  auto ini = TUnicodeIniFile::CreateForWrite(path, false);
  // 4096 characters take 8192 bytes in UTF-16, well over the limit of 1024 set below.
  ini.WriteString("Global", "Long", QString(4096, u'x'));
  {
    FileSizeLimit limit(1024);
    EXPECT_THROW(ini.Destroy(), EWriteError);
  }
  EXPECT_EQ(ReadBytes(path), original);
  // The old file must be the sole entry, so a temporary file listed beside it would fail the test.
  EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"Korvane.ini"}));
}

}  // namespace
