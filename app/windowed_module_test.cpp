#include "app/windowed_module.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/testing/scratch_dir.h"

namespace {

TEST(WindowedModuleTest, ModuleLiesBesideTheProgramOnly) {
  const struct {
    QByteArray executable;
    QByteArray module;
  } cases[] = {
      {"/usr/lib/korvane/korvane", "/usr/lib/korvane/korvane-windows.so"},
      {"/opt/k\xe9/bin/korvane", "/opt/k\xe9/bin/korvane-windows.so"},  // name bytes kept
      {"/korvane", "/korvane-windows.so"},
      {"korvane", ""},  // no folder: never the working folder
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowedModuleBeside(c.executable), c.module) << c.executable.constData();
}

TEST(WindowedModuleTest, LoadFailuresAreReportedNotFatal) {
  TScratchDir scratch;
  ASSERT_TRUE(scratch.isValid());
  // A shared library that is not the module: loads, but has no entry.
  Dl_info zlib{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&zlibVersion), &zlib), 0);
  const QByteArray cases[] = {
      scratch.path().toUtf8() + "/korvane-windows.so",  // missing
      zlib.dli_fname,
  };
  for (const QByteArray& path : cases) {
    QString error;
    EXPECT_EQ(LoadWindowedMain(path, error), nullptr) << path.constData();
    EXPECT_FALSE(error.isEmpty()) << path.constData();
  }
}

}  // namespace
