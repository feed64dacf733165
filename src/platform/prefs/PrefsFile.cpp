#include "platform/prefs/PrefsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/FileRead.h"

namespace engine::prefsfile {
namespace {
using json = nlohmann::json;

// Stands in for a number too large for a double, so that parsing can go on past it.
const std::string kOverflowMark = "\x01overflow";
// Every double below this rounds to a finite float. FLT_MAX itself is written as 3.4028235e38,
// a little above FLT_MAX as a double: it must read back.
constexpr double kFloatRoundsToInf = 0x1.ffffffp+127;

void (*g_writeObserver)(WriteStep) = nullptr;

void observe(WriteStep s) {
  if (g_writeObserver) g_writeObserver(s);
}

std::string jsonQuoted(const std::string& key) {
  return json(key).dump(-1, ' ', true, json::error_handler_t::replace);
}

// Printable ASCII only: log lines stay one line whatever bytes the file held.
std::string printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
  return out;
}

struct Scalar {
  enum Kind { Int, Unsigned, Float, String, Other } kind = Other;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  std::string raw;
};

// Walks the file's events and keeps every sound key. A number is accepted only once the next
// token shows it ended: a file cut inside "120" must not read back as 12.
class Reader : public json::json_sax_t {
 public:
  Reader(const std::string& text, ReadResult& out) : text_(text), out_(out) {}

  std::optional<std::pair<size_t, size_t>> overflow;  // offset, length of a number past double range

  bool null() override { return scalar({}); }
  bool boolean(bool) override { return scalar({}); }
  bool number_integer(number_integer_t v) override { return scalar({Scalar::Int, v, 0, 0, {}}); }
  bool number_unsigned(number_unsigned_t v) override { return scalar({Scalar::Unsigned, 0, v, 0, {}}); }
  bool number_float(number_float_t v, const string_t& raw) override {
    return scalar({Scalar::Float, 0, 0, v, raw});
  }
  bool string(string_t& s) override { return scalar({Scalar::String, 0, 0, 0, s}); }
  bool binary(binary_t&) override { return scalar({}); }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& k) override {
    if (skipping_) return true;
    if (depth_ == 1) topKey_ = k;
    if (depth_ == 2) {
      commitPending();
      sectionKey_ = k;
    }
    return true;
  }

  bool parse_error(std::size_t pos, const std::string& token, const nlohmann::detail::exception& ex) override {
    if (ex.id == 406 && pos >= token.size() && text_.compare(pos - token.size(), token.size(), token) == 0) {
      overflow = std::make_pair(pos - token.size(), token.size());
      return false;
    }
    // A number right at the end of a cut-off file may itself be cut: drop it.
    bool atEnd = pos > text_.size();
    bool endsInNumber = !text_.empty() && std::strchr("0123456789.eE+-", text_.back()) != nullptr;
    if (pending_ && atEnd && endsInNumber) {
      drop(pending_->first, "cut off at the end of the file");
      pending_.reset();
    }
    commitPending();
    std::string what = ex.what();
    auto at = what.find("parse error at ");
    what = at == std::string::npos ? what : what.substr(at + 15);
    out_.problems.push_back(text_.empty() ? "the file is empty"
                                          : "invalid JSON at " + printable(what) + "; the rest is unreadable");
    return false;
  }

 private:
  bool open(bool object) {
    if (skipping_) {
      ++depth_;
      return true;
    }
    if (depth_ == 0) {
      if (!object) return notAnObject();
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      if (object && (topKey_ == "ints" || topKey_ == "floats")) {
        floats_ = topKey_ == "floats";
        depth_ = 2;
        return true;
      }
      topLevelMisfit();
    } else {
      commitPending();
      drop(sectionKey_, "not a number");
    }
    skipping_ = true;
    skipUntil_ = depth_;
    ++depth_;
    return true;
  }

  bool close() {
    if (depth_ == 0) return true;
    --depth_;
    if (skipping_) {
      if (depth_ == skipUntil_) skipping_ = false;
      return true;
    }
    if (depth_ == 1) commitPending();
    return true;
  }

  bool notAnObject() {
    out_.problems.push_back("the file is not a JSON object");
    return false;
  }

  void topLevelMisfit() {
    if (topKey_ == "ints" || topKey_ == "floats")
      out_.problems.push_back(jsonQuoted(topKey_) + " is not an object");
    else
      out_.problems.push_back("ignored entry " + jsonQuoted(topKey_));
  }

  static std::string describe(const Scalar& v) {
    switch (v.kind) {
      case Scalar::Int: return std::to_string(v.i);
      case Scalar::Unsigned: return std::to_string(v.u);
      case Scalar::Float: return printable(v.raw);
      case Scalar::String: return printable(jsonQuoted(v.raw));
      default: return "(not a number)";
    }
  }

  bool scalar(const Scalar& v) {
    if (skipping_) return true;
    if (depth_ == 0) return notAnObject();
    if (depth_ == 1) {
      if (topKey_ == "version") {
        if (!(v.kind == Scalar::Unsigned && v.u == 1))
          out_.problems.push_back("unknown version " + describe(v));
      } else {
        topLevelMisfit();
      }
      return true;
    }
    commitPending();
    std::string why;
    Entry e;
    e.isFloat = floats_;
    bool overflowed = v.kind == Scalar::String && v.raw == kOverflowMark;
    if (!floats_) {
      if (v.kind == Scalar::Int && v.i >= INT_MIN && v.i <= INT_MAX) {
        e.i = static_cast<int>(v.i);
      } else if (v.kind == Scalar::Unsigned && v.u <= static_cast<uint64_t>(INT_MAX)) {
        e.i = static_cast<int>(v.u);
      } else if (v.kind == Scalar::Int || v.kind == Scalar::Unsigned || overflowed ||
                 (v.kind == Scalar::Float && v.raw.find_first_of(".eE") == std::string::npos)) {
        why = "out of range";
      } else {
        why = v.kind == Scalar::Float ? "not an integer" : "not a number";
      }
    } else {
      if (v.kind == Scalar::Int) {
        e.f = static_cast<float>(v.i);
      } else if (v.kind == Scalar::Unsigned) {
        e.f = static_cast<float>(v.u);
      } else if (v.kind == Scalar::Float && std::isfinite(v.d) && std::fabs(v.d) < kFloatRoundsToInf) {
        e.f = static_cast<float>(v.d);
      } else {
        why = (v.kind == Scalar::Float || overflowed) ? "out of range" : "not a number";
      }
    }
    if (!why.empty())
      drop(sectionKey_, why);
    else
      pending_ = std::make_pair(sectionKey_, e);
    return true;
  }

  void commitPending() {
    if (!pending_) return;
    auto& [k, e] = *pending_;
    // A key listed twice keeps its first value, whatever the types: one rule, said in the log.
    auto it = out_.values.find(k);
    if (it != out_.values.end() && it->second.isFloat != e.isFloat)
      drop(k, "listed as both int and float; kept the first");
    else if (it != out_.values.end())
      drop(k, "listed twice; kept the first");
    else
      out_.values[k] = e;
    pending_.reset();
  }

  void drop(const std::string& key, const std::string& why) {
    out_.problems.push_back("dropped " + jsonQuoted(key) + " (" + why + ")");
  }

  const std::string& text_;
  ReadResult& out_;
  int depth_ = 0;
  bool skipping_ = false;
  int skipUntil_ = 0;
  bool floats_ = false;
  std::string topKey_;
  std::string sectionKey_;
  std::optional<std::pair<std::string, Entry>> pending_;
};

std::string dirOf(const std::string& path) {
  auto parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

std::string errnoText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool fsyncDir(const std::string& dir, std::string& err) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    err = errnoText("cannot open directory", dir);
    return false;
  }
  bool ok = ::fsync(fd) == 0;
  if (!ok) err = errnoText("cannot sync directory", dir);
  ::close(fd);
  return ok;
}

bool ensureDir(const std::string& dir, std::string& err) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    err = "cannot create directory " + dir + ": " + ec.message();
    return false;
  }
  return true;
}
}  // namespace

namespace {
// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool jsonNumber(const std::string& t) {
  size_t i = 0;
  auto digits = [&] {
    const size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.' && (++i, !digits())) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// Replaces, in one pass, every number outside strings that is too large for a double by the
// overflow mark: the parser stops at each such number, and a round per number made a file of
// thousands of them take a minute.
std::string markOverflows(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (inString) {
      out += c;
      if (c == '\\' && i + 1 < text.size()) {
        out += text[i + 1];
        i += 2;
        continue;
      }
      if (c == '"') inString = false;
      ++i;
      continue;
    }
    if (c == '"') inString = true;
    if (c != '-' && (c < '0' || c > '9')) {
      out += c;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && text[j] != '\0' && std::strchr("0123456789+-.eE", text[j])) ++j;
    const std::string token = text.substr(i, j - i);
    const bool overflows = jsonNumber(token) && std::isinf(std::strtod(token.c_str(), nullptr));
    out += overflows ? json(kOverflowMark).dump() : token;
    i = j;
  }
  return out;
}
}  // namespace

ReadResult parse(const std::string& text) {
  // The JSON reader stops at a NUL as if the text ended there: everything from the first NUL on
  // is unreadable, which is damage like any other junk after the document.
  const size_t nul = text.find('\0');
  std::string work = markOverflows(text.substr(0, nul));
  auto withNul = [&](ReadResult r) {
    if (nul != std::string::npos)
      r.problems.push_back("a NUL byte at offset " + std::to_string(nul) + "; the rest is unreadable");
    return r;
  };
  // Each round replaces one number too large for a double; bounded by the file's size.
  for (size_t round = 0; round <= work.size(); ++round) {
    ReadResult out;
    Reader reader(work, out);
    json::sax_parse(work, &reader);
    if (!reader.overflow) return withNul(std::move(out));
    work.replace(reader.overflow->first, reader.overflow->second, json(kOverflowMark).dump());
  }
  return {};
}

double shortestDouble(float f) {
  char buf[64];
#ifdef __EMSCRIPTEN__
  // The browser build's libc++ has no floating-point to_chars: the fewest digits that read back
  // as the same float (the closest such number, which is what to_chars gives).
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
#else
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  *res.ptr = '\0';
#endif
  return std::strtod(buf, nullptr);
}

std::string serialize(const Entries& values) {
  // Written line by line in key order (the layout of a two-space JSON dump): building an
  // insertion-ordered JSON object costs a linear search per key, seconds for 40,000 keys.
  std::string ints, floats;
  for (const auto& [k, e] : values) {
    std::string& section = e.isFloat ? floats : ints;
    section += section.empty() ? "\n" : ",\n";
    section += "    " + json(k).dump(-1, ' ', false, json::error_handler_t::replace) + ": ";
    section += e.isFloat ? json(shortestDouble(e.f)).dump() : std::to_string(e.i);
  }
  auto close = [](const std::string& section) { return section.empty() ? std::string("{}") : "{" + section + "\n  }"; };
  return "{\n  \"version\": 1,\n  \"ints\": " + close(ints) + ",\n  \"floats\": " + close(floats) + "\n}\n";
}

bool readFile(const std::string& path, std::string& text, bool& missing, std::string& err) {
  missing = false;
  text.clear();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    missing = errno == ENOENT || errno == ENOTDIR;  // nothing there to keep
    err = errnoText("cannot open", path);
    return false;
  }
  // Regular files only, up to the data file limit: a FIFO would block the game before its first
  // frame and /dev/zero would never end.
  std::string why;
  const FileReadStatus read = readDataFile(path, text, why);
  if (read == FileReadStatus::Ok) return true;
  missing = read == FileReadStatus::Missing;  // gone between the two looks
  err = "cannot read " + path + ": " + why;
  return false;
}

const char* writeStepName(WriteStep s) {
  switch (s) {
    case WriteStep::Begin: return "begin";
    case WriteStep::TempWritten: return "written";
    case WriteStep::TempSynced: return "synced";
    case WriteStep::Replaced: return "replaced";
    case WriteStep::Done: return "done";
  }
  return "?";
}

void setWriteObserver(void (*observer)(WriteStep)) { g_writeObserver = observer; }

bool writeAtomically(const std::string& path, const std::string& text, std::string& err) {
  observe(WriteStep::Begin);
  std::string dir = dirOf(path);
  if (!ensureDir(dir, err)) return false;
  // The file that is there keeps its permissions; one that may not be written is left alone
  // (replacing it through the directory would still work, but undo the owner's choice).
  mode_t mode = 0600;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) {
      err = path + " is read-only";
      return false;
    }
    mode = st.st_mode & 0777;
  }
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    err = errnoText("cannot create a temp file for", path);
    return false;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  if (!ok) {
    err = errnoText("cannot set the permissions of", tmp);
  } else if (!writeAll(fd, text)) {
    ok = false;
    err = errnoText("cannot write", tmp);
  }
  if (ok) observe(WriteStep::TempWritten);
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errnoText("cannot sync", tmp);
  }
  ::close(fd);
  if (ok) observe(WriteStep::TempSynced);
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errnoText("cannot replace", path);
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  observe(WriteStep::Replaced);
  if (!fsyncDir(dir, err)) return false;
  observe(WriteStep::Done);
  return true;
}

std::string keepBadCopy(const std::string& path, const std::string& text, std::string& err) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string base = path + ".bad-" + stamp;
  for (int n = 1; n < 1000; ++n) {
    std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) {
      err = errnoText("cannot create", name);
      return "";
    }
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    if (!ok) err = errnoText("cannot write", name);
    ::close(fd);
    if (!ok) {
      ::unlink(name.c_str());
      return "";
    }
    if (!fsyncDir(dirOf(path), err)) return "";
    return name;
  }
  err = "too many bad copies beside " + path;
  return "";
}

void removeStaleTemps(const std::string& path) {
  std::error_code ec;
  std::string prefix = std::filesystem::path(path).filename().string() + ".tmp-";
  for (const auto& entry : std::filesystem::directory_iterator(dirOf(path), ec)) {
    std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace engine::prefsfile
