#pragma once
namespace game {
/// `rooftop balance`: seeded race sweeps over stages with an idle player and the steering bot.
int runBalance(int argc, char** argv);
}
