#pragma once
// Opens a link with the system's opener. Only https:, http: and market: links are opened, through
// an argument vector (never a shell); anything else is refused with a log line.
#include <string>

namespace engine {
/// True when the link was handed to the opener.
bool openLink(const std::string& url);
/// The check alone, without opening.
bool linkAllowed(const std::string& url);
}  // namespace engine
