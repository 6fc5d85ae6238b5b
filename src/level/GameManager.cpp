/*
 * Runs a level from the start button to its outcome, holding the live copy of the level and the
 * three counts that decide it. GameStart sets up the screen and board as a sequence;
 * WinOrFailNumShow then shows the counts and lets JudgeWinOrFail start an outcome sequence when
 * one stands at 10. PropAnimShow and WinAnimShow play clips in tenths up to the current count,
 * with _startTime remembering how far each slot has been shown. The menu actions reset the counts
 * and replace the level copy, and the level index is stored on pause and quit.
 */
#include "level/GameManager.h"

#include "board/CompoundManager.h"
#include "board/Item.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "engine/core/WorldInstance.h"
#include "shared/UiManager.h"

namespace wl {

namespace {
// Runs its action when the scope (or a stopped sequence's frame) ends.
template <class F>
class ScopeExit {
public:
	explicit ScopeExit(F f) : action(std::move(f)) {}
	~ScopeExit() { action(); }
	// A copy would run the action a second time when it is destroyed.
	ScopeExit(const ScopeExit &) = delete;
	ScopeExit &operator=(const ScopeExit &) = delete;

private:
	F action;
};
} // namespace

eng::Ref<GameManager> GameManager::THIS(const eng::World &world)
{
	return eng::WorldInstance<GameManager>::Find(world);
}

void GameManager::Publish()
{
	eng::WorldInstance<GameManager>::Set(*this);
	BoardHost::Publish(*this);
}

void GameManager::Describe(eng::TypeBuilder<GameManager> &t)
{
	t.Field("_uiCamera", &GameManager::_uiCamera).Required(true);
	t.Field("_uiManager", &GameManager::_uiManager).Required(true);
	t.Field("_compoundManager", &GameManager::_compoundManager).Required(true);
	t.Field("_levelItems", &GameManager::_levelItems);
	t.Field("_nowlevel", &GameManager::_nowlevel);
	t.Field("_levelNum", &GameManager::_levelNum);
	t.Field("_levelParaName", &GameManager::_levelParaName);
	t.Field("_winNum", &GameManager::_winNum);
	t.Field("_failNum", &GameManager::_failNum);
	t.Field("_otherFailNum", &GameManager::_otherFailNum);
	t.Field("_levelSetting", &GameManager::_levelSetting);
	t.Field("_meshRenderer", &GameManager::_meshRenderer);
	t.Field("_collider", &GameManager::_collider);
	t.Field("_startTime", &GameManager::_startTime);
	t.Field("_startOver", &GameManager::_startOver);
	t.Field("_winAnimOver", &GameManager::_winAnimOver);
	t.Operation("GameReStart", &GameManager::GameReStart);
	t.Operation("Back", &GameManager::Back);
}
ENG_DEFINE_COMPONENT(GameManager)

int32_t &GameManager::Tally(int slot)
{
	return slot == 0 ? _winNum : slot == 1 ? _failNum : _otherFailNum;
}

void GameManager::OnCreate()
{
	Publish();
	_startTime = {0, 0, 0};
	_startOver = {true, true, true};
	_winAnimOver = true;
	_winNum = 0;
	_failNum = 0;
	_levelNum = GetWorld().GetSettings().GetInt("GameLevelNum", 0);
	_otherFailNum = 0;
	// A stored index the level list does not hold (an older build, a damaged
	// store) would leave the game without a level: start again at level 0.
	if(_levelNum < 0 || _levelNum >= static_cast<int32_t>(_levelItems.size()) || _levelNum > 1)
	{
		eng::Log::Warning("Stored level index " + std::to_string(_levelNum) + " is not a level; starting at level 0");
		_levelNum = 0;
	}

	eng::Ref<GameManager> self(this);
	_uiManager->_gameStartButtons->AddListener([self] { self->StartSequence(self->GameStart()); });
	_uiManager->_NextlevelButton->AddListener([self] {
		GameManager &gm = *self;
		gm._compoundManager->_isFirstPlay = 1;
		gm._uiManager->_winMenu->SetActive(false);
		// NextLevel has already advanced _levelNum when it shows the win menu, so loading the
		// current level brings up the next one. The load must precede the lines below, which read
		// from the new copy.
		gm.LoadCurrentLevel();
		gm._uiManager->_demandPos = gm._nowlevel->_demandPos;
		gm._uiManager->DedemandPosMove();
		gm._nowlevel->Animopen(gm._nowlevel->Stage().animParameters.at(0)._startParaName);
	});

	LoadCurrentLevel();
	_nowlevel->Animopen(_nowlevel->_clearConditions.at(0).animParameters.at(0)._startParaName);
	_meshRenderer = _nowlevel->_meshRenderer;
	_collider = _nowlevel->_collider;
	_uiManager->_demandPos = _nowlevel->_demandPos;
	// Comes after the load because it bakes from the level's own renderer and collider.
	UpdateMesh();
}

void GameManager::OnFirstFrame()
{
	// No analytics: the game sends nothing anywhere.
}

void GameManager::OnFrame() {}

void GameManager::LoadCurrentLevel()
{
	if(_nowlevel)
		GetWorld().Destroy(_nowlevel->Object());
	LevelItem &level = *_levelItems.at(static_cast<size_t>(_levelNum));
	// The list entry serves as a template and only the copy is played, so a reload starts from the
	// authored state. The index is checked by at(), which throws when it is out of range.
	LevelItem *copy = GetWorld().Instantiate(level);
	copy->Object().SetActive(true);
	_nowlevel = copy;
}

// The start positions must go back with the counts: a _startTime left at 7 with a new count of 2
// would make the stepping loops play nothing until the count passed 7.
void GameManager::ResetTallies()
{
	_winNum = 0;
	_failNum = 0;
	_otherFailNum = 0;
	_startTime = {0, 0, 0};
}

void GameManager::SetCounterTexts()
{
	_uiManager->_winText->text = "0/10";
	_uiManager->_failText->text = "0/10";
	_uiManager->_otherFailText->text = "0/10";
}

eng::Sequence GameManager::GameStart()
{
	ResetTallies();
	_compoundManager->_canTouch = true;
	SetCounterTexts();
	UiManager &ui = *_uiManager;
	ui._win->Object().SetActive(false);
	ui._fail->Object().SetActive(false);
	ui._otherFail->Object().SetActive(false);
	ui._dedemandMenu->Object().SetActive(false);
	ui._talkText->Object().SetActive(false);
	ui._demandImage->Object().SetActive(true);

	// The record is copied: it stays what it was even if a button reloads the level meanwhile.
	const ClearCondition cc = _nowlevel->Stage();
	// Refers into the copied record, which lives in the sequence's own frame, so it stays valid
	// across the waits below.
	const AnimParameters &s0 = cc.animParameters.at(0);
	ui._demandImage->sprite = s0._itemImage;
	ui._winImage->sprite = s0._itemImage;
	ui._failImage->sprite = cc.animParameters.at(1)._itemImage;
	ui._otherFailImage->sprite = cc.animParameters.at(2)._itemImage;

	// The _paSgame flag decides when the board is filled: without it here, before the opening, and
	// with it only after the opening has ended.
	if(!s0._paSgame)
		_compoundManager->CreateGame();
	if(!IsNullName(s0._startParaName))
	{
		_nowlevel->AnimClose(s0._startParaName);
		_nowlevel->Animopen(s0._startParaName);
	}
	// A stage with no opening clip gets a fixed pause of 1.8 s in its place.
	if(!s0._startLevelAnim)
		co_await eng::WaitSeconds{1.8f};
	else
	{
		const std::string clipName = s0._startLevelAnim->name;
		_nowlevel->_anim->AddClip(s0._startLevelAnim, clipName);
		_nowlevel->_anim->CrossFade(clipName);
		eng::Ref<LevelItem> level = _nowlevel;
		// Watches the level that was current when the clip began. The check for a destroyed level
		// comes first, so a reload during the opening ends the wait instead of asking a missing
		// animation.
		eng::WaitUntil openingEnded([level, clipName] { return !level || !level->_anim->IsPlaying(clipName); });
		co_await openingEnded;
	}
	if(s0._paSgame)
		_compoundManager->CreateGame();
	_nowlevel->AnimClose(s0._startParaName);
	_nowlevel->Animopen(s0._middleParaName);
}

// Puts a fresh level copy and the start button on screen but does not begin play; GameStart runs
// when the button is pressed.
void GameManager::GameReStart()
{
	ResetTallies();
	UiManager &ui = *_uiManager;
	ui._dedemandMenu->Object().SetActive(true);
	ui._talkText->Object().SetActive(true);
	ui._demandImage->Object().SetActive(false);
	_compoundManager->_canTouch = true;
	SetCounterTexts();
	ui._win->Object().SetActive(false);
	ui._fail->Object().SetActive(false);
	ui._otherFail->Object().SetActive(false);
	ui._failMenu->SetActive(false);
	ui._winMenu->SetActive(false);
	LoadCurrentLevel();
	ui._gameStartButtons->Object().SetActive(true);
	_compoundManager->_isFirstPlay = 1;
}

// Resets like GameReStart but also sets the start animation going on the new copy. It leaves
// _canTouch and the three outcome images as they are, since GameStart sets them before the next
// round.
void GameManager::Back()
{
	ResetTallies();
	SetCounterTexts();
	UiManager &ui = *_uiManager;
	if(_nowlevel)
		GetWorld().Destroy(_nowlevel->Object());
	ui._dedemandMenu->Object().SetActive(true);
	ui._talkText->Object().SetActive(true);
	ui._demandImage->Object().SetActive(false);
	LevelItem *copy = GetWorld().Instantiate(*_levelItems.at(static_cast<size_t>(_levelNum)));
	copy->Object().SetActive(true);
	_nowlevel = copy;
	ui._failMenu->SetActive(false);
	ui._gameStartButtons->Object().SetActive(true);
	ui._winMenu->SetActive(false);
	const AnimParameters &s0 = _nowlevel->Stage().animParameters.at(0);
	if(!IsNullName(s0._startParaName))
	{
		_nowlevel->AnimClose(s0._startParaName);
		_nowlevel->Animopen(s0._startParaName);
	}
	_compoundManager->_isFirstPlay = 1;
}

void GameManager::NextLevel()
{
	eng::Button &start = *_uiManager->_gameStartButtons;
	// The listener from OnCreate only runs GameStart. Left in place, it would start a second
	// sequence beside the one started by the new listener, which loads the level first.
	start.RemoveAllListeners();
	eng::Ref<GameManager> self(this);
	start.AddListener([self] {
		GameManager &gm = *self;
		gm.LoadCurrentLevel();
		gm._uiManager->_demandPos = gm._nowlevel->_demandPos;
		gm._nowlevel->Animopen(gm._nowlevel->Stage().animParameters.at(0)._startParaName);
		gm.StartSequence(gm.GameStart());
	});
	_uiManager->_winMenu->SetActive(true);
	// Goes 0, 1, 0 and so on. The index moves while the old level is still loaded, so a pause
	// during the win menu already stores the next level.
	_levelNum = _levelNum < 1 ? _levelNum + 1 : 0;
}

// Gives the collider a snapshot of the renderer's present pose. The collider does not follow later
// movement, so this has to run again when the pose has changed, and the renderer and collider are
// read anew because a reload replaces them.
void GameManager::UpdateMesh()
{
	_meshRenderer = _nowlevel->_meshRenderer;
	_collider = _nowlevel->_collider;
	auto baked = std::make_shared<eng::Mesh>();
	baked->SetPath("runtime:baked role");
	_meshRenderer->BakeMesh(*baked);
	_collider->SetMesh(nullptr);
	_collider->SetMesh(baked);
}

void GameManager::StoreProgress()
{
	eng::Settings &settings = GetWorld().GetSettings();
	settings.SetInt("GameLevelNum", _levelNum);
	settings.SetInt("FirstPlay", 1);
	settings.Save();
}

// Saving on pause as well as on quit matters on mobile systems, which may end a paused app without
// a quit call.
void GameManager::OnAppPause(bool paused)
{
	if(paused)
		StoreProgress();
}

void GameManager::OnAppQuit()
{
	StoreProgress();
}

void GameManager::WinOrFailNumShow()
{
	_uiManager->_winText->text = std::to_string(_winNum) + "/10";
	_uiManager->_failText->text = std::to_string(_failNum) + "/10";
	_uiManager->_otherFailText->text = std::to_string(_otherFailNum) + "/10";
	// JudgeWinOrFail clears _canTouch when it starts an outcome, so counts that arrive afterwards
	// still update the texts but cannot start another one.
	if(_compoundManager->_canTouch)
		JudgeWinOrFail();
}

// The counts are compared with exactly 10, so this has to be called while a count stands at 10.
// The number given to GameOver is the slot that failed, as in Tally.
void GameManager::JudgeWinOrFail()
{
	CompoundManager &board = *_compoundManager;
	if(_failNum == 10)
	{
		UpdateMesh();
		_uiManager->_dedemandMenu->Object().SetActive(false);
		board._canTouch = false;
		_nowlevel->_failEffect->SetActive(true);
		StartSequence(board.GameOver(1));
	}
	if(_winNum == 10)
	{
		_uiManager->_dedemandMenu->Object().SetActive(false);
		board._canTouch = false;
		StartSequence(board.NextLevel());
	}
	if(_otherFailNum == 10)
	{
		UpdateMesh();
		_uiManager->_dedemandMenu->Object().SetActive(false);
		board._canTouch = false;
		_nowlevel->_failEffect->SetActive(true);
		StartSequence(board.GameOver(2));
	}
}

eng::Sequence GameManager::PropAnimShow(Item *item)
{
	// The item is read only here, before the first wait, so the rest of the sequence does not
	// depend on it still existing.
	const int k = SlotOf(item->_itemType);
	eng::Ref<CompoundManager> board = _compoundManager;
	// Holds back until no item is moving; a destroyed board also ends the wait.
	co_await eng::WaitUntil{[board] { return !board || board->_moveItem.empty(); }};
	// Where the slot's prop comes from, for the messages of a broken level (built only then).
	const auto levelNum = _levelNum;
	const auto stageNum = _nowlevel->_leveNum;
	const auto where = [levelNum, stageNum, k] {
		return "level " + std::to_string(levelNum) + " stage " + std::to_string(stageNum) + " slot " +
			std::to_string(k) + ": _propAnim";
	};
	eng::Ref<eng::ClipPlayer> propRef = _nowlevel->Stage().animParameters.at(static_cast<size_t>(k))._propAnim;
	if(!propRef)
		throw eng::MissingReference(where() + " is not set");
	const std::shared_ptr<eng::AnimationClip> clip = propRef->clip;
	if(!clip)
		throw eng::MissingReference(where() + " (" + propRef->Object().Path() + ") has no clip");
	const float step = clip->length / 10.f;
	_startOver[k] = false;
	// However the stepping ends (its prop destroyed by a reload, say), the slot
	// is idle again afterwards: otherwise the outcome sequences would wait forever.
	eng::Ref<GameManager> self(this);
	ScopeExit idle([self, k] {
		if(self)
			self->_startOver[k] = true;
	});
	const int32_t n = Tally(k);
	// Plays only the tenths not yet shown. With a 2 s clip a step is 0.2 s; going from 3 to 5
	// plays from 0.6 s and then from 0.8 s, stopping at about 1 s.
	for(int32_t i = _startTime[k]; i < n; ++i)
	{
		eng::AnimationState *state = propRef->GetState(clip->name);
		if(!state)
			throw eng::MissingReference(
				where() + " (" + propRef->Object().Path() + ") has no clip state \"" + clip->name + "\"");
		state->time = step * static_cast<float>(i);
		propRef->Play(clip->name);
		co_await eng::WaitSeconds{step};
		propRef->Stop();
	}
	_startOver[k] = true;
	_startTime[k] = Tally(k);
}

eng::Sequence GameManager::WinAnimShow()
{
	eng::Ref<CompoundManager> board = _compoundManager;
	eng::Ref<GameManager> self(this);
	// Also waits for an earlier run to finish, so that two runs do not set the time of the same
	// clip against each other.
	co_await eng::WaitUntil{[board, self] { return (!board || board->_moveItem.empty()) && self->_winAnimOver; }};
	// No wait lies between the test and this assignment, so another run still waiting finds the
	// flag false and stays behind.
	_winAnimOver = false;
	ScopeExit idle([self] {
		if(self)
			self->_winAnimOver = true;
	});
	const std::shared_ptr<eng::AnimationClip> clip = _nowlevel->Stage().animParameters.at(0)._endLevelAnim;
	if(!clip)
		throw eng::MissingReference("the stage has no win clip to step");
	eng::Ref<eng::ClipPlayer> anim = _nowlevel->_anim;
	const float step = clip->length / 10.f;
	// The clip is added while no step has been shown yet; later runs of the stage rely on finding
	// it by name.
	if(_startTime[0] == 0)
		anim->AddClip(clip, clip->name);
	// The count is read again on each round, so wins that arrive during a step lengthen this run.
	// PropAnimShow, in contrast, fixes its end before the loop.
	for(int32_t i = _startTime[0]; i < _winNum; ++i)
	{
		eng::AnimationState *state = anim->GetState(clip->name);
		if(!state)
			throw eng::MissingReference("level " + std::to_string(_levelNum) + ": _anim (" + anim->Object().Path() +
				") has no clip state \"" + clip->name + "\" for the win clip of stage " +
				std::to_string(_nowlevel->_leveNum));
		state->time = step * static_cast<float>(i);
		anim->Play(clip->name);
		co_await eng::WaitSeconds{step};
		anim->Stop();
	}
	_winAnimOver = true;
	_startTime[0] = _winNum;
}

} // namespace wl
