/*
 * Describes the event probe's operations by name, so clip events can call them; the colour probe
 * exposes none.
 */
#include "engine/anim/AnimationTestSupport.h"

namespace animtest {

void EventProbe::Describe(eng::TypeBuilder<EventProbe> &t)
{
	t.Operation("Note", &EventProbe::Note);
	t.Operation("Bump", &EventProbe::Bump);
	t.Operation("Fail", &EventProbe::Fail);
}
ENG_DEFINE_COMPONENT(EventProbe)

void ColorProbe::Describe(eng::TypeBuilder<ColorProbe> &) {}
ENG_DEFINE_COMPONENT(ColorProbe)

} // namespace animtest
