/*
 * Builds a fan for a disc or a strip of quads for a ring, and keeps the rim points of that build
 * for the touch test. PopulateMesh writes mesh and rims together, and IsRaycastLocationValid later
 * counts ray crossings over those rims, so touches follow the last built shape and not the current
 * field values. UpdateInfo is the step that brings the two back in line after a field changes.
 */
#include "guide/holemask/CircleImage.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wl {

void CircleImage::Describe(eng::TypeBuilder<CircleImage> &t)
{
	t.Field("fillPercent", &CircleImage::fillPercent);
	t.Field("fill", &CircleImage::fill);
	t.Field("thickness", &CircleImage::thickness);
	t.Field("segements", &CircleImage::segements);
}
ENG_DEFINE_COMPONENT(CircleImage)

namespace {
// The colour as the mesh stores it: 8 bits a channel.
eng::Color Quantised(const eng::Color &c)
{
	auto q = [](float v) { return std::round(std::clamp(v, 0.f, 1.f) * 255.f) / 255.f; };
	return {q(c.r), q(c.g), q(c.b), q(c.a)};
}
} // namespace

void CircleImage::UpdateInfo()
{
	OnEnable();
}

void CircleImage::OnCreate()
{
	BaseImage::OnCreate();
	innerVertices.clear();
	outterVertices.clear();
}

void CircleImage::OnFrame()
{
	thickness = std::clamp(thickness, 0.f, LocalRect().width * 0.5f);
}

void CircleImage::PopulateMesh(eng::MeshBuilder &builder)
{
	RememberBuiltPicture();
	builder.Clear();
	innerVertices.clear();
	outterVertices.clear();

	const eng::RectTransform *rect = GetRectTransform();
	const eng::Rect r = LocalRect();
	const float w = r.width;
	const float h = r.height;
	const float px = rect ? rect->pivot.x : 0.5f;
	// Truncation drops a started segment: 0.55 of 30 segments is 16.5 and gives 16 rim points.
	const int cur = static_cast<int>(fillPercent * static_cast<float>(segements));
	const float outer = w * px;
	const float step = 2.f * std::numbers::pi_v<float> / static_cast<float>(segements);

	glm::vec4 uvRect(0.f); // left, bottom, right, top
	if(const std::shared_ptr<eng::Picture> &active = overrideSprite())
		uvRect = active->OuterUV();
	const glm::vec2 uvCentre((uvRect.x + uvRect.z) * 0.5f, (uvRect.y + uvRect.w) * 0.5f);
	// UVs are scaled per local unit around the centre, so with UVs 0..1 and a width of 100 a
	// vertex at x = 50 gets 0.5 + 50 / 100 = 1.
	const glm::vec2 uvScale((uvRect.z - uvRect.x) / w, (uvRect.w - uvRect.y) / h);
	const eng::Color vertexColor = Quantised(color);
	auto add = [&](float x, float y) {
		builder.AddVertex({x, y, 0.f}, vertexColor, uvCentre + uvScale * glm::vec2(x, y));
		return glm::vec3(x, y, 0.f);
	};

	if(!fill)
	{
		const int n = 2 * cur;
		float inner = 0.f;
		if(n > 0)
			inner = w * px - thickness;
		float a = 0.f;
		for(int k = 0; k < cur; ++k)
		{
			// Inner and outer points alternate, so inner points have even indices and outer points
			// odd ones; the triangle indices below depend on this order.
			innerVertices.push_back(add(inner * std::cos(a), inner * std::sin(a)));
			outterVertices.push_back(add(outer * std::cos(a), outer * std::sin(a)));
			a += step;
		}
		for(int k = 0; k + 1 < cur; ++k)
		{
			const auto i = static_cast<uint32_t>(2 * k);
			builder.AddTriangle(i + 1, i, i + 3);
			builder.AddTriangle(i, i + 2, i + 3);
		}
		if(fillPercent == 1.f)
		{
			// Joins the last pair to the first: with 30 segments n is 60, and the triangles are
			// 59, 58, 1 and 58, 0, 1.
			const auto last = static_cast<uint32_t>(n);
			builder.AddTriangle(last - 1, last - 2, 1);
			builder.AddTriangle(last - 2, 0, 1);
		}
		return;
	}

	// The hub takes index 0, which puts the rim at 1 to cur and lets each triangle name two
	// neighbouring rim points and 0.
	add(0.f, 0.f);
	float a = 0.f;
	for(int k = 0; k < cur; ++k)
	{
		outterVertices.push_back(add(outer * std::cos(a), outer * std::sin(a)));
		a += step;
	}
	for(int v = 1; v < cur; ++v)
		builder.AddTriangle(static_cast<uint32_t>(v), 0, static_cast<uint32_t>(v + 1));
	if(fillPercent == 1.f)
		builder.AddTriangle(static_cast<uint32_t>(cur), 0, 1);
}

bool CircleImage::IsRaycastLocationValid(glm::vec2 screenPoint, eng::Camera *eventCamera)
{
	if(!overrideSprite())
		return true;
	glm::vec2 local(0.f);
	if(eng::RectTransform *rect = GetRectTransform())
		eng::RectTransform::ScreenPointToLocalPointInRectangle(*rect, screenPoint, eventCamera, local);
	return Contains(local);
}

// Both rims add to one count. Inside a ring's hole the ray crosses each rim once, 2 in all, which
// is a miss; in the band the outer rim gives 1 and the inner 0 or 2, which is a hit. A disc has no
// inner points, so the outer rim decides alone.
bool CircleImage::Contains(glm::vec2 p) const
{
	int crossings = 0;
	RayCrossing(p, innerVertices, crossings);
	RayCrossing(p, outterVertices, crossings);
	return crossings % 2 == 1;
}

void CircleImage::RayCrossing(glm::vec2 p, const std::vector<glm::vec3> &vertices, int &crossings)
{
	const size_t m = vertices.size();
	for(size_t i = 0; i < m; ++i)
	{
		const glm::vec3 &vi = vertices[i];
		const glm::vec3 &vj = vertices[(i + 1) % m];
		// Each edge includes its lower end and excludes its upper one, so a ray through a shared
		// vertex is not counted twice where the rim passes upwards or downwards. A horizontal edge
		// fails both tests, which keeps the division below from dividing by zero.
		if((vi.y <= p.y && p.y < vj.y) || (vj.y <= p.y && p.y < vi.y))
		{
			const float x = vi.x + (vj.x - vi.x) * ((p.y - vi.y) / (vj.y - vi.y));
			if(x > p.x)
				++crossings;
		}
	}
}

void CircleImage::CheckContent(eng::ContentCheck &check) const
{
	if(segements < 1)
		check.Error("/segements", "a segment count of at least 1");
}

} // namespace wl
