// A small world with the physics system and helpers that place colliders,
// shared by the physics tests.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>

namespace physics_test {

inline ::testing::AssertionResult Near(const glm::vec3 &actual, const glm::vec3 &expected, float tolerance)
{
	if(glm::all(glm::lessThanEqual(glm::abs(actual - expected), glm::vec3(tolerance))))
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z
										 << ") is not within " << tolerance << " of (" << expected.x << ", "
										 << expected.y << ", " << expected.z << ")";
}

inline ::testing::AssertionResult Near(const glm::vec2 &actual, const glm::vec2 &expected, float tolerance)
{
	return Near(glm::vec3(actual, 0.f), glm::vec3(expected, 0.f), tolerance);
}

class PhysicsFixture : public ::testing::Test {
protected:
	eng::PhysicsSystem &Physics() { return world.System<eng::PhysicsSystem>(); }

	eng::BoxCollider &Box(const std::string &name, const glm::vec3 &position, const glm::vec3 &size = glm::vec3(1.f),
		int layer = 0, eng::SceneObject *parent = nullptr)
	{
		eng::SceneObject &o = world.CreateObject(name, parent);
		o.SetLayer(layer);
		o.SetPosition(position);
		auto *box = o.AddComponent<eng::BoxCollider>();
		box->size = size;
		return *box;
	}

	eng::SphereCollider &Sphere(const std::string &name, const glm::vec3 &position, float radius)
	{
		eng::SceneObject &o = world.CreateObject(name);
		o.SetPosition(position);
		auto *sphere = o.AddComponent<eng::SphereCollider>();
		sphere->radius = radius;
		return *sphere;
	}

	// The name of the object whose collider the ray hits first, or "" for none.
	std::string HitName(const glm::vec3 &origin, const glm::vec3 &direction,
		float maxDistance = eng::PhysicsSystem::Infinity, uint32_t mask = eng::PhysicsSystem::DefaultRaycastLayers)
	{
		auto hit = Physics().Raycast(origin, direction, maxDistance, mask);
		return hit && hit->collider ? hit->collider->Object().Name() : "";
	}

	eng::World world;
};

// A quad of two triangles in the x-y plane, corners at ±1, with a second UV
// set that is not an affine map of the position (so each triangle
// interpolates differently) and a first UV set that is.
inline std::shared_ptr<eng::Mesh> MakeTestQuad(float z = 0.f)
{
	auto mesh = std::make_shared<eng::Mesh>();
	mesh->vertices = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
	mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
	mesh->uv2 = {{0.1f, 0.2f}, {0.9f, 0.1f}, {0.8f, 0.7f}, {0.2f, 0.9f}};
	mesh->submeshes = {{0, 1, 2, 0, 2, 3}};
	return mesh;
}

} // namespace physics_test
