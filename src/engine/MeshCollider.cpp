/*
 * Makes a mesh into a Bullet triangle shape that rays can hit. CheckShape decides whether the mesh
 * or only the scale has changed, and UpdateShape then rebuilds everything or just rescales. Build
 * copies the mesh into Built, makes a search tree over the copy and wraps it in a scaled shape.
 * RayTest takes the triangle index from Bullet, computes the exact point from the copied vertices,
 * and passes it to DescribeSurface for texture coordinates.
 */
#include "engine/MeshCollider.h"

#include "engine/BulletMath.h"
#include "engine/SceneObject.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace eng {

// The collider's own copy of the mesh, which the Bullet shapes point into.
struct MeshCollider::Built {
	std::vector<btScalar> positions; // x, y, z per vertex
	std::vector<int> indices;        // three per triangle, every sub-mesh in turn
	std::vector<glm::vec3> vertices;
	std::vector<glm::vec2> uv, uv2; // empty, or one per vertex
	// Holds pointers into positions and indices, so neither vector may be resized once this is
	// filled.
	btTriangleIndexVertexArray array;
	// Declared after the array it reads, so it is destroyed first.
	std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

namespace {
// Bullet divides by the scale; a flat axis keeps a tiny extent instead.
glm::vec3 SafeScale(const glm::vec3 &scale)
{
	glm::vec3 s = scale;
	// The sign is kept so that a mirrored axis stays mirrored: -1e-9 becomes -1e-6, and 0 becomes
	// 1e-6.
	for(int i = 0; i < 3; ++i)
		if(std::abs(s[i]) < 1e-6f)
			s[i] = s[i] < 0 ? -1e-6f : 1e-6f;
	return s;
}

// Barycentric weights of p (in the triangle's plane) clamped onto the triangle.
glm::vec3 Barycentric(const glm::vec3 &p, const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
	const glm::vec3 v0 = b - a, v1 = c - a, v2 = p - a;
	const float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
	const float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
	const float denom = d00 * d11 - d01 * d01;
	// A triangle without area cannot be solved; corner a takes the full weight.
	if(denom == 0)
		return glm::vec3(1.f, 0.f, 0.f);
	const float v = (d11 * d20 - d01 * d21) / denom;
	const float w = (d00 * d21 - d01 * d20) / denom;
	// Rounding can put p slightly outside. Raw weights (0.5, -0.1, 0.6) become (0.5, 0, 0.6), then
	// are divided by 1.1 to add up to 1 again.
	glm::vec3 weights = glm::max(glm::vec3(1.f - v - w, v, w), glm::vec3(0.f));
	const float sum = weights.x + weights.y + weights.z;
	return sum > 0 ? weights / sum : glm::vec3(1.f, 0.f, 0.f);
}

// Keeps the index of the nearest triangle Bullet reports.
struct NearestTriangle : btCollisionWorld::ClosestRayResultCallback {
	using ClosestRayResultCallback::ClosestRayResultCallback;
	int triangle = -1;
	btScalar addSingleResult(btCollisionWorld::LocalRayResult &result, bool normalInWorldSpace) override
	{
		// Without shape info there is no triangle; RayTest treats -1 as a miss.
		triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
		return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
	}
};
} // namespace

void MeshCollider::Describe(TypeBuilder<MeshCollider> &t)
{
	t.Field("sharedMesh", &MeshCollider::sharedMesh);
}
ENG_DEFINE_COMPONENT(MeshCollider)

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider()
{
	// The shapes point into the copy: leave the world, then drop them first.
	LeaveWorld();
	shape.reset();
}

void MeshCollider::SetMesh(std::shared_ptr<Mesh> mesh)
{
	sharedMesh = std::move(mesh);
	// Forces a rebuild even when the same mesh with the same version is set again.
	rebuildRequested = true;
}

size_t MeshCollider::TriangleCount() const
{
	return built ? built->indices.size() / 3 : 0;
}

Collider::ShapeChange MeshCollider::CheckShape(const glm::vec3 &scale) const
{
	// Tested before the scale, because a rebuild applies the new scale as well. The version
	// catches a mesh edited in place behind the same pointer.
	if(rebuildRequested || sharedMesh != builtMesh || (sharedMesh && sharedMesh->Version() != builtVersion))
		return ShapeChange::Replaced;
	// Compares adjusted scales: a raw 0 would differ from the stored 1e-6 and report a resize on
	// every check.
	if(shape && SafeScale(scale) != builtScale)
		return ShapeChange::Resized;
	return ShapeChange::None;
}

void MeshCollider::UpdateShape(const glm::vec3 &scale)
{
	if(CheckShape(scale) == ShapeChange::Replaced)
	{
		// The request, mesh and version are recorded before Build, so a mesh that fails is not
		// tried again until it changes or is set anew.
		rebuildRequested = false;
		builtMesh = sharedMesh;
		builtVersion = sharedMesh ? sharedMesh->Version() : 0;
		// The shape points into the built data and has to go first.
		shape.reset();
		built.reset();
		Build(scale);
		return;
	}
	if(shape)
	{
		builtScale = SafeScale(scale);
		// Only the wrapper is rescaled; the search tree stays in unscaled mesh space and is
		// reused.
		static_cast<btScaledBvhTriangleMeshShape *>(shape.get())->setLocalScaling(ToBullet(builtScale));
	}
}

bool MeshCollider::Build(const glm::vec3 &scale)
{
	if(!sharedMesh)
		return false;
	const Mesh &mesh = *sharedMesh;
	// Filled locally and stored only when complete, so a failed build leaves the collider without
	// a shape.
	auto data = std::make_unique<Built>();
	const size_t vertexCount = mesh.vertices.size();
	for(const std::vector<uint32_t> &triangles : mesh.submeshes)
	{
		if(triangles.size() % 3 != 0)
		{
			ReportOnce("MeshCollider: a sub-mesh's index count is not a multiple of three; the collider is left empty");
			return false;
		}
		for(uint32_t index : triangles)
		{
			// Bullet reads vertices through raw pointers, so a bad index would read beyond the
			// array.
			if(index >= vertexCount)
			{
				ReportOnce("MeshCollider: a triangle index lies beyond the mesh's vertices; the collider is left empty");
				return false;
			}
			data->indices.push_back(static_cast<int>(index));
		}
	}
	if(data->indices.empty())
		return false;

	data->vertices = mesh.vertices;
	data->positions.reserve(vertexCount * 3);
	for(const glm::vec3 &v : mesh.vertices)
	{
		data->positions.push_back(v.x);
		data->positions.push_back(v.y);
		data->positions.push_back(v.z);
	}
	// Taken only with one entry per vertex, because DescribeSurface looks them up by vertex index.
	if(mesh.uv.size() == vertexCount)
		data->uv = mesh.uv;
	if(mesh.uv2.size() == vertexCount)
		data->uv2 = mesh.uv2;

	btIndexedMesh part;
	part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
	part.m_triangleIndexBase = reinterpret_cast<const unsigned char *>(data->indices.data());
	// Strides are in bytes: one triangle is three ints, one vertex three btScalars.
	part.m_triangleIndexStride = 3 * sizeof(int);
	part.m_numVertices = static_cast<int>(vertexCount);
	part.m_vertexBase = reinterpret_cast<const unsigned char *>(data->positions.data());
	part.m_vertexStride = 3 * sizeof(btScalar);
	data->array.addIndexedMesh(part, PHY_INTEGER);
	// The flag turns on Bullet's quantised bounding boxes, which make the tree smaller.
	data->bvh = std::make_unique<btBvhTriangleMeshShape>(&data->array, true);

	builtScale = SafeScale(scale);
	// Moving the unique_ptr leaves the Built object where it is, so the pointers Bullet holds into
	// it stay valid.
	built = std::move(data);
	shape = std::make_unique<btScaledBvhTriangleMeshShape>(built->bvh.get(), ToBullet(builtScale));
	return true;
}

bool MeshCollider::RayTest(const Ray &ray, float maxDistance, const Placement &placement, RaycastHit &hit) const
{
	btCollisionObject *object = BulletObject();
	if(!built || !object)
		return false;
	// Bullet finds the nearest triangle; the point is then taken exactly on
	// that triangle's plane, the normal turned to face the ray.
	const btVector3 from = ToBullet(ray.origin);
	// The ray ends at maxDistance, so hit fractions scale by it. The distances computed here rely
	// on a direction of length 1.
	const btVector3 to = ToBullet(ray.origin + ray.direction * maxDistance);
	NearestTriangle callback(from, to);
	btTransform fromT, toT;
	fromT.setIdentity();
	toT.setIdentity();
	fromT.setOrigin(from);
	toT.setOrigin(to);
	btCollisionWorld::rayTestSingle(fromT, toT, object, object->getCollisionShape(), object->getWorldTransform(), callback);
	if(!callback.hasHit() || callback.triangle < 0 || static_cast<size_t>(callback.triangle) >= TriangleCount())
		return false;

	const int tri = callback.triangle;
	auto world = [&](int corner) {
		// Corners use the placement's own scale, not the adjusted one, so a flat axis is exactly
		// flat here.
		const glm::vec3 &v = built->vertices[built->indices[tri * 3 + corner]];
		return placement.position + placement.rotation * (placement.scale * v);
	};
	const glm::vec3 a = world(0), b = world(1), c = world(2);
	glm::vec3 normal = glm::cross(b - a, c - a);
	// Fallback when the plane gives no usable answer: fraction 0.25 of 40 is 10.
	float distance = callback.m_closestHitFraction * maxDistance;
	const float length = glm::length(normal);
	if(length > 0)
	{
		normal /= length;
		const float facing = glm::dot(normal, ray.direction);
		// A ray almost parallel to the plane would divide by nearly zero.
		if(std::abs(facing) > 1e-8f)
		{
			// Distance along the ray to the plane: from the origin along +z to a triangle at z =
			// 5, this gives 5 whichever way the normal points.
			const float t = glm::dot(normal, a - ray.origin) / facing;
			if(t >= 0 && t <= maxDistance)
				distance = t;
		}
		if(facing > 0)
			normal = -normal;
	}
	else
		normal = glm::normalize(FromBullet(callback.m_hitNormalWorld));
	hit.point = ray.origin + ray.direction * distance;
	hit.normal = normal;
	hit.distance = distance;
	// Comes after the point is set, because the surface weights are computed from it.
	DescribeSurface(hit, tri);
	return true;
}

void MeshCollider::DescribeSurface(RaycastHit &hit, int triangleIndex) const
{
	// An unusable index leaves the hit untouched.
	if(!built || triangleIndex < 0 || static_cast<size_t>(triangleIndex) >= TriangleCount())
		return;
	const Placement &placement = CurrentPlacement();
	const int i0 = built->indices[triangleIndex * 3], i1 = built->indices[triangleIndex * 3 + 1],
			  i2 = built->indices[triangleIndex * 3 + 2];
	auto world = [&](int i) { return placement.position + placement.rotation * (placement.scale * built->vertices[i]); };
	// Corners are taken to world space because hit.point is a world position.
	const glm::vec3 w = Barycentric(hit.point, world(i0), world(i1), world(i2));
	// The corner values are blended by weight: (0,0), (1,0), (0,1) with weights 0.5, 0.25, 0.25
	// give (0.25, 0.25).
	if(!built->uv.empty())
		hit.textureCoord = w.x * built->uv[i0] + w.y * built->uv[i1] + w.z * built->uv[i2];
	if(!built->uv2.empty())
		hit.textureCoord2 = w.x * built->uv2[i0] + w.y * built->uv2[i1] + w.z * built->uv2[i2];
	hit.triangleIndex = triangleIndex;
}

} // namespace eng
