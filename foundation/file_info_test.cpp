/*
 * Creates files, folders and links in a temporary folder through the fixture, runs the time,
 * attribute and listing routines on them and compares the results. Where it can, a test checks
 * against an outside reader (Python's lstat, stat(1) or the file mode), so that a setter and a
 * getter sharing the same mistake would not pass. Setters get RealFileSystem(), so their changes
 * reach the disk and the getters read them back from there. Several tests reuse an output variable
 * that still holds an earlier result, which shows that a failing call resets it.
 */
#include "foundation/file_info.h"

#include "foundation/disk_times.h"
#include "platform/file_attributes.h"
#include "platform/file_name_codec.h"
#include "platform/file_system.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

namespace {

// File times count steps of 100 ns: 3600 s times 10,000,000 steps gives 36,000,000,000.
constexpr TFileTime kHour = 36000000000ULL;

// StatTimes reads the times without the code under test, and Nanos turns a file time into the same
// decimal text, so the two can be compared as strings.
class FileInfo : public FileFixture {
 protected:
  // Write and access time in nanoseconds as Python reads them (by the name's bytes).
  QStringList StatTimes(const QByteArray& rel) const {
    // The path travels as hex because a name may hold bytes that are not valid UTF-8, and
    // bytes.fromhex restores them exactly. lstat reads a link itself, not its target. The write
    // time comes first in the list, the access time second.
    return Run("/usr/bin/python3", {"-c",
                                    "import os,sys\n"
                                    "s=os.lstat(bytes.fromhex(sys.argv[1]))\n"
                                    "print(s.st_mtime_ns, s.st_atime_ns)",
                                    QString::fromLatin1(Raw(rel).toHex())})
        .split(u' ');
  }
  // Joins seconds and nanoseconds into one number: 1600000000 s and 123456700 ns give
  // "1600000000123456700".
  static QString Nanos(TFileTime ft) {
    std::int64_t s;
    std::uint32_t ns;
    FileTimeToUnixNanos(ft, s, ns);
    return QString::number(s * 1000000000 + ns);
  }
};

}  // namespace

// The byte E9 before a dot is not valid UTF-8, so the test passes only if decoding and encoding
// the name gives back the same bytes.
TEST_F(FileInfo, TimesAreSetAndReadBackUnderTheNamesOwnBytes) {
  const QByteArray name = "/caf\xe9.txt";
  Write(name, "12345");
  TFileTimestamps ts;
  // Without this flag the record counts as invalid and the current time would be written instead.
  ts.Valid = true;
  // Both nanosecond parts are multiples of 100, the step of a file time, so they come back
  // exactly.
  ts.LastWriteTime = UnixNanosToFileTime(1600000000, 123456700);
  ts.LastAccessTime = UnixNanosToFileTime(1500000000, 900);
  ts.CreationTime = 1;  // cannot be set on Linux; must not disturb the others
  ASSERT_EQ(SetFileTimestamps(RealFileSystem(), Path(name), ts, true, false, true), kErrorSuccess);

  EXPECT_EQ(StatTimes(name), (QStringList{"1600000000123456700", "1500000000000000900"}));

  TFileAttributeData data;
  ASSERT_EQ(GetFileAttrData(Path(name), data, false), kErrorSuccess);
  EXPECT_EQ(Nanos(data.LastWriteTime), "1600000000123456700");
  EXPECT_EQ(Nanos(data.LastAccessTime), "1500000000000000900");
  EXPECT_EQ(AttrDataFileSize(data), 5u);
}

TEST_F(FileInfo, BirthTimeWhereTheFileSystemKeepsOne) {
  // stat(1) shows 0 where the file system keeps none.
  TFileAttributeData data;
  Write("/plain", "x");
  // %W prints the birth time in whole seconds since 1970.
  const QString birth = Run("stat", {"-c", "%W", m_tmp.path() + "/plain"});
  ASSERT_EQ(GetFileAttrData(Path("/plain"), data, false), kErrorSuccess);
  // Dropping the last nine digits of the nanosecond text leaves whole seconds, the precision that
  // stat gives. Without a birth time the creation time must equal the last-write time.
  if (birth != "0")
    EXPECT_EQ(Nanos(data.CreationTime).chopped(9), birth);
  else
    EXPECT_EQ(data.CreationTime, data.LastWriteTime);
}

TEST_F(FileInfo, OnlyTheWriteTimeIsSetAndRead) {
  const QByteArray name = "/caf\xe9.txt";
  Write(name, "12345");
  // The access time is noted before the setter runs; finding it again afterwards shows that only
  // the write time was touched.
  const QString accessed = StatTimes(name).value(1);
  ASSERT_EQ(
      SetFileWriteTime(RealFileSystem(), Path(name), UnixNanosToFileTime(1700000000, 0), false),
      kErrorSuccess);
  EXPECT_EQ(StatTimes(name), (QStringList{"1700000000000000000", accessed}));
  TFileTime ft = 0;
  EXPECT_TRUE(GetFileWriteTime(Path(name), ft));
  EXPECT_EQ(ft, UnixNanosToFileTime(1700000000, 0));
  EXPECT_FALSE(GetFileWriteTime(Path("/missing"), ft));
  // ft held the time read above, so the zero shows that a failed read clears it.
  EXPECT_EQ(ft, 0u);
  EXPECT_EQ(SetFileWriteTime(RealFileSystem(), Path("/missing"), 0, false), kErrorFileNotFound);
}

TEST_F(FileInfo, TimesMoreThanADayAheadBecomeNow) {
  Write("/f", "x");
  // Taken before any write, so a time replaced by the current one cannot lie much below it.
  const TFileTime now = CurrentFileTime();
  struct Case {
    TFileTime wanted;
    bool replaced;
  };
  // 48 hours ahead is beyond the one-day limit and 12 hours is within it. All bits set cannot be
  // converted, and a time in the past is kept however old it is.
  const Case cases[] = {{now + 48 * kHour, true},
                        {now + 12 * kHour, false},
                        {~0ULL, true},
                        {now - 1000 * kHour, false}};
  for (const Case& c : cases) {
    ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("/f"), c.wanted, true), kErrorSuccess);
    TFileTime got = 0;
    ASSERT_TRUE(GetFileWriteTime(Path("/f"), got));
    if (c.replaced) {
      // The slack of 10,000,000 steps is one second.
      EXPECT_GE(got + 10000000, now);  // the clock's coarse tick may lag a little
      EXPECT_LE(got, CurrentFileTime());
    } else {
      EXPECT_EQ(got, c.wanted);
    }
  }
}

TEST_F(FileInfo, TimesAreWrittenAsGivenWithoutTheCheck) {
  // Without the check the time is written as given; an invalid record writes now.
  Write("/f", "x");
  const TFileTime now = CurrentFileTime();
  ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("/f"), now + 48 * kHour, false), kErrorSuccess);
  TFileTime got = 0;
  GetFileWriteTime(Path("/f"), got);
  EXPECT_EQ(got, now + 48 * kHour);
  // The file still carries the time 48 hours ahead from the step above, so finding a time no later
  // than now proves that the invalid record did cause a write.
  ASSERT_EQ(SetFileTimestamps(RealFileSystem(), Path("/f"), TFileTimestamps(), false, false, false),
            kErrorSuccess);
  GetFileWriteTime(Path("/f"), got);
  EXPECT_LE(got, CurrentFileTime());
}

TEST_F(FileInfo, LinksAreFollowedOnlyWhenAsked) {
  Write("/target", "0123456789");
  Link("target", "/link");
  TFileAttributeData data;
  ASSERT_EQ(GetFileAttrData(Path("/link"), data, true), kErrorSuccess);
  EXPECT_EQ(AttrDataFileSize(data), 10u);
  ASSERT_EQ(GetFileAttrData(Path("/link"), data, false), kErrorSuccess);
  EXPECT_EQ(AttrDataFileSize(data), 6u);  // the link's own size: its target text
  // The comparison is exact: a link to a file shows neither an archive nor a directory bit of its
  // own here.
  EXPECT_EQ(data.FileAttributes, kFileAttributeReparsePoint);
  EXPECT_EQ(GetFileSizeByName(Path("/link")), 10u);

  // A moment in 2001, which the file just written cannot have by itself.
  const TFileTime old = UnixNanosToFileTime(1000000000, 0);
  TFileTimestamps ts;
  ts.Valid = true;
  ts.LastWriteTime = ts.LastAccessTime = old;
  ASSERT_EQ(SetFileTimestamps(RealFileSystem(), Path("/link"), ts, false, false, true),
            kErrorSuccess);
  TFileTime t = 0;
  GetFileWriteTime(Path("/target"), t);
  // The target is read directly: setting the link's own time must not have reached it.
  EXPECT_NE(t, old);
  // Only the second flag differs from the call above, and it sends the times through the link to
  // the target.
  ASSERT_EQ(SetFileTimestamps(RealFileSystem(), Path("/link"), ts, false, true, true),
            kErrorSuccess);
  GetFileWriteTime(Path("/target"), t);
  EXPECT_EQ(t, old);
}

TEST_F(FileInfo, TimestampsOfFoldersAndFiles) {
  MkDir("/dir");
  Write("/file", "x");
  TFileTimestamps ts;
  EXPECT_TRUE(GetDirTimestamps(Path("/dir"), false, ts));
  // ts is still filled from the successful call before, so the two checks below show that a
  // mismatch of kind wipes the record.
  EXPECT_FALSE(GetDirTimestamps(Path("/file"), false, ts));
  EXPECT_FALSE(ts.Valid);
  EXPECT_EQ(ts.LastWriteTime, 0u);
  EXPECT_TRUE(GetTimestamps(Path("/file"), false, false, ts));
  EXPECT_FALSE(GetTimestamps(Path("/dir"), false, false, ts));

  // Local folder times through DOS date-times (two-second steps).
  const std::int32_t dos = FileTimeToLocalDosTime(UnixNanosToFileTime(1600000000, 0));
  // 1600000000 is an even second, so the two-second steps of a DOS time lose nothing and the same
  // value can be read back.
  ASSERT_EQ(SetDirAge(RealFileSystem(), Path("/dir"), dos, false), kErrorSuccess);
  EXPECT_EQ(GetDirAge(Path("/dir")), dos);
  EXPECT_DOUBLE_EQ(GetDirDateTime(Path("/dir")), FileDateToDateTimeDef(dos));
  EXPECT_EQ(GetDirAge(Path("/file")), -1);
  EXPECT_EQ(GetDirDateTime(Path("/missing")), 0.0);
  // A DOS value of 0 has month 0 and day 0, which is no date.
  EXPECT_EQ(SetDirAge(RealFileSystem(), Path("/dir"), 0, false), kErrorInvalidParameter);
  // The root folder gives success without being changed, so the test needs no rights on it.
  EXPECT_EQ(SetDirFileTime(RealFileSystem(), QStringLiteral("/"), 0, false), kErrorSuccess);
  // The setter expects a file time that holds local calendar time, so the UTC moment is first
  // turned into a local date-time. Passing it unconverted would move the folder's time by the zone
  // offset.
  EXPECT_EQ(
      SetDirFileTime(
          RealFileSystem(), Path("/dir"),
          DateTimeToFileTime(FileTimeToLocalDateTime(UnixNanosToFileTime(1600000000, 0))), false),
      kErrorSuccess);
  EXPECT_EQ(GetDirAge(Path("/dir")), dos);
}

TEST_F(FileInfo, ListingEntriesAndTheirDefaults) {
  MkDir("/dir");
  MkDir("/dir/sub");
  Write("/dir/a.TXT", "abc");
  TFileInfo info;
  // The mask is in lower case and the name on disk ends in "TXT", so the match must ignore case.
  ASSERT_TRUE(GetFileInfo(Path("/dir/*.txt"), info, false));
  EXPECT_EQ(info.Name, "a.TXT");
  EXPECT_EQ(info.Size, 3);
  EXPECT_EQ(info.Attr, kFileAttributeArchive);
  EXPECT_TRUE(GetFileInfo(Path("/dir/s*"), info, true));
  EXPECT_EQ(info.Attr, kFileAttributeDirectory);
  // "s*" matches just the folder "sub", so leaving folders out finds nothing. info still describes
  // "sub" from the call before and must be reset to the not-found defaults.
  EXPECT_FALSE(GetFileInfo(Path("/dir/s*"), info, false));
  EXPECT_EQ(info.Name, "");
  EXPECT_EQ(info.Attr, kInvalidFileAttributes);
  // Date-times count days, so 1.0 / 24 allows a difference of one hour.
  EXPECT_NEAR(info.DateTime, CurrentLocalDateTime(), 1.0 / 24);

  Link("a.TXT", "/dir/link");
  std::int64_t size;
  TFileTime ft;
  std::uint32_t attr, tag;
  // Folders are excluded, yet the link is listed because it leads to a file. Tag and attributes
  // describe the link itself.
  ASSERT_TRUE(GetFileInfoValues(Path("/dir/link"), size, ft, attr, tag, false));
  EXPECT_EQ(tag, kReparseTagSymlink);
  EXPECT_EQ(attr, kFileAttributeReparsePoint);

  TWin32FindData fd;
  EXPECT_TRUE(FindFileData(Path("/dir/a.TXT"), fd));
  EXPECT_FALSE(FindFileData(Path("/dir/sub"), fd));
  EXPECT_FALSE(FindFileData(Path("/dir/none"), fd));
}

namespace {

// A listed entry says what the single lookup of its name says, without asking the
// archive store: a new regular file shows no archive bit.
void ExpectListedAsLookedUp(const QHash<QString, TFileInfo>& files, const QString& path,
                            const QByteArray& name) {
  // The helper runs for several names, and the trace tells which one failed.
  SCOPED_TRACE(name.constData());
  TFileInfo single;
  ASSERT_TRUE(GetFileInfo(path, single, false));
  // A name missing from the hash yields a default entry, whose empty name fails the next check.
  const TFileInfo listed = files.value(DecodeFileName(name));
  EXPECT_EQ(listed.Name, single.Name);
  EXPECT_EQ(listed.Size, single.Size);
  EXPECT_EQ(listed.FileTime, single.FileTime);
  EXPECT_EQ(listed.Res, single.Res);
  // Attributes may not be empty: a plain file that had just the archive bit must show the normal
  // attribute, while a read-only file keeps its own bit.
  const std::uint32_t rest = single.Attr & ~kFileAttributeArchive;
  EXPECT_EQ(listed.Attr, rest ? rest : kFileAttributeNormal);
}

}  // namespace

TEST_F(FileInfo, FolderFilesMatchTheSingleLookupsWithoutArchiveBits) {
  MkDir("/dir");
  MkDir("/dir/sub");
  Write("/dir/a.TXT", "abc");
  Write("/dir/.hidden", "");
  Write("/dir/caf\xe9", "12345");
  Link("a.TXT", "/dir/link");
  Link("sub", "/dir/to-sub");
  // Gives a.TXT a bit that remains once the archive bit is taken away, so both outcomes of the
  // attribute comparison occur.
  ASSERT_EQ(
      ChangeFileAttr(RealFileSystem(), Path("/dir/a.TXT"), kFileAttributeReadOnly, false, false),
      kErrorSuccess);

  QHash<QString, TFileInfo> files;
  ASSERT_TRUE(ReadFolderFiles(Path("/dir"), files));
  // Folders and links to folders are left out, like the single lookups leave them out.
  EXPECT_EQ(files.size(), 4);
  EXPECT_FALSE(files.contains("sub"));
  // This link is left out because of its target, while "link", which leads to a file, stays.
  EXPECT_FALSE(files.contains("to-sub"));
  for (const QByteArray& name :
       {QByteArray("a.TXT"), QByteArray(".hidden"), QByteArray("caf\xe9"), QByteArray("link")})
    ExpectListedAsLookedUp(files, Path("/dir/" + name), name);
  EXPECT_EQ(files.value("a.TXT").Attr, kFileAttributeReadOnly);
}

TEST_F(FileInfo, FolderFilesOfAMissingOrUnreadableFolder) {
  // A missing folder holds no files; one that cannot be read is reported.
  QHash<QString, TFileInfo> files{{QStringLiteral("old"), TFileInfo()}};
  EXPECT_TRUE(ReadFolderFiles(Path("/none"), files));
  // The hash started with an entry, so being empty shows that old content is removed even when the
  // folder is missing.
  EXPECT_TRUE(files.isEmpty());
  if (::geteuid() == 0) return;  // root reads every folder
  MkDir("/dir");
  // Mode 0 denies reading to the owner too; it is restored below so that the folder can be listed
  // again.
  ASSERT_EQ(::chmod(Raw("/dir").constData(), 0), 0);
  EXPECT_FALSE(ReadFolderFiles(Path("/dir"), files));
  ::chmod(Raw("/dir").constData(), 0755);
}

TEST_F(FileInfo, AttributeTextsAndChanges) {
  struct Case {
    std::uint32_t attr;
    const char* text;
  };
  // The first four places are fixed and a folder has no letter. "L" is appended for a link, so the
  // text has four or five characters.
  const Case cases[] = {
      {kFileAttributeReadOnly | kFileAttributeArchive, "ra--"},
      {kFileAttributeDirectory | kFileAttributeArchive | kFileAttributeReparsePoint, "-a--L"},
      {kFileAttributeHidden | kFileAttributeSystem, "--hs"},
      {kFileAttributeNormal, "----"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileAttrToStr(c.attr), QString::fromLatin1(c.text));

  Write("/f", "x");
  // Clearing a bit that is not set succeeds and leaves the mode as it was.
  EXPECT_EQ(ChangeFileAttr(RealFileSystem(), Path("/f"), kFileAttributeReadOnly, true, false),
            kErrorSuccess);
  EXPECT_EQ(Mode("/f"), 0644u);
  EXPECT_EQ(ChangeFileAttr(RealFileSystem(), Path("/f"), kFileAttributeReadOnly, false, false),
            kErrorSuccess);
  // Setting one bit must keep the others, here the archive bit of a new file.
  EXPECT_EQ(FileGetAttr(RealFileSystem(), Path("/f"), false),
            kFileAttributeReadOnly | kFileAttributeArchive);
  EXPECT_EQ(ChangeFileAttr(RealFileSystem(), Path("/f"), kFileAttributeArchive, true, false),
            kErrorSuccess);
  EXPECT_EQ(FileGetAttr(RealFileSystem(), Path("/f"), false), kFileAttributeReadOnly);
  EXPECT_EQ(ChangeFileAttr(RealFileSystem(), Path("/missing"), kFileAttributeReadOnly, true, false),
            kErrorFileNotFound);
  EXPECT_EQ(FileGetAttr(RealFileSystem(), Path("/missing"), false), kInvalidFileAttributes);
}
