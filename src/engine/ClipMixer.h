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

#include "engine/AnimationClip.h"

#include <set>
#include <string>
#include <vector>

namespace eng {

class SceneObject;

class ClipMixer {
public:
	// Starts a new pose (nothing driven).
	void Clear();
	// Adds a clip's pose at a clip time (already wrapped) with a weight; weights of 0 or less add nothing.
	void Add(const AnimationClip &clip, float clipTime, float weight);
	// Writes the blended pose onto root and the objects below it. The clips
	// added since Clear must still be alive.
	void Apply(SceneObject &root);

	// Queues the events crossed when the play time moves from `from` to `to`:
	// going forward, those at `from` or later and before `to`; going back,
	// those after `to` up to `from`. Reaching the end of a clip that does not
	// loop (or its start, going back) also takes the events placed there.
	// A looping clip repeats its events every length (at most 64 rounds a call).
	void CollectEvents(const AnimationClip &clip, double from, double to, bool loop);
	// Calls the queued events on the components of root, in order, then clears the queue.
	void FireEvents(SceneObject &root);
	size_t PendingEvents() const { return pending.size(); }

private:
	struct Channel {
		const std::string *path; // owned by the clip's curve
		ClipProperty property;
		glm::vec4 sum;   // weighted sum (a quaternion for rotations)
		float weight;    // total weight
		float heaviest;  // weight of the clip that set `active`
		bool active;
	};
	struct PendingEvent {
		std::string operation;
		Json argument;
	};
	void ReportOnce(const std::string &message);

	std::vector<Channel> channels;
	std::vector<PendingEvent> pending;
	std::set<std::string> reported;
};

} // namespace eng
