#include "core/text.h"

#include <algorithm>
#include <limits>

std::string Mid(std::string_view s, int from, int len) {
  if (len <= 0) return {};
  int start = std::max(from, 1) - 1;
  if (from < 1) len -= 1 - from;
  if (len <= 0 || start >= static_cast<int>(s.size())) return {};
  return std::string(s.substr(start, static_cast<size_t>(len)));
}

std::string Cols(std::string_view s, int first, int last) { return Mid(s, first, last - first + 1); }

std::string Left(std::string_view s, int n) {
  if (n <= 0) return {};
  return std::string(s.substr(0, static_cast<size_t>(n)));
}

std::string Right(std::string_view s, int n) {
  if (n <= 0) return {};
  if (static_cast<size_t>(n) >= s.size()) return std::string(s);
  return std::string(s.substr(s.size() - n));
}

std::string PadLeft(std::string_view s, int n) {
  if (static_cast<int>(s.size()) >= n) return std::string(s);
  return std::string(n - s.size(), ' ') + std::string(s);
}

std::string PadRight(std::string_view s, int n) {
  if (static_cast<int>(s.size()) >= n) return std::string(s);
  return std::string(s) + std::string(n - s.size(), ' ');
}

std::string RTrim(std::string_view s) {
  size_t end = s.size();
  while (end > 0 && s[end - 1] == ' ') --end;
  return std::string(s.substr(0, end));
}

std::string LTrim(std::string_view s) {
  size_t start = 0;
  while (start < s.size() && s[start] == ' ') ++start;
  return std::string(s.substr(start));
}

std::string Trim(std::string_view s) { return LTrim(RTrim(s)); }

int InStr(std::string_view s, std::string_view needle, int start) {
  if (start < 1) start = 1;
  if (static_cast<size_t>(start - 1) > s.size()) return 0;
  size_t at = s.find(needle, static_cast<size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string NumText(long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  return (n < 0 ? "-" : " ") + digits + " ";
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

int16_t ParseInt(std::string_view s) {
  size_t i = 0;
  unsigned char lastSkipped = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32)
    lastSkipped = static_cast<unsigned char>(s[i++]);
  if (i == s.size()) return lastSkipped;
  bool negative = false;
  if (s[i] == '-') {
    negative = true;
    ++i;
  }
  uint16_t value = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(s[i] - '0'));
    ++i;
  }
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

std::optional<int64_t> ReadWholeNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  // Below this any digit still fits; the exact test is needed only above it.
  constexpr int64_t kSafe = (kMax - 9) / 10;
  int64_t value = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    int digit = s[i] - '0';
    if (value <= kSafe)
      value = value * 10 + digit;
    else
      value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

int TypedNumber(std::string_view s) {
  std::optional<int64_t> n = ReadWholeNumber(s);
  if (!n) return ParseInt(s);
  return static_cast<int>(
      std::clamp<int64_t>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int ReadSector(std::string_view s, int universeSize) {
  std::optional<int64_t> n = ReadWholeNumber(s);
  if (!n || *n < 1 || *n > universeSize) return 0;
  return static_cast<int>(*n);
}

std::string CleanGameName(std::string_view text) {
  std::string name;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u == 127) continue;
    if (std::string_view("/\\:*?\"<>|.").find(c) != std::string_view::npos) continue;
    name += c;
  }
  return UpperCase(Left(name, 8));
}
