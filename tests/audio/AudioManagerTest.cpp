// The sound switch and its two players, heard through the headless sound
// device: what is stored, what plays, at which volume, whatever order the
// content creates the objects in.
#include "audio/AudioManager.h"
#include "audio/BGMManager.h"
#include "audio/RegisterAudio.h"
#include "audio/SFXManager.h"
#include "audio/SoundRig.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "platform/headless/HeadlessSoundDevice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Kind = eng::SoundRecord::Kind;
using soundtest::AudioRig;
using soundtest::CreationOrder;
using soundtest::ManagerFirst;
using wl::AudioManager;
using wl::BGMManager;
using wl::SFXManager;

// Connects a world to in-memory settings and a headless device, but leaves the rig unbuilt. Tests
// call rig.Build themselves, so they can store a switch value or choose a creation order before
// any audio component becomes active.
class SoundFixture : public ::testing::Test {
protected:
	SoundFixture()
	{
		world.SetSettings(&settings);
		world.SetSoundDevice(&device);
	}
	// The voices playing a clip, oldest first.
	std::vector<uint64_t> VoicesOf(const std::string &clip) const
	{
		// Keeps the order in which the device lists its voices. Only voices still playing are
		// seen, so an ended or replaced clip gives an empty list.
		std::vector<uint64_t> out;
		for(uint64_t voice : device.PlayingVoices())
			if(device.VoiceClip(voice) == clip)
				out.push_back(voice);
		return out;
	}
	// Counts starts from the device's records, so a play that has since ended still counts. This
	// is what reveals a restart that VoicesOf alone could miss.
	size_t PlaysOf(const std::string &clip) const
	{
		size_t n = 0;
		for(const eng::SoundRecord &r : device.RecordsOf(Kind::Play))
			n += r.clip == clip;
		return n;
	}

	eng::Settings settings;
	eng::World world;
	eng::HeadlessSoundDevice device{&world};
	AudioRig rig;
};

// --- the stored switch --------------------------------------------------------

struct StoredCase {
	std::optional<int> stored; // none: a first run
	bool on;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter in readable
// form when a case is listed or fails.
void PrintTo(const StoredCase &c, std::ostream *os)
{
	*os << "stored " << (c.stored ? std::to_string(*c.stored) : std::string("nothing"));
}

class StoredSoundSwitch : public SoundFixture, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredSoundSwitch, OnlyAStoredOneMeansOn)
{
	// The value must be stored before Build, which activates the manager and brings the switch
	// into effect.
	if(GetParam().stored)
		settings.SetInt("SoundOn", *GetParam().stored);
	rig.Build(world, ManagerFirst);
	EXPECT_EQ(AudioManager::SoundOn(world), GetParam().on);
	// Building also writes the switch back in clean form: 2 and -1 become 0, and a first run with
	// nothing stored becomes 1.
	EXPECT_EQ(settings.GetInt("SoundOn", 99), GetParam().on ? 1 : 0);
	const std::vector<uint64_t> music = VoicesOf("sounds/music.ogg");
	ASSERT_EQ(music.size(), 1u) << "the music plays either way";
	EXPECT_EQ(device.VoiceVolume(music[0]), GetParam().on ? 1.f : 0.f);
}

// Besides the first run and the two regular values, 2 and -1 show that the rule is "equals one",
// not "is nonzero" or "is positive".
INSTANTIATE_TEST_SUITE_P(Values, StoredSoundSwitch,
	::testing::Values(StoredCase{std::nullopt, true}, StoredCase{1, true}, StoredCase{0, false}, StoredCase{2, false},
		StoredCase{-1, false}));

// --- creation order -------------------------------------------------------------

struct OrderCase {
	CreationOrder order;
	bool on;
};

void PrintTo(const OrderCase &c, std::ostream *os)
{
	*os << c.order.name << (c.on ? ", sound on" : ", sound off");
}

class CreationOrderTest : public SoundFixture, public ::testing::WithParamInterface<OrderCase> {};

// Whichever object becomes active first, both players must end up with the restored volume, their
// own type and the source on their own object. The source volume and the volume of the playing
// voice are checked separately, since a right value on the source alone would not prove that the
// device heard it.
TEST_P(CreationOrderTest, RestoredSwitchReachesBothPlayers)
{
	settings.SetInt("SoundOn", GetParam().on ? 1 : 0);
	rig.Build(world, GetParam().order);
	const float volume = GetParam().on ? 1.f : 0.f;

	EXPECT_EQ(rig.musicSource->Volume(), volume);
	EXPECT_EQ(rig.effectSource->Volume(), volume);
	const std::vector<uint64_t> music = VoicesOf("sounds/music.ogg");
	ASSERT_EQ(music.size(), 1u);
	EXPECT_EQ(device.VoiceVolume(music[0]), volume);
	EXPECT_TRUE(rig.musicSource->loop);
	EXPECT_EQ(rig.music->type, wl::AudioType::BGM);
	EXPECT_EQ(rig.effects->type, wl::AudioType::SFX);
	EXPECT_EQ(rig.music->audiosource, rig.musicSource);
	EXPECT_EQ(rig.effects->audiosource, rig.effectSource);

	// An effect started after the switch was restored must take on its volume too, not only the
	// music that is already playing.
	AudioManager::PlaySFX(world, 0);
	const std::vector<uint64_t> clicks = VoicesOf("sounds/click.wav");
	ASSERT_EQ(clicks.size(), 1u);
	EXPECT_EQ(device.VoiceVolume(clicks[0]), volume);

	// The switch still reaches both at once afterwards.
	AudioManager::Switch(world);
	// One minus the volume is the opposite state: a case that began at 1 expects 0 here, and one
	// that began at 0 expects 1. No frame is stepped in between, so the 0.06 second click is still
	// a live voice.
	EXPECT_EQ(device.VoiceVolume(music[0]), 1.f - volume);
	EXPECT_EQ(device.VoiceVolume(clicks[0]), 1.f - volume);
}

// With 1, 2, 0 both players are active before the manager exists, so the switch has to reach
// players that came up without it.
const CreationOrder PlayersFirst{"PlayersFirst", {1, 2, 0}};
const CreationOrder ManagerBetween{"ManagerBetween", {1, 0, 2}};
// The last value adds each player to its object ahead of its SoundSource, so the player cannot
// count on the source having come first.
const CreationOrder PlayersBeforeTheirSources{"PlayersBeforeTheirSources", {0, 1, 2}, true};
const CreationOrder PlayersFirstBeforeTheirSources{"PlayersFirstBeforeTheirSources", {2, 1, 0}, true};

INSTANTIATE_TEST_SUITE_P(Orders, CreationOrderTest,
	::testing::Values(OrderCase{ManagerFirst, true}, OrderCase{ManagerFirst, false}, OrderCase{PlayersFirst, true},
		OrderCase{PlayersFirst, false}, OrderCase{ManagerBetween, false}, OrderCase{PlayersBeforeTheirSources, true},
		OrderCase{PlayersBeforeTheirSources, false}, OrderCase{PlayersFirstBeforeTheirSources, false}));

// --- the switch -----------------------------------------------------------------

TEST_F(SoundFixture, SwitchingOffMutesBothPlayersAndTheMusicGoesOnSilently)
{
	// The rig gives extra effects a length of 2 seconds. The test steps 60 frames of 1/60 second,
	// about one second, so the effect is still playing when its volume is checked again after
	// switching back on.
	rig.Build(world, ManagerFirst, {"sounds/long.wav"});
	world.Step(1 / 60.f);
	AudioManager::PlaySFX(world, 1);
	const uint64_t music = VoicesOf("sounds/music.ogg").at(0);
	const uint64_t effect = VoicesOf("sounds/long.wav").at(0);

	AudioManager::Switch(world);
	EXPECT_FALSE(AudioManager::SoundOn(world));
	EXPECT_EQ(settings.GetInt("SoundOn", 99), 0);
	EXPECT_EQ(device.VoiceVolume(music), 0.f);
	EXPECT_EQ(device.VoiceVolume(effect), 0.f);

	for(int frame = 0; frame < 60; ++frame)
		world.Step(1 / 60.f);
	// Comparing voice ids, not just clip names, rules out a stop and restart that would put the
	// music back at its beginning.
	EXPECT_EQ(VoicesOf("sounds/music.ogg"), std::vector<uint64_t>{music}) << "the same voice, still playing";

	AudioManager::Switch(world);
	EXPECT_EQ(settings.GetInt("SoundOn", 99), 1);
	EXPECT_EQ(device.VoiceVolume(music), 1.f);
	EXPECT_EQ(device.VoiceVolume(effect), 1.f);
	EXPECT_EQ(PlaysOf("sounds/music.ogg"), 1u) << "the music was never restarted";
	// A single play record and no stop record for this voice together show that switching touches
	// the volume only.
	for(const eng::SoundRecord &stop : device.RecordsOf(Kind::Stop))
		EXPECT_NE(stop.voice, music);
}

// Binding broadcasts the current state to all listeners, not just to the new one. Binding a gives
// "a:on", binding b gives "a:on" and "b:on", and the switch then gives "a:off" and "b:off", in
// binding order.
TEST_F(SoundFixture, BindingTellsEveryListenerTheStateAgain)
{
	rig.Build(world, ManagerFirst);
	std::vector<std::string> told;
	AudioManager::BindEvent(world, [&](bool on) { told.push_back(std::string("a:") + (on ? "on" : "off")); });
	AudioManager::BindEvent(world, [&](bool on) { told.push_back(std::string("b:") + (on ? "on" : "off")); });
	AudioManager::Switch(world);
	const std::vector<std::string> expected = {"a:on", "a:on", "b:on", "a:off", "b:off"};
	EXPECT_EQ(told, expected);
}

TEST_F(SoundFixture, ListenerOfADestroyedOwnerIsNotCalledEvenDuringTheSameChange)
{
	rig.Build(world, ManagerFirst);
	eng::SceneObject &first = world.CreateObject("First");
	eng::SceneObject &second = world.CreateObject("Second");
	std::vector<std::string> told;
	// The first listener destroys the second's owner while the change is being told.
	AudioManager::BindEvent(
		world,
		[&](bool on) {
			told.push_back("first");
			if(!on)
				world.Destroy(second);
		},
		first.AddComponent<eng::SoundSource>());
	// The third argument ties the listener to a component; once the object holding it is
	// destroyed, the listener must fall silent.
	AudioManager::BindEvent(
		world, [&](bool) { told.push_back("second"); }, second.AddComponent<eng::SoundSource>());
	// Binding has already told the listeners the state, so those entries are dropped to leave only
	// what the two switches cause.
	told.clear();
	// The first switch turns the sound off, and the first listener destroys the second's owner
	// before the second gets its turn. The next switch turns it on again and reaches the first
	// listener alone, hence "first" twice.
	AudioManager::Switch(world);
	AudioManager::Switch(world);
	const std::vector<std::string> expected = {"first", "first"};
	EXPECT_EQ(told, expected);
}

// --- the players ------------------------------------------------------------------

struct ClipCase {
	int index;
	const char *plays; // nullptr: nothing
};

void PrintTo(const ClipCase &c, std::ostream *os)
{
	*os << "index " << c.index;
}

class EffectIndex : public SoundFixture, public ::testing::WithParamInterface<ClipCase> {};

// The list is the rig's click plus the three clips given here. Index 3 is therefore the last valid
// one, 4 the first past the end, and -1 covers the lower side.
TEST_P(EffectIndex, WithFourClipsOnlyTheFirstFourPlay)
{
	rig.Build(world, ManagerFirst, {"sounds/a.wav", "sounds/b.wav", "sounds/c.wav"});
	ASSERT_EQ(rig.effects->clip_list.size(), 4u);
	// Build has already started the music, whose play record would otherwise be counted as an
	// effect.
	device.ClearRecords();
	eng::LogCapture log;
	AudioManager::PlaySFX(world, GetParam().index);
	const std::vector<eng::SoundRecord> plays = device.RecordsOf(Kind::Play);
	if(GetParam().plays)
	{
		ASSERT_EQ(plays.size(), 1u);
		EXPECT_EQ(plays[0].clip, GetParam().plays);
		EXPECT_FALSE(plays[0].loop);
		EXPECT_EQ(plays[0].volume, 1.f);
	}
	else
		EXPECT_TRUE(plays.empty());
	EXPECT_TRUE(device.RecordsOf(Kind::Stop).empty()) << "nothing playing is cut short";
	// An index outside the list is ignored quietly, without a line in the log.
	EXPECT_TRUE(log.Lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Indices, EffectIndex,
	::testing::Values(ClipCase{0, "sounds/click.wav"}, ClipCase{3, "sounds/c.wav"}, ClipCase{4, nullptr},
		ClipCase{5, nullptr}, ClipCase{-1, nullptr}));

TEST_F(SoundFixture, EffectsPlayOverEachOtherAndOverTheMusic)
{
	rig.Build(world, ManagerFirst, {"sounds/long.wav"});
	// The same clip is played twice in a row and must give two voices: a new effect neither cuts
	// off nor reuses an earlier one.
	AudioManager::PlaySFX(world, 1);
	AudioManager::PlaySFX(world, 1);
	SFXManager::Play(world, 0);
	EXPECT_EQ(VoicesOf("sounds/long.wav").size(), 2u);
	EXPECT_EQ(VoicesOf("sounds/click.wav").size(), 1u);
	EXPECT_EQ(VoicesOf("sounds/music.ogg").size(), 1u);
}

TEST_F(SoundFixture, PlayBgmReplacesTheMusicWithinTheList)
{
	rig.Build(world, ManagerFirst);
	// The clip is appended after the player became active, so the player has to read the list at
	// the time of the call.
	rig.music->bgm_clip_list.push_back(soundtest::Clip("sounds/calm.ogg", 20));
	const uint64_t first = VoicesOf("sounds/music.ogg").at(0);

	// The list holds two clips, so 2 is the first index outside it. The request goes once through
	// AudioManager and once straight to the player, and both must leave the voice alone.
	AudioManager::PlayBgm(world, 2);
	BGMManager::PlayBgmClip(world, 7);
	EXPECT_EQ(VoicesOf("sounds/music.ogg"), std::vector<uint64_t>{first}) << "outside the list: nothing changes";

	// Music is exclusive, unlike effects: a valid index ends the old clip and starts the new one,
	// looped as well.
	AudioManager::PlayBgm(world, 1);
	EXPECT_TRUE(VoicesOf("sounds/music.ogg").empty());
	ASSERT_EQ(VoicesOf("sounds/calm.ogg").size(), 1u);
	EXPECT_EQ(device.RecordsOf(Kind::Play).back().loop, true);
	BGMManager::PlayBgmClip(world, 0);
	EXPECT_EQ(VoicesOf("sounds/music.ogg").size(), 1u);
	EXPECT_TRUE(VoicesOf("sounds/calm.ogg").empty());
}

TEST_F(SoundFixture, FirstPlayerOfATypeStaysTheInstanceUntilDestroyed)
{
	rig.Build(world, ManagerFirst);
	eng::SceneObject &another = world.CreateObject("MoreMusic");
	another.AddComponent<eng::SoundSource>();
	BGMManager *second = another.AddComponent<BGMManager>();
	// A second player of the same type does not take over while the first one lives.
	EXPECT_EQ(BGMManager::Instance(world), rig.music);
	EXPECT_EQ(SFXManager::Instance(world), rig.effects);

	world.Destroy(*rig.musicObject);
	// Destroying the instance leaves none. The second player is still there but is not promoted;
	// only a player created afterwards fills the empty place.
	EXPECT_EQ(BGMManager::Instance(world), nullptr);
	eng::SceneObject &third = world.CreateObject("ThirdMusic");
	third.AddComponent<eng::SoundSource>();
	BGMManager *later = third.AddComponent<BGMManager>();
	EXPECT_EQ(BGMManager::Instance(world), later);
	EXPECT_NE(later, second);

	// Another world knows only its own players.
	eng::World other;
	EXPECT_EQ(BGMManager::Instance(other), nullptr);
	EXPECT_EQ(SFXManager::Instance(other), nullptr);
}

// The rig is not built here, so the world has no manager. The switch must still be stored and told
// to listeners, since neither depends on one.
TEST_F(SoundFixture, WithoutAManagerTheSwitchStillStoresAndPlaysNothing)
{
	eng::LogCapture log;
	bool told = false;
	AudioManager::BindEvent(world, [&](bool on) { told = on; });
	AudioManager::SoundOn(world, true);
	EXPECT_TRUE(told);
	EXPECT_EQ(settings.GetInt("SoundOn", 99), 1);
	AudioManager::PlaySFX(world, 0);
	AudioManager::PlayBgm(world, 0);
	// PlaySFX and PlayBgm each log the line once, which makes two.
	EXPECT_EQ(log.Count("there is no AudioManager in the scene"), 2);
	EXPECT_TRUE(device.Records().empty());
}

// --- content --------------------------------------------------------------------

class Collector : public eng::ContentCheck {
public:
	void Error(const std::string &pointer, const std::string &expected) override
	{
		errors.push_back(pointer + ": " + expected);
	}
	std::vector<std::string> errors;
};

TEST_F(SoundFixture, ContentCheckNamesMissingPlayersSourcesAndClips)
{
	// The object stays inactive, so the incomplete components can be checked without being
	// started. All three share it, and no SoundSource has been added yet.
	eng::SceneObject &audio = soundtest::Waiting(world, "Audio");
	AudioManager *manager = audio.AddComponent<AudioManager>();
	BGMManager *music = audio.AddComponent<BGMManager>();
	SFXManager *effects = audio.AddComponent<SFXManager>();
	// The empty second entry must be reported by its zero-based position, as /bgm_clip_list/1.
	music->bgm_clip_list = {soundtest::Clip("sounds/music.ogg", 32), nullptr};
	effects->clip_list = {nullptr};
	Collector check;
	manager->CheckContent(check);
	music->CheckContent(check);
	effects->CheckContent(check);
	const std::vector<std::string> expected = {
		"/sfxManager: the effect player (an SFXManager)",
		"/bgmManager: the music player (a BGMManager)",
		"/audiosource: a SoundSource on the player's own object",
		"/bgm_clip_list/1: a music clip",
		"/audiosource: a SoundSource on the player's own object",
		"/clip_list/0: an effect clip",
	};
	EXPECT_EQ(check.errors, expected);

	// One source satisfies both players because they sit on the same object.
	audio.AddComponent<eng::SoundSource>();
	manager->sfxManager = effects;
	manager->bgmManager = music;
	music->bgm_clip_list.pop_back();
	// An effect list with no entries is accepted; only an empty entry within the list is an error.
	effects->clip_list.clear();
	check.errors.clear();
	manager->CheckContent(check);
	music->CheckContent(check);
	effects->CheckContent(check);
	EXPECT_TRUE(check.errors.empty()) << ::testing::PrintToString(check.errors);
}

TEST(AudioTypes, RegistersTheSoundTypesForContent)
{
	wl::RegisterAudioTypes();
	for(const char *name : {"AudioManager", "BGMManager", "SFXManager", "SoundBtnUI", "VibratorBtnUI"})
	{
		const eng::TypeInfo *type = eng::TypeRegistry::Find(name);
		ASSERT_NE(type, nullptr) << name;
		ASSERT_TRUE(type->create) << name;
		// Creating an instance and asking it for its name catches a type registered under another
		// type's name.
		EXPECT_EQ(type->create()->GetTypeInfo().name, name);
	}
	const eng::TypeInfo *base = eng::TypeRegistry::Find("SoundManagerBase<BGMManager>");
	ASSERT_NE(base, nullptr);
	EXPECT_FALSE(base->create) << "content names a player, not the base";
	// The base is a separate type for each player, so the music player derives from this one and
	// the effect player does not.
	EXPECT_TRUE(eng::TypeRegistry::Find("BGMManager")->IsA(*base));
	EXPECT_FALSE(eng::TypeRegistry::Find("SFXManager")->IsA(*base));
	EXPECT_NE(eng::TypeRegistry::Find("BGMManager")->FindField("audiosource"), nullptr);
}

} // namespace
