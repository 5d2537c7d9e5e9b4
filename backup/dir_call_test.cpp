#include "backup/dir_call.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A name touched by the run, split as the walk splits it.
struct TTouch {
  const char16_t* base;
  const char16_t* ext;
  const char16_t* tail;
};

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

TEST(DirCall, NameEndsInAFormExtensionHoweverItIsSplit) {
  const struct {
    TTouch name;
    bool form;
  } cases[] = {
      {{u"a", u".gz", u""}, true},       {{u"a.gz", u"", u""}, true},
      {{u"a.", u"gz", u""}, true},       {{u"a.g", u"z", u""}, true},
      {{u"a", u".g", u"z"}, true},       {{u"a", u".gze", u""}, true},
      {{u"a", u".zip", u""}, true},      {{u"a", u".enc", u""}, true},
      {{u"", u"", u".zip"}, true},       {{u"a", u".gz", u".tmp"}, false},
      {{u"a", u".gz", u".~tmp"}, false}, {{u"a", u"", u""}, false},
      {{u"a.GZ", u"", u""}, false},      {{u"gz", u"", u""}, false},
      {{u"a.gzip", u"", u""}, false},    {{u"", u"", u""}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EndsInFormExtension(c.name.base, c.name.ext, c.name.tail), c.form)
        << Text(c.name.base).toStdString() << "|" << Text(c.name.ext).toStdString() << "|"
        << Text(c.name.tail).toStdString();
}

// A file's other forms are looked for only where a form's name may be: the answer
// without the look at the names must be the one the look gives (a form's name in the
// listing, or touched by the run before or after the listing was taken, however its
// parts were split).
TEST(DirCall, FormsOfAFileMayExistWhereTheListingOrTheRunHoldsAFormName) {
  const struct {
    const char* name;
    QStringList listed;
    std::vector<TTouch> touchedBefore;  // before the listing was taken
    std::vector<TTouch> touchedAfter;
    bool listedComplete;
    const char16_t* base;
    const char16_t* form;
    bool mayExist;
  } cases[] = {
      {"first backup", {}, {}, {{u"f", u"", u".tmp"}, {u"f", u"", u""}}, true, u"g", u".gz", false},
      {"listed plain copies only", {"f", "g"}, {}, {}, true, u"g", u".zip", false},
      {"the plain form is looked up", {"g"}, {}, {}, true, u"g", u"", true},
      {"listed form", {"g.gz"}, {}, {}, true, u"g", u".gz", true},
      {"another file's listed form", {"h.enc"}, {}, {}, true, u"g", u".enc", false},
      {"touched form", {}, {}, {{u"g", u".gze", u""}}, true, u"g", u".gze", true},
      {"touched as a source name", {}, {}, {{u"g.zip", u"", u""}}, true, u"g", u".zip", true},
      {"touched split in the form", {}, {}, {{u"g.", u"enc", u""}}, true, u"g", u".enc", true},
      {"touched before the listing", {}, {{u"g", u".gz", u""}}, {}, true, u"g", u".gz", true},
      {"listing unread", {}, {}, {}, false, u"g", u".gz", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TExtensionList list(TBackupTask::DefaultNewPeriod(45000), TSubDirMode::sdmNormal);
    TRunCounters counters;
    TDirCall call{
        QStringLiteral("/src"), QStringLiteral("/dst"), QString(), list, counters, false, {}};
    for (const TTouch& t : c.touchedBefore) call.Touch(t.base, t.ext, t.tail);
    QHash<QString, TFileInfo> files;
    for (const QString& name : c.listed) files.insert(name, TFileInfo{});
    call.TakeListing(files, c.listedComplete);
    for (const TTouch& t : c.touchedAfter) call.Touch(t.base, t.ext, t.tail);
    const QString base = Text(c.base), form = Text(c.form);
    EXPECT_EQ(call.FormMayExist(base, form), c.mayExist);
    EXPECT_EQ(call.MayExist(base, form), c.mayExist);
  }
}

}  // namespace
