// Length-prefixed strings with a declared maximum, as the runtime keeps them:
// a longer value is cut on assignment, and nothing is ever allocated.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <int Max>
struct ShortString {
  static_assert(Max >= 1 && Max <= 255, "a short string holds 1 to 255 characters");

  uint8_t Len = 0;       // characters in use
  char Chars[Max] = {};  // the characters; only the first Len are meaningful

  ShortString() = default;
  ShortString(std::string_view s) { Assign(s); }               // NOLINT: cut-on-assign is the point
  ShortString(const char* s) { Assign(std::string_view(s)); }  // NOLINT
  ShortString& operator=(std::string_view s) {
    Assign(s);
    return *this;
  }
  ShortString& operator=(const char* s) {
    Assign(std::string_view(s));
    return *this;
  }
  template <int Other>
  ShortString(const ShortString<Other>& s) {  // NOLINT
    Assign(s.View());
  }
  template <int Other>
  ShortString& operator=(const ShortString<Other>& s) {
    Assign(s.View());
    return *this;
  }

  void Assign(std::string_view s) {
    size_t n = s.size() < size_t(Max) ? s.size() : size_t(Max);
    if (n) std::memmove(Chars, s.data(), n);
    Len = uint8_t(n);
  }
  // Appends as much of s as fits.
  void Append(std::string_view s) {
    size_t room = size_t(Max) - Len;
    size_t n = s.size() < room ? s.size() : room;
    if (n) std::memmove(Chars + Len, s.data(), n);
    Len = uint8_t(Len + n);
  }
  void Append(char c) {
    if (Len < Max) Chars[Len++] = c;
  }
  void Clear() { Len = 0; }

  std::string_view View() const { return std::string_view(Chars, Len); }
  operator std::string_view() const { return View(); }  // NOLINT
  std::string Str() const { return std::string(Chars, Len); }
  int Length() const { return Len; }
  bool Empty() const { return Len == 0; }
  static constexpr int Capacity() { return Max; }

  // 0-based access, as in C++; At() is 1-based like the positions of ReadPos.
  char& operator[](int i) { return Chars[i]; }
  char operator[](int i) const { return Chars[i]; }
  char At(int pos) const { return (pos >= 1 && pos <= Len) ? Chars[pos - 1] : '\0'; }

  bool operator==(std::string_view s) const { return View() == s; }
};

using String255 = ShortString<255>;
using String63 = ShortString<63>;
using String12 = ShortString<12>;
