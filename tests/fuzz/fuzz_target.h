#pragma once
// What every fuzz target shares. A target is one file that defines
// LLVMFuzzerTestOneInput: it hands the bytes to one reader of outside data and lets
// any failure the reader documents pass quietly, so that only a crash, a sanitizer
// report, a hang or runaway memory stands out. The same file is linked two ways:
// with libFuzzer by scripts/fuzz, and with replay_main.cpp as the ctest test that
// replays the target's corpus (tests/fuzz/corpus/<target>/).
//
// The helpers set the process up once and give targets that read files a private
// folder. One thread calls the target at a time.
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// The input as bytes (a deep copy: a reader may keep it beyond the call).
inline QByteArray FuzzBytes(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// The path of name in the process's own folder, which is made on first use with mode
// 0700 and removed at exit. name must be a plain file name.
QString FuzzPath(const QString& name);

// Writes bytes to FuzzPath(name), replacing what was there, and returns that path;
// an empty string when the file cannot be written.
QString FuzzWriteFile(const QString& name, const QByteArray& bytes);

// The input cut at every kFuzzPartMark into the files of one multi-file input (the
// segments of a split archive, a task file and a file it names); one part when the
// mark does not occur.
inline constexpr char kFuzzPartMark[] = "\n--kv-part--\n";
QList<QByteArray> FuzzParts(const QByteArray& input);
