#include "backup/touched_names.h"

#include <gtest/gtest.h>

#include <QString>

TEST(TouchedNames, NameCountsTouchedHoweverItIsSplit) {
  TTouchedNames touched;
  touched.Insert(u"a", u".gz");
  touched.Insert(u"report", u".zip", u".tmp");
  // A source file named "a.gz" asks for the name that the copy of "a" touched.
  struct {
    const char16_t* base;
    const char16_t* ext;
    const char16_t* tail;
    bool touched;
  } const cases[] = {
      {u"a.gz", u"", u"", true},           {u"a", u".gz", u"", true},
      {u"a.", u"gz", u"", true},           {u"report.zip.tmp", u"", u"", true},
      {u"report", u".zip", u".tmp", true}, {u"a", u"", u"", false},
      {u"a", u".gze", u"", false},         {u"report", u".zip", u"", false},
      {u"A", u".gz", u"", false},          {u"report", u".zip", u".~tmp", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(touched.Contains(c.base, c.ext, c.tail), c.touched)
        << QString::fromUtf16(c.base).toStdString() << "|"
        << QString::fromUtf16(c.ext).toStdString() << "|"
        << QString::fromUtf16(c.tail).toStdString();
}

TEST(TouchedNames, KeepsEveryNameAsItGrows) {
  TTouchedNames touched;
  EXPECT_FALSE(touched.Contains(u"f0"));
  for (int i = 0; i < 5000; i += 2) touched.Insert(QStringLiteral("f%1").arg(i), u".enc");
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(touched.Contains(QStringLiteral("f%1.enc").arg(i)), i % 2 == 0) << i;
}

TEST(TouchedNames, NextFileOfTheSameNameLengthIsNotTakenForTheLast) {
  // Files of a folder follow each other with names of one length, often in one buffer.
  TTouchedNames touched;
  QString base = QStringLiteral("f000001");
  touched.Insert(base, u".gz");
  EXPECT_TRUE(touched.Contains(base, u".gz"));
  base[6] = u'2';
  EXPECT_FALSE(touched.Contains(base, u".gz"));
  touched.Insert(base, u"", u".tmp");
  base[6] = u'1';
  EXPECT_TRUE(touched.Contains(base, u".gz"));
  EXPECT_FALSE(touched.Contains(base, u"", u".tmp"));
}

TEST(TouchedNames, NextFolderStartsWithNoneOfTheLastFoldersNames) {
  // Each folder's set takes up the table the last one let go: none of its names may be
  // left in it, and the new set grows on from there.
  {
    TTouchedNames last;
    for (int i = 0; i < 3000; ++i) last.Insert(QStringLiteral("f%1").arg(i), u".gz");
  }
  TTouchedNames next;
  EXPECT_FALSE(next.Contains(u"f0", u".gz"));
  next.Insert(u"g", u".gz");
  for (int i = 0; i < 3000; ++i) ASSERT_FALSE(next.Contains(QStringLiteral("f%1.gz").arg(i))) << i;
  for (int i = 0; i < 20000; ++i) next.Insert(QStringLiteral("h%1").arg(i));
  EXPECT_TRUE(next.Contains(u"g.gz"));
  EXPECT_TRUE(next.Contains(u"h19999"));
  EXPECT_FALSE(next.Contains(u"f2999.gz"));
}

TEST(TouchedNames, InsertAnswersWhetherTheNameWasTouchedBefore) {
  // A copy marks each form of its file and deletes the ones that were there: the answer
  // must be the one Contains gave before the mark, however the name is split.
  TTouchedNames touched;
  struct {
    const char16_t* base;
    const char16_t* ext;
    bool before;
  } const cases[] = {
      {u"a", u".gz", false}, {u"a", u".gz", true},   {u"a.gz", u"", true}, {u"a.", u"gz", true},
      {u"A", u".gz", false}, {u"a", u".gze", false}, {u"a", u"", false},   {u"a", u"", true},
  };
  for (const auto& c : cases) {
    const bool contained = touched.Contains(c.base, c.ext);
    EXPECT_EQ(touched.Insert(c.base, c.ext), c.before)
        << QString::fromUtf16(c.base).toStdString() << "|"
        << QString::fromUtf16(c.ext).toStdString();
    EXPECT_EQ(contained, c.before);
    EXPECT_TRUE(touched.Contains(c.base, c.ext));
  }
}
