// ClipMixer: turns the clips that a clip player or an animator is playing
// into a pose on its object tree, and the clip events they cross into calls.
//
// Each frame the owner calls Clear, then Add for every playing clip with its
// clip time and weight, then Apply. A property that several clips drive takes
// their weighted mean (rotations blended as quaternions, active from the
// heaviest clip, the later one on a tie); a property that no clip drives is
// left as it is, so a stopped player leaves its last pose on the objects.
//
// Events are queued with CollectEvents while times advance and called with
// FireEvents once the pose is applied, so an event that plays or stops clips
// acts on the next frame's pose. Each call is guarded: an exception is logged
// and the remaining calls still run.
//
// Broken bindings are logged once per mixer: a curve path that finds no
// object, a colour curve on an object without a ColorTarget, an event
// operation that no component of the animated object offers.
#pragma once

#include "engine/anim/AnimationClip.h"

#include "engine/core/Object.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Component;
class SceneObject;

class ClipMixer {
public:
	// Starts a new pose (nothing driven).
	void Clear();
	// Makes room for mixing these clips at once (their curves, their events),
	// so that the first frames they play take nothing from the heap.
	void Reserve(size_t clips, size_t curves, size_t events);
	// Adds a clip's pose at a clip time (already wrapped) with a weight;
	// weights of 0 or less add nothing. The mixer holds the clip until Clear.
	void Add(const std::shared_ptr<AnimationClip> &clip, float clipTime, float weight);
	// Writes the blended pose onto root and the objects below it.
	void Apply(SceneObject &root);

	// Queues the events crossed when the play time moves from `from` to `to`:
	// going forward, those at `from` or later and before `to`; going back,
	// those after `to` up to `from`. Reaching the end of a clip that does not
	// loop (or its start, going back) also takes the events placed there.
	// A looping clip repeats its events every length (at most 64 rounds a call).
	void CollectEvents(const std::shared_ptr<AnimationClip> &clip, double from, double to, bool loop);
	// Calls the queued events on the components of root, in order, then clears the queue.
	void FireEvents(SceneObject &root);
	size_t PendingEvents() const { return pending.size(); }

private:
	// What was logged already, so each broken binding is logged once.
	enum class Report { MissingPath, NoColorTarget, UnknownOperation };

	struct Channel {
		const std::string *path; // owned by a clip in `holding`
		ClipProperty property;
		glm::vec4 sum;  // weighted sum (a quaternion for rotations)
		float weight;   // total weight
		float heaviest; // weight of the clip that set `active`
		bool active;
	};
	struct PendingEvent {
		std::shared_ptr<AnimationClip> clip;
		size_t index;
	};
	// True the first time a report of this kind is made about this subject.
	bool FirstReport(Report kind, const std::string &subject);

	// Every container keeps its capacity from frame to frame: a steady frame allocates nothing.
	std::vector<Channel> channels;
	std::vector<std::shared_ptr<AnimationClip>> holding;
	std::vector<PendingEvent> pending;
	std::vector<PendingEvent> firing;
	std::vector<Ref<Component>> targets;
	std::vector<std::pair<Report, std::string>> reported;
};

} // namespace eng
