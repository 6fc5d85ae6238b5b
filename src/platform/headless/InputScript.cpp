/*
 * Turns a JSON list of input events into a list ordered by frame, ready to be played back with a
 * single forward index. ParseFile reads the text and its JSON, then hands the value to Parse,
 * which checks it event by event. Mistakes go to the caller's error list with a pointer to their
 * place, and checking goes on after a bad event so that one run reports as many as it can. The
 * stored events are replaced only when the whole script passed.
 */
#include "platform/headless/InputScript.h"

#include "engine/core/JsonText.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace eng {

namespace {
// Far beyond any screen, yet small enough to stay exact in a float.
constexpr double MaxPointPixels = 1e6;
} // namespace

// Names are case sensitive: "A" is a key and "a" is not. An empty name falls through to the list
// and is refused.
bool InputScript::IsKeyName(const std::string &name)
{
	// The names a window reports for its keys: one letter or digit, F1 to F12, and the named keys below.
	static const char *const named[] = {"Escape", "Return", "Space", "Tab", "Backspace", "Delete", "Insert", "Home",
		"End", "PageUp", "PageDown", "Up", "Down", "Left", "Right", "Left Shift", "Right Shift", "Left Ctrl",
		"Right Ctrl", "Left Alt", "Right Alt"};
	if(name.size() == 1)
		return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
	// A lone "F" was settled as a letter above, so one or two characters follow the F here.
	if(name.size() <= 3 && name[0] == 'F')
	{
		const std::string digits = name.substr(1);
		// Refusing a leading zero keeps "F01" from being a second spelling of "F1". What passes is
		// one or two digits, so stoi below cannot throw: "F12" gives 12 and is accepted, "F13" is
		// not.
		if(digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0')
			return false;
		const int n = std::stoi(digits);
		return n >= 1 && n <= 12;
	}
	return std::find(std::begin(named), std::end(named), name) != std::end(named);
}

bool InputScript::Parse(const Json &script, const std::string &file, std::vector<ContentError> &errors)
{
	// The caller's list may already hold errors from elsewhere, so success is judged by growth,
	// not by the list being empty.
	const size_t before = errors.size();
	std::vector<Event> parsed;
	auto error = [&](const std::string &pointer, const std::string &expected) {
		errors.push_back({file, pointer, expected});
	};
	if(!script.is_array())
	{
		error("", "a list of input events [{\"frame\": 1, \"down\": [x, y]}, ...], found " + JsonKind(script));
		return false;
	}
	static const char *const actions[] = {"down", "move", "up", "key", "pause", "quit", "keydown", "keyup",
		"buttondown", "buttonup", "wheel"};
	for(size_t i = 0; i < script.size(); ++i)
	{
		const Json &e = script[i];
		const std::string p = PointerAppend("", i);
		if(!e.is_object())
		{
			error(p,
				"an event {\"frame\", and one of down, move, up, key, keydown, keyup, buttondown, buttonup, wheel, "
				"pause, quit}, found " +
					JsonKind(e));
			continue;
		}
		Event event;
		std::vector<std::string> given;
		for(const auto &[key, value] : e.items())
		{
			if(key == "frame")
				continue;
			// An unknown key is an error of its own and is not counted as an action, so an event
			// with a misspelled action gets two errors.
			if(std::find(std::begin(actions), std::end(actions), key) == std::end(actions))
				error(PointerAppend(p, key),
					"a key of an event (frame, down, move, up, key, keydown, keyup, buttondown, buttonup, wheel, "
					"pause, quit), found \"" +
						key + "\"");
			else
				given.push_back(key);
		}
		// A bad frame does not end the event's checks, so a mistake in its action is reported in
		// the same run.
		if(!e.contains("frame"))
			error(p, "a \"frame\": the frame (from 1) before which the event applies");
		else if(!e["frame"].is_number_integer() || e["frame"].get<long long>() < 1)
			error(PointerAppend(p, "frame"),
				"a frame number, a whole number from 1 up, found " + JsonExcerpt(e["frame"]));
		else
			event.frame = e["frame"].get<uint64_t>();
		// An event with both "down" and "up" is refused here, since there would be no single value
		// to check below.
		if(given.size() != 1)
		{
			if(given.empty())
				error(p, "one action: down, move, up, key, keydown, keyup, buttondown, buttonup, wheel, pause or quit");
			else
				error(p, "one action per event, found " + std::to_string(given.size()));
			continue;
		}
		const std::string &action = given[0];
		const Json &value = e[action];
		const std::string vp = PointerAppend(p, action);
		if(action == "down" || action == "move" || action == "up")
		{
			event.action = action == "down" ? Action::Down : action == "move" ? Action::Move : Action::Up;
			auto coordinate = [](const Json &v) {
				// The type is tested first because reading a non-number as a double would throw.
				// Both limits are themselves allowed.
				return v.is_number() && std::abs(v.get<double>()) <= MaxPointPixels;
			};
			// The size is tested before the elements are read, so a shorter list is never indexed
			// past its end.
			if(!value.is_array() || value.size() != 2 || !coordinate(value[0]) || !coordinate(value[1]))
				error(vp,
					"a screen point [x, y] in pixels, each from -1000000 to 1000000, found " + JsonExcerpt(value));
			else
				event.point = {value[0].get<float>(), value[1].get<float>()};
		}
		else if(action == "key" || action == "keydown" || action == "keyup")
		{
			event.action = action == "key" ? Action::Key : action == "keydown" ? Action::KeyDown : Action::KeyUp;
			if(!value.is_string() || value.get<std::string>().empty())
				error(vp, "a key name (a string), found " + JsonExcerpt(value));
			else if(!IsKeyName(value.get<std::string>()))
				error(vp, "a key name such as \"Escape\", \"Space\", \"A\" or \"F1\", found " + JsonExcerpt(value));
			else
				event.key = value.get<std::string>();
		}
		else if(action == "buttondown" || action == "buttonup")
		{
			event.action = action == "buttondown" ? Action::ButtonDown : Action::ButtonUp;
			// The range is checked on the wide value, before the narrowing to int: 4294967297
			// would otherwise wrap round to 1 and pass.
			if(!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 2)
				error(vp, "a mouse button: 1 (right) or 2 (middle), found " + value.dump());
			else
				event.button = value.get<int>();
		}
		else if(action == "wheel")
		{
			event.action = Action::Wheel;
			if(!value.is_number())
				error(vp, "a wheel movement (a number, positive away from the user), found " + value.dump());
			else
				event.wheel = value.get<float>();
		}
		else if(action == "pause")
		{
			event.action = Action::Pause;
			if(!value.is_boolean())
				error(vp, "true (to the background) or false (back), found " + JsonExcerpt(value));
			else
				event.paused = value.get<bool>();
		}
		else
		{
			event.action = Action::Quit;
			// Only the JSON value true is accepted; 1 and "true" are errors.
			if(value != true)
				error(vp, "true, found " + JsonExcerpt(value));
		}
		// An event with a bad value is added too, but the error it raised makes the function
		// return before the list is used.
		parsed.push_back(event);
	}
	if(errors.size() > before)
		return false;
	// The sort must be stable: a "down" and an "up" both at frame 10 have to stay in the order
	// written. LastFrame also relies on the highest frame being at the back.
	std::stable_sort(parsed.begin(), parsed.end(), [](const Event &a, const Event &b) { return a.frame < b.frame; });
	events = std::move(parsed);
	return true;
}

bool InputScript::ParseFile(const std::filesystem::path &file, std::vector<ContentError> &errors)
{
	std::string text, why;
	if(!ReadRegularFile(file, MaxJsonFileBytes, text, why))
	{
		errors.push_back({file.string(), "", why});
		return false;
	}
	std::vector<JsonProblem> problems;
	Json script;
	const bool read = ParseJsonText(text, script, problems);
	// Problems in the text itself carry no file name, so it is added here to match the errors from
	// Parse.
	for(JsonProblem &problem : problems)
		errors.push_back({file.string(), std::move(problem.pointer), std::move(problem.expected)});
	// Any problem stops the script here, even if a value was read.
	if(!read || !problems.empty())
		return false;
	return Parse(script, file.string(), errors);
}

} // namespace eng
