// FlowRig: the game scene in a headless runner, driven frame by frame at the
// fixed 1/60 s step, with helpers that read what a player would see at a
// given frame: the role's animator parameters and state, the props' clips,
// the level clip player, the board's place. Stages can be given records of
// their own (a small test stage) for the branches the shipped levels never reach.
#pragma once

#include "board/CompoundManager.h"
#include "board/Item.h"
#include "level/GameSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace wltest {

// A settings folder of its own for a test, optionally with stored values.
class TestSettings {
public:
	explicit TestSettings(const std::string &json = R"({"FirstPlay": 1})")
	{
		const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
		std::string name = std::string(info->test_suite_name()) + "-" + info->name();
		for(char &c : name)
			if(c == '/')
				c = '-';
		path = std::filesystem::temp_directory_path() / ("wishlink-flow-" + name);
		std::filesystem::remove_all(path);
		std::filesystem::create_directories(path);
		if(!json.empty())
			std::ofstream(path / "settings.json") << json;
	}
	~TestSettings() { std::filesystem::remove_all(path); }
	// A stored integer as a fresh run would read it; -1 when it is not stored.
	int Stored(const std::string &key) const
	{
		eng::Settings s = eng::Settings::OpenFile(path / "settings.json");
		return s.GetInt(key, -1);
	}
	std::filesystem::path path;
};

// A pose: every object below a scene object, local position, rotation and scale.
struct Pose {
	std::vector<glm::vec3> positions, scales;
	std::vector<glm::quat> rotations;
};

inline void Capture(const eng::SceneObject &o, Pose &pose)
{
	pose.positions.push_back(o.LocalPosition());
	pose.scales.push_back(o.LocalScale());
	pose.rotations.push_back(o.LocalRotation());
	for(const eng::SceneObject *child : o.Children())
		Capture(*child, pose);
}

inline Pose PoseOf(const eng::SceneObject &o)
{
	Pose p;
	Capture(o, p);
	return p;
}

// How far one pose is from another: distances, scale changes and angles added up.
inline float Distance(const Pose &a, const Pose &b)
{
	float d = 0.f;
	for(size_t i = 0; i < a.positions.size() && i < b.positions.size(); ++i)
	{
		const glm::vec3 dp = glm::abs(a.positions[i] - b.positions[i]);
		const glm::vec3 ds = glm::abs(a.scales[i] - b.scales[i]);
		const float dot = std::min(1.f, std::abs(glm::dot(a.rotations[i], b.rotations[i])));
		d += dp.x + dp.y + dp.z + ds.x + ds.y + ds.z + 2.f * std::acos(dot);
	}
	return d;
}

class FlowRig : public GameSession {
public:
	explicit FlowRig(const TestSettings &settings, uint64_t seed = 7) : GameSession(seed, settings.path) {}

	wl::LevelItem &Level() { return *Game()._nowlevel; }
	wl::ClearCondition &Stage() { return Level().Stage(); }
	wl::AnimParameters &Slot(int k) { return Stage().animParameters.at(static_cast<size_t>(k)); }

	// --- the role ---
	bool Param(const std::string &name) { return Level()._roleAnim->GetBool(name); }
	bool HasParam(const std::string &name)
	{
		for(const eng::AnimatorParameter &p : Level()._roleAnim->controller->parameters)
			if(p.name == name)
				return true;
		return false;
	}
	std::string RoleState() { return Level()._roleAnim->GetCurrentStateInfo().name; }
	bool PlayedThrough(const std::string &state)
	{
		const eng::AnimatorStateInfo info = Level()._roleAnim->GetCurrentStateInfo();
		return info.name == state && info.normalizedTime > 1.f;
	}
	// Every boolean parameter of the role's animator that is set.
	std::vector<std::string> SetParams()
	{
		std::vector<std::string> set;
		for(const eng::AnimatorParameter &p : Level()._roleAnim->controller->parameters)
			if(Level()._roleAnim->GetBool(p.name))
				set.push_back(p.name);
		return set;
	}
	void ClearAllParams()
	{
		for(const eng::AnimatorParameter &p : Level()._roleAnim->controller->parameters)
			Level()._roleAnim->SetBool(p.name, false);
	}

	// Steps until the role's current state is (or is no longer) the named one; false if it never was.
	bool StepUntilState(const std::string &state, int maxFrames)
	{
		return RoleState() == state || FramesUntil([&] { return RoleState() == state; }, maxFrames) > 0;
	}
	bool StepUntilNotState(const std::string &state, int maxFrames)
	{
		return RoleState() != state || FramesUntil([&] { return RoleState() != state; }, maxFrames) > 0;
	}

	// --- clips ---
	bool LevelClipPlays(const std::shared_ptr<eng::AnimationClip> &clip)
	{
		return clip && Level()._anim->IsPlaying(clip->name);
	}
	// The prop of a slot: whether its clip plays and its clip state's time.
	bool PropPlays(int k) { return Slot(k)._propAnim->IsPlaying(); }
	float PropTime(int k)
	{
		eng::ClipPlayer &p = *Slot(k)._propAnim;
		return p.GetState(p.clip->name)->time;
	}

	// --- the board ---
	float BoardY() { return Board()._itemsParent->Position().y; }
	bool BoardOut()
	{
		return std::abs(BoardY() + 22.f) < 1e-4f && !World().GetTweens().IsTweening(*Board()._itemsParent);
	}

	// Steps one frame at a time until the test holds; the number of frames
	// stepped, or -1 when it still did not hold after maxFrames.
	int FramesUntil(const std::function<bool()> &test, int maxFrames = 1200)
	{
		for(int f = 1; f <= maxFrames; ++f)
		{
			Step(1);
			if(test())
				return f;
		}
		return -1;
	}

	// Starts a stage the way the start button does, then waits until its
	// opening is over and play is under way (the middle parameter set).
	void BeginStage(int stage = 0)
	{
		Level()._leveNum = stage;
		Game().StartSequence(Game().GameStart());
		const std::string middle = Slot(0)._middleParaName;
		ASSERT_GT(FramesUntil([&] { return BoardReady() && (wl::IsNullName(middle) || Param(middle)); }, 1200), 0)
			<< "stage " << stage << " never got under way";
		Step(1);
	}

	// Raises a slot's tally to ten and lets the game controller judge it, as the
	// tenth arriving tile does. The outcome sequence starts in this frame.
	void Judge(int slot)
	{
		Game().Tally(slot) = 10;
		Game().WinOrFailNumShow();
	}
};

} // namespace wltest
