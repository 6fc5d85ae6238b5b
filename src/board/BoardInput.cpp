// Drag-to-connect: the every-frame pointer step, the release, and the
// arrival of collected tiles at their targets.
#include "board/CompoundManager.h"

#include "audio/VibratorManager.h"
#include "board/BoardHost.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/Camera.h"
#include "engine/ui/UISystem.h"
#include "guide/GuideController.h"
#include "shared/UiManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wl {

// Turns a held pointer into a chain of neighbouring tiles and a release into their collection.
// HoldStep casts a ray each frame and grows _selectItems, whose first tile, also kept in
// _selectItem, fixes the kind and colour. ReleaseStep undoes a single tile or passes a longer
// chain to CollectChain, which sends the tiles flying; each one that lands goes through Arrive to
// the tallies. Holding is blocked while tiles fall or touch is off, but a release is handled
// regardless, so a started chain does not stay open.
void CompoundManager::OnFrame()
{
	eng::World &world = GetWorld();
	const eng::Input &input = world.GetInput();
	if(input.PointerHeld() && !eng::UISystem::IsPointerOverUI(world) && _fallItem.empty() && _canTouch)
		HoldStep();
	if(input.PointerReleased())
		ReleaseStep();
}

// Needs _selectItem to be set. The colour is that of the first tile, so a bomb joining later does
// not change it.
eng::Color CompoundManager::ChainColor() const
{
	return _selectItem->_thisLine->OutlineColor();
}

void CompoundManager::HoldStep()
{
	eng::World &world = GetWorld();
	eng::Camera &ui = *BoardHost::Of(GetWorld()).UiCamera();
	const glm::vec2 pointer = world.GetInput().PointerPosition();
	const eng::Ray ray = ui.ScreenPointToRay(pointer);
	// The mask has one bit set, for instance 256 for layer 8, so colliders on other layers neither
	// get picked nor block a tile.
	const int mask = 1 << world.LayerIndex("Item");
	const std::optional<eng::RaycastHit> hit = world.System<eng::PhysicsSystem>().Raycast(ray.origin, ray.direction,
		std::numeric_limits<float>::infinity(), mask);
	if(hit)
	{
		_line->Object().SetActive(false);
		Item *picked = hit->collider->Object().GetComponent<Item>();
		if(!picked)
			throw eng::MissingReference("the picked collider does not belong to a tile");
		Item &t = *picked;
		if(!_selectItem)
		{
			// A bomb cannot open a chain, because the first tile's kind decides what may follow.
			if(t._itemType != Type::Bomb)
			{
				t._isSelect = true;
				_selectItem = &t;
				AddItem(t);
				t.AnimPlay();
				t._thisLine->SetMode(eng::OutlineMode::OutlineAll);
				VibratorManager::Trigger(*this, 1);
			}
		}
		else
		{
			// Distance is measured from the last tile only, diagonals included: after (2, 3), cell
			// (3, 4) fits and (2, 5) does not.
			const Item &last = *_selectItems.back();
			const int dr = static_cast<int>(std::abs(t._pos.x - last._pos.x));
			const int dc = static_cast<int>(std::abs(t._pos.y - last._pos.y));
			// Kinds are compared with the first tile rather than the last, so a chain that passed
			// through a bomb goes on in its original kind.
			const bool kindFits = t._itemType == _selectItem->_itemType || t._itemType == Type::Bomb;
			if(kindFits && dr <= 1 && dc <= 1)
			{
				// Must be asked before AddItem. A pointer resting on the last tile passes the
				// distance test every frame, and without this check it would vibrate each time.
				const bool isNew = std::none_of(_selectItems.begin(), _selectItems.end(),
					[&](const eng::Ref<Item> &r) { return r == &t; });
				if(isNew)
					VibratorManager::Trigger(*this, 1);
				AddItem(t);
				t._isSelect = true;
				t.AnimPlay();
				t._thisLine->SetMode(eng::OutlineMode::OutlineAll);
				if(t._itemType == Type::Bomb)
					AddBomb(t);
			}
		}
		DrawSegments();
	}
	else if(_selectItem)
	{
		eng::LineRenderer &band = *_line;
		const eng::Color color = ChainColor();
		band.SetPositionCount(2);
		band.startColor = color;
		band.endColor = color;
		band.Object().SetActive(true);
		band.SetPosition(0, _selectItems.back()->Object().Position());
		const glm::vec3 finger = ui.ScreenToWorldPoint(glm::vec3(pointer, 0.f));
		// The loose end takes its depth from the first tile, so the band lies level with the
		// board.
		band.SetPosition(1, {finger.x, finger.y, _selectItems.front()->Object().Position().z});
	}
}

void CompoundManager::DrawSegments()
{
	// Holding on a bomb with nothing selected gets here with an empty chain, and size() - 1 would
	// then wrap to a huge number.
	if(_selectItems.empty())
		return;
	const eng::Color color = ChainColor();
	// A chain longer than the pool draws no segment beyond it.
	const size_t segments = std::min(_selectItems.size() - 1, _lines.size());
	for(size_t i = 0; i < segments; ++i)
	{
		eng::LineRenderer &line = *_lines[i];
		line.SetPositionCount(2);
		line.startColor = color;
		line.endColor = color;
		line.SetPosition(0, _selectItems[i]->Object().Position());
		line.SetPosition(1, _selectItems[i + 1]->Object().Position());
	}
}

// Lines are emptied rather than deactivated because DrawSegments sets points but does not activate
// the objects.
void CompoundManager::ClearLines()
{
	for(const eng::Ref<eng::LineRenderer> &line : _lines)
		if(line)
			line->SetPositionCount(0);
	_line->SetPositionCount(0);
}

void CompoundManager::ReleaseStep()
{
	if(!_selectItem)
		return;
	// One tile is no chain: its outline, animation and size go back to rest and nothing is
	// collected.
	if(_selectItems.size() < 2)
	{
		Item &t = *_selectItem;
		t._thisLine->SetMode(eng::OutlineMode::OutlineHidden);
		t.AnimStop();
		t.Object().SetLocalScale(glm::vec3(0.8f));
		t._isSelect = false;
		_selectItem = nullptr;
		_selectItems.clear();
		_moveItem.clear();
		_line->SetPositionCount(0);
	}
	else
	{
		if(_fallItem.empty())
			CollectChain();
		GuideController &guide = *GuideController::THIS(GetWorld());
		guide.m_Image->SetEnabled(false);
		guide._hand->Object().SetActive(false);
		// Gives back the colliders CreateGame switched off on the tutorial board.
		for(const eng::Ref<Item> &t : _items)
			t->_itemCollier->SetEnabled(true);
	}
	if(_selectItems.size() > 2)
		StartSequence(HeartenShow());
}

void CompoundManager::CollectChain()
{
	// Bombs add their neighbourhoods (the list of bombs does not change meanwhile).
	const std::vector<eng::Ref<Item>> bombs = _bombItem;
	for(const eng::Ref<Item> &bomb : bombs)
	{
		// The result holds the bomb itself and may hold repeats, which AddItem drops. All bombs
		// are expanded before the loop below, so the tiles they add are collected in the same
		// pass.
		std::vector<Item *> around = GetItemsAround8(*bomb);
		eng::Log::Info("Bomb at " + FormatNumber(bomb->_pos.x) + ", " + FormatNumber(bomb->_pos.y));
		for(Item *t : around)
			AddItem(*t);
	}

	eng::World &world = GetWorld();
	eng::Camera &ui = *BoardHost::Of(GetWorld()).UiCamera();
	eng::Camera *main = eng::Camera::Main(world);
	UiManager &hud = *UiManager::THIS(GetWorld());
	for(size_t n = 0; n < _selectItems.size(); ++n)
	{
		Item &t = *_selectItems[n];
		EffectSet(static_cast<int>(n));
		StartSequence(EffectReSet());
		const Type kind = t._itemType;
		if(kind == Type::Red)
			hud._win->Object().SetActive(true);
		else if(kind == Type::Green)
			hud._fail->Object().SetActive(true);
		else if(kind == Type::Blue)
			hud._otherFail->Object().SetActive(true);
		else
		{
			// A collected bomb does not fly; it is hidden so the tile that
			// refills its cell does not sit on top of it.
			t.Object().SetActive(false);
			// Skipping the flight also means that Arrive does not run, so a bomb adds to no tally.
			continue;
		}
		t.AnimStop();
		t.SetFlying(true);

		const AnimParameters &slot = Stage().animParameters.at(static_cast<size_t>(SlotOf(kind)));
		const glm::vec3 aim = slot._gotoRole ? Level()._role->Position() : slot._propAnim->Object().Position();
		if(!main)
			throw eng::MissingReference("there is no main camera");
		// The aim is seen by the main camera but tiles are drawn for the UI camera. Going through
		// screen pixels gives the point where the target appears to the player.
		const glm::vec3 p = ui.ScreenToWorldPoint(main->WorldToScreenPoint(aim));
		const glm::vec3 target(p.x, p.y + (slot._gotoRole ? 2.0f : 0.f), t.Object().Position().z);

		eng::Ref<Item> tile(&t);
		eng::Ref<CompoundManager> board(this);
		// The flight lasts a second, in which the board or the tile may be destroyed, hence the
		// two refs. The kind is captured by value, so the tally counts what was collected.
		world.GetTweens().Move(t.Object(), target, 1.0f, [board, tile, kind] {
			if(board && tile)
				board->Arrive(*tile, kind);
		});
		world.GetTweens().Scale(t.Object(), glm::vec3(0.3f), 0.7f);
	}
	ClearLines();
	StartSequence(DropDownOtherItrm());
}

void CompoundManager::Arrive(Item &tile, Type kind)
{
	tile.Object().SetActive(false);
	BoardHost &gm = BoardHost::Of(GetWorld());
	// Raised before WinOrFailNumShow, so that the display and judgement include this tile.
	gm.Tally(SlotOf(kind)) += 1;
	gm.WinOrFailNumShow();
	bool stepProp = true;
	if(kind == Type::Red)
	{
		const ClearCondition &cc = Stage();
		if(cc._usePropAnim)
			StartSequence(gm.WinAnimShow());
		// Only Red may lack a prop in slot 0; it is then counted without a prop reaction.
		if(!cc.animParameters.at(0)._propAnim)
			stepProp = false;
	}
	if(stepProp)
		StartSequence(gm.PropAnimShow(&tile));
	// Nothing reads an arrived tile any more (the refill let go of it before
	// the flight ended, and the reaction took its kind when it started):
	// release it, or a long session would pile up hidden tiles.
	if(!std::any_of(_selectItems.begin(), _selectItems.end(), [&](const eng::Ref<Item> &r) { return r == &tile; }))
		GetWorld().DestroyForReuse(tile.Object());
}

} // namespace wl
