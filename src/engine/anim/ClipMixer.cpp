/*
 * Blends clips into one pose and delivers the events they crossed. For a pose, Clear starts
 * afresh, Add sums weighted curve values into one channel per path and property, and Apply divides
 * by the summed weight and writes to the objects below a root. Events take a separate path:
 * CollectEvents queues those between two clip times and FireEvents calls the matching operations
 * on the root's components. Channels point at path strings inside the clips, which the holding
 * list keeps alive, so the two lists must be filled and cleared together.
 */
#include "engine/anim/ClipMixer.h"

#include "engine/core/ColorTarget.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace eng {

namespace {
// More rounds than this in one frame only repeat calls nobody can see apart.
constexpr double maxLoopRounds = 64;

ColorTarget *FindColorTarget(const SceneObject &object)
{
	// The first live match in component order gets the colour; further ones are ignored.
	for(const auto &c : object.Components())
		if(!c->IsDestroyed())
			if(auto *target = dynamic_cast<ColorTarget *>(c.get()))
				return target;
	return nullptr;
}

// The object at a path of child names below root ("" and "." parts stay put),
// like SceneObject::FindPath but without building strings for the parts.
SceneObject *FindBelow(SceneObject &root, std::string_view path)
{
	// Each round handles one part of the path: "Body/./Arm" steps to Body, stays, then steps to
	// Arm. A part without a live child of that name makes the result null; among children of the
	// same name the first wins.
	SceneObject *o = &root;
	while(o)
	{
		const size_t slash = path.find('/');
		const std::string_view part = path.substr(0, slash);
		if(!part.empty() && part != ".")
		{
			SceneObject *next = nullptr;
			for(SceneObject *child : o->Children())
				if(!child->IsDestroyed() && child->Name() == part)
				{
					next = child;
					break;
				}
			o = next;
		}
		if(slash == std::string_view::npos)
			break;
		path.remove_prefix(slash + 1);
	}
	return o;
}
} // namespace

void ClipMixer::Clear()
{
	// Queued events are left alone, so a step may collect them before it clears the pose.
	channels.clear();
	holding.clear();
}

void ClipMixer::Reserve(size_t clips, size_t curves, size_t events)
{
	// Clearing a vector keeps its capacity, so room reserved once serves the later frames.
	holding.reserve(clips);
	channels.reserve(curves);
	pending.reserve(events);
	firing.reserve(events);
}

void ClipMixer::Add(const std::shared_ptr<AnimationClip> &clip, float clipTime, float weight)
{
	// Written as a negation so that a NaN weight is turned away along with 0 and negative ones.
	if(!clip || !(weight > 0))
		return;
	holding.push_back(clip);
	for(const ClipCurve &curve : clip->curves)
	{
		if(curve.keys.empty())
			continue;
		const glm::vec4 value = curve.Evaluate(clipTime);
		auto it = std::find_if(channels.begin(), channels.end(),
			[&](const Channel &c) { return c.property == curve.property && *c.path == curve.path; });
		if(it == channels.end())
		{
			// The push may move the channels in memory, which is why the iterator is taken again
			// after it.
			channels.push_back({&curve.path, curve.property, glm::vec4(0.f), 0.f, 0.f, false});
			it = channels.end() - 1;
		}
		Channel &channel = *it;
		if(curve.property == ClipProperty::LocalRotation)
		{
			// q and -q are the same rotation: add on the side of the sum so far.
			const float side = glm::dot(channel.sum, value) < 0 ? -1.f : 1.f;
			channel.sum += value * (side * weight);
		}
		else
			channel.sum += value * weight;
		channel.weight += weight;
		// On and off cannot be averaged, so the heaviest clip decides. On a tie the later one
		// wins: at 0.5 against 0.5 that is the state being entered, which Animator adds second.
		if(curve.property == ClipProperty::Active && weight >= channel.heaviest)
		{
			channel.heaviest = weight;
			channel.active = value.x > 0.5f;
		}
	}
}

void ClipMixer::Apply(SceneObject &root)
{
	// By index, on a copy of each channel: a component woken by an active
	// curve may play or sample this very player, which refills the channels.
	for(size_t i = 0; i < channels.size(); ++i)
	{
		const Channel channel = channels[i];
		if(!(channel.weight > 0) || root.IsDestroyed())
			continue;
		SceneObject *target = FindBelow(root, *channel.path);
		if(!target)
		{
			// Poses are written every frame, so a lasting problem is logged once rather than each
			// time.
			if(FirstReport(Report::MissingPath, *channel.path))
				Log::Error("Animation: no object at path \"" + *channel.path + "\" below '" + root.Path() + "'");
			continue;
		}
		// With x at 2 weighing 0.25 and 6 weighing 0.75 the mean is 5. A property driven by a
		// single clip gets that clip's value in full even at weight 0.4, since the sum is divided
		// by the same 0.4.
		const glm::vec4 mean = channel.sum / channel.weight;
		switch(channel.property)
		{
			case ClipProperty::LocalPosition:
				if(target->LocalPosition() != glm::vec3(mean))
					target->SetLocalPosition(glm::vec3(mean));
				break;
			case ClipProperty::LocalScale:
				if(target->LocalScale() != glm::vec3(mean))
					target->SetLocalScale(glm::vec3(mean));
				break;
			case ClipProperty::LocalRotation:
			{
				// A zero sum has no direction to normalize, so the object keeps its rotation.
				if(glm::dot(channel.sum, channel.sum) <= 0)
					break;
				// Normalizing makes dividing by the weight needless. The curve value holds x, y,
				// z, w, while the quaternion constructor takes w first.
				const glm::vec4 n = glm::normalize(channel.sum);
				const glm::quat q(n.w, n.x, n.y, n.z);
				if(target->LocalRotation() != q)
					target->SetLocalRotation(q);
				break;
			}
			case ClipProperty::Active: target->SetActive(channel.active); break;
			case ClipProperty::Color:
				if(ColorTarget *colorTarget = FindColorTarget(*target))
					colorTarget->SetAnimatedColor(Color(mean));
				else if(FirstReport(Report::NoColorTarget, *channel.path))
					Log::Error("Animation: '" + target->Path() + "' has no component that takes an animated colour");
				break;
		}
	}
}

void ClipMixer::CollectEvents(const std::shared_ptr<AnimationClip> &clip, double from, double to, bool loop)
{
	if(!clip || clip->events.empty() || from == to || !std::isfinite(from) || !std::isfinite(to))
		return;
	const std::vector<ClipEvent> &events = clip->events;
	const double length = clip->length;
	auto queue = [&](size_t index) { pending.push_back({clip, index}); };
	if(!loop || length <= 0)
	{
		// Times outside the clip collapse onto its ends. With length 2, a step from 1.9 to 2.1
		// covers 1.9 to 2, and the next one, 2.1 to 2.3, is empty, so an end event is not called
		// again.
		const double a = std::clamp(from, 0.0, std::max(length, 0.0));
		const double b = std::clamp(to, 0.0, std::max(length, 0.0));
		if(a == b)
			return;
		if(b > a)
		{
			// The start is included and the end is not, so an event on the border of two steps
			// belongs to the second alone. At the clip's end no further step follows, so the end
			// is included there.
			for(size_t i = 0; i < events.size(); ++i)
				if(events[i].time >= a && (events[i].time < b || b >= length))
					queue(i);
		}
		else
		{
			// Mirrors the forward case: latest event first, with time 0 included once the step
			// reaches it.
			for(size_t i = events.size(); i-- > 0;)
				if(events[i].time <= a && (events[i].time > b || b <= 0))
					queue(i);
		}
		return;
	}
	if(to > from)
	{
		// A very long step is cut to its last 64 lengths. Events are placed on the unwrapped time
		// line: with length 2 and a step from 3.5 to 4.5, an event at 0.25 falls at 2.25 in round
		// 1, which is outside, and at 4.25 in round 2, which is queued.
		const double start = std::max(from, to - maxLoopRounds * length);
		for(double round = std::floor(start / length); round * length < to; round += 1)
			for(size_t i = 0; i < events.size(); ++i)
			{
				const double at = round * length + events[i].time;
				if(at >= start && at < to)
					queue(i);
			}
	}
	else
	{
		// Backwards, rounds may be negative: with length 2 and a step from 0.5 to -0.5, an event
		// at 1.75 is met at -0.25, in round -1.
		const double start = std::min(from, to + maxLoopRounds * length);
		for(double round = std::floor(start / length); (round + 1) * length > to; round -= 1)
			for(size_t i = events.size(); i-- > 0;)
			{
				const double at = round * length + events[i].time;
				if(at <= start && at > to)
					queue(i);
			}
	}
}

void ClipMixer::FireEvents(SceneObject &root)
{
	if(pending.empty())
		return;
	// Swapping empties the queue before any call, so events collected by a called operation wait
	// for the next FireEvents instead of growing the list being walked.
	firing.swap(pending);
	World &world = root.GetWorld();
	for(size_t e = 0; e < firing.size(); ++e)
	{
		if(root.IsDestroyed())
			break;
		const ClipEvent &event = firing[e].clip->events[firing[e].index];
		// By id: a call may add or destroy components of the object.
		targets.clear();
		for(const auto &c : root.Components())
			if(!c->IsDestroyed())
				targets.emplace_back(c.get());
		bool offered = false;
		for(size_t t = 0; t < targets.size(); ++t)
		{
			// Null when an earlier call destroyed this component.
			Component *component = targets[t].Get();
			if(!component)
				continue;
			const OperationInfo *op = component->GetTypeInfo().FindOperation(event.operation);
			if(!op)
				continue;
			// Set before the call, so a rejected argument is not also reported as an unknown
			// operation. The loop goes on, as several components may offer the same one.
			offered = true;
			world.Guarded("a clip event", component, [&] {
				if(!op->call(*component, event.argument))
					Log::Error("Clip event: the argument of " + event.operation + " is not a " + op->argumentType);
			});
		}
		if(!offered && FirstReport(Report::UnknownOperation, event.operation))
			Log::Error("Clip event: no component on '" + root.Path() + "' offers the operation " + event.operation);
	}
	firing.clear();
}

bool ClipMixer::FirstReport(Report kind, const std::string &subject)
{
	// Remembered by kind and text within this mixer, so the same path missing below another root
	// stays silent.
	for(const auto &[k, s] : reported)
		if(k == kind && s == subject)
			return false;
	reported.emplace_back(kind, subject);
	return true;
}

} // namespace eng
