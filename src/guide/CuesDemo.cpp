/*
 * Starts the guide's cues on request and keeps one of the two targets moving. The cue operations
 * look up the world's GuideController and start one of its sequences on the rectangle Current
 * picks at that moment, so SwitchTarget changes later cues and not those already running. OnFrame
 * toggles the panel that the cues wait for and swings the moving target about the place stored by
 * OnCreate. A GuideController has to exist in the world before the operations or OnFrame run.
 */
#include "guide/CuesDemo.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "guide/GuideController.h"

#include <cmath>
#include <numbers>

namespace wl {

void CuesDemo::Describe(eng::TypeBuilder<CuesDemo> &t)
{
	t.Field("target", &CuesDemo::target);
	t.Field("movingTarget", &CuesDemo::movingTarget);
	t.Field("swing", &CuesDemo::swing);
	t.Field("period", &CuesDemo::period);
	t.Field("useMoving", &CuesDemo::useMoving);
	t.Operation("HandDown", &CuesDemo::HandDown);
	t.Operation("HandUp", &CuesDemo::HandUp);
	t.Operation("HandRight", &CuesDemo::HandRight);
	t.Operation("ArrowUp", &CuesDemo::ArrowUp);
	t.Operation("ArrowDown", &CuesDemo::ArrowDown);
	t.Operation("HandPulse", &CuesDemo::HandPulse);
	t.Operation("TextAbove", &CuesDemo::TextAbove);
	t.Operation("TextBelow", &CuesDemo::TextBelow);
	t.Operation("KillArrow", &CuesDemo::KillArrow);
	t.Operation("SwitchTarget", &CuesDemo::SwitchTarget);
	t.Operation("HideGuide", &CuesDemo::HideGuide);
}
ENG_DEFINE_COMPONENT(CuesDemo)

eng::RectTransform *CuesDemo::Current() const
{
	return useMoving ? movingTarget.Get() : target.Get();
}

void CuesDemo::HandDown()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.StartSequence(g.Hand_Down_Start(Current()));
}

void CuesDemo::HandUp()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.StartSequence(g.HandStart(Current()));
}

void CuesDemo::HandRight()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.StartSequence(g.HandRightStart(Current()));
}

void CuesDemo::ArrowUp()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.StartSequence(g.ArrowMarkStart(Current()));
}

void CuesDemo::ArrowDown()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.StartSequence(g.ArrowMark_Down_Start(Current()));
}

void CuesDemo::HandPulse()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.StartSequence(g.HandScale(Current()));
}

void CuesDemo::TextAbove()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.StartSequence(g.TextShow(Current(), true));
}

void CuesDemo::TextBelow()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.StartSequence(g.TextShow(Current(), false));
}

void CuesDemo::KillArrow()
{
	// Only the arrow's tween is dropped: the arrow stays visible where it stopped, and a hand cue
	// keeps looping.
	GuideController::THIS(GetWorld())->Kill();
}

void CuesDemo::SwitchTarget()
{
	useMoving = !useMoving;
}

void CuesDemo::HideGuide()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	g.m_Image->SetEnabled(false);
	// The guide has no way to stop a hand cue; the demo ends the loops by dropping their tweens.
	GetWorld().GetTweens().Kill(g._hand->Object());
	GetWorld().GetTweens().Kill(g._arrowMark->Object());
	g._hand->Object().SetActive(false);
	g._arrowMark->Object().SetActive(false);
	// The text has no tween, so hiding it is enough.
	g._guideText->SetActive(false);
}

void CuesDemo::OnCreate()
{
	// Taken once before any swing, so each frame's offset is added to a fixed point and the target
	// cannot drift.
	if(movingTarget)
		movingHome = movingTarget->AnchoredPosition();
}

void CuesDemo::OnFrame()
{
	GuideController &g = *GuideController::THIS(GetWorld());
	if(GetWorld().GetInput().KeyPressed("D"))
		g._daily->SetActive(!g._daily->ActiveSelf());
	clock += GetWorld().DeltaTime();
	// A period of zero would divide by zero below; zero or less leaves the target still.
	if(movingTarget && period > 0.f)
	{
		// With period 4 and swing 200, the offset is 200 at 1 s, 0 at 2 s, -200 at 3 s and 0 again
		// at 4 s.
		const float phase = 2.f * std::numbers::pi_v<float> * clock / period;
		movingTarget->SetAnchoredPosition(movingHome + glm::vec2(swing * std::sin(phase), 0.f));
	}
}

} // namespace wl
