#pragma once
// Enumerations that settings and task files store by their ordinal, and the one-byte
// sets built from them.
//
// Every such enumeration is an `enum class E : std::uint8_t` with explicit ordinals
// 0..n-1, and kOrdinalCount<E> is its number of values, derived from the enumeration
// itself so that it follows every value added.
// Readers of files turn stored numbers back into values only through
// OrdinalToEnum / TEnumSet::FromByte, so that a damaged or foreign file never yields
// a value outside the enumeration.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

namespace enum_detail {

// At most this many values are looked for.
inline constexpr int kMaxOrdinals = 64;

constexpr bool IsNameChar(char c) {
  return c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// True when V is a named value of its enumeration. The compiler spells the template
// argument in the function's signature, "[... V = E::name]" for a named value and
// "[... V = (E)3]" for any other value, so the name's end tells them apart.
template <auto V>
constexpr bool IsNamedValue() {
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
  std::size_t end = signature.rfind(']');
  while (end > 0 && IsNameChar(signature[end - 1])) --end;
  return end > 0 && signature[end - 1] != ')';
}

// The number of named values with the ordinals 0, 1, 2, ... up to the first gap.
template <typename E, int... I>
constexpr int CountOrdinals(std::integer_sequence<int, I...>) {
  constexpr bool named[] = {IsNamedValue<static_cast<E>(I)>()...};
  int n = 0;
  while (n < static_cast<int>(sizeof...(I)) && named[n]) ++n;
  return n;
}

}  // namespace enum_detail

template <typename E>
inline constexpr int kOrdinalCount =
    enum_detail::CountOrdinals<E>(std::make_integer_sequence<int, enum_detail::kMaxOrdinals>());

// The value with the given ordinal, or nothing when the ordinal is out of range.
template <typename E>
constexpr std::optional<E> OrdinalToEnum(int ordinal) {
  static_assert(kOrdinalCount<E> > 0, "enumeration without a value of ordinal 0");
  if (ordinal < 0 || ordinal >= kOrdinalCount<E>) return std::nullopt;
  return static_cast<E>(ordinal);
}

template <typename E>
constexpr int Ordinal(E value) {
  return static_cast<int>(value);
}

// A set of values of E stored as one byte: bit n holds the value with ordinal n.
template <typename E>
class TEnumSet final {
  static_assert(std::is_enum_v<E> && kOrdinalCount<E> > 0 && kOrdinalCount<E> <= 8,
                "TEnumSet needs an enumeration of at most eight values");

 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> values) {
    for (E v : values) insert(v);
  }

  // Bits beyond the enumeration's values are dropped.
  static constexpr TEnumSet FromByte(std::uint8_t bits) {
    TEnumSet s;
    s.m_bits = static_cast<std::uint8_t>(bits & kValidBits);
    return s;
  }
  constexpr std::uint8_t ToByte() const { return m_bits; }

  constexpr bool contains(E v) const { return (m_bits & Bit(v)) != 0; }
  constexpr void insert(E v) { m_bits = static_cast<std::uint8_t>(m_bits | Bit(v)); }
  constexpr void remove(E v) { m_bits = static_cast<std::uint8_t>(m_bits & ~Bit(v)); }

  friend constexpr bool operator==(TEnumSet, TEnumSet) = default;

 private:
  static constexpr std::uint8_t kValidBits = static_cast<std::uint8_t>((1u << kOrdinalCount<E>)-1u);
  static constexpr std::uint8_t Bit(E v) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(v));
  }

  std::uint8_t m_bits = 0;
};
