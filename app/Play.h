#pragma once
// `rooftop play`: the game in a window (SDL2 + OpenGL 3.3). Arguments after "play".
// Builds a GameApp (GameApp.h) with the window stand-ins for the host and the ads.
namespace game {
int runPlay(int argc, char** argv);
}
