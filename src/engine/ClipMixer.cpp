/*
 * Sums weighted curve samples into one channel per path and property, and divides by the total
 * weight when the pose is written. Channels point at path strings inside the clips, whereas queued
 * events own copies of their operation and argument. Pose and event queue are separate: Clear
 * drops the channels but leaves queued events and the set of reported messages alone.
 */
#include "engine/ClipMixer.h"

#include "engine/ColorTarget.h"
#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// More rounds than this in one frame only repeat calls nobody can see apart.
constexpr double maxLoopRounds = 64;

ColorTarget *FindColorTarget(const SceneObject &object)
{
	for(const auto &c : object.Components())
		if(!c->IsDestroyed())
			if(auto *target = dynamic_cast<ColorTarget *>(c.get()))
				return target;
	return nullptr;
}
} // namespace

void ClipMixer::Clear()
{
	channels.clear();
}

void ClipMixer::Add(const AnimationClip &clip, float clipTime, float weight)
{
	// Written as a negation so that a NaN weight is rejected too.
	if(!(weight > 0))
		return;
	for(const ClipCurve &curve : clip.curves)
	{
		if(curve.keys.empty())
			continue;
		const glm::vec4 value = curve.Evaluate(clipTime);
		// Paths are compared by text, because different clips hold their own strings for the same
		// object.
		auto it = std::find_if(channels.begin(), channels.end(), [&](const Channel &c) {
			return c.property == curve.property && *c.path == curve.path;
		});
		if(it == channels.end())
		{
			channels.push_back({&curve.path, curve.property, glm::vec4(0.f), 0.f, 0.f, false});
			it = channels.end() - 1;
		}
		Channel &channel = *it;
		if(curve.property == ClipProperty::LocalRotation)
		{
			// q and -q are the same rotation: add on the side of the sum so far.
			const float side = glm::dot(channel.sum, value) < 0 ? -1.f : 1.f;
			// Without the sign, q and -q at equal weights would cancel to zero instead of giving
			// the same rotation.
			channel.sum += value * (side * weight);
		}
		else
			channel.sum += value * weight;
		channel.weight += weight;
		if(curve.property == ClipProperty::Active && weight >= channel.heaviest)
		{
			channel.heaviest = weight;
			// On and off are not averaged: on at weight 0.4 against off at 0.6 gives off.
			channel.active = value.x > 0.5f;
		}
	}
}

void ClipMixer::Apply(SceneObject &root)
{
	for(const Channel &channel : channels)
	{
		if(!(channel.weight > 0) || root.IsDestroyed())
			continue;
		SceneObject *target = root.FindPath(*channel.path);
		if(!target)
		{
			ReportOnce("Animation: no object at path \"" + *channel.path + "\" below '" + root.Path() + "'");
			continue;
		}
		// Weights need not add up to 1: value 2 at weight 1 and value 6 at weight 3 give 20 / 4 =
		// 5.
		const glm::vec4 mean = channel.sum / channel.weight;
		switch(channel.property)
		{
			case ClipProperty::LocalPosition:
				// An unchanged value is not written, so a still pose does not call the setter
				// every frame.
				if(target->LocalPosition() != glm::vec3(mean))
					target->SetLocalPosition(glm::vec3(mean));
				break;
			case ClipProperty::LocalScale:
				if(target->LocalScale() != glm::vec3(mean))
					target->SetLocalScale(glm::vec3(mean));
				break;
			case ClipProperty::LocalRotation:
			{
				// A zero quaternion has no direction to normalise; the object keeps its present
				// rotation.
				if(glm::dot(channel.sum, channel.sum) <= 0)
					break;
				const glm::vec4 n = glm::normalize(channel.sum);
				// The channel stores x, y, z, w, but this constructor takes w first.
				const glm::quat q(n.w, n.x, n.y, n.z);
				if(target->LocalRotation() != q)
					target->SetLocalRotation(q);
				break;
			}
			case ClipProperty::Active: target->SetActive(channel.active); break;
			case ClipProperty::Color:
				if(ColorTarget *colorTarget = FindColorTarget(*target))
					colorTarget->SetAnimatedColor(Color(mean));
				else
					ReportOnce("Animation: '" + target->Path() + "' has no component that takes an animated colour");
				break;
		}
	}
}

void ClipMixer::CollectEvents(const AnimationClip &clip, double from, double to, bool loop)
{
	if(clip.events.empty() || from == to || !std::isfinite(from) || !std::isfinite(to))
		return;
	const double length = clip.length;
	auto queue = [&](const ClipEvent &e) { pending.push_back({e.operation, e.argument}); };
	if(!loop || length <= 0)
	{
		// Clamping stops a finished clip from firing again: with length 2, a move from 2.1 to 2.3
		// becomes 2 to 2 and returns below.
		const double a = std::clamp(from, 0.0, std::max(length, 0.0));
		const double b = std::clamp(to, 0.0, std::max(length, 0.0));
		if(a == b)
			return;
		if(b > a)
		{
			// The second test lets the end event through: with length 2, a move from 1.5 to 2.5 is
			// clamped to end at 2 and takes an event at 2.
			for(const ClipEvent &e : clip.events)
				if(e.time >= a && (e.time < b || b >= length))
					queue(e);
		}
		else
		{
			for(auto it = clip.events.rbegin(); it != clip.events.rend(); ++it)
				if(it->time <= a && (it->time > b || b <= 0))
					queue(*it);
		}
		return;
	}
	if(to > from)
	{
		// Only the latest rounds are kept: from 0 to 100 with length 1 starts at 36.
		const double start = std::max(from, to - maxLoopRounds * length);
		for(double round = std::floor(start / length); round * length < to; round += 1)
			for(const ClipEvent &e : clip.events)
			{
				// Event time on the unwrapped time line. With length 2 and an event at 0.5, a move
				// from 1.8 to 4.6 visits rounds 0 to 2 and queues the event at 2.5 and 4.5.
				const double at = round * length + e.time;
				if(at >= start && at < to)
					queue(e);
			}
	}
	else
	{
		const double start = std::min(from, to + maxLoopRounds * length);
		// Rounds and events both run in reverse, so calls come in the order the play time crosses
		// them. The floor gives negative rounds for times below zero.
		for(double round = std::floor(start / length); (round + 1) * length > to; round -= 1)
			for(auto it = clip.events.rbegin(); it != clip.events.rend(); ++it)
			{
				const double at = round * length + it->time;
				if(at <= start && at > to)
					queue(*it);
			}
	}
}

void ClipMixer::FireEvents(SceneObject &root)
{
	if(pending.empty())
		return;
	std::vector<PendingEvent> events;
	// Events queued by the calls below land in the emptied queue and wait for the next FireEvents,
	// without disturbing this loop.
	events.swap(pending);
	World &world = root.GetWorld();
	for(const PendingEvent &event : events)
	{
		if(root.IsDestroyed())
			break;
		// By id: a call may add or destroy components of the object.
		std::vector<Ref<Component>> components;
		for(const auto &c : root.Components())
			if(!c->IsDestroyed())
				components.emplace_back(c.get());
		bool offered = false;
		for(const Ref<Component> &ref : components)
		{
			// Resolved just before use, since an earlier call may have destroyed this component.
			Component *component = ref.Get();
			if(!component)
				continue;
			const OperationInfo *op = component->GetTypeInfo().FindOperation(event.operation);
			if(!op)
				continue;
			// Set before the call: a wrong argument or an exception is logged separately and does
			// not count as a missing operation.
			offered = true;
			world.Guarded("a clip event", component, [&] {
				if(!op->call(*component, event.argument))
					Log::Error("Clip event: the argument of " + event.operation + " is not a " + op->argumentType);
			});
		}
		if(!offered)
			ReportOnce("Clip event: no component on '" + root.Path() + "' offers the operation " + event.operation);
	}
}

void ClipMixer::ReportOnce(const std::string &message)
{
	if(reported.insert(message).second)
		Log::Error(message);
}

} // namespace eng
