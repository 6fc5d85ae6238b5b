/*
 * Checks the physics component types in the registry, then colliders made by cloning. The first
 * test looks types up by name and compares their fields and factories; the second aims rays at a
 * clone so that a hit or a miss reveals its size, offset and layer.
 */
#include "engine/physics/PhysicsFixture.h"

#include "engine/content/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> FieldNames(const eng::TypeInfo &type)
{
	std::vector<std::string> names;
	// Order counts in the comparison: the expected lists put the fields inherited from Collider
	// before a type's own.
	for(const eng::FieldInfo *f : type.AllFields())
		names.push_back(f->name);
	return names;
}

TEST(PhysicsTypesTest, RegistrationOffersEveryTypeWithItsFields)
{
	eng::RegisterPhysicsTypes();
	eng::RegisterPhysicsTypes(); // twice is harmless
	struct Case {
		const char *name;
		bool creatable;
		std::vector<std::string> fields;
	} cases[] = {
		{"Collider", false, {"isTrigger", "bounciness"}},
		{"BoxCollider", true, {"isTrigger", "bounciness", "center", "size"}},
		{"SphereCollider", true, {"isTrigger", "bounciness", "center", "radius"}},
		{"MeshCollider", true, {"isTrigger", "bounciness", "sharedMesh"}},
		{"Rigidbody", true, {"mass", "useGravity", "isKinematic", "velocity", "drag", "angularDrag"}},
	};
	for(const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		const eng::TypeInfo *type = eng::TypeRegistry::Find(c.name);
		ASSERT_NE(type, nullptr);
		EXPECT_EQ(static_cast<bool>(type->create), c.creatable);
		EXPECT_EQ(FieldNames(*type), c.fields);
		if(c.creatable)
		{
			// Compared by address: a created object must report the very TypeInfo the registry
			// holds, not an equal copy.
			EXPECT_EQ(&type->create()->GetTypeInfo(), type);
		}
	}
	EXPECT_TRUE(eng::BoxCollider::StaticTypeInfo().IsA(eng::Collider::StaticTypeInfo()));
}

class ClonedColliderTest : public physics_test::PhysicsFixture {};

// Tiles are clones of a template: the clone's collider must carry the template's values.
TEST_F(ClonedColliderTest, ClonesOfATemplateTakePartWithItsFieldValues)
{
	eng::BoxCollider &box = Box("Tile", {0, 0, 0}, {2, 1, 1}, world.LayerIndex("Item"));
	box.center = {0, 0, 1};
	box.isTrigger = true;
	world.MakeTemplate(box.Object());
	// The box itself would lie on this ray, so a miss shows that a template takes no part in
	// physics.
	EXPECT_FALSE(Physics().Raycast({0, 0, -5}, {0, 0, 1}, eng::PhysicsSystem::Infinity, eng::PhysicsSystem::AllLayers));

	eng::SceneObject &clone = world.Instantiate(box.Object());
	clone.SetPosition({5, 0, 0});
	const uint32_t item = Physics().LayerMask({"Item"});
	// The clone's box spans x 4 to 6 and z 0.5 to 1.5: x = 5.9 hits after 5.5, x = 6.1 misses.
	auto hit = Physics().Raycast({5.9f, 0, -5}, {0, 0, 1}, eng::PhysicsSystem::Infinity, item);
	ASSERT_TRUE(hit);
	EXPECT_EQ(&hit->collider->Object(), &clone);
	EXPECT_NEAR(hit->distance, 5.5f, 1e-5f);
	EXPECT_TRUE(hit->collider->isTrigger);
	EXPECT_FALSE(Physics().Raycast({6.1f, 0, -5}, {0, 0, 1}, eng::PhysicsSystem::Infinity, item));
}

} // namespace
