// GameManager: the game controller. One per scene, published in its world
// on creation: THIS(world) finds it, and so does the board, as the BoardHost
// it asks. It owns the level templates, the current level copy and the
// level index kept in stored settings; wires the HUD's start and next-level
// buttons; runs every stage's start sequence (GameStart); offers the reload
// operations (GameReStart, Back, NextLevel); and keeps the three tallies and
// the state of the character's reactions (WinOrFailNumShow, JudgeWinOrFail,
// PropAnimShow, WinAnimShow).
#pragma once

#include "board/BoardHost.h"
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "shared/LevelItem.h"
#include "shared/Type.h"

#include <array>
#include <string>
#include <vector>

namespace wl {

class CompoundManager;
class Item;
class UiManager;

class GameManager : public eng::Component, public BoardHost {
	ENG_COMPONENT(GameManager, eng::Component)
public:
	// The controller published in `world` (none before one is created there).
	static eng::Ref<GameManager> THIS(const eng::World &world);
	// Publishes this controller in its world: THIS, and the host the board and the level records ask.
	void Publish();

	eng::Ref<eng::Camera> _uiCamera;
	eng::Ref<UiManager> _uiManager;
	eng::Ref<CompoundManager> _compoundManager;
	std::vector<eng::Ref<LevelItem>> _levelItems; // templates
	eng::Ref<LevelItem> _nowlevel;
	int32_t _levelNum = 0;
	std::string _levelParaName;
	int32_t _winNum = 0;
	int32_t _failNum = 0;
	int32_t _otherFailNum = 0;
	std::vector<Type> _levelSetting;
	eng::Ref<eng::SkinnedMeshRenderer> _meshRenderer;
	eng::Ref<eng::MeshCollider> _collider;
	std::array<int32_t, 3> _startTime = {0, 0, 0};
	std::array<bool, 3> _startOver = {true, true, true};
	bool _winAnimOver = true;

	// The reaction flags the outcome sequences wait on.
	std::array<bool, 3> &StartOver() override { return _startOver; }
	bool WinAnimOver() const override { return _winAnimOver; }

	// What the board and the level records read (BoardHost).
	eng::Ref<LevelItem> NowLevel() const override { return _nowlevel; }
	int32_t LevelNum() const override { return _levelNum; }
	eng::Ref<eng::Camera> UiCamera() const override { return _uiCamera; }
	const std::vector<Type> &LevelSetting() const override { return _levelSetting; }
	const std::string &LevelParaName() const override { return _levelParaName; }

	void OnCreate() override;
	void OnFirstFrame() override;
	void OnFrame() override;
	void OnAppPause(bool paused) override;
	void OnAppQuit() override;
	void CheckContent(eng::ContentCheck &check) const override;

	// The start sequence of a stage: resets tallies and HUD, builds the board, plays the opening.
	eng::Sequence GameStart() override;
	// Reloads the current level after a fail or from the menu (content events).
	void GameReStart();
	void Back();
	// After the last stage: re-wires the start button, shows the win menu, advances the level index.
	void NextLevel() override;
	// Bakes the role's current pose into its collider.
	void UpdateMesh();

	// Shows the tallies as "n/10" and, while the board takes touch, judges the stage.
	void WinOrFailNumShow() override;
	void JudgeWinOrFail();
	// Steps the prop of the arrived tile's slot by tenths up to the tally.
	eng::Sequence PropAnimShow(Item *item) override;
	// Steps the level's win clip by tenths up to the wanted tally.
	eng::Sequence WinAnimShow() override;

	// The tally of a slot (0, 1, 2).
	int32_t &Tally(int slot) override;

private:
	void LoadCurrentLevel();
	void ResetTallies();
	void SetCounterTexts();
	void StoreProgress();
};

} // namespace wl
