#pragma once
// The keys of a typed settings file as one table: each row names its section, its key,
// the value of the record that it stands for and the default that a missing key (or a
// number key holding no number) reads as. ReadIniRows and WriteIniRows walk the rows in
// table order: a written file holds the keys in that order, and a row's default or
// setter may look at the values that the rows above it have read. Whatever a key needs
// beyond its one value (a legacy spelling, a list, a numbered section, a rule that joins
// several keys) stays an explicit step beside the table.
//
// Rows are built by IniRow:
//   IniRow<TMailData>("", "Port", &TMailData::Port, 25)          a member as it is
//   IniRow<TMailData>("", "UseTLS", &TMailData::SecureMode,
//                     TSecTransfer::stNone)                      an enumeration by ordinal
//   IniRow<TFtpParams>("Proxy", "Port",
//                      [](auto& p) -> auto& { return p.Proxy.Port; }, 2121)  a nested member
//   IniAccessorRow<TMailData, QString>("", "Password", get, set, QString())  a stored form
// An empty section stands for the section that the caller names. A default is a value,
// a function of the record read so far, or kIniKeep (the value the record held before).
// IniWrittenIf leaves a row out of the written file while a condition does not hold.
//
// A table is built once and only read afterwards; any thread may read it. The loops use
// the INI file from one thread at a time.
#include <QString>
#include <QStringList>
#include <functional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/enum_set.h"
#include "foundation/mem_ini_file.h"

// What an INI key holds: a flag ("1"/"0"), a 32-bit or a 64-bit integer, or a text.
using TIniValue = std::variant<bool, qint32, qint64, QString>;

// Reads the key as the kind of def; def when the key is missing or, for a number or a
// flag, holds no number.
TIniValue ReadIniValue(const TMemIniFile& ini, const QString& section, const QString& key,
                       const TIniValue& def);
void WriteIniValue(TMemIniFile& ini, const QString& section, const QString& key,
                   const TIniValue& value);

template <class R>
struct TIniRow {
  QString Section;  // empty: the section that the caller names
  QString Key;
  std::function<TIniValue(const R&)> Get;
  std::function<void(R&, const TIniValue&)> Set;
  std::function<TIniValue(const R&)> Default;
  std::function<bool(const R&)> WrittenIf;  // empty: always written
};

template <class R>
using TIniTable = std::vector<TIniRow<R>>;

// The default of a row whose missing key keeps the value the record held before.
struct TIniKeep {};
inline constexpr TIniKeep kIniKeep{};

namespace ini_detail {

// The stored kind of a value type: enumerations are stored by their ordinal.
template <class T>
inline constexpr bool kIsWideInt = std::is_integral_v<T> && sizeof(T) == sizeof(qint64);

// The stored kind of a value type: enumerations are stored by their ordinal, 64-bit
// integers as 64-bit values, other integers as 32-bit values.
template <class T>
TIniValue ToIni(const T& value) {
  if constexpr (std::is_enum_v<T>)
    return TIniValue(std::in_place_type<qint32>, Ordinal(value));
  else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>)
    return TIniValue(std::in_place_type<T>, value);
  else if constexpr (kIsWideInt<T>)
    return TIniValue(std::in_place_type<qint64>, static_cast<qint64>(value));
  else
    return TIniValue(std::in_place_type<qint32>, static_cast<qint32>(value));
}

// A stored value back as T; an ordinal outside an enumeration gives fallback.
template <class T>
T FromIni(const TIniValue& value, const T& fallback) {
  if constexpr (std::is_enum_v<T>)
    return OrdinalToEnum<T>(std::get<qint32>(value)).value_or(fallback);
  else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString>)
    return std::get<T>(value);
  else if constexpr (kIsWideInt<T>)
    return static_cast<T>(std::get<qint64>(value));
  else
    return static_cast<T>(std::get<qint32>(value));
}

template <class R, class T, class Def>
std::function<TIniValue(const R&)> DefaultOf(Def def, std::function<T(const R&)> current) {
  if constexpr (std::is_same_v<Def, TIniKeep>)
    return [current](const R& r) { return ToIni<T>(current(r)); };
  else if constexpr (std::is_invocable_v<Def, const R&>)
    return [def](const R& r) { return ToIni<T>(T(def(r))); };
  else
    return [value = T(def)](const R&) { return ToIni<T>(value); };
}

}  // namespace ini_detail

// A row over accessors: get gives the value to store, set takes the value read.
template <class R, class T, class Get, class Set, class Def>
TIniRow<R> IniAccessorRow(const char* section, const char* key, Get get, Set set, Def def) {
  std::function<T(const R&)> getter = [get](const R& r) { return T(get(r)); };
  return {QString::fromLatin1(section),
          QString::fromLatin1(key),
          [getter](const R& r) { return ini_detail::ToIni<T>(getter(r)); },
          [set](R& r, const TIniValue& v) { set(r, ini_detail::FromIni<T>(v, T{})); },
          ini_detail::DefaultOf<R, T>(def, getter),
          {}};
}

// A row over a member: ref is a pointer to a data member or a function that gives the
// member of a record (const or not). An enumeration's ordinal outside its values reads
// as fallback, which is the default unless given.
template <class R, class Ref, class Def,
          class T = std::remove_cvref_t<std::invoke_result_t<Ref, R&>>>
TIniRow<R> IniRow(const char* section, const char* key, Ref ref, Def def,
                  std::type_identity_t<T> fallback) {
  std::function<T(const R&)> getter = [ref](const R& r) { return std::invoke(ref, r); };
  return {QString::fromLatin1(section),
          QString::fromLatin1(key),
          [getter](const R& r) { return ini_detail::ToIni<T>(getter(r)); },
          [ref, fallback](R& r, const TIniValue& v) {
            std::invoke(ref, r) = ini_detail::FromIni<T>(v, fallback);
          },
          ini_detail::DefaultOf<R, T>(def, getter),
          {}};
}

template <class R, class Ref, class Def,
          class T = std::remove_cvref_t<std::invoke_result_t<Ref, R&>>>
TIniRow<R> IniRow(const char* section, const char* key, Ref ref, Def def) {
  T fallback{};
  if constexpr (!std::is_same_v<Def, TIniKeep> && !std::is_invocable_v<Def, const R&>)
    fallback = T(def);
  return IniRow<R>(section, key, ref, def, fallback);
}

// The row, left out of written files whenever written says no.
template <class R, class Pred>
TIniRow<R> IniWrittenIf(TIniRow<R> row, Pred written) {
  row.WrittenIf = written;
  return row;
}

// Reads every row into record, in table order; with keys, only the rows of those keys.
template <class R>
void ReadIniRows(const TMemIniFile& ini, const QString& section, const TIniTable<R>& rows,
                 R& record, const QStringList& keys = {}) {
  for (const TIniRow<R>& row : rows)
    if (keys.isEmpty() || keys.contains(row.Key))
      row.Set(record, ReadIniValue(ini, row.Section.isEmpty() ? section : row.Section, row.Key,
                                   row.Default(record)));
}

// Writes every row of record, in table order; with keys, only the rows of those keys.
template <class R>
void WriteIniRows(TMemIniFile& ini, const QString& section, const TIniTable<R>& rows,
                  const R& record, const QStringList& keys = {}) {
  for (const TIniRow<R>& row : rows)
    if ((keys.isEmpty() || keys.contains(row.Key)) && (!row.WrittenIf || row.WrittenIf(record)))
      WriteIniValue(ini, row.Section.isEmpty() ? section : row.Section, row.Key, row.Get(record));
}
