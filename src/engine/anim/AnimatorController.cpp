/*
 * Builds a state machine description from JSON and looks up its entries by name. FromJson reads
 * parameters, then states, then the default state and transitions, because the later parts are
 * resolved against the names read before them. It carries on after a mistake so that one load
 * reports as many problems as it can, and the reader's error count decides at the end whether the
 * controller is returned. States are linked by index, so their order must not change once
 * transitions exist.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimationReader.h"

#include <map>

namespace eng {

namespace {
std::string StateList(const AnimatorController &controller)
{
	std::string list;
	for(const AnimatorStateDef &s : controller.states)
		list += (list.empty() ? "" : ", ") + s.name;
	return list;
}

std::string ParameterList(const AnimatorController &controller)
{
	std::string list;
	for(const AnimatorParameter &p : controller.parameters)
		list += (list.empty() ? "" : ", ") + p.name;
	return list.empty() ? "none are declared" : list;
}

// A state named by a member of object; -1 (and an error) when it names none.
int ReadStateName(const AnimatorController &controller, const Json &object, const char *key, const std::string &pointer,
	AnimationReader &reader)
{
	// Resolves against the states read so far, so it must run after the states array has been
	// parsed.
	std::string name;
	if(!reader.ReadString(object, key, pointer, name, true))
		return -1;
	const int index = controller.FindState(name);
	if(index < 0)
		reader.Error(PointerAppend(pointer, key),
			"the name of a state (" + StateList(controller) + "), found \"" + name + "\"");
	return index;
}
} // namespace

int AnimatorController::AddParameter(const std::string &name, bool defaultValue)
{
	// Names are not checked for duplicates in these builders; the lookups below return the first
	// match, so a later entry of the same name is reachable by index but not by name.
	parameters.push_back({name, defaultValue});
	return static_cast<int>(parameters.size()) - 1;
}

int AnimatorController::AddState(const std::string &name, std::shared_ptr<AnimationClip> clip, bool loop, float speed)
{
	states.push_back({name, std::move(clip), loop, speed});
	return static_cast<int>(states.size()) - 1;
}

int AnimatorController::AddTransition(int from, int to, std::vector<AnimatorCondition> conditions,
	std::optional<float> exitTime, float duration)
{
	// The indices are stored unchecked; Animator refuses a target out of range when it tests the
	// transition.
	transitions.push_back({from, to, std::move(conditions), exitTime, duration});
	return static_cast<int>(transitions.size()) - 1;
}

int AnimatorController::FindState(const std::string &name) const
{
	for(size_t i = 0; i < states.size(); ++i)
		if(states[i].name == name)
			return static_cast<int>(i);
	return -1;
}

int AnimatorController::FindParameter(const std::string &name) const
{
	for(size_t i = 0; i < parameters.size(); ++i)
		if(parameters[i].name == name)
			return static_cast<int>(i);
	return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json &json, LoadContext &ctx)
{
	// Counts the errors of this call while passing them on to ctx.
	AnimationReader reader(ctx);
	if(!reader.ExpectObject(json, "", "an animator object with \"states\""))
		return nullptr;
	reader.AllowKeys(json, "", {"parameters", "defaultState", "states", "transitions"});
	auto controller = std::make_shared<AnimatorController>();

	if(json.contains("parameters"))
	{
		const Json &parameters = json["parameters"];
		if(reader.ExpectObject(parameters, "/parameters", "an object of parameter names and default values"))
			for(const auto &[name, value] : parameters.items())
			{
				// A parameter with a bad default is not added, so a condition that uses it is
				// reported as undeclared too.
				if(!value.is_boolean())
					reader.Error(PointerAppend("/parameters", name),
						"a default value true or false, found " + JsonKind(value));
				else
					controller->AddParameter(name, value.get<bool>());
			}
	}

	// A missing array is reported at the document root, since "/states" points at nothing then; a
	// wrong or empty one is reported at "/states" with the kind found.
	const Json *states = json.contains("states") ? &json["states"] : nullptr;
	if(!states || !states->is_array() || states->empty())
		reader.Error(states ? "/states" : "",
			std::string(states ? "" : "a member \"states\": ") + "an array of at least one state" +
				(states ? ", found " + JsonKind(*states) : ""));
	else
	{
		// Maps each name to the pointer of its first definition, so a duplicate can say where the
		// other one is, such as "/states/0".
		std::map<std::string, std::string> defined;
		for(size_t i = 0; i < states->size(); ++i)
		{
			const Json &s = (*states)[i];
			const std::string sp = PointerAppend("/states", i);
			if(!reader.ExpectObject(s, sp, "a state object {\"name\", \"clip\", \"loop\", \"speed\"}"))
				continue;
			reader.AllowKeys(s, sp, {"name", "clip", "loop", "speed"});
			AnimatorStateDef state;
			if(reader.ReadString(s, "name", sp, state.name, true))
			{
				if(state.name.empty())
					reader.Error(PointerAppend(sp, "name"), "a name that is not empty");
				else if(auto it = defined.find(state.name); it != defined.end())
					reader.Error(PointerAppend(sp, "name"),
						"a name not used before, but " + it->second + " already defines \"" + state.name + "\"");
				else
					defined.emplace(state.name, sp);
			}
			// Loading through reader instead of ctx makes a clip that fails to load count as an
			// error of this controller.
			if(s.contains("clip"))
				FieldTraits<std::shared_ptr<AnimationClip>>::Load(state.clip, s["clip"], reader,
					PointerAppend(sp, "clip"));
			reader.ReadBool(s, "loop", sp, state.loop, false);
			reader.ReadNumber(s, "speed", sp, state.speed, false);
			// Added even when its members had errors, so transitions that name this state do not
			// cause follow-on reports.
			controller->states.push_back(std::move(state));
		}
	}

	if(json.contains("defaultState"))
	{
		const int index = ReadStateName(*controller, json, "defaultState", "", reader);
		// A bad name has been reported already; 0 merely keeps the index from being negative until
		// the controller is refused.
		controller->defaultState = index < 0 ? 0 : index;
	}

	if(json.contains("transitions"))
	{
		const Json &transitions = json["transitions"];
		if(!transitions.is_array())
			reader.Error("/transitions", "an array of transitions, found " + JsonKind(transitions));
		else
			for(size_t i = 0; i < transitions.size(); ++i)
			{
				const Json &t = transitions[i];
				const std::string tp = PointerAppend("/transitions", i);
				if(!reader.ExpectObject(t, tp, "a transition object {\"from\" or \"anyState\", \"to\", ...}"))
					continue;
				reader.AllowKeys(t, tp, {"from", "anyState", "to", "conditions", "exitTime", "duration"});
				AnimatorTransition transition;
				bool anyState = false;
				reader.ReadBool(t, "anyState", tp, anyState, false);
				// AnyState and the "not found" result of ReadStateName are both -1. An unknown
				// "from" therefore looks like a transition from any state, and just the error
				// counted for it keeps such a controller from being returned. Without a true
				// "anyState", "from" is required.
				if(anyState && t.contains("from"))
					reader.Error(PointerAppend(tp, "from"), "no \"from\" in a transition from any state");
				else if(anyState)
					transition.from = AnyState;
				else
					transition.from = ReadStateName(*controller, t, "from", tp, reader);
				transition.to = ReadStateName(*controller, t, "to", tp, reader);
				if(t.contains("conditions"))
				{
					const std::string cp = PointerAppend(tp, "conditions");
					if(reader.ExpectObject(t["conditions"], cp,
						   "an object of parameter names and the values they must have"))
						for(const auto &[name, value] : t["conditions"].items())
						{
							// Checked against the declared names because Animator treats a
							// condition on an unknown parameter as never holding, which would
							// leave the transition silently dead.
							if(controller->FindParameter(name) < 0)
								reader.Error(PointerAppend(cp, name),
									"a declared parameter (" + ParameterList(*controller) + "), found \"" + name +
										"\"");
							else if(!value.is_boolean())
								reader.Error(PointerAppend(cp, name), "true or false, found " + JsonKind(value));
							else
								transition.conditions.push_back({name, value.get<bool>()});
						}
				}
				float exitTime = 0;
				// The optional tells an exit time of 0 from none at all: 0 counts as given and
				// satisfies the check below without conditions.
				if(reader.ReadNumber(t, "exitTime", tp, exitTime, false))
				{
					if(exitTime < 0)
						reader.Error(PointerAppend(tp, "exitTime"), "a normalized time of 0 or later");
					transition.exitTime = exitTime;
				}
				if(reader.ReadNumber(t, "duration", tp, transition.duration, false) && transition.duration < 0)
					reader.Error(PointerAppend(tp, "duration"), "a cross-fade of 0 seconds or more");
				// (Conditions that were all reported already need no second report.)
				const bool conditionsGiven =
					t.contains("conditions") && t["conditions"].is_object() && !t["conditions"].empty();
				// An empty "conditions" object does not count as given, so it is reported here;
				// one holding just an undeclared name does count, although nothing was added to
				// the list.
				if(transition.conditions.empty() && !transition.exitTime && !conditionsGiven)
					reader.Error(tp,
						"a transition with \"conditions\" or an \"exitTime\" (else it would fire every frame)");
				controller->transitions.push_back(std::move(transition));
			}
	}

	// The one place where errors in the members refuse the result; until here a faulty controller
	// is only a working copy.
	if(reader.Errors() > 0)
		return nullptr;
	return controller;
}

std::shared_ptr<Asset> AnimatorController::LoadFile(const std::string &path, const std::filesystem::path &file,
	ContentLibrary &, LoadContext &ctx)
{
	AnimationReader reader(ctx);
	const Json json = reader.ReadFile(file);
	// Stops before parsing, as the null document of a failed read would bring a second error for
	// not being an object.
	if(reader.Errors() > 0)
		return nullptr;
	// Takes ctx, not reader, because FromJson wraps it in a reader of its own; its errors show
	// here as a null result.
	std::shared_ptr<AnimatorController> controller = FromJson(json, ctx);
	if(controller)
		controller->SetPath(path);
	return controller;
}

} // namespace eng
