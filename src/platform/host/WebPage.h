#pragma once
// The browser build's host: the page the game runs in (web/shell.html).
//  - Links: only https links open, each in a new tab, through the page (other links are refused
//    with a log line: the desktop opener's checks first, then the https-only rule).
//  - Saves: the save folder is IndexedDB-backed; after each durable write of the preferences the
//    page copies it to the browser's lasting storage. A failed copy is told to the player by the
//    page and logged here ("prefs: the browser did not keep the save (...)").
// On the desktop `install()` does nothing.
#include <string>

namespace engine::webpage {
/// Installs the page's link opener and the save sync (browser build only).
void install();
/// The page's answer to a save sync: "" when it was kept, else the browser's reason.
void syncDone(const std::string& error);
/// The program cannot run (no window or no WebGL 2 context): the page tells the player why,
/// instead of its loading text (browser build only).
void cannotStart(const std::string& why);
}  // namespace engine::webpage
