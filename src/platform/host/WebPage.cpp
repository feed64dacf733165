#include "platform/host/WebPage.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/core/Log.h"
#include "platform/host/LinkOpener.h"
#include "platform/prefs/Prefs.h"

namespace engine::webpage {
namespace {
bool g_failing = false;

// The opener gets the desktop launcher's argument vector: {"xdg-open", url}.
bool openInTab(const std::vector<std::string>& argv) {
  if (argv.size() != 2) return false;
  const std::string& url = argv[1];
  std::string scheme = url.substr(0, url.find(':'));
  for (char& c : scheme) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (scheme != "https") {
    Log::write("link opener: the browser build opens only https links, not '" + scheme + ":'");
    return false;
  }
  // noopener: the new tab gets no handle back to the game's page (window.open then returns null).
  EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); }, url.c_str());
  return true;
}
}  // namespace

void install() {
  setLinkLauncher(openInTab);
  prefs().setAfterWrite([] { EM_ASM({ if (Module.rooftopSyncSaves) Module.rooftopSyncSaves(); }); });
}

void syncDone(const std::string& error) {
  if (!error.empty() && !g_failing) Log::write("prefs: the browser did not keep the save (" + error + ")");
  if (error.empty() && g_failing) Log::write("prefs: the browser keeps the save again");
  g_failing = !error.empty();
}

void cannotStart(const std::string& why) {
  EM_ASM({ if (Module.rooftopCannotStart) Module.rooftopCannotStart(UTF8ToString($0)); }, why.c_str());
}
}  // namespace engine::webpage

// Called by the page when a save sync ends.
extern "C" EMSCRIPTEN_KEEPALIVE void rooftop_save_synced(const char* error) {
  engine::webpage::syncDone(error ? error : "");
}
#else
namespace engine::webpage {
void install() {}
void syncDone(const std::string&) {}
void cannotStart(const std::string&) {}
}  // namespace engine::webpage
#endif
