// Content checks of the game controller: the level list, the first board's
// preset and the references the controller cannot run without.
#include "level/GameManager.h"

#include "board/CompoundManager.h"
#include "shared/UiManager.h"

#include <algorithm>

namespace wl {

void GameManager::CheckContent(eng::ContentCheck &check) const
{
	// The level index alternates between 0 and 1 whatever the list holds.
	if(_levelItems.size() < 2)
		check.Error("/_levelItems", "at least two level templates, found " + std::to_string(_levelItems.size()));
	for(size_t i = 0; i < _levelItems.size(); ++i)
		if(!_levelItems[i])
			check.Error("/_levelItems/" + std::to_string(i), "a level template");
	if(_compoundManager)
	{
		const size_t cells = static_cast<size_t>(std::max(0, _compoundManager->_row * _compoundManager->_col));
		if(_levelSetting.size() < cells)
			check.Error("/_levelSetting",
				"a tile kind for every cell of the first board (" + std::to_string(cells) + "), found " +
					std::to_string(_levelSetting.size()));
	}
	else
		check.Error("/_compoundManager", "the board controller");
	if(!_uiCamera)
		check.Error("/_uiCamera", "the UI camera");
	if(!_uiManager)
		check.Error("/_uiManager", "the HUD");
}

} // namespace wl
