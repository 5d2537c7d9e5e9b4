/*
 * Moves one typed value between a TIniValue and the INI file. The alternative that the variant
 * holds, the default when reading and the value when writing, selects the reader or writer method,
 * so a caller's choice of type fixes the stored form.
 */
#include "foundation/ini_table.h"

namespace {

// Joins several lambdas into one visitor; an exact parameter match wins, so a bool does not end up
// in an integer branch.
template <class... F>
struct TOverload : F... {
  using F::operator()...;
};
// Spelled out for compilers without deduction for aggregates (the fuzz build's clang).
template <class... F>
TOverload(F...) -> TOverload<F...>;

}  // namespace

TIniValue ReadIniValue(const TMemIniFile& ini, const QString& section, const QString& key,
                       const TIniValue& def) {
  return std::visit(
      TOverload{
          [&](bool d) -> TIniValue { return ini.ReadBool(section, key, d); },
          [&](qint32 d) -> TIniValue { return ini.ReadInteger(section, key, d); },
          [&](qint64 d) -> TIniValue {
            // 64-bit values travel as decimal text in both directions; text that does not parse
            // gives d.
            return ParseIniInt64(ini.ReadString(section, key, QString())).value_or(d);
          },
          [&](const QString& d) -> TIniValue { return ini.ReadString(section, key, d); },
      },
      def);
}

void WriteIniValue(TMemIniFile& ini, const QString& section, const QString& key,
                   const TIniValue& value) {
  std::visit(TOverload{
                 [&](bool v) { ini.WriteBool(section, key, v); },
                 [&](qint32 v) { ini.WriteInteger(section, key, v); },
                 [&](qint64 v) { ini.WriteString(section, key, QString::number(v)); },
                 [&](const QString& v) { ini.WriteString(section, key, v); },
             },
             value);
}
