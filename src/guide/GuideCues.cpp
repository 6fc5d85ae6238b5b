// The hand, arrow-mark and text cues of the guide: starters wait for the
// daily gate, set a cue up and hand over to a looping cue that re-arms itself
// from its own tween completion.
#include "guide/GuideController.h"

#include "engine/core/World.h"

namespace wl {

namespace {
// The target's world position plus (dx, dy), with the target's own z.
glm::vec3 Offset(const eng::RectTransform &target, float dx, float dy)
{
	const glm::vec3 p = target.Object().Position();
	return {p.x + dx, p.y + dy, p.z};
}
} // namespace

// Each round puts the hand back 2 below the target and moves it to 1.5 below, so it jumps back
// instead of gliding. The target's position is read again each round, which lets the hand catch up
// with a moving target in steps.
void GuideController::Hand_Down_Up(eng::RectTransform *target)
{
	eng::SceneObject &hand = _hand->Object();
	hand.SetPosition(Offset(*target, 0.f, -2.f));
	eng::Ref<GuideController> self(this);
	eng::Ref<eng::RectTransform> ref(target);
	// Completion starts the next round, so the loop has no end of its own; it stops when the
	// hand's tween is killed.
	GetWorld().GetTweens().Move(hand, Offset(*target, 0.f, -1.5f), 0.5f,
		[self, ref] { self->Hand_Down_Up(ref.Get()); });
}

// The mirror of Hand_Down_Up: from 2 above the target to 1.5 above.
void GuideController::HandUp(eng::RectTransform *target)
{
	eng::SceneObject &hand = _hand->Object();
	hand.SetPosition(Offset(*target, 0.f, 2.f));
	eng::Ref<GuideController> self(this);
	eng::Ref<eng::RectTransform> ref(target);
	GetWorld().GetTweens().Move(hand, Offset(*target, 0.f, 1.5f), 0.5f, [self, ref] { self->HandUp(ref.Get()); });
}

// Moves sideways at a constant 0.5 below the target, taking 1 s a round.
void GuideController::HandRight(eng::RectTransform *target)
{
	eng::SceneObject &hand = _hand->Object();
	hand.SetPosition(Offset(*target, 0.f, -0.5f));
	eng::Ref<GuideController> self(this);
	eng::Ref<eng::RectTransform> ref(target);
	GetWorld().GetTweens().Move(hand, Offset(*target, 0.5f, -0.5f), 1.f, [self, ref] { self->HandRight(ref.Get()); });
}

// Sets no start position: the arrow glides out to 2 above and back to 1.5, with no jump. StartCue
// leaves it at 1.5, just where this loop picks it up.
void GuideController::ArrowMarkUp(eng::RectTransform *target)
{
	eng::Ref<GuideController> self(this);
	eng::Ref<eng::RectTransform> ref(target);
	GetWorld().GetTweens().Move(_arrowMark->Object(), Offset(*target, 0.f, 2.f), 0.5f, [self, ref] {
		// The target is read again for the way back, so both halves aim at its current place.
		self->GetWorld().GetTweens().Move(self->_arrowMark->Object(), Offset(*ref, 0.f, 1.5f), 0.5f,
			[self, ref] { self->ArrowMarkUp(ref.Get()); });
	});
}

void GuideController::ArrowMark_Down_Up(eng::RectTransform *target)
{
	eng::Ref<GuideController> self(this);
	eng::Ref<eng::RectTransform> ref(target);
	GetWorld().GetTweens().Move(_arrowMark->Object(), Offset(*target, 0.f, -2.f), 0.5f, [self, ref] {
		self->GetWorld().GetTweens().Move(self->_arrowMark->Object(), Offset(*ref, 0.f, -1.5f), 0.5f,
			[self, ref] { self->ArrowMark_Down_Up(ref.Get()); });
	});
}

// Both parameters are taken by value so that the coroutine's frame owns them; the CueStart the
// starters pass is a temporary, gone before the wait ends.
eng::Sequence GuideController::StartCue(eng::Ref<eng::RectTransform> target, CueStart cue)
{
	eng::Ref<GuideController> self(this);
	co_await eng::WaitUntil{[self] { return self->DailyGateOpen(); }};
	eng::Image &image = cue.arrow ? *_arrowMark : *_hand;
	// The cue needs its picture in _arrowUi, as at() throws for an index past the end. A value of
	// -1 leaves the sprite alone.
	if(cue.picture >= 0)
		image.sprite = _arrowUi.at(static_cast<size_t>(cue.picture));
	m_Image->SetEnabled(true);
	image.Object().SetActive(true);
	image.Object().SetPosition(Offset(*target, cue.from.x, cue.from.y));
	// Copied out because the sequence can finish, and its cue be gone, before the tween completes
	// and calls the loop.
	auto loop = cue.loop;
	GetWorld().GetTweens().Move(image.Object(), Offset(*target, cue.to.x, cue.to.y), cue.time,
		[self, target, loop] { ((*self).*loop)(target.Get()); });
	// Nothing waits for the tween, so the spotlight shrinks from 1.5 times to full fit while the
	// first move runs. It is a hard guide: afterwards only touches inside the target pass.
	Guide(target.Get(), false, 1.5f, 0.5f);
}

eng::Sequence GuideController::Hand_Down_Start(eng::Ref<eng::RectTransform> target)
{
	// Offsets and time repeat those in Hand_Down_Up so that the first pass looks like the later
	// ones; change them together.
	return StartCue(target, {false, -1, {0.f, -2.f}, {0.f, -1.5f}, 0.5f, &GuideController::Hand_Down_Up});
}

eng::Sequence GuideController::HandStart(eng::Ref<eng::RectTransform> target)
{
	return StartCue(target, {false, -1, {0.f, 2.f}, {0.f, 1.5f}, 0.5f, &GuideController::HandUp});
}

eng::Sequence GuideController::HandRightStart(eng::Ref<eng::RectTransform> target)
{
	return StartCue(target, {false, -1, {0.f, -0.5f}, {0.5f, -0.5f}, 1.f, &GuideController::HandRight});
}

eng::Sequence GuideController::ArrowMarkStart(eng::Ref<eng::RectTransform> target)
{
	// The first move is the inward half, from 2 to 1.5, and ArrowMarkUp then begins with the
	// outward half.
	return StartCue(target, {true, 0, {0.f, 2.f}, {0.f, 1.5f}, 0.5f, &GuideController::ArrowMarkUp});
}

eng::Sequence GuideController::ArrowMark_Down_Start(eng::Ref<eng::RectTransform> target)
{
	// Uses picture 1, so _arrowUi needs at least two entries for this cue.
	return StartCue(target, {true, 1, {0.f, -2.f}, {0.f, -1.5f}, 0.5f, &GuideController::ArrowMark_Down_Up});
}

// Unlike StartCue, this does not call Guide, so the spotlight and the touch target stay as the
// last Guide call left them.
eng::Sequence GuideController::HandScale(eng::Ref<eng::RectTransform> target)
{
	eng::Ref<GuideController> self(this);
	co_await eng::WaitUntil{[self] { return self->DailyGateOpen(); }};
	m_Image->SetEnabled(true);
	eng::SceneObject &hand = _hand->Object();
	hand.SetActive(true);
	hand.SetPosition(Offset(*target, 0.5f, -0.5f));
	// Grows to 1.2 and returns to 1, half a second each, then starts a new sequence. That sequence
	// waits at the gate again, so the pulse pauses while the daily panel shows; the moving loops
	// do not check it.
	GetWorld().GetTweens().Scale(hand, glm::vec3(1.2f), 0.5f, [self, target] {
		self->GetWorld().GetTweens().Scale(self->_hand->Object(), glm::vec3(1.f), 0.5f,
			[self, target] { self->StartSequence(self->HandScale(target)); });
	});
}

eng::Sequence GuideController::TextShow(eng::Ref<eng::RectTransform> target, bool isUp)
{
	eng::Ref<GuideController> self(this);
	co_await eng::WaitUntil{[self] { return self->DailyGateOpen(); }};
	m_Image->SetEnabled(true);
	eng::SceneObject &text = *_guideText;
	text.SetActive(true);
	const glm::vec3 t = target->Object().Position();
	// Keeps the text's own x and takes y and z from the target: a target at y 3 puts the text at 7
	// or at -1. It is placed once and does not follow.
	text.SetPosition({text.Position().x, t.y + (isUp ? 4.f : -4.f), t.z});
}

void GuideController::Kill()
{
	// Dropping the tween also drops its completion call, which is what would start the next round.
	GetWorld().GetTweens().Kill(_arrowMark->Object());
}

} // namespace wl
