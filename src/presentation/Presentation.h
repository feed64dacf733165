#pragma once
// The game's looks, poses, key bindings and host stand-ins, given to the engine's presentation
// registry (platform/gfx/Presentation.h) at start-up. `rooftop play`, `rooftop sim` and every
// test or benchmark that draws call registerPresentation() once before loading a scene.
namespace engine {
class Presentation;
}

namespace game {
/// Clears the engine's registry and fills it with everything below.
void registerPresentation();

/// How the course's static pieces look: buildings, grills, props, pads, obstacles, the finish,
/// speed gates and the fog below the roofs.
void registerCourseLooks(engine::Presentation& p);
/// The city around the course (drawn only) and the outline of the player's runner.
void registerCityLooks(engine::Presentation& p);
/// The runner and shop-figure rigs: bone prefix, which pose each animator state stands for.
void registerRunnerPoses(engine::Presentation& p);
/// Keys bound to the scene's controls, sprite swaps, the stand-in host's methods.
void registerControls(engine::Presentation& p);
}  // namespace game
