// PhysicsSystem
//
// Index of this file:
//   [SECTION] Bullet world
//   [SECTION] Registration
//   [SECTION] Keeping colliders in step
//   [SECTION] Queries
//   [SECTION] Simulation
//   [SECTION] Contact reports

#include "engine/physics/PhysicsSystem.h"

#include "engine/core/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/CollisionListener.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace eng {

// -----------------------------------------------------------------------------
// [SECTION] Bullet world
// -----------------------------------------------------------------------------

namespace {
// Bullet keeps its contact manifolds and collision algorithms in pools it fills when the world is made, and takes
// them from the heap once a pool is used up. Its own pools of 4096 each (about 4 MB, every page written) cost more
// to make than a game scene uses; smaller ones hold a scene's pairs all the same.
btDefaultCollisionConstructionInfo PoolSizes()
{
	btDefaultCollisionConstructionInfo info;
	info.m_defaultMaxPersistentManifoldPoolSize = 512;
	info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
	return info;
}
} // namespace

// Member order matters: the dispatcher takes the address of the configuration, and the world takes
// the addresses of the four members above it. Members are destroyed in reverse, so the world goes
// while everything it points at still exists.
struct PhysicsSystem::Bullet {
	btDefaultCollisionConfiguration configuration{PoolSizes()};
	btCollisionDispatcher dispatcher{&configuration};
	btDbvtBroadphase broadphase;
	btSequentialImpulseConstraintSolver solver;
	btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
	// The sphere that sweeps and overlap tests use; never part of the world.
	btSphereShape probeShape{1};
	btCollisionObject probe;
};

// One contact point of a touching pair, in Bullet's order of the two objects.
struct PhysicsSystem::ContactRecord {
	glm::vec3 pointOnFirst;
	glm::vec3 pointOnSecond;
	glm::vec3 normalOnSecond; // from the second towards the first
	float distance;
};

// A touching pair of colliders and its contact points (contacts[begin, begin + count)).
struct PhysicsSystem::PairRecord {
	ObjectId first, second; // Bullet's order
	uint64_t key;           // the two ids, smaller first: stable from step to step
	// Indices rather than pointers, because contacts keeps growing while pairs are gathered and
	// may move in memory.
	size_t begin, count;
	bool resting; // every body of the pair sleeps
};

namespace {
// Ids with index 7 and 3 give (3 << 32) | 7 in either order, so the key does not depend on which
// object Bullet names first.
uint64_t PairKey(ObjectId a, ObjectId b)
{
	uint32_t x = a.index, y = b.index;
	if(x > y)
		std::swap(x, y);
	return (static_cast<uint64_t>(x) << 32) | y;
}

// Layer 3 gives 8. A layer outside 0 to 31 gives 0, which matches no mask; shifting by such a
// number would be undefined.
uint32_t LayerBit(int layer)
{
	return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

// Enter stores the collider in the user pointer. The probe never gets one, so it yields null here,
// and callers must test for that.
Collider *ColliderOf(const btCollisionObject *object)
{
	return object ? static_cast<Collider *>(object->getUserPointer()) : nullptr;
}

bool InMask(const btBroadphaseProxy *proxy, uint32_t mask)
{
	const Collider *c = ColliderOf(static_cast<const btCollisionObject *>(proxy->m_clientObject));
	return c && (mask & LayerBit(c->Layer()));
}

bool Finite(const glm::vec3 &v)
{
	return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bullet's per-step velocity factor (1 - d)^dt made equal to 1 / (1 + drag × dt).
btScalar DampingFor(float drag)
{
	// Written as a negated test so that NaN also ends up as no damping.
	if(!(drag > 0))
		return 0;
	const double dt = PhysicsSystem::FixedStep;
	// Solving (1 - d)^dt = 1 / (1 + drag × dt) for d gives d = 1 - (1 + drag × dt)^(-1/dt). With a
	// dt of 0.02 and a drag of 1, d is 1 - 1.02^-50, about 0.628, and 0.372^0.02 is again about 1
	// / 1.02. The clamp keeps rounding from leaving the range 0 to 1.
	return static_cast<btScalar>(std::clamp(1.0 - std::pow(1.0 + drag * dt, -1.0 / dt), 0.0, 1.0));
}

btTransform ShapeTransform(const glm::vec3 &position, const glm::quat &rotation, const glm::vec3 &scale,
	const glm::vec3 &center)
{
	btTransform t;
	t.setRotation(ToBullet(rotation));
	// A Bullet transform holds no scale, so the centre is scaled here before it is turned. A
	// centre of (0, 1, 0) with scale 2 and a quarter turn about z lies at (-2, 0, 0) from the
	// object. WriteBack undoes exactly this sum.
	t.setOrigin(ToBullet(position + rotation * (scale * center)));
	return t;
}

// Collects the objects whose bounds a ray crosses.
struct CandidateCollector : btBroadphaseRayCallback {
	CandidateCollector(std::vector<const void *> &out, const btVector3 &from, const btVector3 &to) : out(out)
	{
		// The two ends must differ, or there is no direction to normalize. Both callers build a
		// collector only for a reach above zero.
		btVector3 dir = (to - from).normalized();
		for(int i = 0; i < 3; ++i)
		{
			// The tree's box test multiplies by these inverses. An axis the ray does not move
			// along gets a huge number in place of a division by zero, and the signs tell which
			// side of a box the ray enters first.
			m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
			m_signs[i] = m_rayDirectionInverse[i] < 0;
		}
		m_lambda_max = dir.dot(to - from);
	}
	bool process(const btBroadphaseProxy *proxy) override
	{
		// Only the bounds are known to be crossed, and the order is that of the tree, not of
		// distance. The caller still has to run the exact test on each candidate.
		out.push_back(proxy->m_clientObject);
		return true;
	}
	std::vector<const void *> &out;
};
} // namespace

PhysicsSystem::PhysicsSystem(World &world) : world(world), bullet(std::make_unique<Bullet>())
{
	bullet->world.setGravity(ToBullet(gravity));
	// The probe keeps this one shape for life; SphereCastAll only changes its radius before use.
	bullet->probe.setCollisionShape(&bullet->probeShape);
}

PhysicsSystem::~PhysicsSystem()
{
	// Normally empty by now: the world tells us of every component first.
	while(!colliders.empty())
		Remove(*colliders.back());
	// With the colliders gone, Leave has cleared the driven pointer of the bodies, so this only
	// empties the list.
	while(!bodies.empty())
		Remove(*bodies.back());
}

void PhysicsSystem::SetGravity(const glm::vec3 &value)
{
	gravity = value;
	bullet->world.setGravity(ToBullet(value));
}

uint32_t PhysicsSystem::LayerMask(std::initializer_list<const char *> layerNames) const
{
	uint32_t mask = 0;
	for(const char *name : layerNames)
	{
		// Layers 2 and 5 make 4 + 32 = 36. An unknown name is logged and skipped, so the other
		// names still count.
		const int index = world.LayerIndex(name);
		if(index < 0 || index >= 32)
			Log::Error(std::string("Unknown layer in a layer mask: ") + name);
		else
			mask |= 1u << index;
	}
	return mask;
}

// -----------------------------------------------------------------------------
// [SECTION] Registration
// -----------------------------------------------------------------------------

void PhysicsSystem::Add(Collider &collider)
{
	if(collider.system == this)
		return;
	// Nothing enters the Bullet world yet. The collider stays out until the next Sync, which finds
	// its body and builds its shape.
	collider.system = this;
	colliders.push_back(&collider);
}

void PhysicsSystem::Remove(Collider &collider)
{
	if(collider.system != this)
		return;
	// Must come before the collider is forgotten: the Bullet world holds a raw pointer to the
	// object that the collider owns.
	Leave(collider);
	std::erase(colliders, &collider);
	collider.system = nullptr;
}

void PhysicsSystem::Add(Rigidbody &body)
{
	if(body.system == this)
		return;
	body.system = this;
	bodies.push_back(&body);
}

void PhysicsSystem::Remove(Rigidbody &body)
{
	if(body.system != this)
		return;
	// Its collider becomes static at the next sync.
	if(body.driven)
		Leave(*body.driven);
	std::erase(bodies, &body);
	body.system = nullptr;
}

void PhysicsSystem::OnComponentDestroyed(Component &component)
{
	// The casts need the component's derived part to be alive still, so this has to be called
	// before its destructor has reached the base class.
	if(auto *c = dynamic_cast<Collider *>(&component))
		Remove(*c);
	else if(auto *b = dynamic_cast<Rigidbody *>(&component))
		Remove(*b);
}

// -----------------------------------------------------------------------------
// [SECTION] Keeping colliders in step
// -----------------------------------------------------------------------------

void PhysicsSystem::Sync()
{
	// Registration order decides which collider of an object gets its body: the first to be synced
	// claims it through the driven pointer.
	for(Collider *c : colliders)
		SyncCollider(*c);
}

// The registered, enabled body on the collider's object; null when there is
// none. leftOut is set when that body already moves another collider.
Rigidbody *PhysicsSystem::BodyFor(Collider &collider, bool &leftOut)
{
	leftOut = false;
	const SceneObject *object = &collider.Object();
	for(Rigidbody *body : bodies)
	{
		if(&body->Object() != object || !body->IsActiveAndEnabled())
			continue;
		// Leave clears driven, so once the first collider is disabled or removed, another on the
		// same object can take the body over at its next sync.
		if(body->driven && body->driven != &collider)
		{
			leftOut = true;
			return nullptr;
		}
		return body;
	}
	return nullptr;
}

void PhysicsSystem::SyncCollider(Collider &c)
{
	using Mode = Collider::Mode;
	const bool takesPart = c.IsActiveAndEnabled();
	bool leftOut = false;
	Rigidbody *body = takesPart ? BodyFor(c, leftOut) : nullptr;
	if(leftOut)
		c.ReportOnce("Collider left out: a Rigidbody moves only the first collider of its object");

	const SceneObject &object = c.Object();
	Collider::Placement now;
	if(takesPart)
	{
		now.position = object.Position();
		now.rotation = object.Rotation();
		now.scale = object.LossyScale();
	}
	Collider::ShapeChange change = takesPart ? c.CheckShape(now.scale) : Collider::ShapeChange::None;
	// A replaced shape may free the old one, which the world would still be using, so the collider
	// leaves first. Its mode is then Out, and the comparison of modes below brings it back with
	// the new shape. A resized shape is changed in place and stays in the world.
	if(change == Collider::ShapeChange::Replaced)
	{
		Leave(c);
		c.UpdateShape(now.scale);
	}
	else if(change == Collider::ShapeChange::Resized)
		c.UpdateShape(now.scale);

	// A missing shape, such as that of a mesh without usable triangles, keeps the collider out
	// just as being disabled does.
	Mode want = !takesPart || leftOut || !c.shape ? Mode::Out : body ? Mode::Body : Mode::Static;
	// The second test catches a collider that stays in Body mode but now belongs to a different
	// Rigidbody.
	if(want != c.mode || (want == Mode::Body && c.body != body))
	{
		Leave(c);
		if(want != Mode::Out)
			Enter(c, body, now);
		return;
	}
	if(want == Mode::Out)
		return;

	btCollisionObject *o = c.bulletObject.get();
	const int flags = o->getCollisionFlags();
	const int wantFlags = c.isTrigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
									  : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
	if(flags != wantFlags)
		o->setCollisionFlags(wantFlags);

	if(want == Mode::Body)
	{
		// The settings are compared as a whole, because applying them takes the body out of the
		// world and back. A resize alone needs only new mass properties, since inertia depends on
		// the shape.
		if(DesiredSettings(c, *body) != body->applied)
			ApplyBodySettings(c, *body, true);
		else if(change == Collider::ShapeChange::Resized)
			UpdateMass(c, *body);
		auto *rb = btRigidBody::upcast(o);
		// velocityWritten is the value last exchanged with Bullet, so a difference means that code
		// set the velocity since then. The body is woken, as a sleeping one would ignore the new
		// value.
		if(!body->applied.kinematic && body->velocity != body->velocityWritten)
		{
			rb->setLinearVelocity(ToBullet(body->velocity));
			rb->activate(true);
			body->velocityWritten = body->velocity;
		}
	}
	const bool moved =
		now.position != c.placement.position || now.rotation != c.placement.rotation || now.scale != c.placement.scale;
	// A resize without a move still needs Place, because the bounds and the scaled centre have
	// changed.
	if(moved || change == Collider::ShapeChange::Resized)
		Place(c, now, false);
}

Rigidbody::Settings PhysicsSystem::DesiredSettings(const Collider &c, Rigidbody &body) const
{
	// Unusable values are replaced here, so that they compare equal from one sync to the next.
	auto usable = [](float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; };
	Rigidbody::Settings s;
	s.mass = usable(body.mass, 1.f);
	s.useGravity = body.useGravity;
	s.kinematic = body.isKinematic || c.Concave();
	s.drag = usable(body.drag, 0.f);
	s.angularDrag = usable(body.angularDrag, 0.f);
	return s;
}

void PhysicsSystem::Enter(Collider &c, Rigidbody *body, const Collider::Placement &now)
{
	btCollisionObject *o = c.bulletObject.get();
	if(body)
	{
		// The Bullet object from an earlier stay is used again if it is of the right kind. Only a
		// change between static and body makes a new one.
		if(!o || !btRigidBody::upcast(o))
		{
			// The mass of 1 is a placeholder that UpdateMass replaces before the body enters the
			// world.
			btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, c.shape.get());
			c.bulletObject = std::make_unique<btRigidBody>(info);
			o = c.bulletObject.get();
		}
		c.body = body;
		body->driven = &c;
		c.mode = Collider::Mode::Body;
	}
	else
	{
		if(!o || btRigidBody::upcast(o))
		{
			c.bulletObject = std::make_unique<btCollisionObject>();
			o = c.bulletObject.get();
		}
		c.mode = Collider::Mode::Static;
	}
	o->setCollisionShape(c.shape.get());
	o->setUserPointer(&c);
	o->setRestitution(c.bounciness);
	// A reused object still carries the flags of its last stay, so the ones decided here are
	// cleared first.
	int flags = o->getCollisionFlags() &
		~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
			btCollisionObject::CF_NO_CONTACT_RESPONSE);
	if(c.isTrigger)
		flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
	if(!body)
		flags |= btCollisionObject::CF_STATIC_OBJECT;
	o->setCollisionFlags(flags);
	// Placed before it is added, so that the world computes its bounds at the right spot. As a
	// teleport it also resets the interpolation transform, so a kinematic body does not gain speed
	// from its old position.
	Place(c, now, true);

	if(body)
	{
		auto *rb = btRigidBody::upcast(o);
		// Has to precede addRigidBody, which reads the static and kinematic flags to choose the
		// collision group and the gravity flag to decide whether to set world gravity.
		ApplyBodySettings(c, *body, false);
		rb->setLinearVelocity(body->applied.kinematic ? btVector3(0, 0, 0) : ToBullet(body->velocity));
		rb->setAngularVelocity(btVector3(0, 0, 0));
		body->velocityWritten = body->velocity;
		bullet->world.addRigidBody(rb);
		// Step skips the simulation while this is zero. Leave takes it down again; the removal and
		// return inside ApplyBodySettings leaves it unchanged.
		++bodiesInWorld;
	}
	else
		bullet->world.addCollisionObject(o, btBroadphaseProxy::StaticFilter,
			btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

void PhysicsSystem::Leave(Collider &c)
{
	// Makes a second call harmless. The Bullet object and the shape are kept, ready for the next
	// Enter.
	if(c.mode == Collider::Mode::Out)
		return;
	btCollisionObject *o = c.bulletObject.get();
	if(c.mode == Collider::Mode::Body)
	{
		bullet->world.removeRigidBody(btRigidBody::upcast(o));
		--bodiesInWorld;
		if(c.body && c.body->driven == &c)
			c.body->driven = nullptr;
		c.body = nullptr;
	}
	else
		bullet->world.removeCollisionObject(o);
	c.mode = Collider::Mode::Out;
	// Otherwise a later contact report could use the speed from before the collider left.
	c.stepStartVelocity = glm::vec3(0.f);
}

void PhysicsSystem::ApplyBodySettings(Collider &c, Rigidbody &body, bool inWorld)
{
	auto *rb = btRigidBody::upcast(c.bulletObject.get());
	Rigidbody::Settings s = DesiredSettings(c, body);
	// The flag is shared with the mass warning below, so a body logs at most one of the two, once.
	if(s.kinematic && !body.isKinematic && !body.reported)
	{
		body.reported = true;
		c.Report("MeshCollider on a non-kinematic Rigidbody: the body moves as if kinematic");
	}
	if(!s.kinematic && !(std::isfinite(body.mass) && body.mass > 0) && !body.reported)
	{
		body.reported = true;
		c.Report("Rigidbody mass must be above zero; 1 is used");
	}
	// Stored before the calls below, since UpdateMass reads the mass and the kinematic state from
	// applied.
	body.applied = s;

	// The world sorts a body into its collision group when it is added, so a switch between
	// kinematic and dynamic only takes hold by removing and adding it again.
	if(inWorld)
		bullet->world.removeRigidBody(rb);
	int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
	if(s.kinematic)
		flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
	rb->setCollisionFlags(flags);
	// Comes before setGravity, which turns the acceleration into a force using the mass set here.
	UpdateMass(c, body);
	rb->setDamping(DampingFor(s.drag), DampingFor(s.angularDrag));
	if(s.useGravity)
	{
		rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
		rb->setGravity(ToBullet(gravity));
	}
	else
	{
		// Zero gravity alone would not last: without this flag the world writes its own gravity
		// into the body when it is added.
		rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
		rb->setGravity(btVector3(0, 0, 0));
	}
	// Bullet does not derive a velocity for a sleeping kinematic body, so this one may never
	// sleep. The way back needs the forced call too, because the ordinary one does not leave the
	// DISABLE_DEACTIVATION state.
	if(s.kinematic)
		rb->forceActivationState(DISABLE_DEACTIVATION);
	else
	{
		rb->forceActivationState(ACTIVE_TAG);
		rb->activate(true);
	}
	if(inWorld)
		bullet->world.addRigidBody(rb);
}

void PhysicsSystem::UpdateMass(Collider &c, Rigidbody &body)
{
	auto *rb = btRigidBody::upcast(c.bulletObject.get());
	if(body.applied.kinematic)
	{
		// Zero mass means an inverse mass of zero, so contacts cannot push the body. It is moved
		// by its object and not by the solver, so it needs no sweep either.
		rb->setMassProps(0, btVector3(0, 0, 0));
		rb->setCcdMotionThreshold(0);
	}
	else
	{
		btVector3 inertia(0, 0, 0);
		c.shape->calculateLocalInertia(body.applied.mass, inertia);
		rb->setMassProps(body.applied.mass, inertia);
		// Fast small bodies are swept so that they do not pass through thin colliders.
		btTransform identity;
		identity.setIdentity();
		btVector3 lo, hi;
		c.shape->getAabb(identity, lo, hi);
		const btVector3 extent = (hi - lo) * btScalar(0.5);
		const btScalar smallest = std::min({extent.x(), extent.y(), extent.z()});
		// Sweeping starts once a step moves the body further than its smallest half extent. A box
		// of 1 × 0.2 × 1 gives about 0.1, with a swept sphere of about 0.09 that stays inside the
		// shape.
		rb->setCcdMotionThreshold(smallest);
		rb->setCcdSweptSphereRadius(smallest * btScalar(0.9));
	}
	// setMassProps sets only the local inertia; this turns it into world space for the current
	// rotation.
	rb->updateInertiaTensor();
}

void PhysicsSystem::Place(Collider &c, const Collider::Placement &now, bool teleport)
{
	btCollisionObject *o = c.bulletObject.get();
	const btTransform t = ShapeTransform(now.position, now.rotation, now.scale, c.ShapeCenter());
	o->setWorldTransform(t);
	if(auto *rb = btRigidBody::upcast(o))
	{
		// A kinematic body keeps its previous interpolation transform, from
		// which the step derives its velocity; anything else jumps.
		if(teleport || !(c.body && c.body->applied.kinematic))
			rb->setInterpolationWorldTransform(t);
		rb->activate(true);
		// Read back from the transform rather than copied from the placement, so that the values
		// have been through the same conversion as those WriteBack compares them with. A body that
		// has not moved then compares exactly equal.
		c.bodyOrigin = FromBullet(t.getOrigin());
		c.bodyRotation = FromBullet(t.getRotation());
	}
	// During Enter the mode is already set but the object has no broadphase handle yet. For one in
	// the world the bounds are refreshed at once, so that a query before the next step finds it.
	if(c.mode != Collider::Mode::Out && o->getBroadphaseHandle())
		bullet->world.updateSingleAabb(o);
	c.placement = now;
}

// -----------------------------------------------------------------------------
// [SECTION] Queries
// -----------------------------------------------------------------------------

float PhysicsSystem::Reach(const glm::vec3 &origin, float radius) const
{
	btVector3 lo, hi;
	bullet->broadphase.getBroadphaseAabb(lo, hi);
	const glm::vec3 center = FromBullet((lo + hi) * btScalar(0.5));
	const glm::vec3 half = FromBullet((hi - lo) * btScalar(0.5));
	// No point of the world's bounds is further away than the distance to their centre plus half
	// their diagonal. From (30, 0, 0), with bounds from -10 to 10 on each axis, that is 30 + 17.3
	// + 1 = 48.3. This lets callers pass an infinite distance without an infinite end point.
	return glm::length(origin - center) + glm::length(half) + radius + 1.f;
}

std::optional<RaycastHit> PhysicsSystem::Raycast(const glm::vec3 &origin, const glm::vec3 &direction, float maxDistance,
	uint32_t layerMask)
{
	const float length = glm::length(direction);
	// The negated test also rejects a NaN length.
	if(!(length > 0) || !Finite(direction) || !Finite(origin))
	{
		Log::Error("Raycast needs a finite origin and a direction that is not zero");
		return std::nullopt;
	}
	if(!(maxDistance > 0))
		return std::nullopt;
	// Brings in moves made by code since the last step, so that the ray meets the objects where
	// they stand now.
	Sync();
	const Ray ray{origin, direction / length};
	float reach = std::min(maxDistance, Reach(origin, 0));
	const btVector3 from = ToBullet(origin);
	const btVector3 to = ToBullet(origin + ray.direction * reach);
	candidates.clear();
	CandidateCollector collector(candidates, from, to);
	bullet->broadphase.rayTest(from, to, collector);

	std::optional<RaycastHit> best;
	RaycastHit hit;
	for(const void *candidate : candidates)
	{
		Collider *c = ColliderOf(static_cast<const btCollisionObject *>(candidate));
		if(!c || !(layerMask & LayerBit(c->Layer())))
			continue;
		hit = RaycastHit{};
		if(c->RayTest(ray, reach, c->placement, hit))
		{
			hit.collider = c;
			// Later candidates must beat this distance, so the last hit accepted is the nearest,
			// whatever order the tree gave them in.
			reach = hit.distance;
			best = hit;
		}
	}
	return best;
}

std::optional<RaycastHit> PhysicsSystem::Raycast(const Ray &ray, float maxDistance, uint32_t layerMask)
{
	return Raycast(ray.origin, ray.direction, maxDistance, layerMask);
}

namespace {
// The hit on this collider among hits[first, last), or null.
RaycastHit *FindHit(std::vector<RaycastHit> &hits, size_t first, size_t last, const Collider *c)
{
	for(size_t i = first; i < last && i < hits.size(); ++i)
		if(hits[i].collider.RawId() == c->Id())
			return &hits[i];
	return nullptr;
}

// A stable sort, nearest first, that needs no buffer (the lists are short).
void SortByDistance(std::vector<RaycastHit> &hits)
{
	// The strict comparison leaves equal distances in their order, which SphereCastAll relies on
	// for its overlaps.
	for(size_t i = 1; i < hits.size(); ++i)
		for(size_t j = i; j > 0 && hits[j].distance < hits[j - 1].distance; --j)
			std::swap(hits[j], hits[j - 1]);
}

// Colliders the probe sphere overlaps where it stands, each with its deepest
// contact. While collecting, distance holds the (negative) separation.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
	OverlapCollector(const btCollisionObject *probe, uint32_t mask, std::vector<RaycastHit> &out)
		: probe(probe), mask(mask), out(out)
	{}
	bool needsCollision(btBroadphaseProxy *proxy) const override
	{
		// Colliders that answer overlaps themselves are left out here and asked later through
		// SphereOverlap, so that none is tested both ways.
		if(proxy->m_clientObject == probe || !InMask(proxy, mask))
			return false;
		return !ColliderOf(static_cast<const btCollisionObject *>(proxy->m_clientObject))->OwnSphereOverlaps();
	}
	btScalar addSingleResult(btManifoldPoint &cp, const btCollisionObjectWrapper *a, int, int indexA,
		const btCollisionObjectWrapper *b, int, int indexB) override
	{
		// Bullet also reports points that are close but still apart; only touching or overlapping
		// ones count.
		if(cp.getDistance() > 0)
			return 0;
		const bool probeFirst = a->getCollisionObject() == probe;
		Collider *c = ColliderOf((probeFirst ? b : a)->getCollisionObject());
		if(!c)
			return 0;
		RaycastHit *h = FindHit(out, 0, out.size(), c);
		// Distances are negative here, so a contact at -0.3 replaces one at -0.1 and the reverse
		// is dropped.
		if(h && h->distance <= cp.getDistance())
			return 0;
		if(!h)
		{
			out.emplace_back();
			h = &out.back();
			h->collider = c;
		}
		// Bullet's normal points from the second object towards the first.
		h->point = FromBullet(probeFirst ? cp.m_positionWorldOnB : cp.m_positionWorldOnA);
		h->normal = FromBullet((probeFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB).normalized());
		h->distance = cp.getDistance();
		h->triangleIndex = probeFirst ? indexB : indexA;
		return 0;
	}
	const btCollisionObject *probe;
	uint32_t mask;
	std::vector<RaycastHit> &out;
};

// Collects the objects whose bounds lie near a box.
struct BoxCollector : btBroadphaseAabbCallback {
	explicit BoxCollector(std::vector<const void *> &out) : out(out) {}
	bool process(const btBroadphaseProxy *proxy) override
	{
		out.push_back(proxy->m_clientObject);
		return true;
	}
	std::vector<const void *> &out;
};
} // namespace

size_t PhysicsSystem::SphereCastAll(const glm::vec3 &origin, float radius, const glm::vec3 &direction,
	float maxDistance, uint32_t layerMask, std::vector<RaycastHit> &out)
{
	// Cleared before the checks, so a refused call leaves no old hits behind.
	out.clear();
	const float length = glm::length(direction);
	if(!(length > 0) || !Finite(direction) || !Finite(origin) || !(radius >= 0) || !std::isfinite(radius))
	{
		Log::Error("SphereCastAll needs a finite origin, a radius of zero or more and a direction that is not zero");
		return 0;
	}
	// Zero is allowed, unlike in Raycast: it asks only for what the sphere overlaps where it
	// stands.
	if(!(maxDistance >= 0))
		return 0;
	Sync();
	const glm::vec3 dir = direction / length;
	bullet->probeShape.setUnscaledRadius(radius);

	// Overlaps at the start: Bullet's contact test, and the colliders that
	// answer for themselves among those near the sweep.
	btTransform start;
	start.setIdentity();
	start.setOrigin(ToBullet(origin));
	bullet->probe.setWorldTransform(start);
	OverlapCollector overlaps(&bullet->probe, layerMask, out);
	bullet->world.contactTest(&bullet->probe, overlaps);

	const float reach = std::min(maxDistance, Reach(origin, radius));
	const btVector3 grow(radius, radius, radius);
	candidates.clear();
	if(reach > 0)
	{
		const btVector3 from = ToBullet(origin);
		const btVector3 to = ToBullet(origin + dir * reach);
		CandidateCollector collector(candidates, from, to);
		// Widening the bounds by the radius turns the thin ray into a box sweep that contains the
		// sphere's path.
		bullet->broadphase.rayTest(from, to, collector, -grow, grow);
	}
	else
	{
		// With no length there is no ray direction, so the candidates come from the box around the
		// sphere.
		BoxCollector collector(candidates);
		bullet->broadphase.aabbTest(ToBullet(origin) - grow, ToBullet(origin) + grow, collector);
	}
	RaycastHit hit;
	for(const void *candidate : candidates)
	{
		Collider *c = ColliderOf(static_cast<const btCollisionObject *>(candidate));
		if(!c || !c->OwnSphereOverlaps() || !(layerMask & LayerBit(c->Layer())) || FindHit(out, 0, out.size(), c))
			continue;
		hit = RaycastHit{};
		if(c->SphereOverlap(origin, radius, hit))
		{
			hit.collider = c;
			out.push_back(hit);
		}
	}
	SortByDistance(out); // deepest overlap first
	// The depth has done its work in the sort above; a collider touched at the start is reported
	// at distance zero.
	for(RaycastHit &h : out)
		h.distance = 0;

	// First touches along the way.
	const Ray ray{origin, dir};
	if(reach > 0)
		for(const void *candidate : candidates)
		{
			Collider *c = ColliderOf(static_cast<const btCollisionObject *>(candidate));
			// A collider already overlapped at the start is not swept as well, so it appears once
			// in the result.
			if(!c || !(layerMask & LayerBit(c->Layer())) || FindHit(out, 0, out.size(), c))
				continue;
			hit = RaycastHit{};
			if(c->SphereSweep(ray, radius, reach, hit))
			{
				hit.collider = c;
				out.push_back(hit);
			}
		}

	for(RaycastHit &h : out)
		if(Collider *c = h.collider.Get())
		{
			const int triangle = h.triangleIndex;
			// The raw index goes in as an argument while the field restarts at -1, which remains
			// if the collider does not fill it in.
			h.triangleIndex = -1;
			c->DescribeSurface(h, triangle);
		}
	// The overlaps, now tied at zero, stay ahead of hits further on and keep their order from
	// deepest to shallowest.
	SortByDistance(out);
	return out.size();
}

std::vector<RaycastHit> PhysicsSystem::SphereCastAll(const glm::vec3 &origin, float radius, const glm::vec3 &direction,
	float maxDistance, uint32_t layerMask)
{
	std::vector<RaycastHit> hits;
	SphereCastAll(origin, radius, direction, maxDistance, layerMask, hits);
	return hits;
}

std::vector<RaycastHit> PhysicsSystem::SphereCastAll(const Ray &ray, float radius, float maxDistance,
	uint32_t layerMask)
{
	return SphereCastAll(ray.origin, radius, ray.direction, maxDistance, layerMask);
}

// -----------------------------------------------------------------------------
// [SECTION] Simulation
// -----------------------------------------------------------------------------

void PhysicsSystem::Tick(FramePhase phase)
{
	if(phase != FramePhase::Physics)
		return;
	accumulator += world.DeltaTime();
	// The small allowance keeps rounding in the sum from putting off a step that is due. The
	// accumulator may end slightly below zero, which the next frame makes up.
	for(int steps = 0; accumulator >= FixedStep * (1 - 1e-4); ++steps)
	{
		if(steps == MaxStepsPerFrame)
		{
			// After a long frame the backlog of whole steps is dropped and only the remainder
			// kept: with a step of 0.02, 0.05 left over becomes 0.01. Otherwise slow frames would
			// ask for ever more steps.
			accumulator = std::fmod(accumulator, static_cast<double>(FixedStep));
			break;
		}
		Step();
		accumulator -= FixedStep;
	}
}

void PhysicsSystem::Step()
{
	Sync();
	++stepCount;
	if(bodiesInWorld == 0)
	{
		// Static colliders never touch each other.
		previousKeys.clear();
		return;
	}
	for(Collider *c : colliders)
	{
		auto *rb = c->mode == Collider::Mode::Body ? btRigidBody::upcast(c->bulletObject.get()) : nullptr;
		// Taken before the solver changes the velocities, so that Report can tell how fast the two
		// met.
		c->stepStartVelocity = rb ? FromBullet(rb->getLinearVelocity()) : glm::vec3(0.f);
	}
	// Zero substeps makes Bullet advance once by exactly this time; Tick already does the
	// splitting into fixed steps.
	bullet->world.stepSimulation(FixedStep, 0, FixedStep);
	// Objects are moved before the reports, so listeners read the positions of this step.
	WriteBack();
	GatherContacts();
	ReportContacts();
}

void PhysicsSystem::WriteBack()
{
	for(Collider *c : colliders)
	{
		// A kinematic body follows its object, so nothing is written in the other direction.
		if(c->mode != Collider::Mode::Body || !c->body || c->body->applied.kinematic)
			continue;
		auto *rb = btRigidBody::upcast(c->bulletObject.get());
		Rigidbody &body = *c->body;
		body.velocity = FromBullet(rb->getLinearVelocity());
		body.velocityWritten = body.velocity;
		const btTransform &t = rb->getWorldTransform();
		const glm::vec3 origin = FromBullet(t.getOrigin());
		const glm::quat rotation = FromBullet(t.getRotation());
		if(origin == c->bodyOrigin && rotation == c->bodyRotation)
			continue; // at rest: leave the object (and its changed flag) alone
		c->bodyOrigin = origin;
		c->bodyRotation = rotation;
		SceneObject &object = c->Object();
		const glm::vec3 scale = object.LossyScale();
		object.SetRotation(rotation);
		// The reverse of ShapeTransform: Bullet tracks the shape's centre, so the turned and
		// scaled offset is taken off to find the object's position.
		object.SetPosition(origin - rotation * (scale * c->ShapeCenter()));
		// What the object now reads, so that the next sync sees no move by code.
		c->placement.position = object.Position();
		c->placement.rotation = object.Rotation();
		c->placement.scale = object.LossyScale();
		// Bullet refreshed the bounds before it moved the body, so queries made before the next
		// step need them brought up to date.
		bullet->world.updateSingleAabb(rb);
	}
}

// -----------------------------------------------------------------------------
// [SECTION] Contact reports
// -----------------------------------------------------------------------------

void PhysicsSystem::GatherContacts()
{
	contacts.clear();
	pairs.clear();
	const int manifolds = bullet->dispatcher.getNumManifolds();
	for(int i = 0; i < manifolds; ++i)
	{
		const btPersistentManifold *m = bullet->dispatcher.getManifoldByIndexInternal(i);
		Collider *a = ColliderOf(m->getBody0());
		Collider *b = ColliderOf(m->getBody1());
		if(!a || !b || a->isTrigger || b->isTrigger)
			continue;
		PairRecord pair{a->Id(), b->Id(), PairKey(a->Id(), b->Id()), contacts.size(), 0, true};
		for(int j = 0; j < m->getNumContacts(); ++j)
		{
			const btManifoldPoint &p = m->getContactPoint(j);
			if(p.getDistance() > ContactTolerance)
				continue;
			contacts.push_back({FromBullet(p.m_positionWorldOnA), FromBullet(p.m_positionWorldOnB),
				FromBullet(p.m_normalWorldOnB), p.getDistance()});
			++pair.count;
		}
		// A manifold can exist for two objects whose bounds merely overlap, so one without a near
		// contact is no touch.
		if(pair.count == 0)
			continue;
		for(const btCollisionObject *o : {m->getBody0(), m->getBody1()})
			if(!o->isStaticObject() && o->getActivationState() != ISLAND_SLEEPING)
				pair.resting = false;
		pairs.push_back(pair);
	}
	// Brings the records of one pair together and makes the list of keys come out sorted, as the
	// binary search in ReportContacts requires.
	std::sort(pairs.begin(), pairs.end(), [](const PairRecord &x, const PairRecord &y) { return x.key < y.key; });
}

void PhysicsSystem::ReportContacts()
{
	currentKeys.clear();
	for(size_t i = 0; i < pairs.size();)
	{
		// Records with one key (a pair with more than one manifold) make one report.
		size_t end = i + 1;
		while(end < pairs.size() && pairs[end].key == pairs[i].key)
			++end;
		const uint64_t key = pairs[i].key;
		// Recorded even when a sleeping pair gets no report, so that on waking it continues rather
		// than begins again.
		currentKeys.push_back(key);
		const bool begin = !std::binary_search(previousKeys.begin(), previousKeys.end(), key);
		bool resting = true;
		for(size_t k = i; k < end; ++k)
			resting = resting && pairs[k].resting;
		if(begin || !resting)
		{
			// Each side hears of it; a listener of the first may destroy either.
			const ObjectId a = pairs[i].first, b = pairs[i].second;
			Collider *first = Ref<Collider>::FromId(a).Get();
			Collider *second = Ref<Collider>::FromId(b).Get();
			if(first && second)
				Report(*first, *second, i, end, begin);
			first = Ref<Collider>::FromId(a).Get();
			second = Ref<Collider>::FromId(b).Get();
			if(first && second)
				Report(*second, *first, i, end, begin);
		}
		i = end;
	}
	// This step's keys become the ones to compare with next time, and the old buffer is used
	// again.
	previousKeys.swap(currentKeys);
}

void PhysicsSystem::Report(Collider &receiver, Collider &other, size_t from, size_t to, bool begin)
{
	report.collider = &other;
	report.rigidbody = other.mode == Collider::Mode::Body ? other.body : nullptr;
	report.thisCollider = &receiver;
	// The other's velocity as seen from the receiver: one falling at (0, -5, 0) onto a static
	// collider gets (0, 5, 0).
	report.relativeVelocity = other.stepStartVelocity - receiver.stepStartVelocity;
	// The report is one shared object, filled anew for each receiver, so a listener that wants the
	// contacts later must copy them.
	report.contacts.clear();
	for(size_t k = from; k < to; ++k)
	{
		const PairRecord &pair = pairs[k];
		// Decided for each record, since merged manifolds may name the two colliders in opposite
		// order. The point is then on the other's surface and the normal points towards the
		// receiver.
		const bool receiverFirst = pair.first == receiver.Id();
		for(size_t n = pair.begin; n < pair.begin + pair.count; ++n)
		{
			const ContactRecord &c = contacts[n];
			ContactPoint p;
			p.point = receiverFirst ? c.pointOnSecond : c.pointOnFirst;
			p.normal = receiverFirst ? c.normalOnSecond : -c.normalOnSecond;
			p.separation = c.distance;
			report.contacts.push_back(p);
		}
	}
	SceneObject &object = receiver.Object();
	// Walks by index and reads the size anew each time, because a listener may add or remove
	// components and so invalidate an iterator.
	for(size_t i = 0; i < object.Components().size() && !object.IsDestroyed(); ++i)
	{
		Component *component = object.Components()[i].get();
		auto *listener = dynamic_cast<CollisionListener *>(component);
		if(!listener || !component->IsActiveAndEnabled())
			continue;
		if(begin)
			world.Guarded("OnCollisionBegin", component, [&] { listener->OnCollisionBegin(report); });
		else
			world.Guarded("OnCollisionContinue", component, [&] { listener->OnCollisionContinue(report); });
	}
}

} // namespace eng
