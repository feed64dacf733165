// rooftop: the game. `rooftop` or `rooftop play` opens the window; `rooftop sim` runs headless.
// The headless build hands `play` over to the window build beside it (ROOFTOP_PLAY_EXE), so the
// simulator and tools never load the window, GL or X11 libraries.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#if defined(ROOFTOP_PLAY_EXE)
#include <unistd.h>

#include <filesystem>
#endif

#include "Sim.h"
#ifdef ROOFTOP_TOOLS
#include "Balance.h"
#include "Validate.h"
#endif
#include "Sounds.h"
#ifdef ROOFTOP_HAS_WINDOW
#include "Play.h"
#endif

namespace {
const char* kHelp =
    "usage: rooftop [play [options]]   the game in a window\n"
    "       rooftop sim [options]      headless simulator (rooftop sim --help)\n"
    "       rooftop balance [options]  seeded race sweeps with a chart (rooftop balance --help)\n"
    "       rooftop validate [options] course piece proofs and maps (rooftop validate --help)\n"
    "       rooftop sounds DIR         the game's sounds as WAV files\n";
}

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "play";
  // A subcommand gets only what follows its own name: `rooftop sim --quiet` passes a count of 1,
  // starting at --quiet.
  if (cmd == "sim") return game::runSim(argc - 2, argv + 2);
#ifdef ROOFTOP_TOOLS
  if (cmd == "balance") return game::runBalance(argc - 2, argv + 2);
  if (cmd == "validate") return game::runValidate(argc - 2, argv + 2);
#endif
  if (cmd == "sounds") return game::runSounds(argc - 2, argv + 2);
  if (cmd == "--help" || cmd == "-h" || cmd == "help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const bool explicitPlay = cmd == "play";
  // A first word that matched no command stays in the list as an option of the game: `rooftop
  // --frames 60` passes both words on.
  const int skip = explicitPlay ? 2 : 1;
#ifdef ROOFTOP_HAS_WINDOW
  return game::runPlay(argc - skip, argv + skip);
#elif defined(ROOFTOP_PLAY_EXE)
  std::error_code ec;
  // The link names the running binary itself, so the window build is found beside it from any
  // working directory. If it can't be read, the plain name is used, and execv does not search PATH
  // for it.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / ROOFTOP_PLAY_EXE;
  std::string path = ec ? std::string(ROOFTOP_PLAY_EXE) : exe.string();
  // These pointers borrow from path and argv, so path must stay unchanged until execv. "play" is
  // always put in, so the other build sees an explicit command.
  std::vector<char*> args{path.data(), const_cast<char*>("play")};
  for (int i = skip; i < argc; ++i) args.push_back(argv[i]);
  // execv finds the end of the list by this null.
  args.push_back(nullptr);
  // On success this never returns: the window build takes over the process and its exit status.
  // The lines below run only on failure, with errno holding the reason.
  execv(path.c_str(), args.data());
  std::fprintf(stderr, "rooftop: cannot start the window (%s: %s); `rooftop sim` runs headless\n", path.c_str(),
               std::strerror(errno));
  return 1;
#else
  (void)skip;
  std::fprintf(stderr, "rooftop: this build has no window; use `rooftop sim`\n");
  return 1;
#endif
}
