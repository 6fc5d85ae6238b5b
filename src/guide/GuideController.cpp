/*
 * Turns a target rectangle into spotlight values for a material, shrinks them over time and
 * decides which touches the overlay catches. Guide measures the target and arms the shrink,
 * OnFrame advances it, and IsRaycastLocationValid, called from the UI raycast, reads the flag and
 * target they leave behind. OnCreate has to run first, because it finds the camera, image,
 * material and rectangle the others use. GuideShow is Guide delayed until the daily gate opens.
 */
#include "guide/GuideController.h"

#include "engine/core/World.h"
#include "engine/core/WorldInstance.h"

#include <algorithm>

namespace wl {

eng::Ref<GuideController> GuideController::THIS(const eng::World &world)
{
	return eng::WorldInstance<GuideController>::Find(world);
}

void GuideController::Describe(eng::TypeBuilder<GuideController> &t)
{
	t.Field("_arrowUi", &GuideController::_arrowUi);
	t.Field("_daily", &GuideController::_daily).Required();
	t.Field("_hand", &GuideController::_hand).Required();
	t.Field("_arrowMark", &GuideController::_arrowMark).Required();
	t.Field("_guideText", &GuideController::_guideText).Required();
	t.Field("_dailyHadShow", &GuideController::_dailyHadShow);
	t.Field("m_Image", &GuideController::m_Image);
	t.Field("m_Material", &GuideController::m_Material);
	t.Field("m_Center", &GuideController::m_Center);
	t.Field("m_Target", &GuideController::m_Target);
	t.Field("m_TargetCorners", &GuideController::m_TargetCorners);
	t.Field("UICamera", &GuideController::UICamera);
	t.Field("m_Timer", &GuideController::m_Timer);
	t.Field("m_Time", &GuideController::m_Time);
	t.Field("m_IsScaling", &GuideController::m_IsScaling);
	t.Field("m_Width", &GuideController::m_Width);
	t.Field("m_Height", &GuideController::m_Height);
	t.Field("m_ScaleWidth", &GuideController::m_ScaleWidth);
	t.Field("m_ScaleHeight", &GuideController::m_ScaleHeight);
	t.Field("m_RectTransform", &GuideController::m_RectTransform);
	t.Field("m_IsSoftGuide", &GuideController::m_IsSoftGuide);
}
ENG_DEFINE_COMPONENT(GuideController)

void GuideController::OnCreate()
{
	eng::WorldInstance<GuideController>::Set(*this);
	_dailyHadShow = true;
	_hand->Object().SetActive(false);
	eng::SceneObject *camera = GetWorld().Find("UiCamera");
	UICamera = camera ? camera->GetComponent<eng::Camera>() : nullptr;
	// The overlay is found by its place, not by name: it must stay the first child.
	eng::SceneObject *overlay = Object().Child(0);
	m_Image = overlay ? overlay->GetComponent<eng::Image>() : nullptr;
	m_Image->SetEnabled(false);
	m_Material = m_Image->material;
	m_RectTransform = GetComponent<eng::RectTransform>();
}

void GuideController::Guide(eng::RectTransform *target, bool isSoftGuide, float scale, float time)
{
	// The overlay comes on even without a usable target; the previous target and spotlight then
	// stay in force.
	m_Image->SetEnabled(true);
	if(!target || target->IsDestroyed())
		return;
	m_IsSoftGuide = isSoftGuide;
	m_Target = target;
	// Measured once per call, so the spotlight does not follow a target that moves afterwards.
	target->GetWorldCorners(m_TargetCorners);
	for(glm::vec3 &corner : m_TargetCorners)
		corner = glm::vec3(WorldToScreenPoints(corner), 0.f);
	// Corners 0 and 3 span the width and corners 0 and 1 the height, so corner 2 is not needed.
	const glm::vec3 &c0 = m_TargetCorners[0];
	const glm::vec3 &c1 = m_TargetCorners[1];
	const glm::vec3 &c3 = m_TargetCorners[3];
	const float x = c0.x + (c3.x - c0.x) * 0.5f;
	const float y = c0.y + (c1.y - c0.y) * 0.5f;
	m_Center = {x, y, 0.f};
	m_Material->SetVector("_Center", {x, y, 0.f, 0.f});
	// Half extents: corners from x 100 to 300 and y 50 to 150 give centre (200, 100) and halves
	// 100 and 50. A scale of 1.5 then starts the shrink at 150 and 75.
	m_Width = (c3.x - c0.x) * 0.5f;
	m_Height = (c1.y - c0.y) * 0.5f;
	// A scale below 1 counts as 1, so the spotlight does not start smaller than the target.
	const float k = std::max(scale, 1.f);
	m_ScaleWidth = k * m_Width;
	m_ScaleHeight = k * m_Height;
	m_Material->SetFloat("_SliderX", m_ScaleWidth);
	m_Material->SetFloat("_SliderY", m_ScaleHeight);
	m_Timer = 0.f;
	m_Time = time;
	// No time means no shrink: one still running from an earlier call stops
	// (a negative time would never end it, and it catches every touch).
	const bool wasScaling = m_IsScaling;
	m_IsScaling = time > 0.f;
	// A call during a shrink relies on the waiting sequence already started, instead of adding
	// another.
	if(m_IsScaling && !wasScaling)
	{
		// Counted as running work (a run is not at rest) until the shrink is over.
		eng::Ref<GuideController> self(this);
		// The guide is a parameter and not a capture: a coroutine copies its parameters into its
		// frame, while captures would die with this temporary lambda.
		StartSequence([](eng::Ref<GuideController> guide) -> eng::Sequence {
			co_await eng::WaitUntil{[guide] { return !guide || !guide->m_IsScaling; }};
		}(self));
	}
}

void GuideController::OnFrame()
{
	if(!m_IsScaling)
		return;
	// m_Timer is the finished fraction from 0 to 1, not seconds. Guide sets m_IsScaling only for a
	// positive time, which keeps this division valid.
	m_Timer += GetWorld().DeltaTime() / m_Time;
	// Sixty 1/60 s frames sum to just under 1 s in floats: within 10 us of
	// the end counts as the end, so a 1 s shrink ends on frame 60, not 61.
	if(m_Timer * m_Time + 1e-5f >= m_Time)
		m_Timer = 1.f;
	m_Timer = std::clamp(m_Timer, 0.f, 1.f);
	// At fraction 0.5, a start of 150 and a target of 100 give 125.
	m_Material->SetFloat("_SliderX", m_ScaleWidth + (m_Width - m_ScaleWidth) * m_Timer);
	m_Material->SetFloat("_SliderY", m_ScaleHeight + (m_Height - m_ScaleHeight) * m_Timer);
	// The exact size is already written at this point. Clearing the flag lets touches reach the
	// target and ends the waiting sequence.
	if(m_Timer >= 1.f)
	{
		m_IsScaling = false;
		m_Timer = 0.f;
	}
}

glm::vec2 GuideController::WorldToScreenPoints(const glm::vec3 &world) const
{
	// Goes through the screen and back into this object's rectangle, because the spotlight's
	// centre and size are given in that local space.
	const glm::vec3 screen = UICamera->WorldToScreenPoint(world);
	glm::vec2 local(0.f);
	eng::RectTransform::ScreenPointToLocalPointInRectangle(*m_RectTransform, glm::vec2(screen), UICamera.Get(), local);
	return local;
}

bool GuideController::IsRaycastLocationValid(glm::vec2 sp, eng::Camera *eventCamera)
{
	if(m_IsScaling)
		return true;
	if(m_IsSoftGuide)
		return false;
	// The sense is inverted: a point inside the target gives false, so the overlay is not hit and
	// the touch goes on to what lies beneath. Without a target, a hard guide catches everything.
	return !m_Target || !eng::RectTransform::RectangleContainsScreenPoint(*m_Target, sp, eventCamera);
}

bool GuideController::DailyGateOpen() const
{
	// OnCreate sets the flag, so until something clears it the panel alone decides.
	return !_daily->ActiveSelf() && _dailyHadShow;
}

eng::Sequence GuideController::GuideShow(eng::Ref<eng::RectTransform> target, bool isSoftGuide, float scale, float time)
{
	eng::Ref<GuideController> self(this);
	co_await eng::WaitUntil{[self] { return self->DailyGateOpen(); }};
	// The target is resolved after the wait, and Guide itself turns away one that is null or
	// destroyed.
	Guide(target.Get(), isSoftGuide, scale, time);
}

} // namespace wl
