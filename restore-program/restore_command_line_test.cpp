/*
 * Runs ParseRestoreCommandLine over a table of argument lists and compares the resulting mode,
 * flags, source folder, archive and selected files. The calls go through Parse, which fixes the
 * current folder and the one existing folder, so nothing depends on the machine's disk. The folder
 * of "path:" is seen through its effect on the source and the archive.
 */
#include "restore-program/restore_command_line.h"

#include <gtest/gtest.h>

namespace {

// One row of the table: the arguments and the expected outcome. An empty Source or Archive means
// that the parser must leave that field unset, and a filled Archive also implies that SingleZip is
// expected.
struct TCase {
  const char* Name;
  QStringList Args;
  int Mode;
  bool Zip;
  bool Dark;
  QString Source;
  QString Archive;
  QStringList Files;
};

// Stands in for the caller: relative names lie in "/cwd", and "/bak" is the only folder that
// dirExists accepts. A path folder such as "/gone" is therefore missing, which lets one table
// cover both outcomes.
TRestoreCommandLine Parse(const QStringList& args, int settingsMode = kSourceWholeDir) {
  return ParseRestoreCommandLine(args, settingsMode, QStringLiteral("/cwd"),
                                 [](const QString& d) { return d == QStringLiteral("/bak"); });
}

// The rows use the default settings mode, whole directory. A row that expects selected files thus
// shows that a parameter has replaced the settings' value, while the first two rows show that it
// survives when no parameter, or an empty one, is given.
TEST(RestoreCommandLine, OptionsFileNamesAndPathFolder) {
  const std::vector<TCase> cases = {
      {"no parameters keep the settings' kind", {}, kSourceWholeDir, false, false, {}, {}, {}},
      {"an empty parameter is no parameter", {""}, kSourceWholeDir, false, false, {}, {}, {}},
      {"any parameter starts at selected files",
       {"-zzz"},
       kSourceSelectedFiles,
       false,
       false,
       {},
       {},
       {}},
      {"-d is dir", {"-d"}, kSourceWholeDir, false, false, {}, {}, {}},
      {"-DIR is dir", {"-DIR"}, kSourceWholeDir, false, false, {}, {}, {}},
      {"- alone is dir", {"-"}, kSourceWholeDir, false, false, {}, {}, {}},
      {"-da is dark, not dir", {"-da"}, kSourceSelectedFiles, false, true, {}, {}, {}},
      {"/s is sched", {"/s"}, kSourceSchedule, false, false, {}, {}, {}},
      {"path without colon does nothing",
       {"-path"},
       kSourceSelectedFiles,
       false,
       false,
       {},
       {},
       {}},
      {"-p: with an existing folder sets the source",
       {"-p:/bak"},
       kSourceSelectedFiles,
       false,
       false,
       "/bak",
       {},
       {}},
      {"a missing path folder sets nothing",
       {"-path:/gone"},
       kSourceSelectedFiles,
       false,
       false,
       {},
       {},
       {}},
      {"zip with a path folder lists its archives",
       {"/zip", "/path:/bak"},
       kSourceSelectedFiles,
       true,
       false,
       {},
       "/bak/*.zip",
       {}},
      {"a .ZIP file starts zip mode",
       {"/bak/x.ZIP"},
       kSourceSelectedFiles,
       true,
       false,
       {},
       "/bak/x.ZIP",
       {}},
      {"zip with another file is directory mode",
       {"-zip", "/bak/a.gz"},
       kSourceSelectedFiles,
       false,
       false,
       "/bak",
       {},
       {"a.gz"}},
      {"two files of one folder are selected",
       {"/bak/a.gz", "/bak/b.enc"},
       kSourceSelectedFiles,
       false,
       false,
       "/bak",
       {},
       {"a.gz", "b.enc"}},
      {"later names keep only their file name",
       {"/bak/a.gz", "/elsewhere/sub/b"},
       kSourceSelectedFiles,
       false,
       false,
       "/bak",
       {},
       {"a.gz", "b"}},
      {"relative names lie in the path folder",
       {"-path:/bak", "s/a.gz"},
       kSourceSelectedFiles,
       false,
       false,
       "/bak/s",
       {},
       {"a.gz"}},
      {"relative names without path lie in the current folder",
       {"a.gz"},
       kSourceSelectedFiles,
       false,
       false,
       "/cwd",
       {},
       {"a.gz"}},
      {"files are not selected in dir mode",
       {"-dir", "/bak/a.gz"},
       kSourceWholeDir,
       false,
       false,
       "/bak",
       {},
       {}},
      {"a path with a slash in its first word is a file",
       {"/dark/a.gz"},
       kSourceSelectedFiles,
       false,
       false,
       "/dark",
       {},
       {"a.gz"}},
      {"/ alone is the root folder", {"/"}, kSourceSelectedFiles, false, false, "/", {}, {}},
      {"an archive name glued to /path: is one file name",
       {"/bak/a.zip/path:/x"},
       kSourceSelectedFiles,
       false,
       false,
       "/bak/a.zip/path:",
       {},
       {"x"}},
  };
  for (const TCase& c : cases) {
    // Names the row in a failure message, since the rows share the checks below.
    SCOPED_TRACE(c.Name);
    const TRestoreCommandLine cmd = Parse(c.Args);
    EXPECT_EQ(cmd.RMode, c.Mode);
    EXPECT_EQ(cmd.ZipMode, c.Zip);
    EXPECT_EQ(cmd.Dark, c.Dark);
    EXPECT_EQ(cmd.Source, c.Source);
    EXPECT_EQ(cmd.ZipArchive, c.Archive);
    EXPECT_EQ(cmd.SingleZip, !c.Archive.isEmpty());
    EXPECT_EQ(cmd.FileList, c.Files);
  }
}

}  // namespace
