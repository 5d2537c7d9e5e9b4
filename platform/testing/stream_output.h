#pragma once
// What a call printed to a stream of its own: for entry points that write their
// command-line output (help, shown logs) to a stream they are given.
#include <QByteArray>
#include <cstdio>
#include <functional>

// Runs print with a fresh temporary stream and returns what it wrote; code, when given,
// receives what print returned. Empty when no temporary stream can be made.
inline QByteArray PrintedBy(const std::function<int(std::FILE*)>& print, int* code = nullptr) {
  std::FILE* out = std::tmpfile();
  if (out == nullptr) return {};
  const int result = print(out);
  if (code != nullptr) *code = result;
  std::rewind(out);
  QByteArray bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;)
    bytes.append(buffer, static_cast<qsizetype>(n));
  std::fclose(out);
  return bytes;
}
