// CompoundManager: the board controller. It owns the tiles, the pools of 50
// collection effects and 50 segment lines, the chain being dragged and the
// tiles falling or flying; it builds boards, reads the pointer every frame,
// collects released chains, refills the columns, slides the board in and
// out and plays the win and fail sequences of a stage.
//
// Its operations are split by concern over several sources:
//   BoardModel.cpp       lookups and lists (GetItem, GetItemsAround8, Add*)
//   BoardGeneration.cpp  set-up, CreateGame, CreatItem, ResetItem, re-deals
//   BoardInput.cpp       the every-frame pointer step, release, arrivals
//   BoardCollection.cpp  effects, row orders, the refill, the merge
//   BoardEntry.cpp       entry and exit slides, the encouragement popup
//   BoardOutcomes.cpp    the win and fail sequences
#pragma once

#include "board/EffectItem.h"
#include "board/GridMap.h"
#include "board/Item.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/render/LineRenderer.h"
#include "shared/ClearCondition.h"
#include "shared/Type.h"

#include <glm/glm.hpp>

#include <vector>

namespace wl {

class LevelItem;

class CompoundManager : public eng::Component {
	ENG_COMPONENT(CompoundManager, eng::Component)
public:
	eng::Ref<Item> _selectItem;
	std::vector<eng::Ref<Item>> _selectItems;
	std::vector<eng::Ref<Item>> _items;
	std::vector<eng::Ref<EffectItem>> _effects;
	std::vector<eng::Ref<eng::LineRenderer>> _lines;
	eng::Ref<eng::SceneObject> _linesParent;
	eng::Ref<eng::SceneObject> _itemsParent;
	eng::Ref<eng::SceneObject> _effectParent;
	eng::Ref<eng::SceneObject> _collectPos;
	eng::Ref<Item> _itemPrefab;
	eng::Ref<EffectItem> _effectPrefab;
	eng::Ref<eng::LineRenderer> _line;
	int32_t _row = 6;
	// The most rows or columns the content check lets a board have.
	static constexpr int32_t MaxSide = 64;
	int32_t _col = 6;
	int32_t _bombnum = 0;
	std::vector<eng::Ref<Item>> _bombItem;
	int32_t _gameNum = 0;
	std::vector<Type> _gameObj;
	std::vector<eng::Ref<Item>> _fallItem;
	std::vector<eng::Ref<Item>> _moveItem;
	GridMap _dictItem;
	glm::vec3 _gamePos{0.f};
	float _itemsParentPosY = 0;
	float _itemsParentPosX = 0;
	bool _canTouch = true;
	int32_t _isFirstPlay = 0;

	static constexpr int PoolSize = 50;
	// Tile copies kept ready for the refills, so that a refill allocates none.
	static constexpr size_t SpareTiles = 8;

	// --- model ---
	bool CanTouch() const { return _canTouch; }
	void SetCanTouch(bool value) { _canTouch = value; }
	// The tile in a cell, or null (also outside the board).
	Item *GetItem(glm::vec2 pos) const;
	// The 3 × 3 neighbourhood, row by row, with neighbouring bombs' neighbourhoods chained in.
	std::vector<Item *> GetItemsAround8(Item &item);
	// Append unless already present.
	void AddItem(Item &item);
	void AddBomb(Item &item);
	void AddMoveItem(Item &item);

	// --- generation ---
	void OnFirstFrame() override;
	void CreateGame();
	int ControllerItem();
	void CreatItem(Item &item);
	void ResetItem(Item &item);
	void ChangeAllItems();
	void ChangeItemsRow();
	// True on the scripted first board: level 0, stage 0, first play.
	bool IsTutorialBoard() const;

	// --- input ---
	void OnFrame() override;

	// --- collection ---
	void EffectSet(int _num);
	void EffectAllSet();
	eng::Sequence EffectReSet();
	void InOrderOfSize();
	void InOrderOfALLSize();
	eng::Sequence DropDownOtherItrm();
	void ItemsSynthesis();

	// --- entry and exit ---
	void GameStart();
	void GameClear();
	eng::Sequence HeartenShow();

	// --- outcomes ---
	eng::Sequence NextLevel();
	eng::Sequence GameOver(int i);

	void CheckContent(eng::ContentCheck &check) const override;

private:
	void HoldStep();
	void ReleaseStep();
	void CollectChain();
	void Arrive(Item &tile, Type kind);
	void DrawSegments();
	void ClearLines();
	eng::Color ChainColor() const;
	void EntryCompletion();
	Item &CloneTile();
	// The current stage record of the current level.
	ClearCondition &Stage() const;
	LevelItem &Level() const;
	void ApplyOutcomeLook(const AnimParameters &slot);
	void PlaceShowEffect(const AnimParameters &slot);
	eng::ClipPlayer &UnwantedProp(const ClearCondition &cc, int slot) const;
	void PlayOutcomeClip(const std::shared_ptr<eng::AnimationClip> &clip);
	eng::Sequence WaitForOutcomeClip(std::shared_ptr<eng::AnimationClip> clip);
	eng::Sequence SlideOut();
	eng::Sequence WaitRoleState(std::string stateName);
	void ReleaseCollectedTiles();
};

} // namespace wl
