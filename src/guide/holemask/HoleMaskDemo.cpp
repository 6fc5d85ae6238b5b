/*
 * Starts the hole animation on a pointer press and hands it one completion action made at
 * creation; a press during a running animation begins again from the open hole.
 */
#include "guide/holemask/HoleMaskDemo.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "guide/holemask/HoleMaskPanel.h"

namespace wl {

void HoleMaskDemo::Describe(eng::TypeBuilder<HoleMaskDemo> &t)
{
	t.Field("target", &HoleMaskDemo::target);
}
ENG_DEFINE_COMPONENT(HoleMaskDemo)

void HoleMaskDemo::OnCreate()
{
	onTweenComplete = [] { eng::Log::Info("TweenComplete"); };
}

void HoleMaskDemo::OnFrame()
{
	if(!GetWorld().GetInput().PointerPressed())
		return;
	HoleMaskPanel::Instance(GetWorld())
		->DoScaleFromTo(target->AnchoredPosition(), 0.f, 0.95f, 0.8f)
		.OnComplete(onTweenComplete);
}

} // namespace wl
