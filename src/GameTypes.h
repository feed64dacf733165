#pragma once
// Registers every component type of the engine and the game with the reflection registry.
namespace game {
void registerAllTypes();
// One per game folder.
void registerRunnerTypes();
void registerRacerTypes();
void registerRaceTypes();
void registerProgressTypes();
void registerHostTypes();
void registerSceneTypes();
void registerPresentationTypes();
}  // namespace game
