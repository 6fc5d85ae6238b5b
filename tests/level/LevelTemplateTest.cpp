// The two level templates as the game uses them: loaded through the content
// library, cloned into a world and stepped, or played in the game scene. The
// game's own start, win and fail sequences run on every stage, and the outcome
// states they poll for must come and play through; the props
// must move on with every tenth they are stepped by; the level clips must end
// and drive objects that exist; AnimContinue must find the level's own state.
#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterAnimation.h"
#include "engine/content/RegisterPhysics.h"
#include "engine/content/RegisterRender.h"
#include "engine/content/RegisterSound.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "level/FlowRig.h"
#include "level/GameManager.h"
#include "level/RegisterGame.h"
#include "shared/LevelItem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr float Frame = 1.f / 60.f;

struct LevelCase {
	const char *path;
	int levelIndex;          // the game controller's _levelNum for this template
	const char *pausedState; // the level clip state AnimContinue resumes
};

void PrintTo(const LevelCase &c, std::ostream *out)
{
	*out << c.path;
}

const LevelCase Levels[] = {
	{"levels/level0.json", 0, "Level-01"},
	{"levels/level1.json", 1, "Level-11"},
};

std::string ContentRoot()
{
	const char *dir = std::getenv("WL_CONTENT_DIR");
	return dir ? dir : WL_SOURCE_DIR "/content";
}

void RegisterTypes()
{
	eng::RegisterContentTypes();
	eng::RegisterRenderTypes();
	eng::RegisterSoundTypes();
	eng::RegisterAnimationTypes();
	eng::RegisterPhysicsTypes();
	wl::RegisterGameTypes();
}

// A world holding one fresh copy of a level template.
class LevelWorld {
public:
	explicit LevelWorld(const std::string &path) : library(ContentRoot())
	{
		RegisterTypes();
		world.SetContent(&library);
		eng::SceneObject *root = library.LoadTemplate(world, path);
		for(const eng::ContentError &e : library.Errors())
			ADD_FAILURE() << e.Text();
		if(!root)
			return;
		templateLevel = root->GetComponent<wl::LevelItem>();
		eng::SceneObject &copy = world.Instantiate(*root);
		copy.SetActive(true);
		level = copy.GetComponent<wl::LevelItem>();
	}

	void Step(float seconds)
	{
		for(float t = 0; t < seconds - Frame / 2; t += Frame)
			world.Step(Frame);
	}
	// Steps frame by frame until the test holds; false when it never did within the time.
	bool StepUntil(const std::function<bool()> &test, float seconds)
	{
		for(float t = 0; t < seconds; t += Frame)
		{
			world.Step(Frame);
			if(test())
				return true;
		}
		return false;
	}

	// Adds a clip to the level's clip player, cross-fades to it and steps until
	// it no longer plays; false when it still plays after its length and a second.
	bool PlayToEnd(const std::shared_ptr<eng::AnimationClip> &clip)
	{
		level->_anim->AddClip(clip, clip->name);
		level->_anim->CrossFade(clip->name);
		return StepUntil([&] { return !level->_anim->IsPlaying(clip->name); }, clip->length + 1.f);
	}

	eng::World world;
	eng::ContentLibrary library;
	wl::LevelItem *templateLevel = nullptr;
	wl::LevelItem *level = nullptr;
};

std::string Describe(const LevelCase &c, size_t stage, int slot = -1)
{
	std::string s = std::string(c.path) + " stage " + std::to_string(stage);
	if(slot >= 0)
		s += " slot " + std::to_string(slot);
	return s;
}

class LevelTemplate : public ::testing::TestWithParam<LevelCase> {};

INSTANTIATE_TEST_SUITE_P(Levels, LevelTemplate, ::testing::ValuesIn(Levels),
	[](const ::testing::TestParamInfo<LevelCase> &info) { return "level" + std::to_string(info.param.levelIndex); });

// --- loading ----------------------------------------------------------------------

TEST_P(LevelTemplate, LoadsWithoutErrorAndKeepsTheRecordsTheGameIndexes)
{
	LevelWorld w(GetParam().path);
	ASSERT_NE(w.level, nullptr);
	EXPECT_TRUE(w.library.Errors().empty());
	const wl::LevelItem &l = *w.level;
	EXPECT_EQ(l._leveNum, 0);
	ASSERT_EQ(l._clearConditions.size(), 3u);
	EXPECT_EQ(l._moveParaName.size(), 3u);
	for(const wl::ClearCondition &cc : l._clearConditions)
		EXPECT_EQ(cc.animParameters.size(), 3u);
	// The copy points at its own objects, not the template's.
	EXPECT_NE(l._role.Get(), w.templateLevel->_role.Get());
	EXPECT_FALSE(l._role->IsTemplate());
	EXPECT_TRUE(l._roleAnim->Object().IsDescendantOf(&l.Object()));
}

// --- the role's outcome states ----------------------------------------------------------

// The game's own win sequence on every stage of the template: the role
// reaches "Win" and plays it through, lets go of it once it is cleared, and
// the stage ends with its button or menu.
TEST_P(LevelTemplate, WinSequenceParametersReachWinAndPlayItThrough)
{
	for(int stage = 0; stage < 3; ++stage)
	{
		SCOPED_TRACE(Describe(GetParam(), static_cast<size_t>(stage)));
		wltest::TestSettings settings;
		wltest::FlowRig game(settings);
		ASSERT_TRUE(game.Loaded());
		game.Game()._levelNum = GetParam().levelIndex;
		game.Game().Back();
		game.Step(1);
		ASSERT_EQ(game.Level()._dialogImg,
			game.Game()._levelItems[static_cast<size_t>(GetParam().levelIndex)]->_dialogImg);
		game.BeginStage(stage);
		const wl::AnimParameters s0 = game.Slot(0);

		game.Judge(0);
		bool playedThrough = false;
		const int ended = game.FramesUntil(
			[&] {
				playedThrough = playedThrough || game.PlayedThrough("Win");
				return stage < 2 ? wltest::FlowRig::Shown(*game.Hud()._nextButtion) : game.Hud()._winMenu->ActiveSelf();
			},
			1500);
		ASSERT_GT(ended, 0) << "the win sequence never ended; the role is in \"" << game.RoleState() << "\"";
		EXPECT_TRUE(playedThrough);
		EXPECT_FALSE(game.Param("Win"));
		if(s0._persistentEnd)
		{
			EXPECT_TRUE(game.StepUntilState(s0._endParaName, 60)) << "the role is in \"" << game.RoleState() << "\"";
		}
		else
		{
			EXPECT_TRUE(game.StepUntilNotState("Win", 60));
		}
	}
}

// The game's own fail sequence for every stage and failing slot: the role
// reaches the slot's outcome state, plays it through and stays in it, and the
// fail menu shows.
TEST_P(LevelTemplate, FailSequenceParametersReachEachSlotsEndStateAndPlayItThrough)
{
	for(int stage = 0; stage < 3; ++stage)
		for(int slot = 1; slot <= 2; ++slot)
		{
			SCOPED_TRACE(Describe(GetParam(), static_cast<size_t>(stage), slot));
			wltest::TestSettings settings;
			wltest::FlowRig game(settings);
			ASSERT_TRUE(game.Loaded());
			game.Game()._levelNum = GetParam().levelIndex;
			game.Game().Back();
			game.Step(1);
			game.BeginStage(stage);
			const wl::AnimParameters si = game.Slot(slot);

			game.Judge(slot);
			bool playedThrough = false;
			const int ended = game.FramesUntil(
				[&] {
					playedThrough =
						playedThrough || (!wl::IsNullName(si._endParaName) && game.PlayedThrough(si._endParaName));
					return game.Hud()._failMenu->ActiveSelf();
				},
				1500);
			ASSERT_GT(ended, 0) << "the fail sequence never ended; the role is in \"" << game.RoleState() << "\"";
			if(wl::IsNullName(si._endParaName))
				continue; // no outcome state is waited for
			EXPECT_TRUE(playedThrough);
			// The parameter stays set: the state must stay too.
			game.Step(60);
			EXPECT_EQ(game.RoleState(), si._endParaName);
		}
}

// The outcome looks: materials 0 and 2 exist, swapped meshes keep the role's
// skeleton and sub-meshes, and the bones really deform the mesh.
TEST_P(LevelTemplate, RoleMeshFollowsItsBonesAndOutcomeLooksFitIt)
{
	LevelWorld w(GetParam().path);
	ASSERT_NE(w.level, nullptr);
	eng::SkinnedMeshRenderer &renderer = *w.level->_meshRenderer;
	ASSERT_GE(renderer.MaterialCount(), 3u);
	const eng::Mesh &mesh = *renderer.sharedMesh;
	ASSERT_EQ(mesh.bindPoses.size(), renderer.bones.size());
	ASSERT_GE(mesh.SubmeshCount(), 3u);
	const eng::SceneObject *role = &w.level->_roleAnim->Object();
	for(const auto &bone : renderer.bones)
		ASSERT_TRUE(bone && (bone == role || bone->IsDescendantOf(role)));

	int looks = 0;
	for(const wl::ClearCondition &cc : w.level->_clearConditions)
		for(const wl::AnimParameters &p : cc.animParameters)
		{
			looks += p._changeMesh != nullptr;
			looks += p._material != nullptr;
			if(!p._changeMesh)
				continue;
			EXPECT_EQ(p._changeMesh->bindPoses.size(), mesh.bindPoses.size());
			EXPECT_EQ(p._changeMesh->weights.size(), p._changeMesh->vertices.size());
			EXPECT_EQ(p._changeMesh->SubmeshCount(), mesh.SubmeshCount());
		}
	EXPECT_GE(looks, 2);

	// The win jump moves the baked mesh well away from its resting shape.
	w.Step(0.5f);
	eng::Mesh rest, jump;
	renderer.BakeMesh(rest);
	w.level->Animopen("Win");
	w.Step(0.5f);
	renderer.BakeMesh(jump);
	ASSERT_EQ(rest.vertices.size(), jump.vertices.size());
	float moved = 0.f;
	for(size_t i = 0; i < rest.vertices.size(); ++i)
		moved = std::max(moved, glm::distance(rest.vertices[i], jump.vertices[i]));
	EXPECT_GT(moved, 0.15f);
}

// --- props ------------------------------------------------------------------------

// A pose: every object below the prop, its local position, rotation and scale.
struct Pose {
	std::vector<glm::vec3> positions, scales;
	std::vector<glm::quat> rotations;
};

void Capture(const eng::SceneObject &o, Pose &pose)
{
	pose.positions.push_back(o.LocalPosition());
	pose.scales.push_back(o.LocalScale());
	pose.rotations.push_back(o.LocalRotation());
	for(const eng::SceneObject *child : o.Children())
		Capture(*child, pose);
}

// How far a pose has come from another: moved distances, scale changes and turned angles added up.
float Distance(const Pose &a, const Pose &b)
{
	float d = 0.f;
	for(size_t i = 0; i < a.positions.size(); ++i)
	{
		const glm::vec3 dp = glm::abs(a.positions[i] - b.positions[i]);
		const glm::vec3 ds = glm::abs(a.scales[i] - b.scales[i]);
		const float dot = std::min(1.f, std::abs(glm::dot(a.rotations[i], b.rotations[i])));
		d += dp.x + dp.y + dp.z + ds.x + ds.y + ds.z + 2.f * std::acos(dot);
	}
	return d;
}

// Each prop is stepped as the reactions step it: tenth i played from step × i
// for one step and stopped. Every tenth must carry it further from its first pose.
TEST_P(LevelTemplate, EveryPropMovesOnWithEachTenth)
{
	LevelWorld w(GetParam().path);
	ASSERT_NE(w.level, nullptr);
	std::set<eng::ClipPlayer *> props;
	for(const wl::ClearCondition &cc : w.level->_clearConditions)
		for(const wl::AnimParameters &p : cc.animParameters)
			if(p._propAnim)
				props.insert(p._propAnim.Get());
	ASSERT_GE(props.size(), 3u);
	w.Step(0.2f);
	for(eng::ClipPlayer *prop : props)
	{
		SCOPED_TRACE(prop->Object().Path());
		ASSERT_TRUE(prop->clip);
		EXPECT_FALSE(prop->IsPlaying()) << "a prop waits for its first tile";
		const std::string name = prop->clip->name;
		const float step = prop->clip->length / 10.f;
		ASSERT_GT(step, 0.f);
		// The first pose, as a win resets it.
		prop->Stop();
		prop->GetState(name)->time = 0.f;
		prop->Play();
		prop->Sample();
		prop->Stop();
		Pose first;
		Capture(prop->Object(), first);
		float previous = 0.f;
		for(int i = 0; i < 10; ++i)
		{
			prop->GetState(name)->time = step * static_cast<float>(i);
			prop->Play(name);
			w.Step(step);
			prop->Stop();
			w.Step(3 * Frame); // a stopped prop keeps the pose it showed
			Pose now;
			Capture(prop->Object(), now);
			const float d = Distance(now, first);
			EXPECT_GT(d, previous + 0.01f) << "tenth " << i + 1 << " shows no further progress";
			previous = d;
		}
	}
}

// --- the level's clips ------------------------------------------------------------

// Every clip names objects that exist below the object that plays it.
TEST_P(LevelTemplate, EveryClipDrivesObjectsThatExist)
{
	LevelWorld w(GetParam().path);
	ASSERT_NE(w.level, nullptr);
	std::vector<std::pair<const eng::SceneObject *, std::shared_ptr<eng::AnimationClip>>> uses;
	const eng::SceneObject &root = w.level->Object();
	uses.push_back({&root, w.level->_anim->clip});
	for(const wl::ClearCondition &cc : w.level->_clearConditions)
		for(const wl::AnimParameters &p : cc.animParameters)
		{
			for(const auto &clip : {p._startLevelAnim, p._endLevelAnim})
				if(clip)
					uses.push_back({&root, clip});
			if(p._propAnim)
				uses.push_back({&p._propAnim->Object(), p._propAnim->clip});
		}
	for(const eng::AnimatorStateDef &state : w.level->_roleAnim->controller->states)
		uses.push_back({&w.level->_roleAnim->Object(), state.clip});
	for(const auto &[object, clip] : uses)
	{
		ASSERT_TRUE(clip) << object->Path();
		for(const eng::ClipCurve &curve : clip->curves)
			EXPECT_TRUE(curve.path.empty() || curve.path == "." || object->FindPath(curve.path))
				<< clip->name << " drives \"" << curve.path << "\", which is not below " << object->Path();
	}
}

// The openings and the outcome clips are waited for: each must end by itself.
TEST_P(LevelTemplate, OpeningAndOutcomeClipsEndByThemselves)
{
	LevelWorld w(GetParam().path);
	ASSERT_NE(w.level, nullptr);
	std::map<std::string, std::shared_ptr<eng::AnimationClip>> clips;
	int openings = 0;
	for(const wl::ClearCondition &cc : w.level->_clearConditions)
	{
		openings += cc.animParameters[0]._startLevelAnim != nullptr;
		for(const wl::AnimParameters &p : cc.animParameters)
			for(const auto &clip : {p._startLevelAnim, p._endLevelAnim})
				if(clip)
					clips[clip->name] = clip;
	}
	EXPECT_GE(openings, 1);
	EXPECT_LE(openings, 2) << "a stage without an opening waits 1.8 s instead";
	for(const auto &[name, clip] : clips)
		EXPECT_TRUE(w.PlayToEnd(clip)) << name << " still plays";
}

// The level clip pauses itself on a clip event; AnimContinue, addressed by the
// level index, lets it go on. The other level's name is not there.
TEST_P(LevelTemplate, AnimContinueResumesTheLevelsPausedState)
{
	LevelWorld w(GetParam().path);
	ASSERT_NE(w.level, nullptr);
	eng::SceneObject &game = w.world.CreateObject("Game");
	game.SetActive(false);
	wl::GameManager *manager = game.AddComponent<wl::GameManager>();
	manager->Publish();
	manager->_levelNum = GetParam().levelIndex;

	eng::AnimationState *state = w.level->_anim->GetState(GetParam().pausedState);
	ASSERT_NE(state, nullptr);
	EXPECT_TRUE(w.StepUntil([&] { return state->speed == 0.f; }, 2.f)) << "no clip event paused it";
	const float held = state->time;
	w.Step(0.5f);
	EXPECT_FLOAT_EQ(state->time, held);

	w.level->AnimContinue();
	EXPECT_EQ(state->speed, 1.f);
	w.Step(0.5f);
	EXPECT_GT(state->time, held + 0.4f);

	manager->_levelNum = 1 - GetParam().levelIndex;
	eng::LogCapture log;
	EXPECT_THROW(w.level->AnimContinue(), eng::MissingReference);
	EXPECT_TRUE(log.Contains("unknown state"));
}

// --- the scene as the main camera sees it --------------------------------------------

// The camera of the game scene: at (0, 2.394, -6.958), 40° high, looking 6°
// down from +z (onto the table top), on the reference portrait screen. The
// board covers the lower part of the screen.
TEST_P(LevelTemplate, RolePropsAndDemandAnchorAreInTheUpperViewAboveTheBoard)
{
	LevelWorld w(GetParam().path);
	ASSERT_NE(w.level, nullptr);
	w.world.SetScreenSize({1080, 1920});
	eng::SceneObject &cameraObject = w.world.CreateObject("MainCamera");
	cameraObject.SetLocalPosition({0.f, 2.394f, -6.958f});
	cameraObject.SetLocalRotation(glm::angleAxis(glm::radians(6.f), glm::vec3(1.f, 0.f, 0.f)));
	eng::Camera &camera = *cameraObject.AddComponent<eng::Camera>();
	camera.fieldOfView = 40.f;
	w.Step(0.1f);

	eng::Mesh baked;
	w.level->_meshRenderer->BakeMesh(baked);
	const auto [low, high] = baked.Bounds();
	const glm::mat4 &toWorld = w.level->_meshRenderer->Object().LocalToWorld();
	const glm::vec3 head = toWorld * glm::vec4((low.x + high.x) / 2, high.y, (low.z + high.z) / 2, 1.f);
	const glm::vec3 middle = toWorld * glm::vec4((low + high) / 2.f, 1.f);
	const glm::vec3 anchor = w.level->_demandPos->Position();
	EXPECT_GT(anchor.y, head.y + 0.1f) << "the demand bubble hides the role's head";

	const float boardTop = 0.38f * 1920.f; // screen y of the board's top row (bottom-up)
	auto inView = [&](const glm::vec3 &world, const std::string &what, float minY) {
		const glm::vec3 s = camera.WorldToScreenPoint(world);
		EXPECT_GT(s.z, 0.f) << what;
		EXPECT_GT(s.x, 0.f) << what;
		EXPECT_LT(s.x, 1080.f) << what;
		EXPECT_GT(s.y, minY) << what << " is behind the board";
		EXPECT_LT(s.y, 1920.f * 0.92f) << what << " is under the top of the screen";
	};
	inView(middle, "the role", boardTop);
	inView(head, "the role's head", boardTop);
	inView(anchor, "the demand anchor", boardTop);
	std::set<eng::ClipPlayer *> props;
	for(const wl::ClearCondition &cc : w.level->_clearConditions)
		for(const wl::AnimParameters &p : cc.animParameters)
			if(p._propAnim)
				props.insert(p._propAnim.Get());
	for(eng::ClipPlayer *prop : props)
		inView(prop->Object().Position() + glm::vec3(0.f, 0.1f, 0.f), prop->Object().Path(), boardTop);
}

// The effects exist, start hidden, and emit when shown.
TEST_P(LevelTemplate, EffectsStartHiddenAndEmitWhenShown)
{
	LevelWorld w(GetParam().path);
	ASSERT_NE(w.level, nullptr);
	std::vector<eng::SceneObject *> shown;
	for(const eng::Ref<eng::SceneObject> &effect : {w.level->_winEffect, w.level->_failEffect})
	{
		EXPECT_FALSE(effect->ActiveSelf()) << effect->Path();
		effect->SetActive(true);
		shown.push_back(effect.Get());
	}
	int showEffects = 0;
	for(const wl::ClearCondition &cc : w.level->_clearConditions)
		for(const wl::AnimParameters &p : cc.animParameters)
			if(p._showEffect)
			{
				++showEffects;
				eng::SceneObject &clone = w.world.Instantiate(*p._showEffect);
				clone.SetParent(&w.level->_roleAnim->Object());
				clone.SetLocalPosition({0.f, 1.f, 0.f});
				shown.push_back(&clone);
			}
	EXPECT_GE(showEffects, 1);
	w.Step(0.3f);
	for(eng::SceneObject *o : shown)
	{
		eng::ParticleEmitter *emitter = o->GetComponent<eng::ParticleEmitter>();
		ASSERT_NE(emitter, nullptr) << o->Path();
		EXPECT_GT(emitter->ParticleCount(), 0) << o->Path();
	}
}

} // namespace
