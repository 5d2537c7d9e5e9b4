/*
 * Checks the list's editing steps and its menu item names. Lists are written as comma-separated
 * captions, which Apps expands to entries and Captions joins again, so that a case compares two
 * short strings. Loading and saving are not exercised here.
 */
#include "app/app_list.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Empty parts are skipped so that "" gives an empty list, not one entry with an empty caption; the
// case that removes the last entry compares against it.
TAppList Apps(const QString& captions) {
  TAppList list;
  for (const QString& c : captions.split(u',', Qt::SkipEmptyParts))
    list.push_back({c, "/bin/" + c});
  return list;
}

QString Captions(const TAppList& list) {
  QStringList captions;
  for (const TAppDesc& d : list) captions << d.caption;
  return captions.join(u',');
}

TEST(AppList, RemovingAndMovingSelectTheEntryTheDialogShowsNext) {
  struct Case {
    const char* before;
    char step;  // r remove, u up, d down
    int index;
    const char* after;
    int selected;
  } cases[] = {
      {"a,b,c", 'r', 1, "a,c", 1},  // the entry now at its place
      {"a,b,c", 'r', 2, "a,b", 1},  // the new last one
      {"a", 'r', 0, "", -1},        // nothing left, nothing selected
      {"a,b", 'r', -1, "a,b", -1},  // no selection: nothing
      {"a,b,c", 'u', 1, "b,a,c", 0}, {"a,b,c", 'u', 0, "a,b,c", 0},  // the first stays
      {"a,b,c", 'd', 1, "a,c,b", 2}, {"a,b,c", 'd', 2, "a,b,c", 2},  // the last stays
  };
  for (const Case& c : cases) {
    TAppList list = Apps(QString::fromLatin1(c.before));
    const int selected = c.step == 'r'   ? RemoveApp(list, c.index)
                         : c.step == 'u' ? MoveApp(list, c.index, -1)
                                         : MoveApp(list, c.index, 1);
    EXPECT_EQ(Captions(list), QString::fromLatin1(c.after)) << c.before << c.step << c.index;
    EXPECT_EQ(selected, c.selected) << c.before << c.step << c.index;
  }
}

TEST(AppList, MenuItemNamesCarryTheEntryNumber) {
  EXPECT_EQ(AppItemName(0), "miApp00");
  EXPECT_EQ(AppItemName(7), "miApp07");
  EXPECT_EQ(AppItemName(123), "miApp123");
  // 99 and 123 stand on both sides of the change from two digits to three.
  for (int i : {0, 7, 99, 123}) EXPECT_EQ(AppIndexOfItem(AppItemName(i)), i);
  EXPECT_EQ(AppIndexOfItem("pmiSched"), -1);
  // The prefix matches, but "x" is no number, so toInt clears ok.
  EXPECT_EQ(AppIndexOfItem("miAppx"), -1);
}

}  // namespace
