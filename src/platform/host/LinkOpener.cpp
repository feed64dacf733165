/*
 * Checks a link and hands it to a replaceable launcher as one element of an argument vector.
 * openLink runs the check first, so a refused link is logged in printable form and does not reach
 * the launcher. The launcher is a single process-wide function: by default it spawns a program,
 * and recordLinksInstead swaps in one that only stores the link.
 */
#include "platform/host/LinkOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace engine {
namespace {
constexpr size_t kMaxLinkBytes = 2048;

}  // namespace

bool launchProgram(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
#ifdef __EMSCRIPTEN__
  // A page starts no programs; the browser build installs its own launcher (host/WebPage.h).
  Log::write("link opener: no program can be started in the browser (" + argv[0] + ")");
  return false;
#endif
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number, which is why rc is examined and not errno. Zero means
  // only that the process was created; how the opener ends is not reported to the caller.
  int rc = posix_spawnp(&pid, cargv[0], nullptr, nullptr, cargv.data(), environ);
  if (rc != 0) {
    const std::string what = rc == ENOENT ? "there is no " + argv[0] + " on this system"
                                          : "cannot start " + argv[0] + ": " + std::strerror(rc);
    Log::write("link opener: " + what + "; the link is not opened");
    return false;
  }
  // Reap the opener when it exits so it leaves no zombie; the game does not wait for it.
  std::thread([pid] {
    int status = 0;
    // A signal can interrupt the wait; retrying on EINTR keeps the child from being left unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

namespace {

LinkLauncher& launcher() {
  static LinkLauncher l = launchProgram;
  return l;
}

/// The link as a log can show it: non-printable bytes as \xNN, cut at 200 bytes.
std::string printable(const std::string& s) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < s.size() && i < 200; ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c >= 0x7F) {
      out += "\\x";
      // Two hex digits, high half first: a newline, 0x0A, becomes \x0a. The limit of 200 counts
      // input bytes, so the escaped text can be longer.
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (s.size() > 200) out += "...";
  return out;
}
}  // namespace

std::string linkRefusal(const std::string& url) {
  if (url.empty()) return "empty link";
  if (url.size() > kMaxLinkBytes) return "link longer than 2048 bytes";
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7F) return "control character in link";
    if (c == ' ') return "space in link";
    if (c > 0x7F) return "non-ASCII byte in link (percent-encode it)";
    // A zero byte would match the terminator that strchr also searches, but the control character
    // test above has already returned for it.
    if (std::strchr("`$;|<>\\\"'", c)) return std::string("shell character '") + static_cast<char>(c) + "' in link";
  }
  size_t colon = url.find(':');
  if (colon == std::string::npos) return "link has no scheme";
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    if (rest.rfind("//", 0) != 0 || rest.size() == 2 || rest[2] == '/') return "http(s) link without a host";
    return "";
  }
  if (scheme == "market") {
    if (rest.empty()) return "empty market link";
    return "";
  }
  return "scheme '" + scheme + ":' is not opened (only https:, http:, market:)";
}

bool linkAllowed(const std::string& url) { return linkRefusal(url).empty(); }

bool openLink(const std::string& url) {
  std::string why = linkRefusal(url);
  if (!why.empty()) {
    Log::write("link refused (" + why + "): " + printable(url));
    return false;
  }
  LinkLauncher& l = launcher();
  return l({"xdg-open", url});
}

void setLinkLauncher(LinkLauncher l) { launcher() = l ? std::move(l) : LinkLauncher(launchProgram); }

namespace {
std::vector<std::string>& recorded() {
  static std::vector<std::string> r;
  return r;
}
}  // namespace

void recordLinksInstead() {
  recorded().clear();
  setLinkLauncher([](const std::vector<std::string>& argv) {
    // openLink puts the link last in the vector, so back() is the link. The true returned below
    // makes openLink report success, as for a started opener.
    recorded().push_back(argv.back());
    Log::write("[host] link open requested (stand-in, not opened): " + printable(argv.back()));
    return true;
  });
}

const std::vector<std::string>& recordedLinks() { return recorded(); }
}  // namespace engine
