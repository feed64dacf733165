// rooftop: the game. `rooftop` or `rooftop play` opens the window; `rooftop sim` runs headless.
#include <cstdio>
#include <cstring>
#include <string>

#include "Sim.h"
#ifdef ROOFTOP_HAS_WINDOW
#include "Play.h"
#endif

namespace {
const char* kHelp =
    "usage: rooftop [play [options]]   the game in a window\n"
    "       rooftop sim [options]      headless simulator (rooftop sim --help)\n";
}

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "play";
  if (cmd == "sim") return game::runSim(argc - 2, argv + 2);
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const bool explicitPlay = cmd == "play";
  const int skip = explicitPlay ? 2 : 1;
#ifdef ROOFTOP_HAS_WINDOW
  return game::runPlay(argc - skip, argv + skip);
#else
  (void)skip;
  std::fprintf(stderr, "rooftop: this build has no window; use `rooftop sim`\n");
  return 1;
#endif
}
