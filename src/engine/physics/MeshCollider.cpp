/*
 * Copies a mesh into buffers that Bullet's triangle tree reads in place, and answers rays, sphere
 * overlaps and sphere sweeps against it. CheckShape decides between a full rebuild and a mere
 * rescale, and UpdateShape carries it out, calling Build for the former. Rays go through Bullet to
 * find the triangle and are then refined on its plane; the sphere queries walk the nearby
 * triangles with the geometry helpers below, in a frame that is turned and moved but already
 * scaled. The shape points into the built copy, so it must be dropped before that copy.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/BulletMath.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace eng {

// The collider's own copy of the mesh, which the Bullet shapes point into.
struct MeshCollider::Built {
	// Held as btScalar because Bullet reads this memory directly; the glm copy below serves the
	// hit calculations.
	std::vector<btScalar> positions; // x, y, z per vertex
	std::vector<int> indices;        // three per triangle, every sub-mesh in turn
	std::vector<glm::vec3> vertices;
	std::vector<glm::vec2> uv, uv2; // empty, or one per vertex
	// The array keeps raw pointers into positions and indices, so neither may be resized once it
	// is filled. Members are destroyed in reverse order, so the tree goes before the array and the
	// array before the buffers.
	btTriangleIndexVertexArray array;
	std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

namespace {
// Bullet divides by the scale; a flat axis keeps a tiny extent instead.
glm::vec3 SafeScale(const glm::vec3 &scale)
{
	glm::vec3 s = scale;
	// The sign is kept so that a mirrored axis stays mirrored: 0 becomes 1e-6 and -1e-7 becomes
	// -1e-6.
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
	// This is the square of twice the triangle's area. At zero the corners lie on one line, and
	// all the weight goes to a.
	const float denom = d00 * d11 - d01 * d01;
	if(denom == 0)
		return glm::vec3(1.f, 0.f, 0.f);
	const float v = (d11 * d20 - d01 * d21) / denom;
	const float w = (d00 * d21 - d01 * d20) / denom;
	// A point slightly outside gets a negative weight, which is cut to zero before the rest are
	// scaled to sum to one: (-0.1, 0.5, 0.6) becomes about (0, 0.45, 0.55).
	glm::vec3 weights = glm::max(glm::vec3(1.f - v - w, v, w), glm::vec3(0.f));
	const float sum = weights.x + weights.y + weights.z;
	return sum > 0 ? weights / sum : glm::vec3(1.f, 0.f, 0.f);
}

// The point of triangle abc nearest to p (after Ericson, Real-Time Collision Detection 5.1.5).
glm::vec3 ClosestOnTriangle(const glm::vec3 &p, const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c)
{
	const glm::vec3 ab = b - a, ac = c - a, ap = p - a;
	const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
	// The tests go region by region, corners and edges first, and each returns at once; only a
	// point over the face itself reaches the end.
	if(d1 <= 0 && d2 <= 0)
		return a;
	const glm::vec3 bp = p - b;
	const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
	if(d3 >= 0 && d4 <= d3)
		return b;
	const float vc = d1 * d4 - d3 * d2;
	if(vc <= 0 && d1 >= 0 && d3 <= 0)
		return a + ab * (d1 / (d1 - d3));
	const glm::vec3 cp = p - c;
	const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
	if(d6 >= 0 && d5 <= d6)
		return c;
	const float vb = d5 * d2 - d1 * d6;
	if(vb <= 0 && d2 >= 0 && d6 <= 0)
		return a + ac * (d2 / (d2 - d6));
	const float va = d3 * d6 - d5 * d4;
	if(va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
		return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
	// The three areas, divided by their sum, weight the corners. For a = (0,0,0), b = (1,0,0), c =
	// (0,1,0) and p = (0.25, 0.25, 1), va = 0.5 and vb = vc = 0.25, which gives (0.25, 0.25, 0).
	const float denom = 1.f / (va + vb + vc);
	return a + ab * (vb * denom) + ac * (vc * denom);
}

// First t >= 0 at which the unit-direction ray o + d t comes within r of
// the segment's inside (not its ends); false when it never does.
bool RayNearSegment(const glm::vec3 &o, const glm::vec3 &d, float r, const glm::vec3 &a, const glm::vec3 &b, float &t,
	glm::vec3 &nearest)
{
	const glm::vec3 ba = b - a, oa = o - a;
	const float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
	const float k2 = baba - bard * bard;
	if(k2 <= 1e-12f * baba)
		return false; // along the segment: its ends decide
	const float k1 = baba * glm::dot(d, oa) - baoa * bard;
	// Solves k2 t² + 2 k1 t + k0 = 0 for the endless cylinder around the segment's line. With a =
	// (0,0,0), b = (2,0,0), r = 1 and a ray from (1,5,0) along -y, k2 = 4, k1 = -20, k0 = 96 and h
	// = 16, so t = 4.
	const float k0 = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
	const float h = k1 * k1 - k2 * k0;
	if(h < 0)
		return false;
	t = (-k1 - std::sqrt(h)) / k2;
	// Position along the segment, scaled by its squared length: 0 is a and baba is b. Touches
	// beyond either end are refused here because the corner test covers them.
	const float y = baoa + t * bard;
	if(t < 0 || y <= 0 || y >= baba)
		return false;
	nearest = a + ba * (y / baba);
	return true;
}

// First t >= 0 at which the ray comes within r of the point p.
bool RayNearPoint(const glm::vec3 &o, const glm::vec3 &d, float r, const glm::vec3 &p, float &t)
{
	const glm::vec3 op = o - p;
	const float b = glm::dot(op, d);
	const float disc = b * b - (glm::dot(op, op) - r * r);
	if(disc < 0)
		return false;
	// The smaller root is the entry into the sphere around p. It is negative when the ray starts
	// inside, and that counts as no touch.
	t = -b - std::sqrt(disc);
	return t >= 0;
}

// The first touch of a sphere (radius r, centre moving from o along unit d)
// with triangle abc within maxT, for a sphere that does not touch it at t = 0.
bool SweepSphereTriangle(const glm::vec3 &o, const glm::vec3 &d, float r, float maxT, const glm::vec3 &a,
	const glm::vec3 &b, const glm::vec3 &c, float &t, glm::vec3 &contact)
{
	glm::vec3 n = glm::cross(b - a, c - a);
	const float area = glm::length(n);
	if(area > 0)
	{
		// Touching the face's plane first inside the face is the first touch.
		n /= area;
		const float dist = glm::dot(o - a, n);
		// The triangle is two-sided: side tells which side the centre starts on, and approach is
		// negative only when it moves towards the plane.
		const float side = dist >= 0 ? 1.f : -1.f;
		const float approach = glm::dot(d, n) * side;
		if(approach < 0)
		{
			// A centre 3 above the plane with radius 1, moving straight down, touches after (3 -
			// 1) / 1 = 2.
			const float tp = (std::abs(dist) - r) / -approach;
			if(tp >= 0 && tp <= maxT)
			{
				const glm::vec3 p = o + d * tp - n * (side * r);
				// The touch point counts as inside the face when its nearest triangle point is
				// itself, within a tolerance that grows with the radius.
				if(glm::distance(ClosestOnTriangle(p, a, b, c), p) <= 1e-5f * (1.f + r))
				{
					t = tp;
					contact = p;
					return true;
				}
			}
		}
	}
	// Otherwise it first touches an edge or a corner.
	bool found = false;
	// Starting from maxT makes each test refuse anything later than the best so far, while a touch
	// at exactly maxT still counts.
	float best = maxT;
	const glm::vec3 corners[3] = {a, b, c};
	for(int i = 0; i < 3; ++i)
	{
		float te;
		glm::vec3 nearest;
		if(RayNearSegment(o, d, r, corners[i], corners[(i + 1) % 3], te, nearest) && te <= best)
		{
			best = te;
			contact = nearest;
			found = true;
		}
		if(RayNearPoint(o, d, r, corners[i], te) && te <= best)
		{
			best = te;
			contact = corners[i];
			found = true;
		}
	}
	t = best;
	return found;
}

// Hands every triangle of a Bullet shape near a box to a function.
template <class F>
struct TriangleVisitor : btTriangleCallback {
	explicit TriangleVisitor(F f) : f(std::move(f)) {}
	void processTriangle(btVector3 *triangle, int, int index) override
	{
		// The part number is ignored because Build adds a single indexed mesh, so the index alone
		// names the triangle.
		f(FromBullet(triangle[0]), FromBullet(triangle[1]), FromBullet(triangle[2]), index);
	}
	F f;
};

// Keeps the index of the nearest triangle Bullet reports.
struct NearestTriangle : btCollisionWorld::ClosestRayResultCallback {
	using ClosestRayResultCallback::ClosestRayResultCallback;
	int triangle = -1;
	btScalar addSingleResult(btCollisionWorld::LocalRayResult &result, bool normalInWorldSpace) override
	{
		// Bullet reports a hit only when it is nearer than the closest one so far, so the last
		// index stored belongs to the nearest triangle. Without shape information it stays -1,
		// which RayTest takes as a miss.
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
	// Forces a rebuild even when the same mesh is set again and its version has not changed, which
	// the comparisons in CheckShape would not notice.
	rebuildRequested = true;
}

size_t MeshCollider::TriangleCount() const
{
	return built ? built->indices.size() / 3 : 0;
}

Collider::ShapeChange MeshCollider::CheckShape(const glm::vec3 &scale) const
{
	if(rebuildRequested || sharedMesh != builtMesh || (sharedMesh && sharedMesh->Version() != builtVersion))
		return ShapeChange::Replaced;
	// Compares the adjusted scales, since builtScale holds one; a raw zero would differ from it on
	// every check.
	if(shape && SafeScale(scale) != builtScale)
		return ShapeChange::Resized;
	return ShapeChange::None;
}

void MeshCollider::UpdateShape(const glm::vec3 &scale)
{
	if(CheckShape(scale) == ShapeChange::Replaced)
	{
		// The request, mesh and version are recorded before building, so a mesh that Build refuses
		// is not tried again until one of them changes.
		rebuildRequested = false;
		builtMesh = sharedMesh;
		builtVersion = sharedMesh ? sharedMesh->Version() : 0;
		shape.reset();
		built.reset();
		Build(scale);
		return;
	}
	if(shape)
	{
		builtScale = SafeScale(scale);
		// Rescaling keeps the triangle tree, so it costs far less than a rebuild.
		static_cast<btScaledBvhTriangleMeshShape *>(shape.get())->setLocalScaling(ToBullet(builtScale));
	}
}

bool MeshCollider::Build(const glm::vec3 &scale)
{
	if(!sharedMesh)
		return false;
	const Mesh &mesh = *sharedMesh;
	// Everything is gathered in a local copy and handed over only at the end, so an early return
	// leaves both the shape and the built data null.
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
			// Bullet would read the positions through this index unchecked, so one bad index
			// rejects the whole mesh.
			if(index >= vertexCount)
			{
				ReportOnce(
					"MeshCollider: a triangle index lies beyond the mesh's vertices; the collider is left empty");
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
	// Texture coordinates are kept only when there is one per vertex, so the lookups by vertex
	// index in DescribeSurface stay in range.
	if(mesh.uv.size() == vertexCount)
		data->uv = mesh.uv;
	if(mesh.uv2.size() == vertexCount)
		data->uv2 = mesh.uv2;

	btIndexedMesh part;
	part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
	part.m_triangleIndexBase = reinterpret_cast<const unsigned char *>(data->indices.data());
	// Strides are in bytes from one triangle or vertex to the next: three 4-byte ints make 12.
	part.m_triangleIndexStride = 3 * sizeof(int);
	part.m_numVertices = static_cast<int>(vertexCount);
	part.m_vertexBase = reinterpret_cast<const unsigned char *>(data->positions.data());
	part.m_vertexStride = 3 * sizeof(btScalar);
	// PHY_INTEGER must match the int type of the indices.
	data->array.addIndexedMesh(part, PHY_INTEGER);
	data->bvh = std::make_unique<btBvhTriangleMeshShape>(&data->array, true);

	builtScale = SafeScale(scale);
	// Moving the pointer leaves the Built object where it is, so the addresses Bullet holds stay
	// valid.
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
	const btVector3 to = ToBullet(ray.origin + ray.direction * maxDistance);
	NearestTriangle callback(from, to);
	btTransform fromT, toT;
	fromT.setIdentity();
	toT.setIdentity();
	fromT.setOrigin(from);
	toT.setOrigin(to);
	btCollisionWorld::rayTestSingle(fromT, toT, object, object->getCollisionShape(), object->getWorldTransform(),
		callback);
	// The index is checked against the copy before it is used to look up corners.
	if(!callback.hasHit() || callback.triangle < 0 || static_cast<size_t>(callback.triangle) >= TriangleCount())
		return false;

	const int tri = callback.triangle;
	// Triangle 4 uses corners 12, 13 and 14 of the index list.
	const glm::vec3 a = WorldVertex(tri * 3, placement), b = WorldVertex(tri * 3 + 1, placement),
					c = WorldVertex(tri * 3 + 2, placement);
	glm::vec3 normal = glm::cross(b - a, c - a);
	// Bullet's fraction is the fallback, kept when the triangle has no area, the ray runs almost
	// along its plane, or the plane distance falls outside the range.
	float distance = callback.m_closestHitFraction * maxDistance;
	const float length = glm::length(normal);
	if(length > 0)
	{
		normal /= length;
		const float facing = glm::dot(normal, ray.direction);
		if(std::abs(facing) > 1e-8f)
		{
			// Distance along the ray to the plane through a; this avoids the rounding in Bullet's
			// fraction on long rays.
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
	// Comes after the point is set, because the texture coordinates are worked out from it.
	DescribeSurface(hit, tri);
	return true;
}

bool MeshCollider::SphereOverlap(const glm::vec3 &center, float radius, RaycastHit &hit) const
{
	if(!built || !shape)
		return false;
	// In the shape's own frame (turned, not scaled: the triangles come scaled).
	const Placement &placement = CurrentPlacement();
	const glm::quat toLocal = glm::conjugate(placement.rotation);
	const glm::vec3 o = toLocal * (center - placement.position);
	float bestSq = radius * radius;
	int bestTriangle = -1;
	glm::vec3 bestPoint(0.f), bestFace(0.f);
	TriangleVisitor visit([&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, int index) {
		const glm::vec3 q = ClosestOnTriangle(o, a, b, c);
		const float distSq = glm::dot(o - q, o - q);
		// The first triangle may lie at exactly the radius; later ones must be strictly nearer, so
		// a tie keeps the one visited first.
		if(distSq <= bestSq && (bestTriangle < 0 || distSq < bestSq))
		{
			bestSq = distSq;
			bestTriangle = index;
			bestPoint = q;
			bestFace = glm::cross(b - a, c - a);
		}
	});
	const auto *triangles = static_cast<const btConcaveShape *>(shape.get());
	// The box around the sphere limits the walk to triangles whose bounds reach it; the exact
	// distance test is in the visitor.
	triangles->processAllTriangles(&visit, ToBullet(o - glm::vec3(radius)), ToBullet(o + glm::vec3(radius)));
	if(bestTriangle < 0)
		return false;
	const float dist = std::sqrt(bestSq);
	glm::vec3 normal = o - bestPoint;
	if(dist > 1e-6f)
		normal /= dist;
	else // the centre lies on the surface: the face's normal
		normal = glm::length(bestFace) > 0 ? glm::normalize(bestFace) : glm::vec3(0, 0, -1);
	hit.point = placement.position + placement.rotation * bestPoint;
	hit.normal = placement.rotation * normal;
	// Negative by the depth of the overlap: radius 1 with the surface 0.7 away gives -0.3.
	hit.distance = dist - radius;
	hit.triangleIndex = bestTriangle;
	return true;
}

bool MeshCollider::SphereSweep(const Ray &ray, float radius, float maxDistance, RaycastHit &hit) const
{
	if(!built || !shape)
		return false;
	if(radius <= 0)
		return RayTest(ray, maxDistance, CurrentPlacement(), hit);
	const Placement &placement = CurrentPlacement();
	const glm::quat toLocal = glm::conjugate(placement.rotation);
	const glm::vec3 o = toLocal * (ray.origin - placement.position);
	const glm::vec3 d = toLocal * ray.direction;
	const glm::vec3 end = o + d * maxDistance;
	float best = maxDistance;
	int bestTriangle = -1;
	glm::vec3 bestPoint(0.f);
	TriangleVisitor visit([&](const glm::vec3 &a, const glm::vec3 &b, const glm::vec3 &c, int index) {
		// Cheap rejection: the triangle's bounding sphere against the path.
		const glm::vec3 centroid = (a + b + c) / 3.f;
		const float spread =
			std::max({glm::distance(a, centroid), glm::distance(b, centroid), glm::distance(c, centroid)});
		const float reach = spread + radius;
		// The point of the path nearest to the centroid. The path ends at the best touch so far,
		// so triangles further on are rejected more readily as hits are found.
		const float along = std::clamp(glm::dot(centroid - o, d), 0.f, best);
		const glm::vec3 off = o + d * along - centroid;
		if(glm::dot(off, off) > reach * reach)
			return;
		float t;
		glm::vec3 contact;
		const glm::vec3 q = ClosestOnTriangle(o, a, b, c);
		// SweepSphereTriangle expects a sphere that is not yet touching, so a touch at the start
		// is settled here with distance 0.
		if(glm::dot(o - q, o - q) <= radius * radius)
		{
			t = 0; // touching at the start
			contact = q;
		}
		else if(!SweepSphereTriangle(o, d, radius, best, a, b, c, t, contact))
			return;
		// The first touch is accepted even at exactly maxDistance, where t is not less than best.
		if(bestTriangle < 0 || t < best)
		{
			best = t;
			bestTriangle = index;
			bestPoint = contact;
		}
	});
	const auto *triangles = static_cast<const btConcaveShape *>(shape.get());
	const glm::vec3 grow(radius);
	// The box covers the whole path, from start to end, widened by the radius on every side.
	triangles->processAllTriangles(&visit, ToBullet(glm::min(o, end) - grow), ToBullet(glm::max(o, end) + grow));
	if(bestTriangle < 0)
		return false;
	const glm::vec3 centre = o + d * best;
	glm::vec3 normal = centre - bestPoint;
	const float length = glm::length(normal);
	// The normal points from the touch to the sphere's centre; when the two coincide, it faces
	// back along the sweep.
	normal = length > 1e-6f ? normal / length : -d;
	hit.point = placement.position + placement.rotation * bestPoint;
	hit.normal = placement.rotation * normal;
	hit.distance = best;
	hit.triangleIndex = bestTriangle;
	return true;
}

glm::vec3 MeshCollider::WorldVertex(int corner, const Placement &placement) const
{
	// The corner number goes through the index list to a vertex, which is then scaled, turned and
	// moved, in that order.
	const glm::vec3 &v = built->vertices[built->indices[corner]];
	return placement.position + placement.rotation * (placement.scale * v);
}

void MeshCollider::DescribeSurface(RaycastHit &hit, int triangleIndex) const
{
	if(!built || triangleIndex < 0 || static_cast<size_t>(triangleIndex) >= TriangleCount())
		return;
	const Placement &placement = CurrentPlacement();
	const int first = triangleIndex * 3;
	const int i0 = built->indices[first], i1 = built->indices[first + 1], i2 = built->indices[first + 2];
	// The world point is weighed against world corners, and the same weights then blend the
	// texture coordinates of the three vertices.
	const glm::vec3 w = Barycentric(hit.point, WorldVertex(first, placement), WorldVertex(first + 1, placement),
		WorldVertex(first + 2, placement));
	if(!built->uv.empty())
		hit.textureCoord = w.x * built->uv[i0] + w.y * built->uv[i1] + w.z * built->uv[i2];
	if(!built->uv2.empty())
		hit.textureCoord2 = w.x * built->uv2[i0] + w.y * built->uv2[i1] + w.z * built->uv2[i2];
	hit.triangleIndex = triangleIndex;
}

} // namespace eng
