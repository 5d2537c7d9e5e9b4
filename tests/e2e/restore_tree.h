#pragma once
// The source tree that restore tests back up and bring back, and the comparison of a
// restored tree with it, by the names' bytes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdio>
#include <string>

#include "platform/testing/python_runner.h"

// Compares two trees by their bytes' names: contents, permission bits and whole-second
// modification times; prints one line per difference.
inline const char* const kCompareTrees = R"(
import os, sys, filecmp
a, b = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
for root, dirs, files in os.walk(a):
    for name in files:
        pa = os.path.join(root, name)
        pb = os.path.join(b, os.path.relpath(pa, a))
        if not os.path.lexists(pb):
            print('missing', pb); continue
        sa, sb = os.stat(pa), os.stat(pb)
        if not filecmp.cmp(pa, pb, shallow=False): print('content', pb)
        if sa.st_mode != sb.st_mode: print('mode', pb, oct(sa.st_mode), oct(sb.st_mode))
        if int(sa.st_mtime) != int(sb.st_mtime): print('mtime', pb)
)";

// The differences between two trees (empty when equal).
inline std::string TreeDifferences(const QString& a, const QString& b) {
  const TPythonResult r = RunPython(kCompareTrees, {a, b});
  EXPECT_TRUE(r.ok()) << r.err.toStdString();
  return r.out.toStdString();
}

// Fills src (an ASCII path) with an empty file, a deeper folder, an executable and a
// name that is not valid UTF-8 ("sub/n\xff\xfe.txt", holding "odd").
inline void MakeSourceTree(const QString& src) {
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  write(src + "/a.txt", "alpha");
  write(src + "/empty", "");
  QByteArray random;
  for (int i = 0; i < 70000; ++i) random.append(char((i * 7919) >> 3));
  write(src + "/sub/deep/b.bin", random);
  write(src + "/run.sh", "#!/bin/sh\n");
  QFile::setPermissions(src + "/run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadGroup | QFile::ExeGroup);
  const QByteArray odd = QFile::encodeName(src + "/sub") + "/n\xff\xfe.txt";
  FILE* raw = std::fopen(odd.constData(), "wb");
  ASSERT_NE(raw, nullptr);
  std::fputs("odd", raw);
  std::fclose(raw);
}
