/*
 * Binds a tile's fields and operations to reflection and updates its look. TypeChange reads
 * _itemType, so the kind must be assigned before the call; SetFlying touches only the sorting
 * group and is independent of the kind. TileName builds on FormatNumber, so whole grid positions
 * give names without decimals.
 */
#include "board/Item.h"

#include "board/BoardHost.h"
#include "engine/core/World.h"
#include "engine/render/SortingGroup.h"

#include <cmath>
#include <cstdio>

namespace wl {

void Item::Describe(eng::TypeBuilder<Item> &t)
{
	t.Field("_itemType", &Item::_itemType);
	t.Field("_materials", &Item::_materials);
	t.Field("_color", &Item::_color);
	t.Field("_pos", &Item::_pos);
	t.Field("_mR", &Item::_mR);
	t.Field("_anim", &Item::_anim);
	t.Field("_isSelect", &Item::_isSelect);
	t.Field("_isBomb", &Item::_isBomb);
	t.Field("_hadSelect", &Item::_hadSelect);
	t.Field("_thisLine", &Item::_thisLine);
	t.Field("_sR", &Item::_sR);
	t.Field("_sBgR", &Item::_sBgR);
	t.Field("_itemCollier", &Item::_itemCollier);
	t.Operation("AnimPlay", &Item::AnimPlay);
	t.Operation("AnimStop", &Item::AnimStop);
	t.Operation("TypeChange", &Item::TypeChange);
}
ENG_DEFINE_COMPONENT(Item)

void Item::AnimPlay()
{
	_anim->Play();
}

void Item::AnimStop()
{
	_anim->Stop();
}

void Item::TypeChange()
{
	if(_itemType == Type::Bomb)
	{
		// at() throws when there are fewer than four colours; CheckContent reports such content.
		_thisLine->SetOutlineColor(_color.at(3));
		return;
	}
	if(_itemType != Type::Red && _itemType != Type::Green && _itemType != Type::Blue)
		return;
	// Slot looks belong to the current level's stage, so the same kind can look different from
	// level to level.
	const AnimParameters &slot =
		BoardHost::Of(GetWorld()).NowLevel()->Stage().animParameters.at(static_cast<size_t>(SlotOf(_itemType)));
	_thisLine->SetOutlineColor(slot._color);
	_sBgR->sprite = slot._itemBgImage;
	_sR->sprite = slot._itemImage;
}

void Item::SetFlying(bool flying)
{
	if(auto *group = Object().GetComponent<eng::SortingGroup>())
	{
		group->sortingOrder = flying ? FlightOrder : 0;
		group->clipped = !flying;
	}
}

void Item::CheckContent(eng::ContentCheck &check) const
{
	if(_color.size() < 4)
		check.Error("/_color", "at least four colours (entry 3 is the bomb's outline colour)");
}

std::string FormatNumber(float value)
{
	// The bound keeps the cast within long long: 2.0 prints as "2", while 2.5, infinities and NaN
	// go to %g.
	if(std::floor(value) == value && std::abs(value) < 1e9f)
		return std::to_string(static_cast<long long>(value));
	char text[32];
	std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
	return text;
}

std::string TileName(glm::vec2 pos)
{
	return "Item - " + FormatNumber(pos.x) + "X" + FormatNumber(pos.y);
}

} // namespace wl
