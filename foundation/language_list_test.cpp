/*
 * Takes one TLanguageList through a series of steps over files in a scratch folder. A list file
 * with good and malformed lines is read first, then codes are selected, translated names are laid
 * over the entries, and at the end the list file is removed. Two slots connected to the list's
 * signals record what the steps announce. The steps build on each other, so moving one changes the
 * values that later ones expect.
 */
#include "foundation/language_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

void WriteFile(const QString& name, const QByteArray& bytes) {
  QDir().mkpath(name.left(name.lastIndexOf('/')));
  QFile f(name);
  // ASSERT_TRUE leaves only this helper; the calling test runs on.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QStringList Entries(const TLanguageList& list) {
  QStringList entries;
  // The system default has no code and shows up as "&System default=".
  for (int i = 0; i < list.Count(); ++i) entries << list.Entry(i).name + "=" + list.GetLangCode(i);
  return entries;
}

TEST(LanguageList, ReadsTheListFileAndTranslatedNames) {
  TScratchDir scratch;
  const QString dir = scratch.path();
  // Three of these lines give entries: en, es and deu, the last cut to "de". The CR, the blanks
  // around the Spanish name and the trailing German comment must not reach the names.
  WriteFile(dir + "/Language.cfg",
            "# languages\n"
            "  # indented comment\n"
            "\n"
            "en=English\r\n"
            "x=One-letter code\n"
            "fr=   # no name\n"
            "=No code\n"
            "no equals sign\n"
            "es = Espa\xc3\xb1ol \n"
            "deu=Deutsch # German\n");
  TLanguageList list(dir, "Language.cfg");
  int listChanges = 0;
  // No index has this value, so a later 0 proves that the signal came.
  int selected = -2;
  QObject::connect(&list, &TLanguageList::listChanged, [&] { ++listChanges; });
  QObject::connect(&list, &TLanguageList::selectionChanged, [&](int i) { selected = i; });
  EXPECT_EQ(Entries(list), QStringList({"&System default=", "Deutsch=de", "English=en",
                                        QString::fromUtf8("Español=es")}));
  EXPECT_EQ(list.IndexOfCode("es"), 3);
  EXPECT_EQ(list.IndexOfCode("fr"), -1);

  // The system default carries the empty code.
  list.SetSelectedLanguageCode("");
  EXPECT_EQ(selected, 0);
  EXPECT_EQ(list.GetLangCode(selected), "");
  list.SetSelectedLanguageCode("xx");  // unknown: nothing changes
  EXPECT_EQ(list.SelectedLanguageCode(), "");
  EXPECT_EQ(list.CurrentLanguage(), "&System default");

  // The German names, from a list file in UTF-16 with its byte-order mark.
  QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  WriteFile(dir + "/locale/de/LC_MESSAGES/Language.cfg",
            utf16.encode(QString::fromUtf8("de=Deutsch\nen=Englisch # English\n")));
  EXPECT_TRUE(list.LoadLanguageNames("de"));
  EXPECT_EQ(Entries(list), QStringList({"&System default=", "Deutsch=de", "Englisch=en",
                                        QString::fromUtf8("Español=es")}));
  EXPECT_EQ(list.SelectedLanguageCode(), "de");
  EXPECT_EQ(list.CurrentLanguage(), "Deutsch");
  EXPECT_EQ(selected, 1);
  // The constructor read the list before the slot was connected, so only LoadLanguageNames counts.
  EXPECT_EQ(listChanges, 1);

  // No translated list: the names of the list file; the empty code does nothing.
  EXPECT_FALSE(list.LoadLanguageNames("es"));
  EXPECT_EQ(list.Entry(2).name, "English");
  EXPECT_EQ(list.CurrentLanguage(), QString::fromUtf8("Español"));
  EXPECT_FALSE(list.LoadLanguageNames(""));
  EXPECT_EQ(listChanges, 2);

  // A missing list file leaves the list as it is.
  TLanguageList elsewhere(dir + "/none", "Language.cfg");
  EXPECT_EQ(elsewhere.Count(), 0);
  EXPECT_FALSE(elsewhere.ReadList());
  QFile::remove(dir + "/Language.cfg");
  EXPECT_FALSE(list.ReadList());
  EXPECT_EQ(list.Count(), 4);
}

}  // namespace
