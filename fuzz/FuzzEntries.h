#pragma once
// The entry functions of the fuzz targets. The libFuzzer targets call them with generated inputs;
// tests/reliability replays every saved crash input through the same functions.
//
// Each function returns normally when the input was handled the way the reader promises (read,
// or refused with its own error type). Anything else is a finding: an exception of another kind
// escapes, a broken round trip throws FuzzFinding, and memory faults are left to the sanitizers.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace fuzzentry {

struct FuzzFinding : std::logic_error {
  using std::logic_error::logic_error;
};

/// Loads the bytes as a scene file (templates and objects) into a fresh World with every game
/// type registered and a physics world; then copies each of its templates once under a root,
/// runs one frame and presses every button once.
/// Only engine::SceneError may come out of the loader.
void sceneLoader(const uint8_t* data, size_t size);

/// Reads the bytes as choices that build a scene of the loader's own shape: names, tags and
/// layers of every JSON type, nested children, templates copying templates, components with
/// fields of every kind, and UI bindings pointing at the scene's own controls. The scene goes
/// through sceneLoader (including the presses).
void sceneStructure(const uint8_t* data, size_t size);

/// The scene text sceneStructure builds from these bytes (to keep a finding readable).
std::string sceneStructureText(const uint8_t* data, size_t size);

/// Reads the bytes as a prefs file; what it keeps must serialize and read back clean and equal.
void prefsReader(const uint8_t* data, size_t size);

/// Parses the bytes as a simulator script. Only game::SimScriptError may come out.
void simScript(const uint8_t* data, size_t size);

/// Quiets the log and registers types once per process.
void setUp();

}  // namespace fuzzentry
