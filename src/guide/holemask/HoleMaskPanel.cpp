/*
 * Animates the ring by changing the CircleImage's thickness every frame and calling UpdateInfo to
 * have it redrawn. OnCreate finds the ring and its full thickness, which the DoScale methods need,
 * and then publishes the panel. DoScaleTo only sets up the target, speed and remaining time;
 * OnFrame does the moving, so OnComplete can be chained after it and still be in time.
 */
#include "guide/holemask/HoleMaskPanel.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/WorldInstance.h"

namespace wl {

HoleMaskPanel *HoleMaskPanel::Instance(const eng::World &world)
{
	return eng::WorldInstance<HoleMaskPanel>::Find(world);
}

namespace {
constexpr float DoneWithin = 1e-5f; // seconds
} // namespace

void HoleMaskPanel::Describe(eng::TypeBuilder<HoleMaskPanel> &t)
{
	t.Field("_holeMaskRect", &HoleMaskPanel::_holeMaskRect);
	t.Field("_circleImage", &HoleMaskPanel::_circleImage);
	t.Field("_fullThickness", &HoleMaskPanel::_fullThickness);
	t.Field("_isInScaleTween", &HoleMaskPanel::_isInScaleTween);
	t.Field("_targetThickness", &HoleMaskPanel::_targetThickness);
	t.Field("_duration", &HoleMaskPanel::_duration);
	t.Field("_speed", &HoleMaskPanel::_speed);
}
ENG_DEFINE_COMPONENT(HoleMaskPanel)

void HoleMaskPanel::OnCreate()
{
	eng::SceneObject *child = nullptr;
	for(eng::SceneObject *c : Object().Children())
		if(c->Name() == "HoleMask")
		{
			child = c;
			break;
		}
	_holeMaskRect = child ? child->GetComponent<eng::RectTransform>() : nullptr;
	_circleImage = child ? child->GetComponent<CircleImage>() : nullptr;
	_fullThickness = _holeMaskRect->sizeDelta.x * 0.5f;
	eng::WorldInstance<HoleMaskPanel>::Set(*this);
}

HoleMaskPanel &HoleMaskPanel::DoScaleFromTo(glm::vec2 anchorPos, float fromScale, float toScale, float duration)
{
	_circleImage->thickness = _fullThickness * fromScale;
	_circleImage->UpdateInfo();
	return DoScaleTo(anchorPos, toScale, duration);
}

HoleMaskPanel &HoleMaskPanel::DoScaleTo(glm::vec2 anchorPos, float toScale, float duration)
{
	_duration = duration;
	_holeMaskRect->SetAnchoredPosition(anchorPos);
	_targetThickness = _fullThickness * toScale;
	_isInScaleTween = true;
	// Signed units per second: with a full thickness of 500, going from scale 0 to 0.95 in 0.8 s
	// is 475 / 0.8 = 593.75, and a shrinking ring gets a negative speed.
	_speed = (_targetThickness - _circleImage->thickness) / duration;
	return *this;
}

HoleMaskPanel &HoleMaskPanel::OnComplete(std::function<void()> action)
{
	_onComplete = std::move(action);
	return *this;
}

void HoleMaskPanel::OnFrame()
{
	// Written as a negated comparison so that a NaN duration is turned away too.
	if(!_isInScaleTween || !(_duration > 0.f))
		return;
	const float dt = GetWorld().DeltaTime();
	_circleImage->thickness += _speed * dt;
	_duration -= dt;
	// Summed frame times fall short of a round duration by float error (0.8 s
	// leaves 2e-7 after 48 frames); such a remainder counts as done.
	if(_duration <= DoneWithin)
	{
		_circleImage->thickness = _targetThickness;
		// Cleared before the action runs, so an action that starts another animation keeps its own
		// flag set.
		_isInScaleTween = false;
		if(_onComplete)
			_onComplete();
	}
	_circleImage->UpdateInfo();
}

} // namespace wl
