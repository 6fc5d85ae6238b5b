// make_level_art: builds the two level characters and the small prop meshes
// from simple shapes, and writes everything that depends on the characters'
// skeletons: their skinned meshes, their animator state machines and the clips
// those machines play.
//
//   meshes/cat.mesh.json, cat_full.mesh.json        the Hungry Cat (bones Body, Head, Tail)
//   meshes/sprout.mesh.json, sprout_bloom.mesh.json  the Thirsty Sprout (bones Pot, Stem, Top, LeafL, LeafR)
//   meshes/bowl, fish, carrot, can .mesh.json       props
//   animators/cat.animator.json, sprout.animator.json
//   clips/roles/<role>_<state>.clip.json
//
// A character's meshes share one skeleton: the "full" and "bloom" variants are
// the outcome shapes a level swaps in, so they keep the bones, bind poses and
// sub-mesh layout of the plain mesh. Sub-mesh 0 and 2 are the large colour
// regions (fur and cream, stem and bud): an outcome material replaces exactly
// those two, and sub-mesh 1 (and 3) stays as it is.
//
// A role's state machine gives every state a boolean parameter of its name and
// a priority: from any state it goes to the highest-priority state whose
// parameter is set, and to Idle when none is. Outcome states come first, so a
// play parameter still set while "Win" or a fail state plays never pulls the
// character out of it. Outcome states play once and hold their last pose.
//
// Nothing here is random: the same program writes the same bytes.
//
// Usage: make_level_art --out CONTENT_DIR     write the files
//        make_level_art --check CONTENT_DIR   exit 1 when any file differs
//
// Index of this file:
//   [SECTION] JSON output
//   [SECTION] Mesh building
//   [SECTION] Characters
//   [SECTION] Props
//   [SECTION] Clips and state machines
//   [SECTION] Main
#include <nlohmann/json.hpp>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;
using glm::vec2;
using glm::vec3;

// [SECTION] JSON output

// A number rounded to four decimals, with no negative zero.
double Round(double v)
{
	const double r = std::round(v * 10000.0) / 10000.0;
	return r == 0.0 ? 0.0 : r;
}

Json Vec(const vec3 &v)
{
	return Json::array({Round(v.x), Round(v.y), Round(v.z)});
}

Json Vec(const vec2 &v)
{
	return Json::array({Round(v.x), Round(v.y)});
}

// Small values on one line, larger ones spread out; long number lists wrapped.
void Write(std::ostringstream &out, const Json &j, int depth)
{
	constexpr size_t Width = 100;
	const std::string flat = j.dump();
	const std::string pad(static_cast<size_t>(depth + 1), '\t');
	const std::string close(static_cast<size_t>(depth), '\t');
	if(flat.size() + static_cast<size_t>(depth) * 4 <= Width || !j.is_structured() || j.empty())
	{
		out << flat;
		return;
	}
	if(j.is_array() && std::all_of(j.begin(), j.end(), [](const Json &e) { return e.is_number(); }))
	{
		out << "[\n" << pad;
		size_t line = 0;
		for(size_t i = 0; i < j.size(); ++i)
		{
			const std::string item = j[i].dump() + (i + 1 < j.size() ? "," : "");
			if(line > 0 && line + item.size() + 1 > Width)
			{
				out << "\n" << pad;
				line = 0;
			}
			else if(line > 0)
			{
				out << " ";
				++line;
			}
			out << item;
			line += item.size();
		}
		out << "\n" << close << "]";
		return;
	}
	out << (j.is_array() ? "[\n" : "{\n");
	size_t i = 0;
	for(auto it = j.begin(); it != j.end(); ++it, ++i)
	{
		out << pad;
		if(j.is_object())
			out << Json(it.key()).dump() << ": ";
		Write(out, *it, depth + 1);
		out << (i + 1 < j.size() ? ",\n" : "\n");
	}
	out << close << (j.is_array() ? "]" : "}");
}

std::string Text(const Json &j)
{
	std::ostringstream out;
	Write(out, j, 0);
	out << "\n";
	return out.str();
}

// Every file this program makes: content path to text.
using Files = std::map<std::string, std::string>;

// [SECTION] Mesh building

// Up to two bones per vertex: `second` takes `blend` of the weight.
struct Skin {
	int first = 0;
	int second = 0;
	float blend = 0.f;
};

using SkinAt = std::function<Skin(const vec3 &)>;

SkinAt Bone(int b)
{
	return [b](const vec3 &) { return Skin{b, b, 0.f}; };
}

struct Vertex {
	vec3 position;
	vec3 normal;
	vec2 uv;
	Skin skin;
};

class MeshBuilder {
public:
	explicit MeshBuilder(std::string name, size_t submeshes = 1) : name(std::move(name)), subs(submeshes) {}

	// Adds a vertex; returns its index.
	uint32_t Add(const vec3 &p, const vec3 &n, const vec2 &uv, const SkinAt &skin)
	{
		verts.push_back({p, glm::normalize(n), uv, skin ? skin(p) : Skin{}});
		return static_cast<uint32_t>(verts.size() - 1);
	}

	// A triangle, wound clockwise seen from the side its vertex normals face.
	void Triangle(size_t sub, uint32_t a, uint32_t b, uint32_t c)
	{
		const vec3 face = glm::cross(verts[b].position - verts[a].position, verts[c].position - verts[a].position);
		if(glm::dot(face, face) < 1e-14f)
			return; // degenerate (a pole)
		const vec3 n = verts[a].normal + verts[b].normal + verts[c].normal;
		if(glm::dot(face, n) < 0.f)
			std::swap(b, c);
		subs[sub].insert(subs[sub].end(), {a, b, c});
	}

	// A grid of rows × columns vertices (columns wrap round when closed) as quads.
	void Grid(size_t sub, uint32_t first, int rows, int columns, bool closed)
	{
		const int cells = closed ? columns : columns - 1;
		for(int r = 0; r + 1 < rows; ++r)
			for(int c = 0; c < cells; ++c)
			{
				const auto at = [&](int rr, int cc) {
					return first + static_cast<uint32_t>(rr * columns + (cc % columns));
				};
				Triangle(sub, at(r, c), at(r + 1, c), at(r + 1, c + 1));
				Triangle(sub, at(r, c), at(r + 1, c + 1), at(r, c + 1));
			}
	}

	// An ellipsoid, optionally turned about z (degrees) around its centre.
	void Ellipsoid(size_t sub, const vec3 &centre, const vec3 &radii, const SkinAt &skin, float turnZ = 0.f,
		int segments = 20, int rings = 12)
	{
		const float t = glm::radians(turnZ);
		const auto turn = [t](const vec3 &v) {
			return vec3(v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t), v.z);
		};
		const uint32_t first = static_cast<uint32_t>(verts.size());
		for(int r = 0; r <= rings; ++r)
		{
			const float phi = glm::pi<float>() * static_cast<float>(r) / static_cast<float>(rings);
			for(int s = 0; s < segments; ++s)
			{
				const float theta = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
				const vec3 unit(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
				const vec3 local = unit * radii;
				const vec3 normal = unit / radii;
				Add(centre + turn(local), turn(normal),
					{static_cast<float>(s) / static_cast<float>(segments), 1.f - static_cast<float>(r) / rings}, skin);
			}
		}
		Grid(sub, first, rings + 1, segments, true);
	}

	// A surface of revolution about the vertical line through `base`: the
	// profile runs (radius, height) from the bottom up along the outside (and
	// down the inside of an open vessel). A repeated point makes a hard edge.
	void Lathe(size_t sub, const vec3 &base, const std::vector<vec2> &profile, const SkinAt &skin, int segments = 24)
	{
		std::vector<vec2> normals(profile.size(), vec2(0.f));
		for(size_t i = 0; i + 1 < profile.size(); ++i)
		{
			const vec2 d = profile[i + 1] - profile[i];
			if(glm::dot(d, d) < 1e-12f)
				continue;
			const vec2 n = glm::normalize(vec2(d.y, -d.x));
			normals[i] += n;
			normals[i + 1] += n;
		}
		for(size_t i = 0; i < profile.size(); ++i)
			if(glm::dot(normals[i], normals[i]) < 1e-12f)
				normals[i] = vec2(0.f, 1.f);
		const uint32_t first = static_cast<uint32_t>(verts.size());
		for(size_t i = 0; i < profile.size(); ++i)
			for(int s = 0; s < segments; ++s)
			{
				const float theta = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
				const vec3 around(std::cos(theta), 0.f, std::sin(theta));
				const vec3 p = base + around * profile[i].x + vec3(0.f, profile[i].y, 0.f);
				const vec3 n = around * normals[i].x + vec3(0.f, normals[i].y, 0.f);
				Add(p, n, {static_cast<float>(s) / segments, static_cast<float>(i) / (profile.size() - 1)}, skin);
			}
		for(size_t i = 0; i + 1 < profile.size(); ++i)
		{
			if(glm::distance(profile[i], profile[i + 1]) < 1e-6f)
				continue;
			Grid(sub, first + static_cast<uint32_t>(i * segments), 2, segments, true);
		}
	}

	// A round tube through the points, with a radius per point, capped at both ends.
	void Tube(size_t sub, const std::vector<vec3> &path, const std::vector<float> &radius,
		const std::function<Skin(size_t point)> &skinOf, int segments = 12)
	{
		const uint32_t first = static_cast<uint32_t>(verts.size());
		for(size_t i = 0; i < path.size(); ++i)
		{
			const vec3 ahead = i + 1 < path.size() ? path[i + 1] - path[i] : path[i] - path[i - 1];
			const vec3 along = glm::normalize(ahead);
			const vec3 side =
				glm::normalize(glm::cross(along, std::abs(along.z) < 0.9f ? vec3(0, 0, 1) : vec3(1, 0, 0)));
			const vec3 up = glm::cross(side, along);
			const Skin skin = skinOf(i);
			for(int s = 0; s < segments; ++s)
			{
				const float theta = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(segments);
				const vec3 n = side * std::cos(theta) + up * std::sin(theta);
				Add(path[i] + n * radius[i], n, {static_cast<float>(s) / segments, static_cast<float>(i) / path.size()},
					[skin](const vec3 &) { return skin; });
			}
		}
		Grid(sub, first, static_cast<int>(path.size()), segments, true);
		for(int end = 0; end < 2; ++end)
		{
			const size_t i = end == 0 ? 0 : path.size() - 1;
			const vec3 out = glm::normalize(end == 0 ? path[0] - path[1] : path[i] - path[i - 1]);
			const Skin skin = skinOf(i);
			const SkinAt at = [skin](const vec3 &) { return skin; };
			const uint32_t centre = Add(path[i], out, {0.5f, 0.5f}, at);
			const uint32_t ring = static_cast<uint32_t>(verts.size());
			for(int s = 0; s < segments; ++s)
				Add(verts[first + i * segments + s].position, out, {0.5f, 0.5f}, at);
			for(int s = 0; s < segments; ++s)
				Triangle(sub, centre, ring + s, ring + (s + 1) % segments);
		}
	}

	// The mesh file; bones given by their bind position in mesh space (no bones: unskinned).
	Json ToJson(const std::vector<vec3> &bonePositions) const
	{
		Json j;
		j["name"] = name;
		Json v = Json::array(), n = Json::array(), uv = Json::array(), w = Json::array();
		for(const Vertex &vertex : verts)
		{
			v.push_back(Vec(vertex.position));
			n.push_back(Vec(vertex.normal));
			uv.push_back(Vec(vertex.uv));
			const Skin &s = vertex.skin;
			if(s.blend <= 0.f || s.first == s.second)
				w.push_back({{"bones", {s.first}}, {"weights", {1}}});
			else if(s.blend >= 1.f)
				w.push_back({{"bones", {s.second}}, {"weights", {1}}});
			else
				w.push_back({{"bones", {s.first, s.second}}, {"weights", {Round(1.f - s.blend), Round(s.blend)}}});
		}
		j["vertices"] = v;
		j["normals"] = n;
		j["uv"] = uv;
		if(!bonePositions.empty())
		{
			j["weights"] = w;
			Json poses = Json::array();
			for(const vec3 &b : bonePositions)
				poses.push_back(Json::array({Json::array({1, 0, 0, Round(-b.x)}), Json::array({0, 1, 0, Round(-b.y)}),
					Json::array({0, 0, 1, Round(-b.z)}), Json::array({0, 0, 0, 1})}));
			j["bindPoses"] = poses;
		}
		Json s = Json::array();
		for(const auto &list : subs)
			s.push_back(list);
		j["submeshes"] = s;
		return j;
	}

private:
	std::string name;
	std::vector<Vertex> verts;
	std::vector<std::vector<uint32_t>> subs;
};

float Smooth(float edge0, float edge1, float x)
{
	const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
	return t * t * (3.f - 2.f * t);
}

// [SECTION] Characters

// The cat's skeleton in mesh space (the role object's space, feet at y = 0,
// facing the camera along -z). Bone 0 Body, 1 Head (child of Body), 2 Tail
// (child of Body).
const vec3 CatBody(0.f, 0.42f, 0.f);
const vec3 CatHead(0.f, 0.78f, -0.04f);
const vec3 CatTail(0.26f, 0.2f, 0.22f);

// Sub-meshes: 0 fur, 1 eyes and nose, 2 cream (belly, muzzle, inner ears, tail tip).
Json Cat(bool full)
{
	MeshBuilder m(full ? "Cat (full)" : "Cat", 3);
	const float girth = full ? 1.22f : 1.f;
	m.Ellipsoid(0, {0.f, 0.42f, 0.04f}, vec3(0.36f * girth, 0.36f * (full ? 1.1f : 1.f), 0.34f * girth), Bone(0));
	for(float side : {-1.f, 1.f})
	{
		m.Ellipsoid(0, {side * 0.17f * girth, 0.07f, -0.2f}, {0.1f, 0.08f, 0.13f}, Bone(0), 0.f, 14, 8);
		m.Ellipsoid(0, {side * 0.26f * girth, 0.09f, 0.16f}, {0.12f, 0.09f, 0.14f}, Bone(0), 0.f, 14, 8);
	}
	// Where the body meets the head, the fur follows both.
	const SkinAt neck = [](const vec3 &p) { return Skin{0, 1, Smooth(0.72f, 0.84f, p.y)}; };
	m.Ellipsoid(0, {0.f, 0.78f, -0.04f}, {0.17f, 0.12f, 0.16f}, neck, 0.f, 16, 8);
	m.Ellipsoid(0, {0.f, 1.f, -0.08f}, {0.31f, 0.27f, 0.27f}, Bone(1));
	for(float side : {-1.f, 1.f})
	{
		m.Lathe(0, {side * 0.18f, 1.16f, -0.06f}, {{0.f, 0.f}, {0.1f, 0.f}, {0.1f, 0.f}, {0.f, 0.22f}}, Bone(1), 12);
		m.Lathe(2, {side * 0.18f, 1.17f, -0.115f}, {{0.f, 0.f}, {0.055f, 0.f}, {0.055f, 0.f}, {0.f, 0.15f}}, Bone(1),
			10);
		m.Ellipsoid(1, {side * 0.11f, 1.04f, -0.33f}, {0.05f, 0.065f, 0.03f}, Bone(1), 0.f, 12, 8);
	}
	m.Ellipsoid(1, {0.f, 0.95f, -0.355f}, {0.04f, 0.03f, 0.025f}, Bone(1), 0.f, 10, 6);
	m.Ellipsoid(2, {0.f, 0.36f, -0.22f - (full ? 0.09f : 0.f)}, vec3(0.25f, 0.26f, 0.14f) * girth, Bone(0));
	m.Ellipsoid(2, {0.f, 0.9f, -0.3f}, {0.14f, 0.08f, 0.06f}, Bone(1), 0.f, 14, 8);
	const std::vector<vec3> tail = {CatTail, {0.45f, 0.3f, 0.26f}, {0.56f, 0.52f, 0.24f}, {0.58f, 0.76f, 0.2f},
		{0.5f, 0.9f, 0.18f}};
	m.Tube(0, tail, {0.065f, 0.06f, 0.055f, 0.05f, 0.045f}, [](size_t i) {
		return i == 0 ? Skin{0, 2, 0.5f} : Skin{2, 2, 0.f};
	});
	m.Ellipsoid(2, tail.back(), {0.065f, 0.065f, 0.065f}, Bone(2), 0.f, 12, 8);
	return m.ToJson({CatBody, CatHead, CatTail});
}

// The sprout's skeleton: bone 0 Pot (the root, never moves), 1 Stem (child of
// Pot, at the soil), 2 Top (child of Stem, the bud's neck), 3 LeafL and
// 4 LeafR (children of Stem).
const vec3 SproutPot(0.f, 0.f, 0.f);
const vec3 SproutStem(0.f, 0.5f, 0.f);
const vec3 SproutTop(0.f, 1.02f, 0.f);
const vec3 SproutLeafL(-0.02f, 0.78f, 0.f);
const vec3 SproutLeafR(0.02f, 0.74f, 0.f);

// Sub-meshes: 0 stem and leaves, 1 pot and soil, 2 bud (and petals), 3 eyes.
Json Sprout(bool bloom)
{
	MeshBuilder m(bloom ? "Sprout (bloom)" : "Sprout", 4);
	m.Lathe(1, SproutPot,
		{{0.f, 0.f}, {0.26f, 0.f}, {0.26f, 0.f}, {0.33f, 0.42f}, {0.33f, 0.42f}, {0.37f, 0.43f}, {0.37f, 0.53f},
			{0.37f, 0.53f}, {0.31f, 0.53f}, {0.31f, 0.53f}, {0.31f, 0.48f}, {0.31f, 0.48f}, {0.f, 0.48f}},
		Bone(0), 28);
	std::vector<vec3> stem;
	std::vector<float> radius;
	for(int i = 0; i <= 6; ++i)
	{
		const float t = static_cast<float>(i) / 6.f;
		stem.push_back({0.015f * std::sin(t * 3.f), 0.46f + t * 0.6f, 0.f});
		radius.push_back(0.048f - 0.012f * t);
	}
	m.Tube(0, stem, radius, [](size_t i) {
		const float t = static_cast<float>(i) / 6.f;
		return Skin{1, 2, Smooth(0.6f, 1.f, t)};
	});
	m.Ellipsoid(0, {-0.21f, 0.84f, -0.02f}, {0.2f, 0.045f, 0.1f}, Bone(3), -22.f);
	m.Ellipsoid(0, {0.21f, 0.8f, -0.02f}, {0.2f, 0.045f, 0.1f}, Bone(4), 22.f);
	m.Ellipsoid(2, {0.f, 1.13f, -0.02f}, {0.2f, 0.18f, 0.18f}, Bone(2));
	if(bloom)
		for(int k = 0; k < 6; ++k)
		{
			const float a = glm::two_pi<float>() * static_cast<float>(k) / 6.f;
			m.Ellipsoid(2, {0.24f * std::cos(a), 1.13f + 0.24f * std::sin(a), 0.04f}, {0.1f, 0.1f, 0.04f}, Bone(2),
				glm::degrees(a), 12, 8);
		}
	for(float side : {-1.f, 1.f})
		m.Ellipsoid(3, {side * 0.07f, 1.16f, -0.19f}, {0.03f, 0.045f, 0.02f}, Bone(2), 0.f, 10, 6);
	m.Ellipsoid(3, {0.f, 1.07f, -0.185f}, {0.045f, 0.015f, 0.015f}, Bone(2), 0.f, 10, 6);
	return m.ToJson({SproutPot, SproutStem, SproutTop, SproutLeafL, SproutLeafR});
}

// [SECTION] Props

// Props are unskinned, one sub-mesh each, standing on y = 0 unless said.
Json Bowl()
{
	MeshBuilder m("Bowl");
	m.Lathe(0, {0.f, 0.f, 0.f},
		{{0.f, 0.f}, {0.16f, 0.f}, {0.16f, 0.f}, {0.26f, 0.1f}, {0.3f, 0.22f}, {0.3f, 0.22f}, {0.26f, 0.22f},
			{0.26f, 0.22f}, {0.22f, 0.12f}, {0.13f, 0.06f}, {0.f, 0.06f}},
		{}, 28);
	return m.ToJson({});
}

// A fish lying along x, head at +x, centred on the origin.
Json Fish()
{
	MeshBuilder m("Fish");
	m.Ellipsoid(0, {0.f, 0.f, 0.f}, {0.13f, 0.06f, 0.035f}, {}, 0.f, 16, 10);
	m.Ellipsoid(0, {-0.14f, 0.f, 0.f}, {0.045f, 0.06f, 0.012f}, {}, 0.f, 10, 6);
	return m.ToJson({});
}

// A carrot pointing down, its top at y = 0.
Json Carrot()
{
	MeshBuilder m("Carrot");
	m.Lathe(0, {0.f, -0.32f, 0.f}, {{0.f, 0.f}, {0.03f, 0.08f}, {0.06f, 0.24f}, {0.065f, 0.32f}, {0.f, 0.33f}}, {}, 14);
	return m.ToJson({});
}

// A watering can: a drum with a spout to +x.
Json Can()
{
	MeshBuilder m("Watering can");
	m.Lathe(0, {0.f, 0.f, 0.f},
		{{0.f, 0.f}, {0.17f, 0.f}, {0.17f, 0.f}, {0.17f, 0.3f}, {0.17f, 0.3f}, {0.14f, 0.34f}, {0.f, 0.34f}}, {}, 24);
	m.Tube(
		0, {{0.12f, 0.08f, 0.f}, {0.26f, 0.22f, 0.f}, {0.36f, 0.34f, 0.f}}, {0.035f, 0.03f, 0.025f},
		[](size_t) { return Skin{}; }, 10);
	m.Tube(
		0, {{-0.15f, 0.06f, 0.f}, {-0.26f, 0.18f, 0.f}, {-0.2f, 0.34f, 0.f}, {-0.08f, 0.36f, 0.f}},
		{0.02f, 0.02f, 0.02f, 0.02f}, [](size_t) { return Skin{}; }, 8);
	return m.ToJson({});
}

// [SECTION] Clips and state machines

// A role bone as clips drive it: its path below the role object and rest pose.
struct BoneRest {
	std::string path;
	vec3 position;
};

// One pose of a clip: per bone path, a rotation (euler degrees), and optionally a position or a scale.
struct Pose {
	std::map<std::string, vec3> rotation;
	std::map<std::string, vec3> position;
	std::map<std::string, vec3> scale;
};

struct Key {
	float time;
	Pose pose;
};

// A clip that keys every given property of every bone at every key, so no
// state leaves a bone where another state put it.
Json RoleClip(const std::string &name, float length, bool loop, const std::vector<BoneRest> &bones,
	const std::vector<Key> &keys, bool animatePositions, bool animateScales)
{
	Json clip;
	clip["name"] = name;
	clip["length"] = Round(length);
	clip["wrap"] = loop ? "loop" : "once";
	Json curves = Json::array();
	for(const BoneRest &bone : bones)
	{
		auto curve = [&](const char *property, auto valueOf) {
			Json c;
			c["path"] = bone.path;
			c["property"] = property;
			c["interpolation"] = "smooth";
			Json k = Json::array();
			for(const Key &key : keys)
				k.push_back({{"time", Round(key.time)}, {"value", Vec(valueOf(key.pose))}});
			c["keys"] = k;
			curves.push_back(c);
		};
		curve("localRotation", [&](const Pose &p) {
			const auto it = p.rotation.find(bone.path);
			return it == p.rotation.end() ? vec3(0.f) : it->second;
		});
		if(animatePositions)
			curve("localPosition", [&](const Pose &p) {
				const auto it = p.position.find(bone.path);
				return it == p.position.end() ? bone.position : bone.position + it->second;
			});
		if(animateScales)
			curve("localScale", [&](const Pose &p) {
				const auto it = p.scale.find(bone.path);
				return it == p.scale.end() ? vec3(1.f) : it->second;
			});
	}
	clip["curves"] = curves;
	return clip;
}

struct StateRow {
	std::string name;
	std::string clip; // clips/roles/<clip>.clip.json
	bool loop;
	float speed = 1.f;
};

// The state machine: Idle first (the default), then the parameter states in
// priority order, highest first.
Json Controller(const StateRow &idle, const std::vector<StateRow> &byPriority)
{
	Json j;
	Json parameters = Json::object();
	for(const StateRow &s : byPriority)
		parameters[s.name] = false;
	j["parameters"] = parameters;
	j["defaultState"] = idle.name;
	Json states = Json::array();
	auto state = [](const StateRow &s) {
		Json st = {{"name", s.name}, {"clip", "clips/roles/" + s.clip + ".clip.json"}, {"loop", s.loop}};
		if(s.speed != 1.f)
			st["speed"] = s.speed;
		return st;
	};
	states.push_back(state(idle));
	for(const StateRow &s : byPriority)
		states.push_back(state(s));
	j["states"] = states;
	Json transitions = Json::array();
	for(size_t i = 0; i < byPriority.size(); ++i)
	{
		Json conditions = Json::object();
		for(size_t higher = 0; higher < i; ++higher)
			conditions[byPriority[higher].name] = false;
		conditions[byPriority[i].name] = true;
		transitions.push_back({{"anyState", true}, {"to", byPriority[i].name}, {"conditions", conditions},
			{"duration", byPriority[i].loop ? 0.25 : 0.15}});
	}
	Json none = Json::object();
	for(const StateRow &s : byPriority)
		none[s.name] = false;
	transitions.push_back({{"anyState", true}, {"to", idle.name}, {"conditions", none}, {"duration", 0.3}});
	j["transitions"] = transitions;
	return j;
}

// Angles: a head turned down looks at the floor in front of it (-x), a body
// leaning back tips its top away from the camera (+x).
void CatClips(Files &files)
{
	const std::vector<BoneRest> bones = {{"Body", CatBody}, {"Body/Head", CatHead - CatBody},
		{"Body/Tail", CatTail - CatBody}};
	auto pose = [](vec3 body, vec3 bodyRot, vec3 head, vec3 tail) {
		Pose p;
		p.position["Body"] = body;
		p.rotation["Body"] = bodyRot;
		p.rotation["Body/Head"] = head;
		p.rotation["Body/Tail"] = tail;
		return p;
	};
	const vec3 o(0.f);
	// The face: a mouth and two brows on the head (scene objects, children of
	// the head bone), held by every clip so each state shows its own mood.
	struct Face {
		vec3 mouth;     // the mouth's scale: wide open when glad, a thin line when not
		float browLift; // how far the brows rise
		float browTilt; // degrees; their inner ends rise (sad) or fall (cross)
	};
	const Face calm{{0.05f, 0.012f, 0.012f}, 0.f, 0.f};
	const Face glad{{0.075f, 0.04f, 0.014f}, 0.025f, 0.f};
	const Face hopeful{{0.04f, 0.028f, 0.012f}, 0.03f, 10.f};
	const Face cross{{0.06f, 0.01f, 0.012f}, -0.02f, -20.f};
	const Face sad{{0.035f, 0.01f, 0.012f}, 0.f, 20.f};
	struct ClipRow {
		std::string name;
		float length;
		bool loop;
		std::vector<Key> keys;
		Face face;
	};
	const std::vector<ClipRow> clips = {
		{"cat_idle", 2.f, true,
			{{0.f, pose(o, o, o, {0, 0, 0})}, {0.5f, pose({0, 0.012f, 0}, o, {0, 0, 3}, {0, 0, 12})},
				{1.f, pose(o, o, o, {0, 0, 0})}, {1.5f, pose({0, 0.012f, 0}, o, {0, 0, -3}, {0, 0, -12})},
				{2.f, pose(o, o, o, {0, 0, 0})}},
			calm},
		{"cat_wait", 3.f, true,
			{{0.f, pose(o, o, o, o)}, {0.75f, pose(o, o, {4, 28, 0}, {0, 0, 15})}, {1.5f, pose(o, o, o, o)},
				{2.25f, pose(o, o, {4, -28, 0}, {0, 0, -15})}, {3.f, pose(o, o, o, o)}},
			calm},
		{"cat_play", 1.f, true,
			{{0.f, pose(o, o, {6, 0, 0}, {0, 0, -18})}, {0.25f, pose({0, 0.04f, 0}, o, {6, 0, 8}, {0, 0, -8})},
				{0.5f, pose(o, o, {6, 0, 0}, {0, 0, -18})}, {0.75f, pose({0, 0.04f, 0}, o, {6, 0, -8}, {0, 0, -28})},
				{1.f, pose(o, o, {6, 0, 0}, {0, 0, -18})}},
			hopeful},
		{"cat_beg", 1.2f, true,
			{{0.f, pose(o, {10, 0, 0}, {14, 0, 0}, {0, 0, -25})},
				{0.3f, pose({0, 0.05f, 0}, {12, 0, 0}, {18, 0, 6}, {0, 0, -10})},
				{0.6f, pose(o, {10, 0, 0}, {14, 0, 0}, {0, 0, -25})},
				{0.9f, pose({0, 0.05f, 0}, {12, 0, 0}, {18, 0, -6}, {0, 0, -40})},
				{1.2f, pose(o, {10, 0, 0}, {14, 0, 0}, {0, 0, -25})}},
			hopeful},
		{"cat_eat", 0.6f, true,
			{{0.f, pose(o, {-4, 0, 0}, {-8, 0, 0}, {0, 0, -10})},
				{0.3f, pose({0, -0.02f, 0}, {-6, 0, 0}, {-26, 0, 0}, {0, 0, 10})},
				{0.6f, pose(o, {-4, 0, 0}, {-8, 0, 0}, {0, 0, -10})}},
			glad},
		{"cat_win", 1.2f, false,
			{{0.f, pose(o, o, o, o)}, {0.15f, pose({0, -0.06f, 0}, o, {-6, 0, 0}, {0, 0, -10})},
				{0.5f, pose({0, 0.42f, 0}, {8, 0, 0}, {18, 0, 0}, {0, 0, -40})},
				{0.85f, pose({0, -0.05f, 0}, o, {4, 0, 0}, {0, 0, -30})}, {1.2f, pose(o, o, {10, 0, 0}, {0, 0, -30})}},
			glad},
		{"cat_grumpy", 1.6f, false,
			{{0.f, pose(o, o, o, o)}, {0.25f, pose({0, -0.03f, 0}, o, {-8, -26, 0}, {0, 0, 30})},
				{0.5f, pose({0, -0.03f, 0}, o, {-8, 26, 0}, {0, 0, -10})},
				{0.75f, pose({0, -0.03f, 0}, o, {-8, -26, 0}, {0, 0, 30})},
				{1.f, pose({0, -0.03f, 0}, o, {-8, 26, 0}, {0, 0, -10})},
				{1.6f, pose({0, -0.04f, 0}, o, {-12, 0, 0}, {0, 0, 35})}},
			cross},
		{"cat_sad", 1.6f, false,
			{{0.f, pose(o, o, o, o)}, {0.8f, pose({0, -0.04f, 0}, {-5, 0, 0}, {-20, 0, 6}, {0, 0, 30})},
				{1.6f, pose({0, -0.06f, 0}, {-8, 0, 0}, {-30, 0, 8}, {0, 0, 45})}},
			sad},
		{"cat_fail", 1.2f, false,
			{{0.f, pose(o, o, o, o)}, {0.6f, pose({0, -0.05f, 0}, {-6, 0, 0}, {-18, 10, 0}, {0, 0, 30})},
				{1.2f, pose({0, -0.05f, 0}, {-6, 0, 0}, {-22, 0, 0}, {0, 0, 40})}},
			sad},
		{"cat_clear", 2.f, true,
			{{0.f, pose(o, o, {8, 0, 0}, {0, 0, -20})},
				{0.5f, pose({0, 0.02f, 0}, {0, 25, 0}, {8, 10, 0}, {0, 0, -35})},
				{1.f, pose(o, o, {8, 0, 0}, {0, 0, -20})},
				{1.5f, pose({0, 0.02f, 0}, {0, -25, 0}, {8, -10, 0}, {0, 0, -5})},
				{2.f, pose(o, o, {8, 0, 0}, {0, 0, -20})}},
			glad},
	};
	for(const ClipRow &c : clips)
	{
		// Only Body moves; the other bones keep their rest offsets.
		Json clip = RoleClip(c.name, c.length, c.loop, bones, c.keys, true, false);
		Json curves = Json::array();
		for(const Json &curve : clip["curves"])
			if(curve["property"] != "localPosition" || curve["path"] == "Body")
				curves.push_back(curve);
		auto hold = [&](const std::string &path, const std::string &property, const vec3 &value) {
			Json curve;
			curve["path"] = path;
			curve["property"] = property;
			curve["keys"] = Json::array(
				{{{"time", 0.0}, {"value", Vec(value)}}, {{"time", Round(c.length)}, {"value", Vec(value)}}});
			curves.push_back(curve);
		};
		hold("Body/Head/Mouth", "localScale", c.face.mouth);
		for(float side : {-1.f, 1.f})
		{
			const std::string brow = side < 0.f ? "Body/Head/BrowL" : "Body/Head/BrowR";
			hold(brow, "localPosition", {side * 0.11f, 0.35f + c.face.browLift, -0.26f});
			hold(brow, "localRotation", {0.f, 0.f, side * c.face.browTilt});
		}
		clip["curves"] = curves;
		files["clips/roles/" + c.name + ".clip.json"] = Text(clip);
	}
	files["animators/cat.animator.json"] = Text(Controller({"Idle", "cat_idle", true},
		{{"Win", "cat_win", false}, {"Grumpy", "cat_grumpy", false}, {"Sad", "cat_sad", false},
			{"Fail", "cat_fail", false}, {"Eat", "cat_eat", true}, {"Clear", "cat_clear", true},
			{"Begging", "cat_beg", true}, {"Playing", "cat_play", true}, {"Waiting", "cat_wait", true}}));
}

// Angles: a leaf goes up by turning its outer end towards +y (LeafL about -z,
// LeafR about +z); the bud looks up by turning about +x.
void SproutClips(Files &files)
{
	const std::vector<BoneRest> bones = {{"Stem", SproutStem - SproutPot}, {"Stem/Top", SproutTop - SproutStem},
		{"Stem/LeafL", SproutLeafL - SproutStem}, {"Stem/LeafR", SproutLeafR - SproutStem}};
	auto pose = [](vec3 stem, float stemScale, vec3 top, float leavesUp, float leafTwist = 0.f) {
		Pose p;
		p.rotation["Stem"] = stem;
		p.scale["Stem"] = vec3(1.f, stemScale, 1.f);
		p.rotation["Stem/Top"] = top;
		p.rotation["Stem/LeafL"] = vec3(leafTwist, 0.f, -leavesUp);
		p.rotation["Stem/LeafR"] = vec3(-leafTwist, 0.f, leavesUp);
		return p;
	};
	const vec3 o(0.f);
	// The bud's mouth (a scene object, child of the top bone): its scale is the mood.
	const vec3 calm(0.035f, 0.008f, 0.008f), glad(0.05f, 0.028f, 0.01f), hopeful(0.03f, 0.016f, 0.008f),
		sad(0.025f, 0.006f, 0.008f), scared(0.022f, 0.026f, 0.01f);
	struct ClipRow {
		std::string name;
		float length;
		bool loop;
		std::vector<Key> keys;
		vec3 mouth;
	};
	const std::vector<ClipRow> clips = {
		{"sprout_idle", 2.4f, true,
			{{0.f, pose(o, 1.f, o, 0.f)}, {0.6f, pose({0, 0, 4}, 1.f, {0, 0, -3}, 6.f)}, {1.2f, pose(o, 1.f, o, 0.f)},
				{1.8f, pose({0, 0, -4}, 1.f, {0, 0, 3}, -4.f)}, {2.4f, pose(o, 1.f, o, 0.f)}},
			calm},
		{"sprout_wait", 3.f, true,
			{{0.f, pose(o, 1.f, o, 0.f)}, {0.75f, pose({0, 0, 3}, 1.f, {6, 24, 0}, 10.f)}, {1.5f, pose(o, 1.f, o, 0.f)},
				{2.25f, pose({0, 0, -3}, 1.f, {6, -24, 0}, 10.f)}, {3.f, pose(o, 1.f, o, 0.f)}},
			calm},
		{"sprout_play", 1.f, true,
			{{0.f, pose(o, 1.f, {5, 0, 0}, 8.f)}, {0.25f, pose({0, 0, 3}, 1.06f, {8, 0, 6}, 22.f)},
				{0.5f, pose(o, 1.f, {5, 0, 0}, 8.f)}, {0.75f, pose({0, 0, -3}, 1.06f, {8, 0, -6}, 22.f)},
				{1.f, pose(o, 1.f, {5, 0, 0}, 8.f)}},
			hopeful},
		{"sprout_stretch", 1.6f, true,
			{{0.f, pose(o, 1.1f, {10, 0, 0}, 30.f)}, {0.8f, pose({0, 0, 2}, 1.16f, {16, 0, 4}, 40.f, 10.f)},
				{1.6f, pose(o, 1.1f, {10, 0, 0}, 30.f)}},
			hopeful},
		{"sprout_drink", 0.8f, true,
			{{0.f, pose({-4, 0, 0}, 1.04f, {18, 0, 0}, 25.f)}, {0.4f, pose({-6, 0, 0}, 1.08f, {26, 0, 0}, 35.f)},
				{0.8f, pose({-4, 0, 0}, 1.04f, {18, 0, 0}, 25.f)}},
			glad},
		{"sprout_win", 1.4f, false,
			{{0.f, pose(o, 1.f, o, 0.f)}, {0.3f, pose(o, 0.9f, {-6, 0, 0}, -5.f)},
				{0.7f, pose(o, 1.3f, {20, 0, 0}, 45.f, 15.f)}, {1.f, pose({0, 0, 5}, 1.12f, {12, 0, 8}, 35.f)},
				{1.4f, pose(o, 1.15f, {12, 0, 0}, 38.f)}},
			glad},
		{"sprout_wilt", 1.8f, false,
			{{0.f, pose(o, 1.f, o, 0.f)}, {0.9f, pose({0, 0, 10}, 0.95f, {-24, 0, 6}, -20.f)},
				{1.8f, pose({0, 0, 18}, 0.9f, {-38, 0, 10}, -38.f)}},
			sad},
		{"sprout_scared", 1.4f, false,
			{{0.f, pose(o, 1.f, o, 0.f)}, {0.15f, pose({0, 0, 10}, 0.94f, {6, 0, 0}, 20.f)},
				{0.3f, pose({0, 0, -10}, 0.92f, {6, 0, 0}, 25.f)}, {0.45f, pose({0, 0, 10}, 0.92f, {6, 0, 0}, 25.f)},
				{0.6f, pose({0, 0, -10}, 0.92f, {6, 0, 0}, 25.f)},
				{1.4f, pose({12, 0, -4}, 0.9f, {14, 0, 0}, 30.f, 25.f)}},
			scared},
		{"sprout_fail", 1.2f, false, {{0.f, pose(o, 1.f, o, 0.f)}, {1.2f, pose({0, 0, 12}, 0.92f, {-26, 0, 0}, -25.f)}},
			sad},
		{"sprout_clear", 2.f, true,
			{{0.f, pose(o, 1.05f, {8, 0, 0}, 25.f)}, {0.5f, pose({0, 0, 8}, 1.08f, {8, 20, -6}, 35.f)},
				{1.f, pose(o, 1.05f, {8, 0, 0}, 25.f)}, {1.5f, pose({0, 0, -8}, 1.08f, {8, -20, 6}, 35.f)},
				{2.f, pose(o, 1.05f, {8, 0, 0}, 25.f)}},
			glad},
	};
	for(const ClipRow &c : clips)
	{
		// The stem alone is scaled; the bones keep their rest offsets.
		Json clip = RoleClip(c.name, c.length, c.loop, bones, c.keys, false, true);
		Json curves = Json::array();
		for(const Json &curve : clip["curves"])
			if(curve["property"] != "localScale" || curve["path"] == "Stem")
				curves.push_back(curve);
		Json mouth;
		mouth["path"] = "Stem/Top/Mouth";
		mouth["property"] = "localScale";
		mouth["keys"] = Json::array(
			{{{"time", 0.0}, {"value", Vec(c.mouth)}}, {{"time", Round(c.length)}, {"value", Vec(c.mouth)}}});
		curves.push_back(mouth);
		clip["curves"] = curves;
		files["clips/roles/" + c.name + ".clip.json"] = Text(clip);
	}
	files["animators/sprout.animator.json"] = Text(Controller({"Idle", "sprout_idle", true},
		{{"Win", "sprout_win", false}, {"Wilt", "sprout_wilt", false}, {"Scared", "sprout_scared", false},
			{"Fail", "sprout_fail", false}, {"Drink", "sprout_drink", true}, {"Clear", "sprout_clear", true},
			{"Playing", "sprout_play", true}, {"Stretch", "sprout_stretch", true}, {"Waiting", "sprout_wait", true}}));
}

Files MakeAll()
{
	Files files;
	files["meshes/cat.mesh.json"] = Text(Cat(false));
	files["meshes/cat_full.mesh.json"] = Text(Cat(true));
	files["meshes/sprout.mesh.json"] = Text(Sprout(false));
	files["meshes/sprout_bloom.mesh.json"] = Text(Sprout(true));
	files["meshes/bowl.mesh.json"] = Text(Bowl());
	files["meshes/fish.mesh.json"] = Text(Fish());
	files["meshes/carrot.mesh.json"] = Text(Carrot());
	files["meshes/can.mesh.json"] = Text(Can());
	CatClips(files);
	SproutClips(files);
	return files;
}

std::string ReadFile(const std::filesystem::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream s;
	s << in.rdbuf();
	return s.str();
}

} // namespace

// [SECTION] Main

int main(int argc, char **argv)
{
	const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
	if(argc != 3 || (!check && std::strcmp(argv[1], "--out") != 0))
	{
		std::fprintf(stderr, "usage: make_level_art --out CONTENT_DIR | --check CONTENT_DIR\n");
		return 2;
	}
	const std::filesystem::path root = argv[2];
	const Files files = MakeAll();
	int differing = 0;
	for(const auto &[path, text] : files)
	{
		const std::filesystem::path file = root / path;
		if(check)
		{
			if(!std::filesystem::exists(file) || ReadFile(file) != text)
			{
				std::fprintf(stderr, "make_level_art: %s is not what the generator writes\n", path.c_str());
				++differing;
			}
			continue;
		}
		std::error_code error;
		std::filesystem::create_directories(file.parent_path(), error);
		std::ofstream out(file, std::ios::binary);
		out << text;
		if(!out)
		{
			std::fprintf(stderr, "make_level_art: cannot write %s\n", file.string().c_str());
			return 1;
		}
	}
	if(check)
	{
		if(differing > 0)
		{
			std::fprintf(stderr, "make_level_art: %d file(s) out of date; run make_level_art --out content\n",
				differing);
			return 1;
		}
		std::printf("make_level_art: %zu files up to date\n", files.size());
		return 0;
	}
	std::printf("make_level_art: wrote %zu files under %s\n", files.size(), root.string().c_str());
	return 0;
}
