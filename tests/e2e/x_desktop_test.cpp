// How the desktop tests read a look of xwininfo at a window, on answers it gave on a
// desktop of a test's own: a window that ends while it is looked at must never pass for
// one that stays.
#include "tests/e2e/x_desktop.h"

#include <gtest/gtest.h>

namespace {

struct XLooks : XDesktop {
  using XDesktop::WindowLook;
  using XDesktop::XLook;
};

TEST(XDesktopLook, AWindowEndingWhileLookedAtIsLookedAtAgain) {
  using L = XLooks::XLook;
  const QString header = QStringLiteral("\nxwininfo: Window id: 0x400030 (has no name)\n\n");
  const struct {
    const char* what;
    QString out;
    QString err;
    L look;
  } cases[] = {
      {"missing", "", "xwininfo: error: No such window with id 0x400030.\n", L::kClosed},
      {"destroyed on its way", "",
       "X Error: 9: Bad Drawable: 0x400030\n  Request Major code: 14\n"
       "  Request serial number: 3\nxwininfo: error: No such window with id 0x400030.\n",
       L::kClosed},
      {"hidden", header + "  Map State: IsUnMapped\n", "", L::kClosed},
      {"shown", header + "  Map State: IsViewable\n", "", L::kOpen},
      {"in a hidden frame", header + "  Map State: IsUnviewable\n", "", L::kOpen},
      {"destroyed between two answers", header,
       "xwininfo: error: Can't get translated coordinates.\n", L::kCutShort},
      {"no answer at all", "", "", L::kOpen},
      {"display out of reach", "", "xwininfo: error: unable to open display \":99\"\n", L::kOpen},
  };
  for (const auto& c : cases) EXPECT_EQ(XLooks::WindowLook(c.out, c.err), c.look) << c.what;
}

}  // namespace
