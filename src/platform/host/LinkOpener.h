#pragma once
// Opens a link with the system's opener. Only https:, http: and market: links are opened, through
// an argument vector (never a shell); anything else is refused with a log line.
//
// Accepted: the scheme (compared case-insensitively) is https, http or market; http(s) links have
// "//" and a host; at most 2048 bytes; no control characters, spaces, bytes above 0x7F (encode
// them as %XX) or shell metacharacters ` $ ; | < > \ " ' (the opener gets no shell, this is a
// second guard). Query characters ? & = # % stay allowed.
#include <functional>
#include <string>
#include <vector>

namespace engine {
/// True when the link was handed to the opener.
bool openLink(const std::string& url);
/// The check alone, without opening.
bool linkAllowed(const std::string& url);
/// Why a link is refused ("" when it is allowed).
std::string linkRefusal(const std::string& url);

/// Starts a program from an argument vector (argv[0] is looked up in PATH) without waiting for
/// it; true when it was started.
using LinkLauncher = std::function<bool(const std::vector<std::string>& argv)>;
/// Replaces the launcher (tests); an empty function restores the default, which spawns
/// `xdg-open <url>` with posix_spawnp and reaps it in the background.
void setLinkLauncher(LinkLauncher launcher);
/// The default launcher: posix_spawnp of argv (no shell), reaped in the background.
bool launchProgram(const std::vector<std::string>& argv);

/// Headless runs: an allowed link is recorded (with a log line) instead of opened.
void recordLinksInstead();
/// The links recorded since recordLinksInstead(), oldest first.
const std::vector<std::string>& recordedLinks();
}  // namespace engine
