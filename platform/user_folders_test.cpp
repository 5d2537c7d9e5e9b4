/*
 * Checks the folder lookup at two levels: ParseUserDirsFile on text in memory with /h as home, and
 * TXdgUserFolders on a scratch folder that HOME and XDG_CONFIG_HOME point into.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"

namespace {

TEST(UserFolders, TheFileIsReadAsTheDesktopWritesIt) {
  const QByteArray text =
      "# written by the desktop\n"
      "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
      "XDG_MUSIC_DIR=\"/srv/music/\"\n"
      "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n"
      "XDG_VIDEOS_DIR=$HOME/unquoted\n"
      "XDG_TEMPLATES_DIR=\"relative/path\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/old\"\n"
      "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
      "XDG_DOWNLOAD_DIR=\"$HOMEWORK\"\n";
  // The empty wants cover what is rejected: VIDEOS has no quotes, TEMPLATES is relative, DOWNLOAD
  // only begins like $HOME, and PUBLICSHARE has no line. DOCUMENTS occurs twice and its second
  // line wins.
  const struct {
    const char* key;
    const char* want;
  } cases[] = {{"DESKTOP", "/h/Schreibtisch"},
               {"MUSIC", "/srv/music"},
               {"PICTURES", "/h/My \"Pics\""},
               {"VIDEOS", ""},
               {"TEMPLATES", ""},
               {"DOCUMENTS", "/h/Dokumente"},
               {"DOWNLOAD", ""},
               {"PUBLICSHARE", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseUserDirsFile(text, QLatin1String(c.key), QStringLiteral("/h")),
              QLatin1String(c.want))
        << c.key;
}

TEST(UserFolders, NamedFoldersWinAndTheRestTakeTheDefaultLayout) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"));
  TScopedEnv home("HOME", dir.bytes() + "/home");
  TScopedEnv config("XDG_CONFIG_HOME", dir.bytes() + "/config");
  const TXdgUserFolders folders;
  EXPECT_EQ(folders.UserDir("MUSIC"), dir.Path("home/Musik"));
  // The file names only MUSIC, so DOCUMENTS comes from the default table; FAVORITES is in neither
  // and stays empty.
  EXPECT_EQ(folders.UserDir("DOCUMENTS"), dir.Path("home/Documents"));
  EXPECT_EQ(folders.UserDir("CONFIG"), dir.Path("config"));
  EXPECT_EQ(folders.UserDir("HOME"), dir.Path("home"));
  EXPECT_EQ(folders.UserDir("FAVORITES"), "");
}

}  // namespace
