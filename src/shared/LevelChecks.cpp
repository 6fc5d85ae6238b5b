// Content checks of the level records: what the game indexes must be there.
#include "shared/LevelItem.h"

#include <algorithm>

namespace wl {

namespace {
// Builds the path of one slot record, to which callers append the field: Slot(1, 2) +
// "/_itemImage" gives "/_clearConditions/1/animParameters/2/_itemImage".
std::string Slot(size_t stage, size_t slot)
{
	return "/_clearConditions/" + std::to_string(stage) + "/animParameters/" + std::to_string(slot);
}
} // namespace

// Works from the outside in: the level's own references first, then the list sizes, then each
// stage's slots, and last the role animator's states. A failed check does not end the pass, so one
// run can report several errors.
void LevelItem::CheckContent(eng::ContentCheck &check) const
{
	struct Needed {
		// Already reduced to a bool, so references and shared pointers of different types fit in
		// one table.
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
	// A minimum, not an exact count: a fourth stage is accepted and goes through the loop below
	// like the others.
	if(_clearConditions.size() < 3)
		check.Error("/_clearConditions", "three stage records, found " + std::to_string(_clearConditions.size()));
	if(_moveParaName.size() < 3)
		check.Error("/_moveParaName", "three animator parameter names, found " + std::to_string(_moveParaName.size()));

	for(size_t stage = 0; stage < _clearConditions.size(); ++stage)
	{
		const ClearCondition &cc = _clearConditions[stage];
		if(cc.animParameters.size() < 3)
		{
			check.Error("/_clearConditions/" + std::to_string(stage) + "/animParameters",
				"three slot records (Red, Green, Blue), found " + std::to_string(cc.animParameters.size()));
			// The slot loop and the _usePropAnim check below index entries 0 to 2, so a shorter
			// list has to be skipped once reported.
			continue;
		}
		for(size_t slot = 0; slot < 3; ++slot)
		{
			const AnimParameters &p = cc.animParameters[slot];
			// Only the wanted slot may lack a prop clip, and only when its tiles fly to the role
			// and step the win clip. With _usePropAnim set but _gotoRole false, a slot 0 without
			// _propAnim gets two errors, here and under _gotoRole.
			const bool propOptional = slot == 0 && cc._usePropAnim && p._gotoRole;
			if(!propOptional && (!p._propAnim || !p._propAnim->clip))
				check.Error(Slot(stage, slot) + "/_propAnim", "a prop clip player with a default clip");
			if(!p._itemImage)
				check.Error(Slot(stage, slot) + "/_itemImage", "the item picture of this slot");
			if(!p._itemBgImage)
				check.Error(Slot(stage, slot) + "/_itemBgImage", "the tile background picture of this slot");
			if(!p._gotoRole && !p._propAnim && !propOptional)
				check.Error(Slot(stage, slot) + "/_gotoRole", "a flight target: _gotoRole or a _propAnim");
		}
		if(cc._usePropAnim && !cc.animParameters[0]._endLevelAnim)
			check.Error(Slot(stage, 0) + "/_endLevelAnim", "the win clip that wanted tiles step (_usePropAnim is set)");
	}
	CheckRoleStates(check);
}

} // namespace wl

namespace wl {

namespace {
// States reachable from the default state through any transition, whatever its conditions.
std::vector<bool> Reachable(const eng::AnimatorController &c)
{
	// A depth-first walk with an explicit stack. With states 0 to 3, default 0 and transitions 0
	// to 1 and AnyState to 3, it marks 0, 1 and 3 and leaves 2 unreached.
	std::vector<bool> seen(c.states.size(), false);
	if(c.states.empty())
		return seen;
	// Clamped to a valid index: with three states, -1 becomes 0 and 7 becomes 2. The empty case
	// has returned above, as the upper bound would be -1 there.
	std::vector<int> open = {std::clamp(c.defaultState, 0, static_cast<int>(c.states.size()) - 1)};
	seen[static_cast<size_t>(open[0])] = true;
	while(!open.empty())
	{
		const int from = open.back();
		open.pop_back();
		for(const eng::AnimatorTransition &t : c.transitions)
			if((t.from == from || t.from == eng::AnimatorController::AnyState) && t.to >= 0 &&
				t.to < static_cast<int>(seen.size()) && !seen[static_cast<size_t>(t.to)])
			{
				// Marked when pushed, so a state enters the stack at most once and cycles of
				// transitions end.
				seen[static_cast<size_t>(t.to)] = true;
				open.push_back(t.to);
			}
	}
	return seen;
}
} // namespace

void LevelItem::CheckRoleStates(eng::ContentCheck &check) const
{
	// The outcome sequences poll the role's state until it is named as they
	// expect and has played through: a state that cannot be reached would
	// leave them polling for ever, with no menu and no way on.
	if(!_roleAnim || !_roleAnim->controller)
	{
		check.Error("/_roleAnim", "an animator with a controller");
		return;
	}
	const eng::AnimatorController &c = *_roleAnim->controller;
	const std::vector<bool> reachable = Reachable(c);
	auto need = [&](const std::string &state, const std::string &pointer, const std::string &why) {
		const int index = c.FindState(state);
		// The index is tested first, so the -1 side never reaches the lookup in reachable.
		if(index < 0 || !reachable[static_cast<size_t>(index)])
			check.Error(pointer,
				"a role animator state \"" + state + "\" reachable from its default state (" + why + ")" +
					(index < 0 ? ", found no such state" : ", found it unreachable"));
	};
	// The parameter and the state "Win" are looked up separately, as a controller can have one
	// without the other.
	if(c.FindParameter("Win") < 0)
		check.Error("/_roleAnim", "a role animator with the parameter \"Win\" (the win sequence sets it)");
	need("Win", "/_roleAnim", "the win sequence waits for it");
	for(size_t stage = 0; stage < _clearConditions.size(); ++stage)
	{
		const auto &slots = _clearConditions[stage].animParameters;
		// Starts at 1, since the fail sequence waits on the unwanted slots' end states. The size
		// bound matters because records with fewer than three slots, though reported, still arrive
		// here.
		for(size_t slot = 1; slot < slots.size() && slot < 3; ++slot)
			if(!IsNullName(slots[slot]._endParaName))
				need(slots[slot]._endParaName, Slot(stage, slot) + "/_endParaName", "the fail sequence waits for it");
	}
}

} // namespace wl
