/*
 * Joins the physics system on enable and leaves it on disable or destruction. Both exits go
 * through LeaveWorld, which does nothing while no system is set. Error messages carry the object's
 * path.
 */
#include "engine/Collider.h"

#include "engine/Log.h"
#include "engine/PhysicsSystem.h"
#include "engine/SceneObject.h"
#include "engine/World.h"

#include <btBulletCollisionCommon.h>

namespace eng {

void Collider::Describe(TypeBuilder<Collider> &t)
{
	t.Field("isTrigger", &Collider::isTrigger);
}
ENG_DEFINE_COMPONENT(Collider)

Collider::Collider() = default;

Collider::~Collider()
{
	LeaveWorld();
}

int Collider::Layer() const
{
	return Object().Layer();
}

void Collider::OnEnable()
{
	GetWorld().System<PhysicsSystem>().Add(*this);
}

void Collider::OnDisable()
{
	LeaveWorld();
}

void Collider::Report(const char *message) const
{
	Log::Error(std::string(message) + " ('" + Object().Path() + "')");
}

void Collider::ReportOnce(const char *message)
{
	// One flag serves all messages: after the first report, a different message is dropped too.
	if(reported)
		return;
	reported = true;
	Report(message);
}

void Collider::LeaveWorld()
{
	if(system)
		system->Remove(*this);
}

} // namespace eng
