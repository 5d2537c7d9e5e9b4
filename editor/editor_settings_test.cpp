/*
 * Checks the editor's settings in both directions: a saved UTF-16 file is read by Python's
 * configparser, which shares no code with the program's ini classes, then loaded back and compared
 * as a whole. Short hand-written texts go through Read() to show what LoadEditorSettings makes of
 * missing, malformed or out-of-range values. The resets of window position and size are tested on
 * a plain struct, without a file.
 */
#include "editor/editor_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"
#include "platform/testing/python_runner.h"

namespace {

// Values that differ from the design size 876 x 591 and from 96 dpi, so that a test can tell a
// default that was kept from one the loader put in its place.
TEditorSettings Defaults() {
  TEditorSettings s;
  s.UForm.FormPos.w = 1000;
  s.UForm.FormPos.h = 700;
  s.PixelsPerInch = 120;
  return s;
}

// Loads text from a temporary file on top of Defaults(). The file is closed first so that its
// buffered bytes are written out before TMemIniFile opens it; the folder is deleted when dir goes
// out of scope.
TEditorSettings Read(const QString& text) {
  QTemporaryDir dir;
  QFile file(dir.filePath("Korvane.ini"));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text.toUtf8());
  file.close();
  const TMemIniFile ini(file.fileName());
  TEditorSettings s = Defaults();
  LoadEditorSettings(ini, s);
  return s;
}

}  // namespace

TEST(EditorSettingsTest, WrittenFileReadsInPythonAndBack) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Korvane.ini");
  TEditorSettings s = Defaults();
  s.LastDir = dir.path();
  s.LastDest = "/backup/dest";
  s.UForm.FormPos = {10, 20, 30, 40, 1010, 720, 10, 96};
  s.UForm.CWidth = 625;
  s.UForm.SHeight = 400;
  s.UForm.ws = 2;
  s.UForm.UseDefault = false;  // the window was shown: its placement is stored
  s.TypeLists = {{"Office", TIncludeMode::buInclude, {"DOC", "XLS"}, {}},
                 {"No temp", TIncludeMode::buExclude, {}, {"TMP", "<ohne>"}},
                 {"Pictures", TIncludeMode::buInclude, {"JPG"}, {}}};
  for (int i = 0; i < 30; ++i) s.RecentTasks << QString("/tasks/t%1.buj").arg(i);
  s.Destinations = {"/backup/dest", "/mnt/usb"};
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(path, true);
    // Stands for an earlier save with more lists: three lists overwrite only Filter0 to Filter2,
    // so Filter5 disappears only if the save erases the old sections.
    ini.WriteString("Filter5", "Name", "Old list");
    ini.WriteInteger("MainWindow", "DualMonPos", 77);
    SaveEditorSettings(ini, s);
    ini.Destroy();
  }
  // configparser is given UTF-8; a byte order mark survives iconv as U+FEFF, which is why Python
  // reads with utf-8-sig.
  const TToolResult utf8 = RunTool("iconv", {"-f", "UTF-16LE", "-t", "UTF-8", path});
  ASSERT_TRUE(utf8.ok()) << utf8.err.toStdString();
  const QString converted = dir.filePath("utf8.ini");
  QFile out(converted);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(utf8.out);
  out.close();
  const TPythonResult py = RunPython(
      "import configparser,sys\n"
      "c=configparser.ConfigParser(interpolation=None,strict=False)\nc.optionxform=str\n"
      "c.read(sys.argv[1],encoding='utf-8-sig')\n"
      "m=c['MainWindow']\n"
      "print(m['AutoWidth'],m['SelectionsHeight'],m['Width'],m['MultLeft'],'DualMonPos' in m)\n"
      "print(c['Backup']['LastDir']==sys.argv[2],c['Backup']['FilterCount'])\n"
      "print([s for s in c.sections() if s.startswith('Filter')])\n"
      "print(c['Filter1']['Mode'],c['Filter1']['Exclude'],'Include' in c['Filter1'])\n"
      "print(len(c['RecentBuTasks']),c['RecentBuTasks']['History0'])\n",
      {converted, dir.path()});
  ASSERT_TRUE(py.ok()) << py.err.toStdString();
  // Width is w less wdiff, 1010 - 10 = 1000. Filter5 is gone, the empty Include list leaves no
  // key, and 30 tasks are cut to 25 with the first still on top.
  EXPECT_EQ(py.out.toStdString(),
            "625\u2030 400\u2030 1000 20 False\n"
            "True 3\n"
            "['Filter0', 'Filter1', 'Filter2']\n"
            "1 TMP,<ohne> False\n"
            "25 /tasks/t0.buj\n");

  const TUnicodeIniFile back = TUnicodeIniFile::CreateForRead(path);
  TEditorSettings read = Defaults();
  LoadEditorSettings(back, read);
  TEditorSettings expected = s;
  // s left FilterCount at 0; the save wrote the number of lists instead.
  expected.FilterCount = 3;
  expected.UForm.FormPos.w = 1000;  // the width is stored without the measured difference
  expected.UForm.FormPos.wdiff = 0;
  expected.UForm.FormPos.dpi = 0;
  expected.RecentTasks = s.RecentTasks.mid(0, 25);
  EXPECT_EQ(read, expected);
}

TEST(EditorSettingsTest, UnreadableValuesGiveDefaults) {
  // 788 and 789 lie on either side of 90 % of 876, which is 788.4: the first reads as 876, the
  // second stays. Height has no such margin, so 590 already becomes 591.
  struct {
    const char* name;
    QString text;
    std::function<bool(const TEditorSettings&)> check;
  } cases[] = {
      {"no per-mille sign", "[MainWindow]\nAutoWidth=625\n",
       [](auto& s) { return s.UForm.CWidth == 0; }},
      {"not an integer", "[MainWindow]\nAutoWidth=6x5\u2030\n",
       [](auto& s) { return s.UForm.CWidth == 0; }},
      {"blanks trimmed", "[MainWindow]\nSelectionsHeight= 450 \u2030\n",
       [](auto& s) { return s.UForm.SHeight == 450; }},
      {"width below 90 % of the design", "[MainWindow]\nWidth=788\nHeight=590\n",
       [](auto& s) { return s.UForm.FormPos.w == 876 && s.UForm.FormPos.h == 591; }},
      {"width at 90 % of the design", "[MainWindow]\nWidth=789\nHeight=591\n",
       [](auto& s) { return s.UForm.FormPos.w == 789 && s.UForm.FormPos.h == 591; }},
      {"non-numbers keep the defaults", "[MainWindow]\nWidth=wide\nLeft=x\nPixelsPerInch=?\n",
       [](auto& s) {
         return s.UForm.FormPos.w == 1000 && s.UForm.FormPos.xprim == 50 && s.PixelsPerInch == 120;
       }},
      {"old placement key", "[MainWindow]\nDualMonPos=-1200\n",
       [](auto& s) { return s.UForm.FormPos.xmult == -1200; }},
      {"new placement key wins", "[MainWindow]\nDualMonPos=-1200\nMultLeft=300\n",
       [](auto& s) { return s.UForm.FormPos.xmult == 300; }},
      {"top of several monitors defaults to the top", "[MainWindow]\nTop=123\n",
       [](auto& s) { return s.UForm.FormPos.ymult == 123; }},
      {"negative list count", "[Backup]\nFilterCount=-4\n[Filter0]\nName=A\n",
       [](auto& s) { return s.FilterCount == 0 && s.TypeLists.isEmpty(); }},
      {"list without name is skipped",
       "[Backup]\nFilterCount=2\n[Filter0]\nMode=0\n[Filter1]\nName=B\n",
       [](auto& s) {
         // B has no Mode key. buExclude is stored as 1, so the 0 of the skipped Filter0 would show
         // here if it leaked into the next list.
         return s.TypeLists.size() == 1 && s.TypeLists[0].Name == "B" &&
                s.TypeLists[0].Mode == TIncludeMode::buExclude;
       }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.check(Read(c.text))) << c.name;
}

TEST(EditorSettingsTest, AtMostOneHundredTypeLists) {
  QString text = "[Backup]\nFilterCount=150\n";
  for (int i = 0; i < 150; ++i)
    text += QString("[Filter%1]\nName=L%1\nMode=0\nInclude=A,B\n").arg(i);
  const TEditorSettings s = Read(text);
  // Fatal on failure, since the next line indexes element 99.
  ASSERT_EQ(s.TypeLists.size(), 100);
  EXPECT_EQ(s.TypeLists[99].Name, "L99");
  EXPECT_EQ(s.TypeLists[0].Include, QStringList({"A", "B"}));
}

TEST(EditorSettingsTest, DefaultPositionAndSize) {
  TFormProps form;
  form.FormPos = {1, 2, 3, 4, 900, 600, 0, 96};
  form.ws = 2;
  form.UseDefault = false;
  SetDefaultPos(form);
  EXPECT_EQ(form.FormPos, (TFormPos{50, 50, 50, 50, 900, 600, 0, 96}));
  EXPECT_EQ(form.ws, 0);
  EXPECT_FALSE(form.UseDefault);
  // Set again because SetDefaultPos has just cleared it; otherwise the check below would pass even
  // if SetDefaultSize left ws alone.
  form.ws = 2;
  form.CWidth = 400;
  SetDefaultSize(form);
  EXPECT_EQ(form.ws, 0);
  EXPECT_EQ(form.CWidth, 0);
  EXPECT_TRUE(form.UseDefault);
}
