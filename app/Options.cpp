/*
 * Turns command-line text into checked values. The number readers test the whole spelling first,
 * because the C conversion functions accept more than is wanted here, then convert and check the
 * range. A failed check returns false with a message in `error` and leaves `out` as it was. The
 * path check only asks the file system and creates nothing.
 */
#include "Options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace game::options {
namespace {
std::string quoted(const std::string& s) { return "'" + s + "'"; }

bool allDigits(const std::string& s, size_t from) {
  // No digits at all is a failure, which is how "", "-" and "1e" are refused.
  if (from >= s.size()) return false;
  for (size_t i = from; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// [-]digits[.digits][(e|E)[+|-]digits], or [-].digits...
bool decimalReal(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  // Counted on both sides of the point, so "5." and ".5" pass while "." and "-" fail.
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!allDigits(s.substr(i), 0)) return false;
    return true;
  }
  return i == s.size();
}
}  // namespace

bool wholeNumber(const std::string& option, const std::string& text, long long lo, long long hi, long long& out,
                 std::string& error) {
  const std::string range = " must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
  // A minus moves the digit check to the second character. A plus sign or leading space, which
  // strtoll would take, is refused.
  if (!allDigits(text, !text.empty() && text[0] == '-' ? 1 : 0)) {
    error = option + range + ", not " + quoted(text);
    return false;
  }
  // On overflow strtoll returns the nearest limit, which could pass the range check; only errno
  // tells the difference, and it must be cleared first.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || v < lo || v > hi) {
    error = option + range + ", not " + text;
    return false;
  }
  out = v;
  return true;
}

bool seed(const std::string& option, const std::string& text, uint64_t& out, std::string& error) {
  errno = 0;
  // strtoull would wrap "-1" to 18446744073709551615, so it is called only on plain digits.
  const unsigned long long v = allDigits(text, 0) ? std::strtoull(text.c_str(), nullptr, 10) : 0;
  if (!allDigits(text, 0) || errno == ERANGE) {
    error = option + " must be a whole number from 0 to 18446744073709551615, not " + quoted(text);
    return false;
  }
  out = v;
  return true;
}

bool realNumber(const std::string& option, const std::string& text, double lo, double hi, double& out,
                std::string& error) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " must be a number from %g to %g", lo, hi);
  // NAN stands for a bad spelling, so the isfinite test refuses it together with "1e999", which
  // strtod turns into infinity.
  const double v = decimalReal(text) ? std::strtod(text.c_str(), nullptr) : NAN;
  if (!std::isfinite(v) || v < lo || v > hi) {
    error = option + buf + ", not " + quoted(text);
    return false;
  }
  out = v;
  return true;
}

bool writablePath(const std::string& option, const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path p(path);
  if (path.empty() || fs::is_directory(p, ec)) {
    error = option + " " + quoted(path) + " is a folder, not a file";
    return false;
  }
  // A bare name such as "out.json" has no parent, so the current folder is tested.
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  if (!fs::is_directory(dir, ec)) {
    error = option + " " + quoted(path) + ": the folder " + quoted(dir.string()) + " does not exist";
    return false;
  }
  if (::access(dir.c_str(), W_OK) != 0) {
    error = option + " " + quoted(path) + ": the folder " + quoted(dir.string()) + " cannot be written";
    return false;
  }
  return true;
}
}  // namespace game::options
