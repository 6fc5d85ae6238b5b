/*
 * Checks animation clips built in code and clips read from JSON. The first tests chain keys onto a
 * curve and compare what it evaluates to with values worked out by hand; a table then checks how
 * play time is clamped or looped. The loader tests parse JSON text with a RecordingContext that
 * gathers the errors, so a refused clip can be matched against the pointer and wording reported
 * for it.
 */
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimationReader.h"
#include "engine/anim/AnimationTestSupport.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

using eng::AnimationClip;
using eng::ClipCurve;
using eng::ClipInterpolation;
using eng::ClipProperty;
using eng::ClipWrap;

// Where +z ends up after a rotation: tells rotations apart without quaternion sign games.
glm::vec3 Forward(const glm::quat &q)
{
	// q and -q turn the vector alike. A turn about z leaves +z where it is, so this cannot see
	// roll.
	return q * glm::vec3(0, 0, 1);
}

void ExpectNear(const glm::vec3 &actual, const glm::vec3 &expected, float tolerance = 1e-4f)
{
	EXPECT_NEAR(actual.x, expected.x, tolerance);
	EXPECT_NEAR(actual.y, expected.y, tolerance);
	EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct SampleCase {
	ClipInterpolation interpolation;
	float time;
	glm::vec3 expected;
};

// Test names show the case, not its bytes.
void PrintTo(const SampleCase &c, std::ostream *os)
{
	// Indexed by the enumerator's value, so the names must stay in the order of ClipInterpolation,
	// and a further mode needs its name here.
	static const char *names[] = {"step", "linear", "smooth"};
	*os << names[static_cast<int>(c.interpolation)] << " at " << c.time;
}

class CurveSampling : public ::testing::TestWithParam<SampleCase> {};

TEST_P(CurveSampling, HoldsOutsideKeysAndInterpolatesBetweenThem)
{
	const SampleCase &c = GetParam();
	AnimationClip clip("Move", 3);
	clip.AddCurve("Arm", ClipProperty::LocalPosition, c.interpolation)
		.Key(3, glm::vec3(10, 20, 0)) // out of order on purpose: keys are kept sorted
		.Key(0, glm::vec3(0, 0, 0))
		.Key(1, glm::vec3(10, 0, 0));
	ExpectNear(glm::vec3(clip.curves[0].Evaluate(c.time)), c.expected);
}

// Times -1 and 7 lie outside the keys and get the value of the nearest end. Linear at 2 is halfway
// from 1 to 3, so y is 10. Step keeps the earlier key right up to the next: 2.99 still gives y 0,
// and 3 gives 20. Smooth at 0.25 gives 10 * 0.15625 = 1.5625.
INSTANTIATE_TEST_SUITE_P(Table, CurveSampling,
	::testing::Values(SampleCase{ClipInterpolation::Linear, -1, {0, 0, 0}},
		SampleCase{ClipInterpolation::Linear, 0, {0, 0, 0}}, SampleCase{ClipInterpolation::Linear, 0.5f, {5, 0, 0}},
		SampleCase{ClipInterpolation::Linear, 1, {10, 0, 0}}, SampleCase{ClipInterpolation::Linear, 2, {10, 10, 0}},
		SampleCase{ClipInterpolation::Linear, 3, {10, 20, 0}}, SampleCase{ClipInterpolation::Linear, 7, {10, 20, 0}},
		SampleCase{ClipInterpolation::Step, 0.5f, {0, 0, 0}}, SampleCase{ClipInterpolation::Step, 1, {10, 0, 0}},
		SampleCase{ClipInterpolation::Step, 2.99f, {10, 0, 0}}, SampleCase{ClipInterpolation::Step, 3, {10, 20, 0}},
		// smoothstep(0.25) = 0.15625; the middle stays the middle
		SampleCase{ClipInterpolation::Smooth, 0.25f, {1.5625f, 0, 0}},
		SampleCase{ClipInterpolation::Smooth, 0.5f, {5, 0, 0}}, SampleCase{ClipInterpolation::Smooth, 2, {10, 10, 0}}));

TEST(ClipCurve, KeyAtAnExistingTimeReplacesIt)
{
	AnimationClip clip("Move", 1);
	ClipCurve &curve = clip.AddCurve("", ClipProperty::LocalScale).Key(0, glm::vec3(1)).Key(0, glm::vec3(2));
	ASSERT_EQ(curve.keys.size(), 1u);
	ExpectNear(glm::vec3(curve.Evaluate(0)), glm::vec3(2));
}

TEST(ClipCurve, RotationsInterpolateAlongTheShorterArc)
{
	// 0 to 350 degrees of yaw is a turn of -10 degrees: halfway is -5, where
	// interpolating the angles would give 175.
	AnimationClip clip("Turn", 1);
	ClipCurve &curve =
		clip.AddCurve("", ClipProperty::LocalRotation).Key(0, glm::vec3(0, 0, 0)).Key(1, glm::vec3(0, 350, 0));
	// A yaw of a degrees carries +z to (sin a, 0, cos a); both expected vectors are built that
	// way.
	const float r = glm::radians(-5.f);
	ExpectNear(Forward(curve.EvaluateRotation(0.5f)), glm::vec3(std::sin(r), 0, std::cos(r)));
	// A quarter turn keeps the speed even: a quarter of the way is 22.5 degrees.
	ClipCurve &quarter =
		clip.AddCurve("B", ClipProperty::LocalRotation).Key(0, glm::vec3(0, 0, 0)).Key(1, glm::vec3(0, 90, 0));
	// Blending the quaternions linearly and normalising would give about 21.6 degrees here, well
	// outside the tolerance.
	const float q = glm::radians(22.5f);
	ExpectNear(Forward(quarter.EvaluateRotation(0.25f)), glm::vec3(std::sin(q), 0, std::cos(q)));
	// The raw four numbers must still form a unit quaternion between keys. A plain linear mix at
	// 0.37 would have a length of about 0.93.
	EXPECT_NEAR(glm::length(glm::vec4(quarter.Evaluate(0.37f))), 1.f, 1e-5f);
}

TEST(ClipCurve, EulerKeysFollowTheSceneConvention)
{
	// A key written as euler degrees is the same rotation a scene object's field would load.
	for(const glm::vec3 &degrees : {glm::vec3(30, 45, 60), glm::vec3(-90, 10, 170), glm::vec3(0, 0, 90)})
	{
		eng::ErrorCollector errors;
		glm::quat loaded(1, 0, 0, 0);
		eng::FieldTraits<glm::quat>::Load(loaded, eng::Json::array({degrees.x, degrees.y, degrees.z}), errors, "");
		ASSERT_TRUE(errors.errors.empty());
		const glm::quat keyed = AnimationClip::EulerDegrees(degrees);
		// q and -q are the same rotation, so the dot product may come out as 1 or -1; both are
		// accepted.
		EXPECT_NEAR(std::abs(glm::dot(loaded, keyed)), 1.f, 1e-5f);
	}
}

TEST(ClipCurve, ActiveAlwaysStepsAndColorsInterpolate)
{
	AnimationClip clip("Blink", 1);
	// Linear is asked for and overruled, since a flag has no halfway value. The flag is kept in x
	// as 1 or 0, and drops only on the key at 1.
	ClipCurve &active = clip.AddCurve("", ClipProperty::Active, ClipInterpolation::Linear).Key(0, true).Key(1, false);
	EXPECT_EQ(active.interpolation, ClipInterpolation::Step);
	EXPECT_EQ(active.Evaluate(0.99f).x, 1.f);
	EXPECT_EQ(active.Evaluate(1).x, 0.f);
	ClipCurve &color =
		clip.AddCurve("", ClipProperty::Color).Key(0, eng::Color(1, 0, 0, 1)).Key(1, eng::Color(0, 0, 1, 0));
	const glm::vec4 half = color.Evaluate(0.5f);
	EXPECT_NEAR(half.x, 0.5f, 1e-6f);
	EXPECT_NEAR(half.z, 0.5f, 1e-6f);
	EXPECT_NEAR(half.w, 0.5f, 1e-6f);
}

TEST(ClipCurve, KeyOfTheWrongKindIsLoggedAndDropped)
{
	eng::LogCapture capture;
	AnimationClip clip("Odd", 1);
	// A position curve takes a vec3, so the flag and the colour are both refused. Key still
	// returns the curve, so the chain goes on, and each refusal logs once.
	ClipCurve &curve = clip.AddCurve("", ClipProperty::LocalPosition).Key(0, true).Key(0.5f, eng::Color());
	EXPECT_TRUE(curve.keys.empty());
	EXPECT_EQ(capture.Count("does not fit a localPosition curve"), 2);
}

struct WrapCase {
	double time;
	float length;
	bool loop;
	float expected;
};

void PrintTo(const WrapCase &c, std::ostream *os)
{
	*os << c.time << " in " << c.length << (c.loop ? " looping" : " once");
}

class WrapTime : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapTime, ClampsOrWrapsPlayTime)
{
	const WrapCase &c = GetParam();
	EXPECT_NEAR(AnimationClip::WrapTime(c.time, c.length, c.loop), c.expected, 1e-5f);
}

// Played once, a time is held between 0 and the length: 2.5 in 2 gives 2, and -1 gives 0. Looping
// takes the remainder, brought up to 0 or more: -0.5 in 2 gives 1.5, and 4 gives 0. A length of 0
// gives 0 in both modes, with no division by it.
INSTANTIATE_TEST_SUITE_P(Table, WrapTime,
	::testing::Values(WrapCase{2.5, 2, false, 2}, WrapCase{-1, 2, false, 0}, WrapCase{1.25, 2, false, 1.25f},
		WrapCase{2.5, 2, true, 0.5f}, WrapCase{4, 2, true, 0}, WrapCase{-0.5, 2, true, 1.5f},
		WrapCase{1000.25, 1, true, 0.25f}, WrapCase{3, 0, true, 0}, WrapCase{3, 0, false, 0}));

TEST(ClipLoader, ReadsAWellFormedClip)
{
	animtest::RecordingContext ctx;
	// No length is given, so it has to come from the keys, the last of which is at 1.5. The events
	// stand in reverse order of time, and the colours use both spellings, hex and numbers.
	const eng::Json json = eng::Json::parse(R"({
		"wrap": "loop",
		"curves": [
			{"path": ".", "property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 0.5, "value": [2, 2, 2]}]},
			{"path": "Lid/Knob", "property": "color", "interpolation": "smooth",
			 "keys": [{"time": 0, "value": "#ff0000"}, {"time": 1.5, "value": [0, 0, 1, 0.5]}]},
			{"path": "Lid", "property": "active", "keys": [{"time": 0, "value": true}]}
		],
		"events": [{"time": 1.0, "operation": "Note", "argument": "late"}, {"time": 0.25, "operation": "Bump"}]
	})");
	auto clip = AnimationClip::FromJson(json, ctx, "prop_shake");
	ASSERT_TRUE(clip) << ctx.All();
	EXPECT_TRUE(ctx.errors.empty()) << ctx.All();
	EXPECT_EQ(clip->name, "prop_shake");
	EXPECT_FLOAT_EQ(clip->length, 1.5f); // the latest key
	EXPECT_EQ(clip->wrap, ClipWrap::Loop);
	ASSERT_EQ(clip->curves.size(), 3u);
	EXPECT_EQ(clip->curves[0].path, ""); // "." is the object itself
	EXPECT_EQ(clip->curves[1].interpolation, ClipInterpolation::Smooth);
	EXPECT_EQ(clip->curves[2].interpolation, ClipInterpolation::Step);
	EXPECT_FLOAT_EQ(clip->curves[1].keys[1].value.w, 0.5f);
	ASSERT_EQ(clip->events.size(), 2u);
	EXPECT_EQ(clip->events[0].operation, "Bump"); // kept in time order
	EXPECT_EQ(clip->events[1].argument, "late");
}

// The pointer is compared whole, an empty one meaning the top of the document; expected is only a
// fragment of the message.
struct LoaderCase {
	const char *json;
	const char *pointer;
	const char *expected;
};

void PrintTo(const LoaderCase &c, std::ostream *os)
{
	*os << "error at \"" << c.pointer << "\"";
}

class ClipLoaderErrors : public ::testing::TestWithParam<LoaderCase> {};

// Has looks for one matching error, so a row still passes when the loader reports others for the
// same input.
TEST_P(ClipLoaderErrors, NameTheJsonPointerAndRefuseTheClip)
{
	const LoaderCase &c = GetParam();
	animtest::RecordingContext ctx;
	auto clip = AnimationClip::FromJson(eng::Json::parse(c.json), ctx, "broken");
	EXPECT_FALSE(clip);
	EXPECT_TRUE(ctx.Has(c.pointer, c.expected)) << "errors: " << ctx.All();
}

// Keys that fit a vec3 curve, for rows whose fault lies elsewhere. Adjacent literals are joined,
// so a row closes its raw string, places the macro and opens another.
#define KEYS0 R"("keys": [{"time": 0, "value": [0, 0, 0]}])"
// A missing key is reported at the object that lacks it (/curves/0), a bad value at its own place,
// down to the element: /value/1 is the "x" in [0, "x", 0]. When two curves clash, the later one is
// reported and the text names the earlier. In the last row the only key is at 0, so no length can
// be drawn from it and the whole clip is refused.
INSTANTIATE_TEST_SUITE_P(Table, ClipLoaderErrors,
	::testing::Values(LoaderCase{"[]", "", "a clip object"}, LoaderCase{R"({"lenght": 1})", "/lenght", "unknown key"},
		LoaderCase{R"({"length": -2})", "/length", "above 0"},
		LoaderCase{R"({"length": 1, "wrap": "pingpong"})", "/wrap", "once|loop|clampForever"},
		LoaderCase{R"({"curves": {}})", "/curves", "an array of curves"},
		LoaderCase{R"({"length": 1, "curves": [{)" KEYS0 R"(}]})", "/curves/0", "\"property\""},
		LoaderCase{R"({"length": 1, "curves": [{"property": "localPositon", )" KEYS0 R"(}]})", "/curves/0/property",
			"localPosition|localRotation"},
		LoaderCase{R"({"length": 1, "curves": [{"property": "active", "interpolation": "linear",
			"keys": [{"time": 0, "value": true}]}]})",
			"/curves/0/interpolation", "active curves only step"},
		LoaderCase{R"({"length": 1, "curves": [{"property": "localScale", "interpolation": "cubic", )" KEYS0 R"(}]})",
			"/curves/0/interpolation", "step|linear|smooth"},
		LoaderCase{R"({"length": 1, "curves": [{"property": "localScale", "keys": []}]})", "/curves/0/keys",
			"at least one key"},
		LoaderCase{R"({"length": 1, "curves": [{"property": "localScale"}]})", "/curves/0", "\"keys\""},
		LoaderCase{R"({"curves": [{"property": "localPosition", "keys": [{"time": 1, "value": [0, 0, 0]},
			{"time": 0.5, "value": [1, 1, 1]}]}]})",
			"/curves/0/keys/1/time", "after the previous key's (1)"},
		LoaderCase{R"({"curves": [{"property": "localPosition", "keys": [{"time": -1, "value": [0, 0, 0]}]}]})",
			"/curves/0/keys/0/time", "0 or later"},
		LoaderCase{R"({"curves": [{"property": "localPosition", "keys": [{"time": 1, "value": [0, 0]}]}]})",
			"/curves/0/keys/0/value", "vec3"},
		LoaderCase{R"({"curves": [{"property": "localRotation", "keys": [{"time": 1, "value": [0, "x", 0]}]}]})",
			"/curves/0/keys/0/value/1", "a number"},
		LoaderCase{R"({"curves": [{"property": "color", "keys": [{"time": 1, "value": "red"}]}]})",
			"/curves/0/keys/0/value", "colour"},
		LoaderCase{R"({"curves": [{"property": "active", "keys": [{"time": 1, "value": 1}]}]})",
			"/curves/0/keys/0/value", "a boolean"},
		LoaderCase{R"({"curves": [{"property": "localScale", "keys": [{"time": 1}]}]})", "/curves/0/keys/0",
			"\"value\""},
		LoaderCase{R"({"curves": [{"property": "localScale", "keys": [{"time": 1, "value": [1, 1, 1], "ease": 2}]}]})",
			"/curves/0/keys/0/ease", "unknown key"},
		LoaderCase{R"({"length": 1, "curves": [{"path": "A", "property": "localScale", )" KEYS0 R"(},
			{"path": "A", "property": "localScale", )" KEYS0 R"(}]})",
			"/curves/1", "/curves/0 already drives localScale"},
		LoaderCase{R"({"length": 1, "curves": [{"property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]},
			{"time": 2, "value": [1, 1, 1]}]}]})",
			"/curves/0/keys/1/time", "within the clip's length (1)"},
		LoaderCase{R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0", "\"operation\""},
		LoaderCase{R"({"length": 1, "events": [{"time": 0.5, "operation": ""}]})", "/events/0/operation", "empty"},
		LoaderCase{R"({"length": 1, "events": [{"time": 3, "operation": "Bump"}]})", "/events/0/time",
			"within the clip's length"},
		LoaderCase{R"({"length": 1, "events": [{"time": "soon", "operation": "Bump"}]})", "/events/0/time", "a number"},
		LoaderCase{R"({"curves": [{"property": "active", "keys": [{"time": 0, "value": true}]}]})", "", "lasts"}));
#undef KEYS0

TEST(ClipLoader, ReportsEveryErrorNotJustTheFirst)
{
	animtest::RecordingContext ctx;
	// Four separate faults: a wrap that is not a word, an unknown property, a vec3 with two
	// numbers and an event without a time. The loader has to carry on past each to find the next.
	auto clip = AnimationClip::FromJson(eng::Json::parse(R"({"length": 1, "wrap": 3, "curves": [
		{"property": "size", "keys": [{"time": 0, "value": [0, 0, 0]}]},
		{"property": "localScale", "keys": [{"time": 0, "value": [0, 0]}]}],
		"events": [{"operation": "Bump"}]})"),
		ctx, "broken");
	EXPECT_FALSE(clip);
	EXPECT_TRUE(ctx.Has("/wrap", "one of")) << ctx.All();
	EXPECT_TRUE(ctx.Has("/curves/0/property", "one of")) << ctx.All();
	EXPECT_TRUE(ctx.Has("/curves/1/keys/0/value", "vec3")) << ctx.All();
	EXPECT_TRUE(ctx.Has("/events/0", "\"time\"")) << ctx.All();
}

TEST(ClipLoader, UnnamedClipIsNamedAfterItsFile)
{
	EXPECT_EQ(AnimationClip::NameFromPath("clips/prop_shake.json"), "prop_shake");
	// Both endings go, .clip as well as .json; hyphen and capitals stay.
	EXPECT_EQ(AnimationClip::NameFromPath("clips/Level-01.clip.json"), "Level-01");
	EXPECT_EQ(AnimationClip::NameFromPath("Show.json"), "Show");
}

TEST(ClipLoader, BrokenJsonFileIsReportedAtTheTop)
{
	const std::filesystem::path file = std::filesystem::temp_directory_path() / "wl_anim_broken_clip.json";
	{
		// The inner block closes the stream, so the text is written out before the reader opens
		// the file.
		std::ofstream out(file);
		out << "{\"length\": 1,";
	}
	animtest::RecordingContext ctx;
	eng::AnimationReader reader(ctx);
	const eng::Json json = reader.ReadFile(file);
	// Removed before the checks, so a failed one leaves nothing behind; the same path then serves
	// as the missing file below.
	std::filesystem::remove(file);
	EXPECT_TRUE(json.is_null());
	EXPECT_TRUE(ctx.Has("", "valid JSON")) << ctx.All();
	EXPECT_EQ(reader.Errors(), 1);

	animtest::RecordingContext missing;
	eng::AnimationReader missingReader(missing);
	missingReader.ReadFile(file);
	EXPECT_TRUE(missing.Has("", "a readable file")) << missing.All();
}

} // namespace
