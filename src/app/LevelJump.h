// LevelJump: puts the running game at a level and stage of the scene's
// level list, as the next-level button would after that level's previous
// stage: the level is loaded afresh, the HUD's demand bubble moves over its
// role and the role waits. Any index of the list is allowed here (the game's
// own advance only ever visits levels 0 and 1); the tools use it to play or
// reload a level where the game would not go.
#pragma once

namespace wl {
class GameManager;
}

// false (and nothing changes) when the level or stage is not in the list.
bool JumpToLevel(wl::GameManager &game, int level, int stage);
