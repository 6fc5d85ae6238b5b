// Item: one tile of the board. Its kind decides its look (the slot records'
// pictures and outline colour, or a bomb's own colour); its grid position
// (_pos: x the row from the top, y the column from the left) is its key in
// the board map. The tile has no behaviour of its own beyond its look and
// its selection clip.
#pragma once

#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/SpriteRenderer.h"
#include "shared/Type.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace wl {

class Item : public eng::Component {
	ENG_COMPONENT(Item, eng::Component)
public:
	Type _itemType = Type::Red;
	std::vector<std::shared_ptr<eng::Material>> _materials;
	std::vector<eng::Color> _color; // entry 3 is a bomb's outline colour
	glm::vec2 _pos{0.f};
	eng::Ref<eng::MeshRenderer> _mR;
	eng::Ref<eng::ClipPlayer> _anim;
	bool _isSelect = false;
	bool _isBomb = false;
	bool _hadSelect = false;
	eng::Ref<eng::Outline> _thisLine;
	eng::Ref<eng::SpriteRenderer> _sR;
	eng::Ref<eng::SpriteRenderer> _sBgR;
	eng::Ref<eng::Collider> _itemCollier;

	// Plays / stops the selection clip.
	void AnimPlay();
	void AnimStop();
	// Makes the look follow _itemType.
	void TypeChange();
	// A tile in flight leaves the board's clip and draws over the tiles on the
	// board, falling ones included (through the tile's SortingGroup, when it has one).
	void SetFlying(bool flying);
	static constexpr int FlightOrder = 10;

	int Row() const { return static_cast<int>(_pos.x); }
	int Column() const { return static_cast<int>(_pos.y); }
	void CheckContent(eng::ContentCheck &check) const override;
};

// "Item - 2X5": the scene-object name of a tile at a grid position.
std::string TileName(glm::vec2 pos);
// A float as the game prints it: whole numbers without a decimal part.
std::string FormatNumber(float value);

} // namespace wl
