/*
 * Checks the target against the level list before changing anything, then restarts the game on
 * that level and plays the stage's start animation.
 */
#include "app/LevelJump.h"

#include "level/GameManager.h"
#include "shared/UiManager.h"

bool JumpToLevel(wl::GameManager &gm, int level, int stage)
{
	if(level < 0 || level >= static_cast<int>(gm._levelItems.size()) || !gm._levelItems[static_cast<size_t>(level)])
		return false;
	if(stage < 0 || stage >= static_cast<int>(gm._levelItems[static_cast<size_t>(level)]->_clearConditions.size()))
		return false;
	gm._levelNum = level;
	gm.GameReStart();
	// Set after GameReStart, on the level object that _nowlevel refers to by then.
	gm._nowlevel->_leveNum = stage;
	wl::UiManager &hud = *gm._uiManager;
	hud._demandPos = gm._nowlevel->_demandPos;
	hud.DedemandPosMove();
	gm._nowlevel->Animopen(gm._nowlevel->Stage().animParameters.at(0)._startParaName);
	return true;
}
