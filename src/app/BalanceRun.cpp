/*
 * Plays one stage from start to verdict in a headless game, driving it through pointer input and
 * frame steps. PlayRun builds a Session with its own world, loads the scene and hands over to
 * Play, which loops over choosing a chain, dragging it, releasing it and waiting for the tiles to
 * land. Apart from the first step, frames pass through Frame, which notices the verdict, so a run
 * can be judged in the middle of any wait. The remaining functions derive seeds, count levels and
 * turn records into JSON and back.
 */
#include "app/BalanceRun.h"

#include "app/LevelJump.h"

#include "board/CompoundManager.h"
#include "engine/content/StateDump.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "guide/GuideController.h"
#include "level/GameManager.h"
#include "platform/headless/HeadlessRunner.h"
#include "shared/UiManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace balance {

namespace {

using wl::CompoundManager;
using wl::GameManager;
using wl::Item;

// Each step can be undone in 64-bit wrapping arithmetic, so different inputs never give the same
// result. Changing a constant changes the seed of every run.
uint64_t Mix(uint64_t x)
{
	x += 0x9e3779b97f4a7c15ull;
	x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
	x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
	return x ^ (x >> 31);
}

int CountBombs(const CompoundManager &board)
{
	int n = 0;
	for(const eng::Ref<Item> &t : board._items)
		if(t && t->_itemType == wl::Type::Bomb)
			++n;
	return n;
}

// One run's world and the bookkeeping of its frames.
class Session {
public:
	Session(const RunTask &task, const RunSetup &setup) : task(task), setup(setup), runner(Options(task, setup))
	{
		// Set before Load, so the value is in place when the scene starts up.
		runner.GetSettings().SetInt("FirstPlay", task.style == BotStyle::Tutorial ? 0 : 1);
	}

	bool Load() { return runner.LoadScene(setup.scene); }

	void Play(RunRecord &record)
	{
		runner.Step(1);
		GameManager &gm = *GameManager::THIS(World());
		// Level 0, stage 0 is played as the scene opens, without a jump.
		if(task.level != 0 || task.stage != 0)
			JumpToLevel(gm, task.level, task.stage);
		CompoundManager &board = *gm._compoundManager;

		// Taken before the tap, so a run's time includes the start button and the wait for the
		// board.
		record.startFrame = World().FrameCount();
		Tap(StartButtonPoint());
		Until([&] { return BoardReady(board); }, 20 * 60);
		// The tutorial's overlay takes touch only inside its spotlight, once it has closed in.
		if(wl::GuideController *guide = wl::GuideController::THIS(World()).Get())
			Until([&] { return !guide->m_IsScaling; }, 5 * 60);

		// The world is seeded with task.seed as it is; mixing a changed copy gives the bot a
		// different seed that still follows from the task.
		Bot bot(task.style, Mix(task.seed ^ 0x5bd1e995ull));
		// Counts failed drags in a row, as a successful one resets it. Twenty of them end the run
		// as stuck.
		int failedDrags = 0;
		while(!judged && World().FrameCount() - record.startFrame < MaxFrames && failedDrags < 20)
		{
			if(!BoardReady(board))
			{
				Frame();
				continue;
			}
			// The tallies, the wanted chain and the bomb count describe the board before this
			// move, so they are read before the drag.
			const std::array<int, 3> before = Tallies(gm);
			const bool wantedChain = HasWantedChain(board);
			const std::vector<Item *> plan = bot.Choose(board, before);
			if(plan.empty())
				break;
			const int bombsBefore = CountBombs(board);
			const std::vector<Item *> dragged = Drag(plan);
			// A chain that differs from the plan is still played if it has two tiles or more, and
			// the figures then follow what the board really selected.
			if(dragged != plan)
				++record.misdrags;
			if(dragged.size() < 2)
			{
				++failedDrags;
				Release(plan.back());
				continue;
			}
			// Worked out before the release, while the chain is still on the board. The two fields
			// must be set by then as well: Release steps a frame, which may judge the stage and
			// call Outcome, and that reads them.
			const Collection taken = Collected(board, dragged);
			last = taken;
			lastBefore = before;
			Release(plan.back());
			failedDrags = 0;
			++record.moves;
			record.chains.push_back(static_cast<int>(dragged.size()));
			record.bombsUsed += taken.bombs;
			if(!wantedChain)
				++record.noWantedChain;

			// The sum the tallies reach once everything has landed: 4 + 1 + 0 before and 3 + 2 + 0
			// taken make 10.
			const int expected =
				before[0] + before[1] + before[2] + taken.perSlot[0] + taken.perSlot[1] + taken.perSlot[2];
			Until(
				[&] {
					const std::array<int, 3> now = Tallies(gm);
					const bool landed = judged || now[0] + now[1] + now[2] >= expected;
					return landed && board._fallItem.empty() && !board._selectItem;
				},
				10 * 60);
			// Used bombs are added back, since they have left the board: 2 before, 1 used and 2
			// now means 1 earned.
			record.bombsEarned += CountBombs(board) - bombsBefore + taken.bombs;
		}

		// The values noted on the judged frame are used, as the wait above may have run on past
		// it.
		if(judged)
		{
			record.outcome = outcome;
			record.endFrame = judgedFrame;
			record.tallies = judgedTallies;
		}
		else
		{
			record.outcome = "stuck";
			record.endFrame = World().FrameCount();
			record.tallies = Tallies(gm);
			WriteDump();
		}
	}

private:
	static eng::HeadlessOptions Options(const RunTask &task, const RunSetup &setup)
	{
		eng::HeadlessOptions o;
		o.content = setup.content;
		o.seed = task.seed;
		return o;
	}

	eng::World &World() { return runner.GetWorld(); }

	static std::array<int, 3> Tallies(const GameManager &gm) { return {gm._winNum, gm._failNum, gm._otherFailNum}; }

	bool BoardReady(const CompoundManager &board)
	{
		// Ready means a full grid (7 by 6 needs 42 items) that takes touch, with nothing falling
		// or selected and the items' parent at rest at its normal height.
		return static_cast<int>(board._items.size()) == board._row * board._col && board._canTouch &&
			board._fallItem.empty() && !board._selectItem && !World().GetTweens().IsTweening(*board._itemsParent) &&
			std::abs(board._itemsParent->Position().y - board._itemsParentPosY) < 1e-4f;
	}

	// One frame; notes the frame on which the stage is judged.
	void Frame()
	{
		runner.Step(1);
		if(judged)
			return;
		const GameManager &gm = *GameManager::THIS(World());
		const std::array<int, 3> t = Tallies(gm);
		// A tally of ten isn't enough by itself: the board must also have stopped taking touch.
		if(gm._compoundManager->_canTouch || std::none_of(t.begin(), t.end(), [](int n) { return n >= 10; }))
			return;
		judged = true;
		judgedFrame = World().FrameCount();
		judgedTallies = t;
		outcome = Outcome(t);
		WriteDump();
	}

	// The slot judged: the one tally at ten, or, when one chain brought several there in a frame,
	// the first its tiles reach in the order they arrive.
	std::string Outcome(const std::array<int, 3> &t) const
	{
		// The order matches Tallies, and Summarise compares against these exact words.
		static const char *names[3] = {"win", "fail1", "fail2"};
		const int at = static_cast<int>(std::count_if(t.begin(), t.end(), [](int n) { return n >= 10; }));
		if(at == 1)
			for(size_t s = 0; s < 3; ++s)
				if(t[s] >= 10)
					return names[s];
		// Replays the last chain tile by tile. From 8, 9, 0, a tile of slot 0 makes 9 and then one
		// of slot 1 makes 10, so the result is "fail1" even if slot 0 also ends at ten.
		std::array<int, 3> running = lastBefore;
		for(const Item *tile : last.tiles)
		{
			const int s = static_cast<int>(tile->_itemType);
			// Types numbered 3 and above fill no slot and are passed over.
			if(s < 3 && ++running[static_cast<size_t>(s)] == 10)
				return names[s];
		}
		return t[1] >= 10 ? names[1] : t[0] >= 10 ? names[0] : names[2];
	}

	// Opening the file replaces its content, so runs that share a dump file leave only the last
	// state written.
	void WriteDump()
	{
		if(setup.dumpFile.empty())
			return;
		std::ofstream out(setup.dumpFile);
		out << eng::StateDump::Capture(World()).dump(2) << "\n";
	}

	// Tests before each step, so a condition that already holds costs no frame. A timeout isn't
	// reported; callers have to look at the state themselves.
	void Until(const std::function<bool()> &done, int maxFrames)
	{
		for(int i = 0; i < maxFrames && !done(); ++i)
			Frame();
	}
	void Frames(int n)
	{
		for(int i = 0; i < n; ++i)
			Frame();
	}

	glm::vec2 ScreenOf(const Item &tile)
	{
		return glm::vec2(GameManager::THIS(World())->_uiCamera->WorldToScreenPoint(tile.Object().Position()));
	}

	glm::vec2 StartButtonPoint()
	{
		const eng::Button &button = *wl::UiManager::THIS(World())->_gameStartButtons;
		const eng::RectTransform *rect = button.Object().GetComponent<eng::RectTransform>();
		std::array<glm::vec3, 4> corners;
		rect->GetWorldCorners(corners);
		return glm::vec2(GameManager::THIS(World())->_uiCamera->WorldToScreenPoint((corners[0] + corners[2]) * 0.5f));
	}

	// The frames between press and release let the game see them as separate events.
	void Tap(glm::vec2 point)
	{
		runner.Press(point);
		Frames(2);
		runner.Release(point);
		Frames(2);
	}

	// Presses on the first tile and moves onto each next one, resting on each; returns the board's chain.
	std::vector<Item *> Drag(const std::vector<Item *> &plan)
	{
		runner.Press(ScreenOf(*plan.front()));
		Frames(FramesPerTile);
		for(size_t i = 1; i < plan.size(); ++i)
		{
			runner.Move(ScreenOf(*plan[i]));
			Frames(FramesPerTile);
		}
		// Read while the pointer is still down, so it holds what the board accepted, not what was
		// planned.
		std::vector<Item *> chain;
		for(const eng::Ref<Item> &t : GameManager::THIS(World())->_compoundManager->_selectItems)
			chain.push_back(t.Get());
		return chain;
	}

	void Release(const Item *lastTile)
	{
		runner.Release(lastTile ? ScreenOf(*lastTile) : glm::vec2(0.f));
		Frame();
	}

	RunTask task;
	RunSetup setup;
	eng::HeadlessRunner runner;
	bool judged = false;
	uint64_t judgedFrame = 0;
	std::array<int, 3> judgedTallies = {0, 0, 0};
	std::string outcome;
	// Together with lastBefore, this is what Outcome replays when several tallies reach ten at
	// once.
	Collection last;
	std::array<int, 3> lastBefore = {0, 0, 0};
};

} // namespace

nlohmann::json ToJson(const RunRecord &r)
{
	return {{"level", r.task.level}, {"stage", r.task.stage}, {"bot", StyleName(r.task.style)}, {"run", r.task.run},
		{"seed", r.task.seed}, {"outcome", r.outcome}, {"moves", r.moves}, {"chains", r.chains},
		{"bombsEarned", r.bombsEarned}, {"bombsUsed", r.bombsUsed}, {"noWantedChain", r.noWantedChain},
		{"misdrags", r.misdrags}, {"startFrame", r.startFrame}, {"endFrame", r.endFrame}, {"tallies", r.tallies}};
}

// A missing key or a value of the wrong type throws, so the keys must stay the same as in ToJson.
RunRecord RecordFromJson(const nlohmann::json &j)
{
	RunRecord r;
	r.task.level = j.at("level").get<int>();
	r.task.stage = j.at("stage").get<int>();
	ParseStyle(j.at("bot").get<std::string>(), r.task.style);
	r.task.run = j.at("run").get<int>();
	r.task.seed = j.at("seed").get<uint64_t>();
	r.outcome = j.at("outcome").get<std::string>();
	r.moves = j.at("moves").get<int>();
	r.chains = j.at("chains").get<std::vector<int>>();
	r.bombsEarned = j.at("bombsEarned").get<int>();
	r.bombsUsed = j.at("bombsUsed").get<int>();
	r.noWantedChain = j.at("noWantedChain").get<int>();
	r.misdrags = j.at("misdrags").get<int>();
	r.startFrame = j.at("startFrame").get<uint64_t>();
	r.endFrame = j.at("endFrame").get<uint64_t>();
	r.tallies = j.at("tallies").get<std::array<int, 3>>();
	return r;
}

RunRecord PlayRun(const RunTask &task, const RunSetup &setup)
{
	RunRecord record;
	record.task = task;
	Session session(task, setup);
	// If the scene doesn't load, the record goes back with only its task filled in.
	if(!session.Load())
		return record;
	session.Play(record);
	return record;
}

// Loads the scene in a throwaway world just to count. Messages are added to errors without
// clearing it, and a failure returns 0.
int CountLevels(const RunSetup &setup, std::vector<std::string> &errors)
{
	eng::HeadlessOptions o;
	o.content = setup.content;
	eng::HeadlessRunner runner(o);
	if(!runner.LoadScene(setup.scene))
	{
		for(const eng::ContentError &e : runner.GetContent().Errors())
			errors.push_back(e.Text());
		return 0;
	}
	if(!GameManager::THIS(runner.GetWorld()))
	{
		errors.push_back(setup.scene + ": the scene has no game controller");
		return 0;
	}
	return static_cast<int>(GameManager::THIS(runner.GetWorld())->_levelItems.size());
}

// Mixing after each value makes the order count: level 1, stage 2 and level 2, stage 1 would
// cancel to the same number under plain xor. The total number of runs plays no part, so asking for
// more runs keeps the earlier seeds. Reordering BotStyle would change them.
uint64_t RunSeed(uint64_t seed, int level, int stage, BotStyle style, int run)
{
	uint64_t h = Mix(seed);
	h = Mix(h ^ static_cast<uint64_t>(level));
	h = Mix(h ^ static_cast<uint64_t>(stage));
	h = Mix(h ^ static_cast<uint64_t>(style));
	h = Mix(h ^ static_cast<uint64_t>(run));
	return h;
}

} // namespace balance
