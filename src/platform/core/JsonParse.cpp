#include "platform/core/JsonParse.h"

#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace {
using json = nlohmann::json;

// Nesting past this goes to json::parse, which keeps its own stack instead of recursing.
constexpr int kMaxFastDepth = 512;

// Recursive descent over the text; any fault returns false and the caller leaves it to
// json::parse, so this path never has to word an error.
class FastParser {
 public:
  explicit FastParser(std::string_view t) : p_(t.data()), end_(t.data() + t.size()) {
    decimalPoint_ = *std::localeconv()->decimal_point;  // as json::parse hands numbers to strtod
  }

  bool document(json& out) {
    // json::parse skips a byte order mark (or refuses a broken one): left to it.
    if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) return false;
    skipSpace();
    if (!value(out, 0)) return false;
    skipSpace();
    return p_ == end_;
  }

 private:
  void skipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\t' || *p_ == '\r')) ++p_;
  }

  bool literal(const char* word, size_t n) {
    if (size_t(end_ - p_) < n || std::string_view(p_, n) != std::string_view(word, n)) return false;
    p_ += n;
    return true;
  }

  bool value(json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return object(out, depth + 1);
      case '[':
        return array(out, depth + 1);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        out = true;
        return literal("true", 4);
      case 'f':
        out = false;
        return literal("false", 5);
      case 'n':
        out = nullptr;
        return literal("null", 4);
      default:
        return number(out);
    }
  }

  bool object(json& out, int depth) {
    if (depth > kMaxFastDepth) return false;
    ++p_;  // '{'
    out = json::object();
    auto& members = *out.get_ptr<json::object_t*>();
    skipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    std::string key;
    for (;;) {
      if (p_ == end_ || *p_ != '"') return false;
      key.clear();
      if (!string(key)) return false;
      skipSpace();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skipSpace();
      // As json::parse: a repeated key's later value replaces the earlier one.
      if (!value(members[key], depth)) return false;
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skipSpace();
    }
  }

  bool array(json& out, int depth) {
    if (depth > kMaxFastDepth) return false;
    ++p_;  // '['
    out = json::array();
    auto& items = *out.get_ptr<json::array_t*>();
    skipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    items.reserve(4);  // most are points and colours: no regrowth
    for (;;) {
      items.emplace_back();
      if (!value(items.back(), depth)) return false;
      skipSpace();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skipSpace();
    }
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool hex4(unsigned& v) {
    if (end_ - p_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex(p_[i]);
      if (h < 0) return false;
      v = v * 16 + unsigned(h);
    }
    p_ += 4;
    return true;
  }

  static void appendUtf8(std::string& s, unsigned cp) {
    if (cp < 0x80) {
      s += char(cp);
    } else if (cp < 0x800) {
      s += char(0xC0 | (cp >> 6));
      s += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      s += char(0xE0 | (cp >> 12));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    } else {
      s += char(0xF0 | (cp >> 18));
      s += char(0x80 | ((cp >> 12) & 0x3F));
      s += char(0x80 | ((cp >> 6) & 0x3F));
      s += char(0x80 | (cp & 0x3F));
    }
  }

  // One UTF-8 sequence starting at p_ (a lead byte of 0x80 or more), well formed as RFC 3629 says.
  bool utf8(std::string& s) {
    const auto b = [&](ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const unsigned char lead = b(0);
    int n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      n = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      n = 2;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      n = 3;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    if (end_ - p_ <= n) return false;
    if (b(1) < lo || b(1) > hi) return false;
    for (int i = 2; i <= n; ++i)
      if (b(i) < 0x80 || b(i) > 0xBF) return false;
    s.append(p_, size_t(n + 1));
    p_ += n + 1;
    return true;
  }

  bool string(std::string& s) {
    ++p_;  // '"'
    for (;;) {
      const char* run = p_;
      while (p_ != end_) {
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++p_;
      }
      s.append(run, size_t(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!utf8(s)) return false;
        continue;
      }
      // An escape.
      if (++p_ == end_) return false;
      switch (*p_++) {
        case '"': s += '"'; break;
        case '\\': s += '\\'; break;
        case '/': s += '/'; break;
        case 'b': s += '\b'; break;
        case 'f': s += '\f'; break;
        case 'n': s += '\n'; break;
        case 'r': s += '\r'; break;
        case 't': s += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a low surrogate alone
          if (cp >= 0xD800 && cp <= 0xDBFF) {              // a high one needs its low one
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(s, cp);
          break;
        }
        default:
          return false;
      }
    }
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  // The grammar of a JSON number, then the conversions json::parse makes: an integer as
  // unsigned (no sign) or signed, either falling back to a double when out of range, and a
  // double that must be finite.
  bool number(json& out) {
    const char* start = p_;
    bool negative = false, real = false;
    uint64_t mantissa = 0;  // the digits, while they fit
    int digits = 0;         // significant digits in `mantissa` (leading zeros not counted)
    int scale = 0;          // the decimal exponent, less the digits after the point
    bool exact = true;      // mantissa and scale hold the number
    const auto take = [&](char c) {
      if (digits == 0 && c == '0') return;
      if (++digits > 19) exact = false;
      mantissa = mantissa * 10 + uint64_t(c - '0');
    };
    if (*p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ == end_ || !digit(*p_)) return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && digit(*p_)) take(*p_++);
    }
    if (p_ != end_ && *p_ == '.') {
      real = true;
      ++p_;
      if (p_ == end_ || !digit(*p_)) return false;
      while (p_ != end_ && digit(*p_)) {
        take(*p_++);
        --scale;
      }
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      real = true;
      ++p_;
      bool minus = false;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) minus = *p_++ == '-';
      if (p_ == end_ || !digit(*p_)) return false;
      int e = 0;
      while (p_ != end_ && digit(*p_)) {
        if (e < 100000) e = e * 10 + (*p_ - '0');
        ++p_;
      }
      scale += minus ? -e : e;
    }
    if (exact && !real) {  // up to 19 digits: strtoull / strtoll would take them without error
      if (!negative) {
        out = json::number_unsigned_t(mantissa);
        return true;
      }
      if (mantissa <= uint64_t(INT64_MAX)) {
        out = -json::number_integer_t(mantissa);
        return true;
      }
    }
#if FLT_EVAL_METHOD == 0
    // Digits and a power of ten both exact in a double: one rounding, the correctly rounded
    // result strtod gives as well.
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (real && exact && mantissa <= (uint64_t(1) << 53) && scale >= -22 && scale <= 22) {
      double d = double(mantissa);
      d = scale < 0 ? d / kPow10[-scale] : d * kPow10[scale];
      out = negative ? -d : d;
      return true;
    }
#endif
    token_.assign(start, size_t(p_ - start));
    if (decimalPoint_ != '.')
      for (char& c : token_)
        if (c == '.') c = decimalPoint_;
    char* endptr = nullptr;
    errno = 0;
    if (!real && !negative) {
      const unsigned long long x = std::strtoull(token_.c_str(), &endptr, 10);
      if (errno == 0 && json::number_unsigned_t(x) == x) {
        out = json::number_unsigned_t(x);
        return true;
      }
    } else if (!real) {
      const long long x = std::strtoll(token_.c_str(), &endptr, 10);
      if (errno == 0 && json::number_integer_t(x) == x) {
        out = json::number_integer_t(x);
        return true;
      }
    }
    const double d = std::strtod(token_.c_str(), &endptr);
    if (!std::isfinite(d)) return false;  // json::parse's "number overflow"
    out = d;
    return true;
  }

  const char* p_;
  const char* end_;
  char decimalPoint_ = '.';
  std::string token_;
};
}  // namespace

bool parseJsonFast(std::string_view text, json& out) { return FastParser(text).document(out); }

bool sameDocument(const json& a, const json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!sameDocument(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    if (a.size() != b.size()) return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
      if (ia.key() != ib.key() || !sameDocument(*ia, *ib)) return false;
    return true;
  }
  if (a.is_number_float()) {  // bit for bit: -0.0 and 0.0 differ
    const double x = a.get<double>(), y = b.get<double>();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  return a == b;
}

json parseJson(std::string_view text) {
  json j;
  if (parseJsonFast(text, j)) return j;
  return json::parse(text);
}
}  // namespace engine
