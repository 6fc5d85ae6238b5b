// Registers every component type of the game with the engine.
#pragma once

namespace wl {

void RegisterGameTypes();

} // namespace wl
