// A headless world for the paint tests: the recording render device, the
// repository's content (for the hidden paint shaders), and helpers that
// build paintable quads with mesh colliders.
#pragma once

#include "app/Registration.h"
#include "engine/content/ContentLibrary.h"
#include "engine/content/RegisterRender.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "paint/PaintTarget.h"
#include "platform/headless/HeadlessRenderDevice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace painttest {

constexpr float Frame = 1.f / 60.f;

inline std::string ContentFolder()
{
	const char *dir = std::getenv("WL_CONTENT_DIR");
	return dir ? dir : WL_SOURCE_DIR "/content";
}

inline std::shared_ptr<eng::Material> MaterialOf(const std::string &shaderName)
{
	auto shader = std::make_shared<eng::Shader>();
	shader->name = shaderName;
	auto material = std::make_shared<eng::Material>();
	material->shader = shader;
	material->SetColor("_SplatColor1", eng::Color(1, 0, 0));
	material->SetColor("_SplatColor2", eng::Color(0, 1, 0));
	material->SetColor("_SplatColor3", eng::Color(0, 0, 1));
	material->SetColor("_SplatColor4", eng::Color(1, 1, 0));
	return material;
}

inline std::shared_ptr<eng::Texture> Atlas(const std::string &path)
{
	auto t = std::make_shared<eng::Texture>(8, 8);
	t->SetPath(path);
	return t;
}

// A brush that stamps the same splat every time: no random size or turn.
inline wl::Brush SteadyBrush(int channel = 0, std::shared_ptr<eng::Texture> atlas = nullptr)
{
	wl::Brush b;
	b.splatTexture = std::move(atlas);
	b.splatChannel = channel;
	b.splatIndex = 0;
	b.splatRandomRotation = 0.f;
	b.splatScale = 0.5f;
	return b;
}

class PaintRig : public ::testing::Test {
protected:
	PaintRig() : content(ContentFolder())
	{
		RegisterAllTypes();
		world.SetRenderDevice(&device);
		world.SetContent(&content);
	}

	// A 2 × 2 unit quad facing -z at position, with one material per shader
	// name (the quad's one sub-mesh drawn by each), a mesh collider unless
	// told otherwise, and a PaintTarget.
	wl::PaintTarget &Target(const std::string &name, glm::vec3 position = glm::vec3(0.f),
		std::vector<std::string> shaders = {"Wishlink/PaintLit"}, bool collider = true, int size = 32)
	{
		eng::SceneObject &o = world.CreateObject(name);
		o.SetPosition(position);
		o.SetLocalScale(glm::vec3(2.f, 2.f, 1.f));
		auto mesh = eng::Mesh::MakeQuad();
		o.AddComponent<eng::MeshFilter>()->mesh = mesh;
		auto *r = o.AddComponent<eng::MeshRenderer>();
		for(const std::string &s : shaders)
			r->sharedMaterials.push_back(MaterialOf(s));
		if(collider)
			o.AddComponent<eng::MeshCollider>()->SetMesh(mesh);
		auto *t = o.AddComponent<wl::PaintTarget>();
		t->paintTextureSize = static_cast<wl::TextureSize>(size);
		return *t;
	}

	// Steps frames of 1/60 s.
	void Frames(int n = 1)
	{
		for(int i = 0; i < n; ++i)
			world.Step(Frame);
	}

	// The composite blits (pass 0 of the blit shader) recorded so far.
	std::vector<eng::BlitRecord> CompositeBlits() const
	{
		std::vector<eng::BlitRecord> out;
		for(const eng::BlitRecord &b : device.Blits())
			if(b.shader == "Hidden/PaintBlit" && b.pass == 0)
				out.push_back(b);
		return out;
	}

	eng::HeadlessRenderDevice device;
	eng::ContentLibrary content;
	eng::World world;
};

} // namespace painttest
