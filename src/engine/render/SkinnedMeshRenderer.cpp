/*
 * Bakes the current pose on the CPU. BakeMesh copies the shared mesh, builds one matrix per bone,
 * then moves each vertex either by a single bone's precomputed matrix or by a weighted blend of up
 * to four. The per-bone arrays are members so that repeated bakes reuse their memory.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <cmath>

namespace eng {

void SkinnedMeshRenderer::Describe(TypeBuilder<SkinnedMeshRenderer> &t)
{
	t.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
	t.Field("bones", &SkinnedMeshRenderer::bones);
	t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
}
ENG_DEFINE_COMPONENT(SkinnedMeshRenderer)

void SkinnedMeshRenderer::BakeMesh(Mesh &out)
{
	if(!sharedMesh)
	{
		Log::Error("SkinnedMeshRenderer.BakeMesh: '" + Object().Path() + "' has no mesh");
		out.Clear();
		return;
	}
	const Mesh &mesh = *sharedMesh;
	out.name = mesh.name;
	out.vertices = mesh.vertices;
	out.normals = mesh.normals;
	out.uv = mesh.uv;
	out.uv2 = mesh.uv2;
	out.colors = mesh.colors;
	out.submeshes = mesh.submeshes;
	// The result is already posed, so it carries no skinning data. out must be another mesh than
	// sharedMesh, whose weights are still read below.
	out.weights.clear();
	out.bindPoses.clear();
	// Skinning needs exactly one weight entry per vertex, as both lists are indexed by the same i.
	const bool skinned = !bones.empty() && mesh.weights.size() == mesh.vertices.size();
	if(!bones.empty() && !skinned && !mesh.weights.empty())
		Log::Error("SkinnedMeshRenderer.BakeMesh: the weights of '" + mesh.name +
			"' do not match its vertices; copied unskinned");
	if(skinned)
	{
		const glm::mat4 toLocal = Object().WorldToLocal();
		bool missing = false;
		skin.resize(bones.size());
		for(size_t b = 0; b < bones.size(); ++b)
		{
			SceneObject *bone = bones[b].Get();
			if(!bone || b >= mesh.bindPoses.size())
			{
				// Identity leaves the vertices of this bone at their mesh coordinates, and keeps
				// skin indexed like bones.
				skin[b] = glm::mat4(1.f);
				missing = true;
				continue;
			}
			// Read right to left: mesh space to bone space at bind time, then to the world by the
			// bone's present transform, then into this object's space.
			skin[b] = toLocal * bone->LocalToWorld() * mesh.bindPoses[b];
		}
		// What turns a normal where a vertex's matrix is m.
		const auto normalMatrix = [](const glm::mat4 &m) {
			glm::mat3 n(m);
			const float det = glm::determinant(n);
			// Normals need the inverse transpose to stay perpendicular under uneven scale: a scale
			// of (2, 1, 1) turns them by (0.5, 1, 1). A matrix flattened to almost no volume has
			// no usable inverse, so it is applied as it is.
			if(std::abs(det) > 1e-12f)
				n = glm::transpose(glm::inverse(n));
			return n;
		};
		// Most vertices follow one bone with all their weight: their matrices, worked out once for each bone by
		// the very steps the blend below takes (so to the last bit the same).
		alone.resize(bones.size());
		aloneNormal.resize(bones.size());
		for(size_t b = 0; b < bones.size(); ++b)
		{
			alone[b] = (glm::mat4(0.f) + skin[b] * 1.f) / 1.f;
			aloneNormal[b] = normalMatrix(alone[b]);
		}
		const bool hasNormals = mesh.normals.size() == mesh.vertices.size();
		for(size_t i = 0; i < mesh.vertices.size(); ++i)
		{
			const BoneWeight &w = mesh.weights[i];
			// -1 means no weight seen yet, 0 to 3 the slot of a sole weight of exactly 1, and -2
			// anything else. Weights (0, 1, 0, 0) give 1; (0.5, 0.5, 0, 0) give -2, which no later
			// slot can undo.
			int only = -1;
			for(int k = 0; k < 4; ++k)
				if(w.weight[k] != 0.f)
					only = only == -1 && w.weight[k] == 1.f ? k : -2;
			const int onlyBone = only >= 0 ? w.bone[only] : -1;
			// A bone index out of range falls through to the blend, which treats it as identity
			// and notes it as missing.
			if(onlyBone >= 0 && static_cast<size_t>(onlyBone) < bones.size())
			{
				const glm::mat4 &m = alone[static_cast<size_t>(onlyBone)];
				out.vertices[i] = glm::vec3(m * glm::vec4(mesh.vertices[i], 1.f));
				if(hasNormals)
				{
					const glm::vec3 normal = aloneNormal[static_cast<size_t>(onlyBone)] * mesh.normals[i];
					const float length = glm::length(normal);
					// A normal that collapses to zero length cannot be normalised, so the mesh's
					// own is kept.
					out.normals[i] = length > 0.f ? normal / length : mesh.normals[i];
				}
				continue;
			}
			glm::mat4 m(0.f);
			float total = 0.f;
			for(int k = 0; k < 4; ++k)
			{
				if(w.weight[k] == 0.f)
					continue;
				const int b = w.bone[k];
				const bool known = b >= 0 && static_cast<size_t>(b) < bones.size();
				missing = missing || !known;
				m += (known ? skin[static_cast<size_t>(b)] : glm::mat4(1.f)) * w.weight[k];
				// Dividing by the sum makes unnormalised weights work: 0.5 and 0.25 add up to 0.75
				// and act as 2/3 and 1/3.
				total += w.weight[k];
			}
			// Weights are normalised; a vertex without any stays where the mesh has it.
			m = total > 0.f ? m / total : glm::mat4(1.f);
			out.vertices[i] = glm::vec3(m * glm::vec4(mesh.vertices[i], 1.f));
			if(hasNormals)
			{
				const glm::vec3 normal = normalMatrix(m) * mesh.normals[i];
				const float length = glm::length(normal);
				out.normals[i] = length > 0.f ? normal / length : mesh.normals[i];
			}
		}
		if(missing && !reportedMissingBone)
		{
			reportedMissingBone = true;
			Log::Error("SkinnedMeshRenderer.BakeMesh: '" + Object().Path() +
				"' has weights on a missing bone; they keep the bind pose");
		}
	}
	out.MarkChanged();
}

} // namespace eng
