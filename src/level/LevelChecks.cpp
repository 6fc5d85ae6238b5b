// Content checks of the level records: what the game indexes must be there.
#include "level/GameManager.h"
#include "level/LevelItem.h"

#include "board/CompoundManager.h"

namespace wl {

namespace {
// Builds the content path of one slot record, to which the caller appends a field name: Slot(1, 2)
// gives "/_clearConditions/1/animParameters/2".
std::string Slot(size_t stage, size_t slot)
{
	return "/_clearConditions/" + std::to_string(stage) + "/animParameters/" + std::to_string(slot);
}
} // namespace

// Reports every problem in one pass: a failed check does not return, so a level with several gaps
// lists them all. The table covers the plain references; the stage records follow because their
// rules depend on each other.
void LevelItem::CheckContent(eng::ContentCheck &check) const
{
	struct Needed {
		bool present;
		const char *field;
		const char *what;
	};
	const Needed needed[] = {
		{static_cast<bool>(_anim), "/_anim", "the level's clip player"},
		{static_cast<bool>(_demandPos), "/_demandPos", "the demand anchor over the role"},
		{static_cast<bool>(_role), "/_role", "the role's root object"},
		{static_cast<bool>(_roleAnim), "/_roleAnim", "the role's animator"},
		{static_cast<bool>(_meshRenderer), "/_meshRenderer", "the role's skinned renderer"},
		{static_cast<bool>(_collider), "/_collider", "the role's mesh collider"},
		{static_cast<bool>(_winEffect), "/_winEffect", "the win effect object"},
		{static_cast<bool>(_failEffect), "/_failEffect", "the fail effect object"},
		{static_cast<bool>(_dialogImg), "/_dialogImg", "the speech-bubble picture"},
	};
	for(const Needed &n : needed)
		if(!n.present)
			check.Error(n.field, n.what);
	if(_leveNum != 0)
		check.Error("/_leveNum", "0 in a level template (a loaded level starts at stage 0)");
	if(_clearConditions.size() < 3)
		check.Error("/_clearConditions", "three stage records, found " + std::to_string(_clearConditions.size()));
	if(_moveParaName.size() < 3)
		check.Error("/_moveParaName", "three animator parameter names, found " + std::to_string(_moveParaName.size()));

	// Runs over the records that exist, so a list already reported as too short still has its
	// contents checked.
	for(size_t stage = 0; stage < _clearConditions.size(); ++stage)
	{
		const ClearCondition &cc = _clearConditions[stage];
		if(cc.animParameters.size() < 3)
		{
			check.Error("/_clearConditions/" + std::to_string(stage) + "/animParameters",
				"three slot records (Red, Green, Blue), found " + std::to_string(cc.animParameters.size()));
			// The code below reads slots 0 to 2 directly, so a shorter list must be skipped here
			// or it would be indexed past its end.
			continue;
		}
		for(size_t slot = 0; slot < 3; ++slot)
		{
			const AnimParameters &p = cc.animParameters[slot];
			// Slot 0 alone may lack a prop clip, and only when the stage steps a win clip
			// (_usePropAnim) and _gotoRole gives the flight its target. Slots 1 and 2 always need
			// the prop.
			const bool propOptional = slot == 0 && cc._usePropAnim && p._gotoRole;
			// A clip player without a default clip counts as missing too.
			if(!propOptional && (!p._propAnim || !p._propAnim->clip))
				check.Error(Slot(stage, slot) + "/_propAnim", "a prop clip player with a default clip");
			if(!p._itemImage)
				check.Error(Slot(stage, slot) + "/_itemImage", "the item picture of this slot");
			if(!p._itemBgImage)
				check.Error(Slot(stage, slot) + "/_itemBgImage", "the tile background picture of this slot");
			if(!p._gotoRole && !p._propAnim && !propOptional)
				check.Error(Slot(stage, slot) + "/_gotoRole", "a flight target: _gotoRole or a _propAnim");
		}
		// Pairs with the exemption above: a stage that sets _usePropAnim must supply the clip
		// stepped in place of the prop, and it is read from slot 0 only.
		if(cc._usePropAnim && !cc.animParameters[0]._endLevelAnim)
			check.Error(Slot(stage, 0) + "/_endLevelAnim", "the win clip that wanted tiles step (_usePropAnim is set)");
	}
	CheckRoleStates(check);
}

// Checks the list of templates, the first board's preset and the controller's own references. The
// preset can only be measured against the board's size, so that check needs _compoundManager.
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
		// The product is clamped before the cast, since a negative int would turn into a huge
		// size_t. A board of 6 rows and 5 columns needs 30 entries; extra entries are accepted.
		const size_t cells = static_cast<size_t>(std::max(0, _compoundManager->_row * _compoundManager->_col));
		if(_levelSetting.size() < cells)
			check.Error("/_levelSetting", "a tile kind for every cell of the first board (" + std::to_string(cells) +
					"), found " + std::to_string(_levelSetting.size()));
	}
	else
		check.Error("/_compoundManager", "the board controller");
	if(!_uiCamera)
		check.Error("/_uiCamera", "the UI camera");
	if(!_uiManager)
		check.Error("/_uiManager", "the HUD");
}

} // namespace wl
