// GlRenderDevice: the OpenGL render device, drawing the world's cameras and running work at once.
//
// Index of this file:
//   [SECTION] Creation
//   [SECTION] The frame
//   [SECTION] Still pictures
//   [SECTION] The kept frame
//   [SECTION] Draw states
//   [SECTION] World renderers
//   [SECTION] Outlines
//   [SECTION] UI
//   [SECTION] Work at once: command lists, blits, read-backs, mips, clears
//   [SECTION] The screen

#include "platform/sdl/GlRenderDevice.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRegistry.h"
#include "engine/render/ClipArea.h"
#include "engine/render/CommandList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <type_traits>
#include <variant>

namespace sdl {

namespace {

constexpr int TransparentQueue = 3000;

// Frames an opaque mesh must look the same before it joins a still picture: one that moves for a while then
// stops costs a few drawings of the picture, not one every frame.
constexpr uint64_t StillFrames = 8;

// A running 64-bit signature (FNV-1a) of plain values.
class Signature {
public:
	template <typename T>
	void Add(const T &value)
	{
		const auto *bytes = reinterpret_cast<const unsigned char *>(&value);
		for(size_t i = 0; i < sizeof(T); ++i)
			hash = (hash ^ bytes[i]) * 1099511628211ull;
	}
	uint64_t Value() const { return hash; }

private:
	uint64_t hash = 14695981039346656037ull;
};

uint32_t Pack(const glm::vec4 &c)
{
	return PackColor(c.x, c.y, c.z, c.w);
}

uint64_t Key(const eng::EngineObject &object)
{
	return static_cast<uint64_t>(object.Id().index) << 32 | object.Id().generation;
}

glm::vec3 Transform(const glm::mat4 &m, const glm::vec3 &p)
{
	return glm::vec3(m * glm::vec4(p, 1.f));
}

// The sprite's quad in its object's space (corners counter-clockwise from the
// bottom left) and its texture coordinates.
void SpriteQuad(const eng::SpriteRenderer &sprite, glm::vec3 corners[4], glm::vec2 uvs[4])
{
	const glm::vec2 size = sprite.Size();
	const glm::vec2 lo = -sprite.sprite->pivot * size, hi = lo + size;
	const glm::vec4 uv = sprite.sprite->OuterUV();
	corners[0] = {lo.x, lo.y, 0.f};
	corners[1] = {hi.x, lo.y, 0.f};
	corners[2] = {hi.x, hi.y, 0.f};
	corners[3] = {lo.x, hi.y, 0.f};
	uvs[0] = {uv.x, uv.y};
	uvs[1] = {uv.z, uv.y};
	uvs[2] = {uv.z, uv.w};
	uvs[3] = {uv.x, uv.w};
}

} // namespace

// -----------------------------------------------------------------------------
// [SECTION] Creation
// -----------------------------------------------------------------------------

GlRenderDevice::GlRenderDevice(GlslDialect dialect, GlSharedContext *worker)
	: programs(dialect, worker), ownPass(textures)
{
	// Batched geometry carries no normals or second UVs; those attributes read these.
	glVertexAttrib3f(AttrNormal, 0.f, 0.f, -1.f);
	glVertexAttrib2f(AttrUV2, 0.f, 0.f);
	glGenFramebuffers(1, &readFramebuffer);
	glGenSamplers(1, &linearSampler);
	glSamplerParameteri(linearSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
	glSamplerParameteri(linearSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glSamplerParameteri(linearSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glSamplerParameteri(linearSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glGenSamplers(1, &mipSampler);
	glSamplerParameteri(mipSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
	glSamplerParameteri(mipSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
	glSamplerParameteri(mipSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glSamplerParameteri(mipSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	floatTargets = dialect == GlslDialect::Desktop330 || epoxy_has_gl_extension("GL_EXT_color_buffer_float");
	bgraPictures = dialect == GlslDialect::Desktop330;
	programs.Start();
}

GlRenderDevice::~GlRenderDevice()
{
	ReleaseStillPicture();
	ReleaseKeptFrame();
	ReleaseMask();
	ReleaseRims();
	glDeleteFramebuffers(1, &readFramebuffer);
	glDeleteSamplers(1, &linearSampler);
	glDeleteSamplers(1, &mipSampler);
}

// -----------------------------------------------------------------------------
// [SECTION] The frame
// -----------------------------------------------------------------------------

void GlRenderDevice::Begin(eng::World &value)
{
	world = &value;
	screen = glm::max(value.ScreenSize(), glm::ivec2(1));
	textures.SetContent(value.GetContent());
}

void GlRenderDevice::RenderFrame(eng::World &value)
{
	Begin(value);
	++frame;
	textures.BeginFrame(frame);
	meshes.BeginFrame(frame);
	coverage.BeginFrame(frame);
	// Asked before anything is drawn (the warm-up may draw onto the screen).
	windowAge = windowBuffer && !windowRefused ? windowBuffer->Age() : GlWindowBuffer::Unknown;
	WarmUpStep(value);
	stats = FrameStats();
	stats.age = windowAge;
	const uint64_t drawsBefore = GlPass::DrawCalls();
	const uint64_t fromCoverageBefore = GlPass::RimsFromCoverage(), coveragesBefore = GlPass::RimCoverages();

	Gather(value);
	ActiveCameras(value);
	stats.cameras = static_cast<int>(cameras.size());
	// The first frame opens the faces of its texts and rasterises every glyph they show, which no later frame
	// does as much of; later frames lay out what they meet as they meet it.
	if(frame == 1 && glyphsAhead)
		RasteriseTextsAhead();

	if(keptFrame && KeepsFrame())
		RenderKept(value);
	else
		DrawDirect(value, 0);
	drawnOver = false;

	stats.drawCalls = static_cast<int>(GlPass::DrawCalls() - drawsBefore);
	stats.rimsFromCoverage = static_cast<int>(GlPass::RimsFromCoverage() - fromCoverageBefore);
	stats.rimCoverages = static_cast<int>(GlPass::RimCoverages() - coveragesBefore);
	for(auto it = baked.begin(); it != baked.end();)
		it = it->second.frame + 600 < frame ? baked.erase(it) : std::next(it);
}

void GlRenderDevice::DrawDirect(eng::World &value, size_t first)
{
	// Over the window's buffer: when it is the kept frame, it no longer shows what the record says.
	if(lastInWindow)
		kept.valid = false;
	// The screen starts black, so a frame whose cameras leave parts of it alone shows no old frame there
	// (unless the first camera on the screen clears it anyway).
	const auto onScreen =
		std::find_if(cameras.begin(), cameras.end(), [](const eng::Camera *c) { return !c->targetTexture; });
	if(onScreen == cameras.end() || (*onScreen)->clearMode != eng::CameraClear::SolidColor)
	{
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glViewport(0, 0, screen.x, screen.y);
		glDisable(GL_SCISSOR_TEST);
		glDepthMask(GL_TRUE);
		glClearColor(0.f, 0.f, 0.f, 1.f);
		glClearDepth(1.0);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	}

	for(size_t k = first; k < cameras.size(); ++k)
		DrawCamera(*cameras[k]);

	// Overlay canvases, over everything, in screen pixels.
	PassView overlay;
	overlay.size = screen;
	overlay.time = static_cast<float>(value.Time());
	overlay.deltaTime = value.DeltaTime();
	pass->Begin(overlay);
	RecordUI(nullptr);
	ExecutePass();
}

void GlRenderDevice::Gather(eng::World &value)
{
	items.clear();
	outlines.clear();
	uint32_t sequence = 0;
	for(const eng::SceneObject *root : value.Roots())
		GatherObject(*root, sequence, GatherScope());
	if(auto *system = value.FindSystem<eng::UISystem>())
		system->DrawList(ui);
	else
		ui.clear();
}

const GlRenderDevice::Role &GlRenderDevice::RoleOf(const eng::Component &component)
{
	const auto [at, fresh] = roles.try_emplace(&typeid(component));
	Role &role = at->second;
	if(fresh)
	{
		const eng::Component *c = &component;
		if(dynamic_cast<const eng::ClipArea *>(c))
			role.scope = Role::Scope::Clip;
		else if(dynamic_cast<const eng::SortingGroup *>(c))
			role.scope = Role::Scope::Group;
		if(dynamic_cast<const eng::SpriteRenderer *>(c))
			role.draw = Role::Draw::Sprite;
		else if(dynamic_cast<const eng::Renderer *>(c))
			role.draw = Role::Draw::Renderer;
		else if(dynamic_cast<const eng::LineRenderer *>(c))
			role.draw = Role::Draw::Line;
		else if(dynamic_cast<const eng::ParticleEmitter *>(c))
			role.draw = Role::Draw::Particles;
		else if(dynamic_cast<const eng::Outline *>(c))
			role.draw = Role::Draw::Outline;
		role.skinned = dynamic_cast<const eng::SkinnedMeshRenderer *>(c) != nullptr;
		role.plainMesh = !role.skinned && dynamic_cast<const eng::MeshRenderer *>(c) != nullptr;
	}
	return role;
}

void GlRenderDevice::GatherObject(const eng::SceneObject &object, uint32_t &sequence, GatherScope scope)
{
	if(!object.ActiveSelf() || object.IsDestroyed())
		return;
	for(const auto &c : object.Components())
	{
		if(c->IsDestroyed() || !c->Enabled())
			continue;
		const Role::Scope role = RoleOf(*c).scope;
		if(role == Role::Scope::Clip)
			scope.clip = static_cast<const eng::ClipArea *>(c.get());
		else if(role == Role::Scope::Group)
		{
			const auto *group = static_cast<const eng::SortingGroup *>(c.get());
			scope.order += group->sortingOrder;
			if(!group->clipped)
				scope.clip = nullptr;
		}
	}
	for(const auto &c : object.Components())
	{
		if(c->IsDestroyed() || !c->Enabled())
			continue;
		DrawItem item;
		item.component = c.get();
		item.object = &object;
		const Role::Draw role = RoleOf(*c).draw;
		if(role == Role::Draw::Sprite)
		{
			const auto *sprite = static_cast<const eng::SpriteRenderer *>(c.get());
			if(!sprite->sprite)
				continue;
			item.kind = DrawItem::Kind::Sprite;
			item.order = sprite->sortingOrder;
		}
		else if(role == Role::Draw::Renderer)
		{
			const eng::Material *first = static_cast<const eng::Renderer *>(c.get())->DrawMaterial(0);
			if(!first)
				continue;
			item.kind = DrawItem::Kind::Mesh;
			item.queue = first->renderQueue;
			item.opaque = first->renderQueue < TransparentQueue;
			item.material = first;
		}
		else if(role == Role::Draw::Line)
		{
			const auto *line = static_cast<const eng::LineRenderer *>(c.get());
			if(line->PositionCount() < 2)
				continue;
			item.kind = DrawItem::Kind::Line;
			item.order = line->sortingOrder;
		}
		else if(role == Role::Draw::Particles)
		{
			const auto *emitter = static_cast<const eng::ParticleEmitter *>(c.get());
			if(emitter->ParticleCount() == 0)
				continue;
			item.kind = DrawItem::Kind::Particles;
			item.order = emitter->sortingOrder;
		}
		else
		{
			if(role == Role::Draw::Outline)
				if(auto *outline = static_cast<eng::Outline *>(c.get()); outline->IsDrawn())
					outlines.push_back(outline);
			continue;
		}
		item.order += scope.order;
		item.clip = scope.clip;
		item.sequence = sequence++;
		items.push_back(item);
	}
	for(const eng::SceneObject *child : object.Children())
		GatherObject(*child, sequence, scope);
}

void GlRenderDevice::ActiveCameras(eng::World &value)
{
	cameras.clear();
	if(auto *registry = value.FindSystem<eng::CameraRegistry>())
		registry->ActiveByDepth(cameras);
}

PassView GlRenderDevice::ViewOf(eng::Camera &camera) const
{
	PassView view;
	view.view = camera.ViewMatrix();
	view.projection = camera.ProjectionMatrix();
	view.viewProjection = view.projection * view.view;
	const eng::SceneObject &o = camera.Object();
	view.cameraPosition = o.Position();
	view.forward = o.Forward();
	view.right = o.Right();
	view.up = o.Up();
	view.orthographic = camera.orthographic;
	view.nearClip = camera.nearClip;
	if(world)
	{
		view.time = static_cast<float>(world->Time());
		view.deltaTime = world->DeltaTime();
	}
	return view;
}

void GlRenderDevice::BindTarget(const eng::RenderTexture *texture, PassView &view)
{
	if(texture)
	{
		const GlTexture &target = textures.Target(*texture);
		view.framebuffer = target.framebuffer;
		view.size = {target.width, target.height};
	}
	else
	{
		view.framebuffer = 0;
		view.size = screen;
		if(lastInWindow)
			kept.valid = false; // drawn onto the window's buffer, which the kept frame is
	}
	glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
	glViewport(0, 0, view.size.x, view.size.y);
}

void GlRenderDevice::DrawCamera(eng::Camera &camera)
{
	PassView view = ViewOf(camera);
	BindTarget(camera.targetTexture.get(), view);
	SortScene(camera, view);
	bool fromPicture = FindStill(camera, view);
	if(fromPicture)
	{
		const uint64_t signature = ViewSignature(camera, view);
		if(!picture.valid || picture.view != signature || picture.size != view.size ||
			picture.contents != stillContents)
		{
			BuildStillPicture(camera, view, signature);
			picture.view = signature;
		}
		fromPicture = CopyStillPicture(view);
	}
	glDisable(GL_SCISSOR_TEST);
	glDepthMask(GL_TRUE);
	glClearDepth(1.0);
	if(fromPicture)
		; // the picture's copy covered the target, colour and depth
	else if(camera.clearMode == eng::CameraClear::SolidColor)
	{
		const eng::Color &c = camera.backgroundColor;
		glClearColor(c.r, c.g, c.b, c.a);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	}
	else if(camera.clearMode == eng::CameraClear::DepthOnly)
		glClear(GL_DEPTH_BUFFER_BIT);

	pass->Begin(view);
	maskCursor = glm::ivec2(0);
	maskShelf = 0;
	RecordScene(camera, fromPicture);
	RecordUI(&camera);
	ExecutePass();

	for(const auto &list : camera.CommandLists())
		if(list)
			RunCommands(*list, &view);
}

void GlRenderDevice::ExecutePass()
{
	stats.runs += static_cast<int>(pass->RunCount());
	if(outlinesRecorded)
		EnsureMask(pass->View().size);
	pass->Execute(MaskRoom(), light);
	outlinesRecorded = false;
}

void GlRenderDevice::SortScene(eng::Camera &camera, const PassView &view)
{
	order.clear();
	for(uint32_t i = 0; i < items.size(); ++i)
	{
		DrawItem &item = items[i];
		if(!camera.DrawsLayer(item.object->Layer()))
			continue;
		item.depth = glm::dot(item.object->Position() - view.cameraPosition, view.forward);
		order.push_back(i);
	}
	std::sort(order.begin(), order.end(), [&](uint32_t ia, uint32_t ib) {
		const DrawItem &a = items[ia], &b = items[ib];
		if(a.opaque != b.opaque)
			return a.opaque;
		if(a.opaque)
		{
			// Near to far, so the depth test spares the shading of what is hidden.
			if(a.queue != b.queue)
				return a.queue < b.queue;
			if(a.depth != b.depth)
				return a.depth < b.depth;
			return a.sequence < b.sequence;
		}
		if(a.order != b.order)
			return a.order < b.order;
		if(a.depth != b.depth)
			return a.depth > b.depth;
		return a.sequence < b.sequence;
	});
}

void GlRenderDevice::RecordScene(eng::Camera &camera, bool skipStill)
{
	for(size_t k = 0; k < order.size(); ++k)
	{
		if(skipStill && still[k])
			continue;
		const DrawItem &item = items[order[k]];
		itemClip = item.clip ? ClipRect(*item.clip) : glm::ivec4(0, 0, -1, -1);
		RecordItem(item);
	}
	itemClip = glm::ivec4(0, 0, -1, -1);
	for(eng::Outline *outline : outlines)
		if(camera.DrawsLayer(outline->Object().Layer()))
			RecordOutline(*outline, camera);
}

void GlRenderDevice::RecordItem(const DrawItem &item)
{
	switch(item.kind)
	{
		case DrawItem::Kind::Sprite: RecordSprite(static_cast<eng::SpriteRenderer &>(*item.component), false); break;
		case DrawItem::Kind::Mesh: RecordMesh(static_cast<eng::Renderer &>(*item.component), false); break;
		case DrawItem::Kind::Line: RecordLine(static_cast<eng::LineRenderer &>(*item.component)); break;
		case DrawItem::Kind::Particles: RecordParticles(static_cast<eng::ParticleEmitter &>(*item.component)); break;
	}
}

// -----------------------------------------------------------------------------
// [SECTION] Still pictures
// -----------------------------------------------------------------------------

void GlRenderDevice::SetStillPictures(bool on)
{
	// A picture kept from before is checked against what it should hold before it is used again.
	stillPictures = on;
}

bool GlRenderDevice::FindStill(eng::Camera &camera, const PassView &view)
{
	still.assign(order.size(), 0);
	stillContents.clear();
	// Only a camera that covers its whole target with its clear can start from a picture.
	if(!stillPictures || camera.targetTexture || camera.clearMode != eng::CameraClear::SolidColor || view.framebuffer)
		return false;
	const uint64_t key = Key(camera);
	if(pictureCamera != key)
	{
		if(pictureFrame == frame)
			return false; // another camera keeps the picture this frame
		pictureCamera = key;
		picture.valid = false;
	}
	pictureFrame = frame;
	for(size_t k = 0; k < order.size(); ++k)
	{
		const DrawItem &item = items[order[k]];
		if(!item.opaque)
			break; // the opaque items come first
		uint64_t signature = 0;
		// A clipped mesh is cut by its area, which may move: it is drawn each frame.
		if(item.kind != DrawItem::Kind::Mesh || item.clip || !StillSignature(item, signature))
			continue;
		Stillness &s = stillness[Key(*item.component)];
		if(s.seen == 0 || s.signature != signature)
		{
			s.signature = signature;
			s.since = frame;
		}
		s.seen = frame;
		if(frame - s.since < StillFrames)
			continue;
		still[k] = 1;
		stillContents.emplace_back(Key(*item.component), signature);
	}
	if(frame % 600 == 0)
		for(auto it = stillness.begin(); it != stillness.end();)
			it = it->second.seen + 600 < frame ? stillness.erase(it) : std::next(it);
	return !stillContents.empty();
}

bool GlRenderDevice::StillSignature(const DrawItem &item, uint64_t &signature)
{
	// Plain mesh renderers only: a skinned one takes a new pose every frame.
	const Role &role = RoleOf(*item.component);
	if(!role.plainMesh)
		return false;
	const auto *renderer = static_cast<const eng::MeshRenderer *>(item.component);
	const std::shared_ptr<eng::Mesh> mesh = renderer->DrawMesh();
	if(!mesh)
		return false;
	Signature h;
	h.Add(Key(*renderer));
	h.Add(mesh->DeviceId());
	h.Add(mesh->Version());
	h.Add(renderer->Object().LocalToWorld());
	const size_t materials = renderer->MaterialCount();
	h.Add(materials);
	for(size_t i = 0; i < materials; ++i)
	{
		const eng::Material *material = renderer->DrawMaterial(i);
		h.Add(reinterpret_cast<uintptr_t>(material));
		if(!material)
			continue;
		if(material->renderQueue >= TransparentQueue)
			return false;
		h.Add(material->Version());
		h.Add(material->renderQueue);
		h.Add(reinterpret_cast<uintptr_t>(material->shader.get()));
		if(material->shader)
		{
			const GlProgram *program = programs.ForShader(material->shader, 0);
			if(!program)
				continue; // draws nothing
			// What draws over what it meets, changes with the clock or reads where on the screen it is (a
			// picture is drawn upside down), is drawn every frame.
			const eng::ShaderPass &p = material->shader->passes.front();
			if(p.blend || !p.depthTest || !p.depthWrite || program->Standard().time >= 0 ||
				program->Standard().screenSize >= 0)
				return false;
		}
		for(const auto &property : material->Properties())
			if(const auto *texture = std::get_if<std::shared_ptr<eng::Texture>>(&property.second); texture && *texture)
			{
				// A render texture's pixels change without its version.
				if((*texture)->IsRenderTexture())
					return false;
				h.Add((*texture)->DeviceId());
				h.Add((*texture)->Version());
			}
	}
	signature = h.Value();
	return true;
}

uint64_t GlRenderDevice::ViewSignature(const eng::Camera &camera, const PassView &view) const
{
	Signature h;
	h.Add(Key(camera));
	h.Add(view.view);
	h.Add(view.projection);
	h.Add(view.cameraPosition);
	h.Add(view.size);
	h.Add(view.framebuffer);
	h.Add(camera.backgroundColor.Vec());
	h.Add(light.direction);
	h.Add(light.color);
	h.Add(light.ambient);
	return h.Value();
}

namespace {
// A framebuffer of the screen's formats, where the driver lets us ask for them: 8-bit colour stored blue first (what
// windows get from desktop drivers; the software renderer then copies it to the window as plain memory), else an
// RGBA renderbuffer, and the screen's depth format (24 bits with stencil), which a copy of depth needs.
void MakeScreenTarget(glm::ivec2 size, bool bgra, GLuint &framebuffer, GLuint &color, GLuint &colorTexture,
	GLuint &depth)
{
	if(bgra)
	{
		glGenTextures(1, &colorTexture);
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, colorTexture);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
		glBindTexture(GL_TEXTURE_2D, 0);
	}
	else
	{
		glGenRenderbuffers(1, &color);
		glBindRenderbuffer(GL_RENDERBUFFER, color);
		glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
	}
	glGenRenderbuffers(1, &depth);
	glBindRenderbuffer(GL_RENDERBUFFER, depth);
	glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
	glBindRenderbuffer(GL_RENDERBUFFER, 0);
	glGenFramebuffers(1, &framebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
	if(colorTexture)
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
	else
		glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void ReleaseScreenTarget(GLuint &framebuffer, GLuint &color, GLuint &colorTexture, GLuint &depth)
{
	if(framebuffer)
		glDeleteFramebuffers(1, &framebuffer);
	if(color)
		glDeleteRenderbuffers(1, &color);
	if(colorTexture)
		glDeleteTextures(1, &colorTexture);
	if(depth)
		glDeleteRenderbuffers(1, &depth);
	framebuffer = color = colorTexture = depth = 0;
}

// The projection of a view drawn upside down.
void TurnOver(PassView &view)
{
	view.upsideDown = true;
	view.projection = glm::scale(glm::mat4(1.f), glm::vec3(1.f, -1.f, 1.f)) * view.projection;
	view.viewProjection = view.projection * view.view;
}
} // namespace

void GlRenderDevice::EnsureStillPicture(glm::ivec2 size)
{
	if(picture.framebuffer && picture.size == size)
		return;
	ReleaseStillPicture();
	MakeScreenTarget(size, bgraPictures, picture.framebuffer, picture.color, picture.colorTexture, picture.depth);
	picture.size = size;
	stillCopyChecked = false;
}

void GlRenderDevice::BuildStillPicture(eng::Camera &camera, const PassView &view, uint64_t viewSignature)
{
	// Drawn again only where meshes joined or left it when it is of the same view and the meshes in both are drawn
	// in the same order: each mesh's pixels, colour and depth, lie inside its bounds, and any other pixel is drawn
	// by the same meshes in the same order as before.
	const bool inPlace = picture.valid && picture.framebuffer && picture.view == viewSignature &&
		picture.size == view.size && CompareContents(picture.contents, stillContents);
	EnsureStillPicture(view.size);
	// Upside down: a window's rows are stored the other way round from a framebuffer object's, so the copy that
	// turns the picture over again is a plain copy of rows for a software renderer.
	PassView into = view;
	into.framebuffer = picture.framebuffer;
	TurnOver(into);
	glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
	glViewport(0, 0, view.size.x, view.size.y);
	glDisable(GL_SCISSOR_TEST);
	glDepthMask(GL_TRUE);
	glStencilMask(0xff);
	glClearDepth(1.0);
	const eng::Color &c = camera.backgroundColor;
	glClearColor(c.r, c.g, c.b, c.a);
	glClearStencil(0);
	// Tracked, for the pixels each mesh can touch: where the kept frame must be drawn again when it joins or leaves.
	pass->Begin(into, true);
	std::swap(picture.bounds, pictureBefore);
	picture.bounds.clear();
	for(size_t k = 0; k < order.size(); ++k)
		if(still[k])
		{
			const size_t first = pass->Pieces().size();
			RecordItem(items[order[k]]);
			glm::ivec4 bounds{0, 0, 0, 0};
			for(size_t i = first; i < pass->Pieces().size(); ++i)
			{
				const glm::ivec4 &b = pass->Pieces()[i].bounds;
				if(b.z <= b.x || b.w <= b.y)
					continue;
				bounds = bounds.z > bounds.x ? glm::ivec4(std::min(bounds.x, b.x), std::min(bounds.y, b.y),
												   std::max(bounds.z, b.z), std::max(bounds.w, b.w))
											 : b;
			}
			picture.bounds.push_back(bounds);
		}
	pictureAreas.clear();
	int64_t changed = 0;
	if(inPlace)
	{
		for(const size_t j : contentsJoined)
			AddArea(pictureAreas, picture.bounds[j]);
		for(size_t i = 0; i < contentsStay.size(); ++i)
			if(!contentsStay[i])
				AddArea(pictureAreas, pictureBefore[i]);
		for(const glm::ivec4 &r : pictureAreas)
			changed += static_cast<int64_t>(r.z - r.x) * static_cast<int64_t>(r.w - r.y);
	}
	if(!inPlace || changed * 2 > int64_t{view.size.x} * view.size.y)
	{
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
		ExecutePass();
	}
	else
	{
		// The picture holds opaque meshes only: no outline masks to draw.
		stats.runs += static_cast<int>(pass->RunCount());
		const OutlineMask room = MaskRoom();
		DrawMasks(*pass, pictureAreas, nullptr);
		for(const glm::ivec4 &r : pictureAreas)
		{
			glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
			glViewport(0, 0, view.size.x, view.size.y);
			glEnable(GL_SCISSOR_TEST);
			glScissor(r.x, r.y, r.z - r.x, r.w - r.y);
			glDepthMask(GL_TRUE);
			glStencilMask(0xff);
			glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
			pass->DrawArea(r, light, room.sampled, room.size);
		}
		glDisable(GL_SCISSOR_TEST);
		++stats.stillInPlace;
	}
	picture.contents = stillContents;
	picture.valid = true;
	++stats.stillBuilds;
}

bool GlRenderDevice::CopyStillPicture(const PassView &view)
{
	glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, view.framebuffer);
	glDisable(GL_SCISSOR_TEST);
	glDepthMask(GL_TRUE);
	glStencilMask(0xff);
	// Turned over (the picture is drawn upside down), colour, depth and stencil: all of each, since a copy of the
	// whole that a software renderer does as a plain copy of memory is cheaper than any part of one that it draws.
	// Depth goes with stencil because only a copy of every part of a format is a plain one.
	if(!stillCopyChecked)
		while(glGetError() != GL_NO_ERROR)
		{}
	glBlitFramebuffer(0, 0, picture.size.x, picture.size.y, 0, view.size.y, view.size.x, 0,
		GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
	if(!stillCopyChecked)
	{
		stillCopyChecked = true;
		if(glGetError() != GL_NO_ERROR)
		{
			// The screen's depth is of another format: draw as without pictures from now on.
			eng::Log::Warning(
				"GlRenderDevice: the screen takes no copy of a still picture's depth; cameras draw everything");
			stillPictures = false;
			ReleaseStillPicture();
			glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
			return false;
		}
	}
	glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
	glViewport(0, 0, view.size.x, view.size.y);
	stats.still += static_cast<int>(stillContents.size());
	return true;
}

void GlRenderDevice::ReleaseStillPicture()
{
	ReleaseScreenTarget(picture.framebuffer, picture.color, picture.colorTexture, picture.depth);
	picture.size = {0, 0};
	picture.valid = false;
}

// -----------------------------------------------------------------------------
// [SECTION] The kept frame
// -----------------------------------------------------------------------------

namespace {
// At most this many rectangles are drawn again in a frame; more are merged, the pair that grows least first.
constexpr size_t MostAreas = 16;
// Two rectangles whose bounding box covers at most this many pixels more than they do are drawn as one.
constexpr int64_t MergeSlack = 32 * 32;

int64_t AreaOf(const glm::ivec4 &r)
{
	return static_cast<int64_t>(r.z - r.x) * static_cast<int64_t>(r.w - r.y);
}

glm::ivec4 UnionOf(const glm::ivec4 &a, const glm::ivec4 &b)
{
	return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

bool Overlap(const glm::ivec4 &a, const glm::ivec4 &b)
{
	return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

uint64_t Mix(uint64_t hash, uint64_t value)
{
	hash ^= value + 0x9e3779b97f4a7c15ull + (hash << 6) + (hash >> 2);
	return hash * 0xff51afd7ed558ccdull;
}
} // namespace

void GlRenderDevice::SetWindowBuffer(GlWindowBuffer *buffer)
{
	windowBuffer = buffer;
	windowRefused = false;
	windowCopyChecked = false;
}

void GlRenderDevice::SetKeptFrame(bool on)
{
	// Frames drawn straight onto the window leave the kept frame and the record of what it shows as they were, so
	// the next kept frame goes on from there.
	keptFrame = on;
}

bool GlRenderDevice::KeepsFrame() const
{
	bool screenSeen = false;
	for(const eng::Camera *camera : cameras)
	{
		for(const auto &list : camera->CommandLists())
			if(list && !list->Commands().empty())
				return false;
		if(!camera->targetTexture)
			screenSeen = true;
		else if(screenSeen)
			return false;
	}
	return true;
}

void GlRenderDevice::EnsureKeptFrame(glm::ivec2 size)
{
	if(kept.framebuffer && kept.size == size)
		return;
	ReleaseKeptFrame();
	MakeScreenTarget(size, bgraPictures, kept.framebuffer, kept.color, kept.colorTexture, kept.depth);
	kept.size = size;
}

void GlRenderDevice::ReleaseKeptFrame()
{
	ReleaseScreenTarget(kept.framebuffer, kept.color, kept.colorTexture, kept.depth);
	kept.size = {0, 0};
	kept.valid = false;
}

GlPass &GlRenderDevice::ScreenPassAt(size_t index)
{
	while(screenPasses.size() <= index)
		screenPasses.push_back(std::make_unique<GlPass>(textures));
	return *screenPasses[index];
}

void GlRenderDevice::RenderKept(eng::World &value)
{
	// Cameras drawing into textures come first (KeepsFrame), so they are drawn before the screen's passes read them.
	size_t first = 0;
	while(first < cameras.size() && cameras[first]->targetTexture)
		DrawCamera(*cameras[first++]);

	// The window's buffer is the kept frame while the window says what it holds and nothing else draws over it.
	inWindow = windowAge != GlWindowBuffer::Unknown && !drawnOver;
	bool whole = !kept.valid || inWindow != lastInWindow;
	if(inWindow != lastInWindow)
	{
		// What the record knows is of the other buffer, and rims' coverage of the other way up.
		rims.entries.clear();
		rims.recorded.clear();
		rims.recordedBefore.clear();
		windowFrames = 0;
	}
	if(inWindow && kept.framebuffer)
		ReleaseKeptFrame(); // not drawn into while the window keeps the frame
	else if(!inWindow)
		EnsureKeptFrame(screen);
	lastInWindow = inWindow;
	screenEntries.clear();
	bool readsPlace = false;
	uint64_t signature = Mix(Mix(0, static_cast<uint64_t>(screen.x)), static_cast<uint64_t>(screen.y));
	size_t count = 0;
	for(size_t k = first; k < cameras.size(); ++k)
	{
		GlPass &into = ScreenPassAt(count++);
		ScreenPass entry;
		RecordScreenCamera(*cameras[k], into, entry, signature);
		readsPlace = readsPlace || into.ReadsPlace();
		screenEntries.push_back(entry);
	}
	// Overlay canvases, over everything, in screen pixels.
	GlPass &overlayPass = ScreenPassAt(count++);
	PassView overlay;
	overlay.size = screen;
	overlay.framebuffer = KeptTarget();
	overlay.upsideDown = !inWindow;
	overlay.time = static_cast<float>(value.Time());
	overlay.deltaTime = value.DeltaTime();
	pass = &overlayPass;
	overlayPass.Begin(overlay, true);
	RecordUI(nullptr);
	pass = &ownPass;
	readsPlace = readsPlace || overlayPass.ReadsPlace();
	screenEntries.push_back(ScreenPass());

	if(readsPlace && !inWindow)
	{
		// Something reads where on the target it is, which the kept frame has upside down: this frame goes
		// straight onto the window.
		DrawDirect(value, first);
		return;
	}
	whole = whole || signature != kept.signature;
	kept.signature = signature;
	// A still picture drawn anew differs only where meshes joined or left it.
	whole = !FindPictureDamage() || whole;

	framePieces.clear();
	for(size_t i = 0; i < count; ++i)
		for(Piece piece : screenPasses[i]->Pieces())
		{
			piece.signature = Mix(piece.signature, i);
			framePieces.push_back(piece);
		}
	FindDamage(whole);
	if(inWindow && !AddWindowDamage(whole))
	{
		whole = true;
		FindDamage(true);
		AddWindowDamage(true);
	}
	DrawKept(count);
	std::swap(keptPieces, framePieces);
	kept.valid = true;
	if(inWindow)
	{
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		glViewport(0, 0, screen.x, screen.y);
		if(!windowCopyChecked && stats.still > 0 && !damage.empty())
		{
			windowCopyChecked = true;
			if(glGetError() != GL_NO_ERROR)
			{
				// The window takes no copy of a still picture (its depth is of another format): the frame is kept
				// in a framebuffer of its own from now on, and this one drawn whole onto the window.
				eng::Log::Warning("GlRenderDevice: the window takes no copy of a still picture; the frame is kept "
								  "apart and copied over");
				windowRefused = true;
				DrawDirect(value, first);
				return;
			}
		}
		stats.kept = true;
		stats.whole = whole;
		stats.inWindow = true;
		return;
	}

	// Onto the window, turned over: a plain copy of rows.
	glBindFramebuffer(GL_READ_FRAMEBUFFER, kept.framebuffer);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
	glDisable(GL_SCISSOR_TEST);
	if(!keptCopyChecked)
		while(glGetError() != GL_NO_ERROR)
		{}
	glBlitFramebuffer(0, 0, screen.x, screen.y, 0, screen.y, screen.x, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glViewport(0, 0, screen.x, screen.y);
	if(!keptCopyChecked)
	{
		keptCopyChecked = true;
		if(glGetError() != GL_NO_ERROR)
		{
			// The window takes no copy of a framebuffer of ours (a multisampled one would not): draw as without
			// the kept frame from now on.
			eng::Log::Warning("GlRenderDevice: the window takes no copy of the kept frame; frames are drawn whole");
			keptFrame = false;
			ReleaseKeptFrame();
			DrawDirect(value, first);
			return;
		}
	}
	stats.kept = true;
	stats.whole = whole;
}

void GlRenderDevice::RecordScreenCamera(eng::Camera &camera, GlPass &into, ScreenPass &entry, uint64_t &signature)
{
	PassView view = ViewOf(camera);
	view.framebuffer = 0;
	view.size = screen;
	// The still picture is drawn, when it must be, before this camera's pass is recorded.
	pass = &ownPass;
	pass->Begin(view);
	SortScene(camera, view);
	bool fromPicture = FindStill(camera, view);
	const uint64_t viewSignature = ViewSignature(camera, view);
	if(fromPicture)
	{
		if(!picture.valid || picture.view != viewSignature || picture.size != view.size ||
			picture.contents != stillContents)
		{
			BuildStillPicture(camera, view, viewSignature);
			picture.view = viewSignature;
		}
		stats.still += static_cast<int>(stillContents.size());
	}
	entry.camera = &camera;
	entry.fromPicture = fromPicture;
	signature = Mix(signature, Key(camera));
	signature = Mix(signature, viewSignature);
	signature = Mix(signature, static_cast<uint64_t>(camera.clearMode) << 1 | static_cast<uint64_t>(fromPicture));

	PassView turned = view;
	turned.framebuffer = KeptTarget();
	if(!inWindow)
		TurnOver(turned);
	pass = &into;
	into.Begin(turned, true);
	maskCursor = glm::ivec2(0);
	maskShelf = 0;
	RecordScene(camera, fromPicture);
	RecordUI(&camera);
	if(outlinesRecorded)
		EnsureMask(view.size);
	outlinesRecorded = false;
	pass = &ownPass;
}

bool GlRenderDevice::FindPictureDamage()
{
	pictureDamage.clear();
	const auto from = std::find_if(screenEntries.begin(), screenEntries.end(),
		[](const ScreenPass &entry) { return entry.fromPicture; });
	const uint64_t camera = from == screenEntries.end() ? 0 : pictureCamera;
	bool same = camera == kept.pictureCamera;
	if(same && camera != 0 && kept.picture != picture.contents)
		same = PictureChanges();
	kept.pictureCamera = camera;
	if(camera == 0)
	{
		kept.picture.clear();
		kept.pictureBounds.clear();
	}
	else
	{
		kept.picture = picture.contents;
		kept.pictureBounds = picture.bounds;
	}
	return same;
}

bool GlRenderDevice::CompareContents(const std::vector<std::pair<uint64_t, uint64_t>> &before,
	const std::vector<std::pair<uint64_t, uint64_t>> &now)
{
	// A mesh in both pictures draws the same pixels in each; a pixel that none of the others can touch shows the
	// same in both as long as those in both are drawn in the same order (the depth test keeps the first of equal
	// depths).
	contentsStay.assign(before.size(), 0);
	contentsJoined.clear();
	size_t latest = 0;
	bool any = false;
	for(size_t j = 0; j < now.size(); ++j)
	{
		const auto it = std::find(before.begin(), before.end(), now[j]);
		if(it == before.end())
		{
			contentsJoined.push_back(j);
			continue;
		}
		const size_t i = static_cast<size_t>(it - before.begin());
		if(any && i <= latest)
			return false;
		latest = i;
		any = true;
		contentsStay[i] = 1;
	}
	return true;
}

bool GlRenderDevice::PictureChanges()
{
	if(!CompareContents(kept.picture, picture.contents))
		return false;
	for(const size_t j : contentsJoined)
		pictureDamage.push_back(picture.bounds[j]); // joined
	for(size_t i = 0; i < kept.picture.size(); ++i)
		if(!contentsStay[i])
			pictureDamage.push_back(kept.pictureBounds[i]); // left
	return true;
}

void GlRenderDevice::FindDamage(bool whole)
{
	damage.clear();
	stats.areas = 0;
	stats.damaged = 0;
	if(whole)
	{
		damage.push_back({0, 0, screen.x, screen.y});
		stats.areas = 1;
		stats.damaged = AreaOf(damage.back());
		return;
	}
	// Pieces of this frame and the kept one with the same signature are the same drawing; ties pair in order.
	const auto byKept = [&](uint32_t a, uint32_t b) {
		return keptPieces[a].signature != keptPieces[b].signature ? keptPieces[a].signature < keptPieces[b].signature
																  : a < b;
	};
	const auto byFrame = [&](uint32_t a, uint32_t b) {
		return framePieces[a].signature != framePieces[b].signature
			? framePieces[a].signature < framePieces[b].signature
			: a < b;
	};
	keptOrder.resize(keptPieces.size());
	for(uint32_t i = 0; i < keptOrder.size(); ++i)
		keptOrder[i] = i;
	frameOrder.resize(framePieces.size());
	for(uint32_t i = 0; i < frameOrder.size(); ++i)
		frameOrder[i] = i;
	std::sort(keptOrder.begin(), keptOrder.end(), byKept);
	std::sort(frameOrder.begin(), frameOrder.end(), byFrame);
	matched.assign(framePieces.size(), -1);
	// keptOrder's entries of the kept pieces that found their twin are marked by turning them past the end.
	const uint32_t taken = static_cast<uint32_t>(keptPieces.size());
	for(size_t i = 0, j = 0; i < frameOrder.size() && j < keptOrder.size();)
	{
		const Piece &now = framePieces[frameOrder[i]];
		const Piece &before = keptPieces[keptOrder[j]];
		if(now.signature < before.signature)
			++i;
		else if(before.signature < now.signature)
			++j;
		else
		{
			if(!now.changing && !before.changing)
			{
				matched[frameOrder[i]] = static_cast<int32_t>(keptOrder[j]);
				keptOrder[j] += taken;
			}
			++i;
			++j;
		}
	}
	// New pieces, and pieces now drawn before one they were drawn after, change what their bounds show.
	int32_t latest = -1;
	for(size_t k = 0; k < framePieces.size(); ++k)
	{
		const int32_t m = matched[k];
		if(m < 0 || m < latest)
			AddDamage(framePieces[k].bounds);
		latest = std::max(latest, m);
	}
	// Pieces gone leave what was under them.
	for(const uint32_t j : keptOrder)
		if(j < taken)
			AddDamage(keptPieces[j].bounds);
	// Meshes that joined or left the still picture change it where they are (the picture is upside down, the
	// window's buffer is not).
	for(const glm::ivec4 &r : pictureDamage)
		AddDamage(inWindow ? glm::ivec4(r.x, screen.y - r.w, r.z, screen.y - r.y) : r);
	stats.pictureChanges = static_cast<int>(pictureDamage.size());
	stats.areas = static_cast<int>(damage.size());
	for(const glm::ivec4 &r : damage)
		stats.damaged += AreaOf(r);
}

bool GlRenderDevice::AddWindowDamage(bool whole)
{
	// The buffer holds the frame `age` presents ago: what changed on each frame since shows there as it was.
	const size_t age = static_cast<size_t>(std::max(windowAge, 0));
	if(!whole && (age == 0 || age - 1 > windowFrames))
		return false;
	ownDamage.assign(damage.begin(), damage.end());
	for(size_t i = 0; i + 1 < age && !whole; ++i)
		for(const glm::ivec4 &r : windowDamage[i])
			AddDamage(r);
	// This frame's own damage goes first; the lists go round, so none is made anew once all are there.
	windowDamage.resize(MostWindowAge - 1);
	std::rotate(windowDamage.begin(), windowDamage.end() - 1, windowDamage.end());
	windowDamage.front().swap(ownDamage);
	windowFrames = whole ? 1 : std::min(windowFrames + 1, windowDamage.size());
	stats.areas = static_cast<int>(damage.size());
	stats.damaged = 0;
	for(const glm::ivec4 &r : damage)
		stats.damaged += AreaOf(r);
	return true;
}

void GlRenderDevice::AddDamage(const glm::ivec4 &rect)
{
	AddArea(damage, rect);
}

void GlRenderDevice::AddArea(std::vector<glm::ivec4> &areas, const glm::ivec4 &rect)
{
	if(rect.z <= rect.x || rect.w <= rect.y)
		return;
	// The rectangles stay apart (each is drawn with its own clears; an overlap would be blended twice): one that
	// meets another, or lies so near it that their box costs little more, is merged into it.
	glm::ivec4 r = rect;
	for(size_t i = 0; i < areas.size();)
	{
		const glm::ivec4 &d = areas[i];
		const glm::ivec4 u = UnionOf(d, r);
		if(Overlap(d, r) || AreaOf(u) <= AreaOf(d) + AreaOf(r) + MergeSlack)
		{
			r = u;
			areas[i] = areas.back();
			areas.pop_back();
			i = 0;
		}
		else
			++i;
	}
	areas.push_back(r);
	while(areas.size() > MostAreas)
	{
		size_t a = 0, b = 1;
		int64_t best = INT64_MAX;
		for(size_t i = 0; i < areas.size(); ++i)
			for(size_t j = i + 1; j < areas.size(); ++j)
			{
				const int64_t growth = AreaOf(UnionOf(areas[i], areas[j])) - AreaOf(areas[i]) - AreaOf(areas[j]);
				if(growth < best)
				{
					best = growth;
					a = i;
					b = j;
				}
			}
		const glm::ivec4 u = UnionOf(areas[a], areas[b]);
		areas[b] = areas.back();
		areas.pop_back();
		areas[a] = areas.back();
		areas.pop_back();
		AddArea(areas, u);
	}
}

void GlRenderDevice::DrawKept(size_t passCount)
{
	if(damage.empty())
		return;
	const GLuint target = KeptTarget();
	// Clears of the whole screen go without the scissor test, which would keep a software renderer from
	// clearing the buffers at once.
	const bool full = damage.size() == 1 && damage.front() == glm::ivec4(0, 0, screen.x, screen.y);
	const auto cutTo = [&](const glm::ivec4 &r) {
		if(full)
			glDisable(GL_SCISSOR_TEST);
		else
		{
			glEnable(GL_SCISSOR_TEST);
			glScissor(r.x, r.y, r.z - r.x, r.w - r.y);
		}
	};
	const OutlineMask room = MaskRoom();
	RimCoverage *keptRims = EnsureRims(room.size) ? &rims : nullptr;
	if(keptRims)
	{
		std::swap(rims.recorded, rims.recordedBefore);
		rims.recorded.clear();
	}
	// The outline masks and the rims' coverage go first, before anything is drawn onto the screen: reading them then
	// waits for their own drawing only (see OutlineMask). While one pass at most draws masks, all are drawn here, in
	// one go; passes of their own each reuse the mask's room, and draw theirs just before they are drawn.
	size_t masked = 0;
	for(size_t i = 0; i < passCount; ++i)
		masked += screenPasses[i]->MaskCount() > 0;
	const bool masksFirst = masked <= 1;
	if(masksFirst)
		for(size_t i = 0; i < passCount; ++i)
			DrawMasks(*screenPasses[i], damage, keptRims);
	glBindFramebuffer(GL_FRAMEBUFFER, target);
	glViewport(0, 0, screen.x, screen.y);
	glDepthMask(GL_TRUE);
	glClearDepth(1.0);
	// The screen starts black (unless the first camera on it clears it anyway).
	const bool firstClears = !screenEntries.empty() && screenEntries.front().camera &&
		screenEntries.front().camera->clearMode == eng::CameraClear::SolidColor;
	if(!firstClears)
	{
		glClearColor(0.f, 0.f, 0.f, 1.f);
		for(const glm::ivec4 &r : damage)
		{
			cutTo(r);
			glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		}
	}
	// The picture is upside down as the kept frame is: the same rectangle, colour, depth and stencil. Into the
	// window's buffer, the right way up, the rectangle is read from the other end and turned over.
	if(inWindow && !windowCopyChecked)
		while(glGetError() != GL_NO_ERROR)
		{}
	const auto copyPicture = [&](const glm::ivec4 &r) {
		glDisable(GL_SCISSOR_TEST);
		glDepthMask(GL_TRUE);
		glStencilMask(0xff);
		glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
		if(inWindow)
			glBlitFramebuffer(r.x, screen.y - r.y, r.z, screen.y - r.w, r.x, r.y, r.z, r.w,
				GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
		else
			glBlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w,
				GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
		glBindFramebuffer(GL_FRAMEBUFFER, target);
	};
	// A first pass from the picture takes its copies into every rectangle at once, before anything is drawn: a
	// software renderer waits for the drawing in flight before each copy, so one wait instead of one a rectangle
	// keeps its threads busy. (The rectangles are apart, and nothing before the first pass draws into them.)
	const bool copiesFirst = !screenEntries.empty() && screenEntries.front().fromPicture;
	if(copiesFirst)
		for(const glm::ivec4 &r : damage)
			copyPicture(r);
	// From the last camera that clears depth on, when nothing after its clear writes depth (a pass's runs, a still
	// picture's copy), every fragment drawn would pass the test against the cleared depth: those passes draw with
	// the depth test off and their clears leave depth alone, which shows the same and saves clearing it.
	size_t untestedFrom = passCount;
	for(size_t i = passCount; i-- > 0;)
	{
		const ScreenPass &entry = screenEntries[i];
		if(entry.fromPicture || screenPasses[i]->WritesDepth())
			break;
		if(entry.camera && entry.camera->clearMode != eng::CameraClear::Nothing)
			untestedFrom = i;
	}
	for(size_t i = 0; i < passCount; ++i)
	{
		GlPass &p = *screenPasses[i];
		const ScreenPass &entry = screenEntries[i];
		const bool untested = i >= untestedFrom;
		stats.untested += untested;
		stats.runs += static_cast<int>(p.RunCount());
		if(!masksFirst)
			DrawMasks(p, damage, keptRims);
		for(const glm::ivec4 &r : damage)
		{
			glBindFramebuffer(GL_FRAMEBUFFER, target);
			glViewport(0, 0, screen.x, screen.y);
			if(entry.fromPicture)
			{
				if(i > 0 || !copiesFirst)
					copyPicture(r);
			}
			else if(entry.camera && entry.camera->clearMode != eng::CameraClear::Nothing)
			{
				cutTo(r);
				glDepthMask(GL_TRUE);
				glClearDepth(1.0);
				GLbitfield bits = untested ? 0 : GL_DEPTH_BUFFER_BIT;
				if(entry.camera->clearMode == eng::CameraClear::SolidColor)
				{
					const eng::Color &c = entry.camera->backgroundColor;
					glClearColor(c.r, c.g, c.b, c.a);
					bits |= GL_COLOR_BUFFER_BIT;
				}
				if(bits)
					glClear(bits);
			}
			p.DrawArea(r, light, room.sampled, room.size, keptRims, untested);
		}
	}
	glDisable(GL_SCISSOR_TEST);
}

// -----------------------------------------------------------------------------
// [SECTION] Draw states
// -----------------------------------------------------------------------------

RunState GlRenderDevice::PlainState(const eng::Texture *texture, const glm::vec4 &tint)
{
	RunState state;
	state.program = &programs.Builtin(BuiltinProgram::Textured);
	state.texture = textures.Get(texture).texture;
	if(texture)
	{
		state.textureVersion = texture->DeviceId() * 0x9e3779b97f4a7c15ull ^ texture->Version();
		state.textureChanges = texture->IsRenderTexture();
	}
	state.tint = tint;
	state.clip = itemClip;
	return state;
}

RunState GlRenderDevice::MaskState(const eng::Texture *texture, float alpha)
{
	RunState state = PlainState(texture, glm::vec4(1.f, 1.f, 1.f, alpha));
	state.blend = BlendMode::Max;
	state.depthTest = false;
	return state;
}

bool GlRenderDevice::ContentState(const eng::Material &material, int passIndex, RunState &state)
{
	const GlProgram *program = programs.ForShader(material.shader, passIndex);
	if(!program)
		return false;
	const eng::ShaderPass &p = material.shader->passes[static_cast<size_t>(passIndex)];
	state = RunState();
	state.program = program;
	state.material = &material;
	// The transparent queue blends and leaves depth alone, whatever the pass says.
	const bool transparent = material.renderQueue >= TransparentQueue;
	state.blend = p.blend || transparent ? BlendMode::Alpha : BlendMode::Off;
	state.depthTest = p.depthTest;
	state.depthWrite = p.depthWrite && !transparent;
	state.clip = itemClip;
	return true;
}

glm::ivec4 GlRenderDevice::ClipRect(const eng::ClipArea &area) const
{
	const PassView &view = pass->View();
	glm::vec3 corners[4];
	area.WorldCorners(corners);
	glm::vec2 lo(1e30f), hi(-1e30f);
	for(const glm::vec3 &corner : corners)
	{
		const glm::vec4 clip = view.viewProjection * glm::vec4(corner, 1.f);
		if(clip.w <= 1e-6f)
			return {0, 0, -1, -1}; // behind the camera: no cut
		const glm::vec2 px = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(view.size);
		lo = glm::min(lo, px);
		hi = glm::max(hi, px);
	}
	const glm::ivec2 a = glm::clamp(glm::ivec2(glm::round(lo)), glm::ivec2(0), view.size);
	const glm::ivec2 b = glm::clamp(glm::ivec2(glm::round(hi)), glm::ivec2(0), view.size);
	return {a.x, a.y, std::max(b.x - a.x, 0), std::max(b.y - a.y, 0)};
}

// -----------------------------------------------------------------------------
// [SECTION] World renderers
// -----------------------------------------------------------------------------

void GlRenderDevice::RecordSprite(eng::SpriteRenderer &sprite, bool mask)
{
	glm::vec3 corners[4];
	glm::vec2 uvs[4];
	SpriteQuad(sprite, corners, uvs);
	const glm::mat4 &model = sprite.Object().LocalToWorld();
	const eng::Texture *texture = sprite.sprite->texture.get();
	const eng::Material *material = sprite.DrawMaterial(0);
	RunState state;
	if(!mask && material && material->shader && ContentState(*material, 0, state))
	{
		// Content shaders see the quad in the object's space, like a mesh.
		if(const auto quad = sprite.DrawMesh())
		{
			state.mainTexture = texture;
			state.tint = sprite.color.Vec();
			pass->AddMesh(state, meshes.Get(*quad), 0, model);
		}
		return;
	}
	glm::vec4 color = sprite.color.Vec();
	if(material && !material->shader)
		color *= material->MainColor().Vec();
	state = mask ? MaskState(texture, 1.f) : PlainState(texture, glm::vec4(1.f));
	if(mask)
		color = glm::vec4(1.f);
	for(glm::vec3 &c : corners)
		c = Transform(model, c);
	pass->BeginGeometry(state);
	AddShownQuad(corners, uvs, Pack(color), texture, state);
	pass->EndGeometry();
}

void GlRenderDevice::AddShownQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4], uint32_t color,
	const eng::Texture *texture, const RunState &state)
{
	GlBatch &batch = pass->Batch();
	// Blending by alpha or by the larger value leaves the target as it was where the texture is fully transparent.
	const GlTextureCoverage::Grid *grid =
		cutClearParts && texture && (state.blend == BlendMode::Alpha || state.blend == BlendMode::Max)
		? coverage.Get(*texture)
		: nullptr;
	// Blending by alpha a fragment of alpha 1 leaves the source's colour and alpha exactly: the built-in textured
	// program at full alpha can draw where its texture is opaque with blending off.
	const bool unblended = grid && grid->anyOpaque && opaqueParts && state.blend == BlendMode::Alpha &&
		state.program == &programs.Builtin(BuiltinProgram::Textured) && state.tint.w == 1.f && color >> 24 == 255;
	const glm::vec2 a = uvs[0], b = uvs[2];
	const auto inside = [](glm::vec2 uv) { return uv.x >= 0.f && uv.y >= 0.f && uv.x <= 1.f && uv.y <= 1.f; };
	const bool rectangle = uvs[1] == glm::vec2(b.x, a.y) && uvs[3] == glm::vec2(a.x, b.y) && a.x != b.x && a.y != b.y &&
		inside(a) && inside(b);
	if(!grid || (grid->all && !unblended) || !rectangle)
	{
		batch.AddQuad(corners, uvs, color);
		return;
	}
	// The quad must be a parallelogram, so that its texture coordinates are an affine map of its plane (as the
	// two triangles of the whole quad interpolate them), and large enough on the target to be worth cutting up.
	const glm::vec3 side1 = corners[1] - corners[0], side3 = corners[3] - corners[0];
	const float extent = std::max(glm::length(side1), glm::length(side3));
	if(!(glm::length(corners[0] + corners[2] - corners[1] - corners[3]) <= 1e-5f * extent) ||
		TargetArea(corners, state.space) < 128.f * 128.f)
	{
		batch.AddQuad(corners, uvs, color);
		return;
	}
	const int k = GlTextureCoverage::CellTexels;
	const float w = static_cast<float>(texture->width), h = static_cast<float>(texture->height);
	const glm::vec2 lo = glm::min(a, b), hi = glm::max(a, b);
	const int column0 = std::clamp(static_cast<int>(std::floor(lo.x * w)) / k, 0, grid->columns - 1);
	const int column1 = std::clamp(static_cast<int>(std::ceil(hi.x * w)) / k, 0, grid->columns - 1);
	const int row0 = std::clamp(static_cast<int>(std::floor(lo.y * h)) / k, 0, grid->rows - 1);
	const int row1 = std::clamp(static_cast<int>(std::ceil(hi.y * h)) / k, 0, grid->rows - 1);
	int empty = 0;
	for(int row = row0; row <= row1; ++row)
		for(int column = column0; column <= column1; ++column)
			empty += !grid->Shows(column, row);
	if(empty * 4 < (row1 - row0 + 1) * (column1 - column0 + 1))
	{
		if(!unblended || !AddOpaqueSplit(corners, uvs, color, *texture, *grid, state))
			batch.AddQuad(corners, uvs, color);
		return;
	}
	// One quad per cell that shows, its corners where the whole quad's edges or the cells' edges are: cells side by
	// side share their corners exactly, so no pixel along their edge is drawn twice or left out.
	const auto along = [](float edge, float from, float to) {
		return std::clamp((edge - from) / (to - from), 0.f, 1.f);
	};
	const auto point = [&](float s, float t) {
		return (1.f - t) * ((1.f - s) * corners[0] + s * corners[1]) + t * ((1.f - s) * corners[3] + s * corners[2]);
	};
	const auto uv = [&](float s, float t) { return glm::vec2((1.f - s) * a.x + s * b.x, (1.f - t) * a.y + t * b.y); };
	// Where cell `index` starts and ends across the quad, in order; false when the quad shows none of it.
	const auto span = [&](int index, float size, float from, float to, float &lo, float &hi) {
		lo = along(static_cast<float>(index * k) / size, from, to);
		hi = along(static_cast<float>((index + 1) * k) / size, from, to);
		if(lo > hi)
			std::swap(lo, hi);
		return hi > lo;
	};
	++stats.cut;
	for(int row = row0; row <= row1; ++row)
	{
		float t0 = 0.f, t1 = 0.f;
		if(!span(row, h, a.y, b.y, t0, t1))
			continue;
		for(int column = column0; column <= column1; ++column)
		{
			float s0 = 0.f, s1 = 0.f;
			if(!grid->Shows(column, row) || !span(column, w, a.x, b.x, s0, s1))
				continue;
			const glm::vec3 cell[4] = {point(s0, t0), point(s1, t0), point(s1, t1), point(s0, t1)};
			const glm::vec2 cellUV[4] = {uv(s0, t0), uv(s1, t0), uv(s1, t1), uv(s0, t1)};
			batch.AddQuad(cell, cellUV, color);
		}
	}
}

bool GlRenderDevice::AddOpaqueSplit(const glm::vec3 corners[4], const glm::vec2 uvs[4], uint32_t color,
	const eng::Texture &texture, const GlTextureCoverage::Grid &grid, const RunState &state)
{
	// A rectangle along the axes of its space, which the target's axes keep apart, so that it lies along the
	// target's axes too.
	static const glm::mat4 identity(1.f);
	const glm::mat4 &toTarget = state.space == Space::Camera ? pass->View().viewProjection : identity;
	if(!(corners[0].x == corners[3].x && corners[1].x == corners[2].x && corners[0].y == corners[1].y &&
		   corners[2].y == corners[3].y && corners[0].z == corners[1].z && corners[0].z == corners[2].z &&
		   corners[0].z == corners[3].z && toTarget[1][0] == 0.f && toTarget[0][1] == 0.f && toTarget[0][3] == 0.f &&
		   toTarget[1][3] == 0.f) ||
		grid.opaqueBox.z < grid.opaqueBox.x)
		return false;
	// The opaque box's texture coordinates, cut to the quad's, and where they lie on the target.
	const glm::vec2 size(texture.width, texture.height), a = uvs[0], b = uvs[2];
	const float k = static_cast<float>(GlTextureCoverage::CellTexels);
	const glm::vec2 box0 = glm::vec2(grid.opaqueBox.x, grid.opaqueBox.y) * k / size;
	const glm::vec2 box1 = glm::min(glm::vec2(grid.opaqueBox.z + 1, grid.opaqueBox.w + 1) * k, size) / size;
	const glm::vec2 u0 = glm::max(box0, glm::min(a, b)), u1 = glm::min(box1, glm::max(a, b));
	if(u1.x <= u0.x || u1.y <= u0.y)
		return false;
	const auto place = [&](glm::vec2 uv) {
		const glm::vec2 st = (uv - a) / (b - a);
		bool behind = false;
		const glm::vec2 px = pass->TargetPixel({corners[0].x + st.x * (corners[1].x - corners[0].x),
												   corners[0].y + st.y * (corners[3].y - corners[0].y), corners[0].z},
			state.space, behind);
		return behind ? glm::vec2(std::numeric_limits<float>::quiet_NaN()) : px;
	};
	const glm::vec2 p0 = place(u0), p1 = place(u1);
	// The pixels whose middles lie well inside it (a pixel and a half, far beyond any rounding of the texture
	// coordinates interpolated across the quad): each one's sample reads only opaque texels.
	const glm::vec2 lo = glm::min(p0, p1), hi = glm::max(p0, p1);
	const glm::ivec2 view = pass->View().size;
	if(!(lo.x > -1e6f && hi.x < 1e6f && lo.y > -1e6f && hi.y < 1e6f))
		return false;
	glm::ivec4 inner{glm::max(glm::ivec2(glm::ceil(lo + 1.f)), glm::ivec2(0)),
		glm::min(glm::ivec2(glm::floor(hi - 1.f)), view)};
	const glm::ivec4 clip = state.clip.z < 0
		? glm::ivec4(0, 0, view.x, view.y)
		: glm::ivec4(state.clip.x, state.clip.y, state.clip.x + state.clip.z, state.clip.y + state.clip.w);
	inner = {glm::max(glm::ivec2(inner), glm::ivec2(clip)),
		glm::min(glm::ivec2(inner.z, inner.w), glm::ivec2(clip.z, clip.w))};
	if(inner.z - inner.x < 16 || inner.w - inner.y < 16)
		return false;
	// The whole quad, drawn unblended inside that rectangle and blended in the four bands round it, each cut to
	// its part by its clip: every pixel is drawn once, by the same triangles as the whole quad, so it shows the same.
	const glm::ivec4 parts[5] = {inner, {clip.x, clip.y, clip.z, inner.y}, {clip.x, inner.w, clip.z, clip.w},
		{clip.x, inner.y, inner.x, inner.w}, {inner.z, inner.y, clip.z, inner.w}};
	pass->EndGeometry();
	for(int i = 0; i < 5; ++i)
	{
		const glm::ivec4 &r = parts[i];
		if(r.z <= r.x || r.w <= r.y)
			continue;
		RunState part = state;
		part.clip = {r.x, r.y, r.z - r.x, r.w - r.y};
		if(i == 0)
			part.blend = BlendMode::Off;
		pass->BeginGeometry(part);
		pass->Batch().AddQuad(corners, uvs, color);
		pass->EndGeometry();
	}
	pass->BeginGeometry(state); // closed, empty, by the caller
	++stats.unblended;
	return true;
}

float GlRenderDevice::TargetArea(const glm::vec3 corners[4], Space space) const
{
	const PassView &view = pass->View();
	glm::vec2 px[4];
	for(int i = 0; i < 4; ++i)
	{
		if(space == Space::Pixels)
		{
			px[i] = glm::vec2(corners[i]);
			continue;
		}
		const glm::vec4 clip =
			(space == Space::Camera ? view.viewProjection : glm::mat4(1.f)) * glm::vec4(corners[i], 1.f);
		if(!(clip.w > 1e-6f))
			return 0.f;
		px[i] = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(view.size);
	}
	const auto cross = [](glm::vec2 p, glm::vec2 q) { return p.x * q.y - p.y * q.x; };
	return 0.5f * std::abs(cross(px[2] - px[0], px[3] - px[1]));
}

const eng::Mesh *GlRenderDevice::CurrentMesh(eng::Renderer &renderer)
{
	if(RoleOf(renderer).skinned)
	{
		auto *skinned = static_cast<eng::SkinnedMeshRenderer *>(&renderer);
		if(!skinned->sharedMesh)
			return nullptr;
		Baked &entry = baked[Key(*skinned)];
		if(!entry.mesh)
			entry.mesh = std::make_unique<eng::Mesh>();
		if(entry.frame != frame || entry.mesh->Version() <= 1)
		{
			// A pose made of the same mesh and places is the one baked already: baking it again would change only
			// the mesh's version, and with it what the kept frame takes for a change.
			Signature pose;
			pose.Add(skinned->sharedMesh->DeviceId());
			pose.Add(skinned->sharedMesh->Version());
			pose.Add(skinned->Object().WorldToLocal());
			pose.Add(skinned->bones.size());
			for(const auto &bone : skinned->bones)
			{
				const eng::SceneObject *o = bone.Get();
				pose.Add(o ? Key(*o) : 0);
				pose.Add(o ? o->LocalToWorld() : glm::mat4(1.f));
			}
			if(entry.pose != pose.Value() || entry.mesh->Version() <= 1)
			{
				skinned->BakeMesh(*entry.mesh);
				entry.pose = pose.Value();
			}
			entry.frame = frame;
		}
		return entry.mesh.get();
	}
	return renderer.DrawMesh().get();
}

void GlRenderDevice::RecordMesh(eng::Renderer &renderer, bool mask)
{
	const eng::Mesh *mesh = CurrentMesh(renderer);
	if(!mesh || mesh->vertices.empty())
		return;
	const GlMesh &uploaded = meshes.Get(*mesh);
	const glm::mat4 &model = renderer.Object().LocalToWorld();
	const int submeshes = static_cast<int>(mesh->SubmeshCount());
	const CullMode cull = mask ? CullMode::Off : CullFor(renderer, *mesh, uploaded, model);
	// A skinned mesh is baked anew each frame: its vertices bound it closer than its box does.
	const bool skinned = RoleOf(renderer).skinned;
	for(size_t i = 0; i < renderer.MaterialCount(); ++i)
	{
		const eng::Material *material = renderer.DrawMaterial(i);
		if(!material)
			continue;
		const int submesh = std::min(static_cast<int>(i), submeshes - 1);
		RunState state;
		if(mask)
		{
			// The silhouette is where the material's picture is opaque.
			state = MaskState(material->GetTexture("_MainTex").get(), material->MainColor().a);
		}
		else if(material->shader)
		{
			if(!ContentState(*material, 0, state))
				continue;
		}
		else
		{
			state = PlainState(material->GetTexture("_MainTex").get(), material->MainColor().Vec());
			const bool transparent = material->renderQueue >= TransparentQueue;
			state.blend = transparent ? BlendMode::Alpha : BlendMode::Off;
			state.depthWrite = !transparent;
		}
		if(!state.depthWrite || state.blend != BlendMode::Off)
			state.cull = CullMode::Off;
		else
			state.cull = cull;
		pass->AddMesh(state, uploaded, submesh, model,
			skinned ? std::span<const glm::vec3>(mesh->vertices) : std::span<const glm::vec3>());
	}
}

CullMode GlRenderDevice::CullFor(const eng::Renderer &renderer, const eng::Mesh &mesh, const GlMesh &uploaded,
	const glm::mat4 &model) const
{
	// Back faces of a closed mesh are hidden behind its front faces, as long as
	// every part of it is drawn opaque and the camera is outside it.
	if(!uploaded.closed || renderer.MaterialCount() < mesh.SubmeshCount())
		return CullMode::Off;
	for(size_t i = 0; i < renderer.MaterialCount(); ++i)
	{
		const eng::Material *material = renderer.DrawMaterial(i);
		if(!material || material->renderQueue >= TransparentQueue)
			return CullMode::Off;
	}
	const float determinant = glm::determinant(glm::mat3(model));
	if(!(std::abs(determinant) > 1e-12f))
		return CullMode::Off;
	// Wholly beyond the near plane: the camera is not inside, and the plane cuts no hole into it.
	const glm::mat4 toView = pass->View().view * model;
	for(int k = 0; k < 8; ++k)
	{
		const glm::vec3 corner{k & 1 ? uploaded.hi.x : uploaded.lo.x, k & 2 ? uploaded.hi.y : uploaded.lo.y,
			k & 4 ? uploaded.hi.z : uploaded.lo.z};
		if(!((toView * glm::vec4(corner, 1.f)).z > pass->View().nearClip))
			return CullMode::Off;
	}
	// Triangles run clockwise seen from outside; a mirroring transform turns them round.
	return determinant > 0 ? CullMode::CounterClockwise : CullMode::Clockwise;
}

RunState GlRenderDevice::LineState(const eng::LineRenderer &line)
{
	RunState state;
	const eng::Material *material = line.material.get();
	if(!(material && material->shader && ContentState(*material, 0, state)))
		state = PlainState(material ? material->GetTexture("_MainTex").get() : nullptr,
			material ? material->MainColor().Vec() : glm::vec4(1.f));
	return state;
}

void GlRenderDevice::RecordLine(eng::LineRenderer &line)
{
	const PassView &view = pass->View();
	const int n = line.PositionCount();
	points.resize(static_cast<size_t>(n));
	float total = 0.f;
	for(int i = 0; i < n; ++i)
	{
		points[static_cast<size_t>(i)] = line.WorldPosition(i);
		if(i > 0)
			total += glm::distance(points[static_cast<size_t>(i)], points[static_cast<size_t>(i - 1)]);
	}
	pass->BeginGeometry(LineState(line));
	GlBatch &batch = pass->Batch();
	const uint32_t base = batch.VertexCount();
	float along = 0.f;
	for(int i = 0; i < n; ++i)
	{
		const glm::vec3 &p = points[static_cast<size_t>(i)];
		if(i > 0)
			along += glm::distance(p, points[static_cast<size_t>(i - 1)]);
		const float t = total > 0.f ? along / total : static_cast<float>(i) / static_cast<float>(n - 1);
		const glm::vec3 &prev = points[static_cast<size_t>(std::max(i - 1, 0))];
		const glm::vec3 &next = points[static_cast<size_t>(std::min(i + 1, n - 1))];
		glm::vec3 tangent = next - prev;
		const glm::vec3 toCamera = view.orthographic ? -view.forward : view.cameraPosition - p;
		glm::vec3 side = glm::cross(tangent, toCamera);
		const float length = glm::length(side);
		side = length > 1e-8f ? side / length : view.up;
		const glm::vec3 offset = side * (line.WidthAt(t) * 0.5f);
		const uint32_t color = Pack(line.ColorAt(t).Vec());
		batch.AddVertex(p + offset, {t, 1.f}, color);
		batch.AddVertex(p - offset, {t, 0.f}, color);
	}
	for(int i = 0; i + 1 < n; ++i)
	{
		const uint32_t a = base + static_cast<uint32_t>(2 * i);
		batch.AddTriangle(a, a + 1, a + 3);
		batch.AddTriangle(a, a + 3, a + 2);
	}
	pass->EndGeometry();
}

RunState GlRenderDevice::ParticleState(const eng::ParticleEmitter &emitter)
{
	RunState state;
	const eng::Material *material = emitter.material.get();
	const eng::Texture *texture = material ? material->GetTexture("_MainTex").get() : nullptr;
	if(!(material && material->shader && ContentState(*material, 0, state)))
	{
		state = PlainState(texture, material ? material->MainColor().Vec() : glm::vec4(1.f));
		state.program = &programs.Builtin(BuiltinProgram::Particle);
		state.round = texture ? 0.f : 1.f;
	}
	return state;
}

void GlRenderDevice::RecordParticles(eng::ParticleEmitter &emitter)
{
	const PassView &view = pass->View();
	const RunState state = ParticleState(emitter);
	static const glm::vec2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
	// A piece a particle (one run for them all): the kept frame draws again where particles are and were, not the
	// box of a burst spread over the screen.
	for(const eng::Particle &p : emitter.Particles())
	{
		const glm::vec3 right = view.right * (p.size * 0.5f), up = view.up * (p.size * 0.5f);
		const glm::vec3 corners[4] = {p.position - right - up, p.position + right - up, p.position + right + up,
			p.position - right + up};
		pass->BeginGeometry(state);
		pass->Batch().AddQuad(corners, uvs, Pack(p.color.Vec()));
		pass->EndGeometry();
	}
}

// -----------------------------------------------------------------------------
// [SECTION] Outlines
// -----------------------------------------------------------------------------

void GlRenderDevice::RecordOutline(eng::Outline &outline, const eng::Camera &camera)
{
	const PassView &view = pass->View();
	const float width = outline.OutlineWidth();
	if(!(width > 0.f))
	{
		if(outline.NeedsRefresh())
			outline.Refresh();
		return;
	}
	// The renderers that make the object's silhouette: its own and its active children's.
	silhouette.clear();
	const auto collect = [&](const eng::SceneObject &o, auto &self) -> void {
		if(!o.ActiveSelf())
			return;
		if(camera.DrawsLayer(o.Layer()))
			for(const auto &c : o.Components())
				if(!c->IsDestroyed() && c->Enabled())
					if(auto *r = dynamic_cast<eng::Renderer *>(c.get()))
						silhouette.push_back(r);
		for(const eng::SceneObject *child : o.Children())
			self(*child, self);
	};
	collect(outline.Object(), collect);

	// The silhouette's bounds on the target, grown by the rim's width.
	glm::vec2 lo(1e30f), hi(-1e30f);
	const auto add = [&](const glm::vec3 &world) {
		const glm::vec4 clip = view.viewProjection * glm::vec4(world, 1.f);
		if(clip.w <= 1e-6f)
			return;
		const glm::vec2 px = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(view.size);
		lo = glm::min(lo, px);
		hi = glm::max(hi, px);
	};
	// Only where a silhouette's coverage can be above a quarter matters: the rim's samples read less than 0.3
	// everywhere farther than its width from there (and show nothing), so its quad and the silhouette's slot in the
	// mask need not reach beyond. Where a texture's texels above a quarter lie is known for pictures kept on the
	// CPU: a sprite, or a small mesh, is bounded by what of it shows those; anything else by its whole quad or box.
	for(eng::Renderer *r : silhouette)
	{
		const glm::mat4 &model = r->Object().LocalToWorld();
		if(auto *sprite = dynamic_cast<eng::SpriteRenderer *>(r))
		{
			if(!sprite->sprite)
				continue;
			glm::vec3 corners[4];
			glm::vec2 uvs[4];
			SpriteQuad(*sprite, corners, uvs);
			glm::vec4 solid;
			const glm::vec2 uvSize = uvs[2] - uvs[0];
			if(tightRims && uvSize.x != 0.f && uvSize.y != 0.f && SolidUV(sprite->sprite->texture.get(), solid))
			{
				// The quad's uv run along its sides: the part of it that shows the solid texels.
				const glm::vec2 u0 = glm::max(glm::vec2(solid), glm::min(uvs[0], uvs[2]));
				const glm::vec2 u1 = glm::min(glm::vec2(solid.z, solid.w), glm::max(uvs[0], uvs[2]));
				if(u1.x < u0.x || u1.y < u0.y)
					continue;
				const glm::vec2 p0 =
					glm::vec2(corners[0]) + (u0 - uvs[0]) / uvSize * glm::vec2(corners[2] - corners[0]);
				const glm::vec2 p1 =
					glm::vec2(corners[0]) + (u1 - uvs[0]) / uvSize * glm::vec2(corners[2] - corners[0]);
				for(int k = 0; k < 4; ++k)
					add(Transform(model, {k & 1 ? p1.x : p0.x, k & 2 ? p1.y : p0.y, 0.f}));
				continue;
			}
			for(const glm::vec3 &c : corners)
				add(Transform(model, c));
		}
		else if(const eng::Mesh *mesh = CurrentMesh(*r); mesh && !mesh->vertices.empty())
		{
			if(tightRims && AddSolidTriangles(*r, *mesh, model, add))
				continue;
			const auto [bmin, bmax] = mesh->Bounds();
			for(int k = 0; k < 8; ++k)
				add(Transform(model, {k & 1 ? bmax.x : bmin.x, k & 2 ? bmax.y : bmin.y, k & 4 ? bmax.z : bmin.z}));
		}
	}
	const float grow = std::ceil(width) + 2.f;
	const glm::ivec2 a = glm::clamp(glm::ivec2(glm::floor(lo - grow)), glm::ivec2(0), view.size);
	const glm::ivec2 b = glm::clamp(glm::ivec2(glm::ceil(hi + grow)), glm::ivec2(0), view.size);
	// Each silhouette gets a slot of its own in the mask, with a margin the rim's samples never cross.
	const int margin = static_cast<int>(grow) + 1;
	const glm::ivec2 extent = b - a;
	const glm::ivec2 room = pass->View().size;
	if(maskCursor.x + extent.x + 2 * margin > room.x)
	{
		maskCursor = {0, maskCursor.y + maskShelf};
		maskShelf = 0;
	}
	const bool fits = extent.x + 2 * margin <= room.x && maskCursor.y + extent.y + 2 * margin <= room.y;
	if(b.x > a.x && b.y > a.y && fits)
	{
		const glm::ivec2 at = maskCursor + margin;
		maskCursor.x += extent.x + 2 * margin;
		maskShelf = std::max(maskShelf, extent.y + 2 * margin);
		pass->MaskBegin({a.x, a.y, extent.x, extent.y}, at, margin);
		for(eng::Renderer *r : silhouette)
		{
			if(auto *sprite = dynamic_cast<eng::SpriteRenderer *>(r))
			{
				if(sprite->sprite)
					RecordSprite(*sprite, true);
			}
			else
				RecordMesh(*r, true);
		}
		pass->MaskEnd();

		RunState rim;
		rim.program = &programs.Builtin(BuiltinProgram::OutlineRim);
		rim.texture = textures.Get(nullptr).texture;
		rim.depthTest = false;
		rim.space = Space::Clip;
		rim.outlineColor = outline.OutlineColor().Vec();
		rim.outlineWidth = width;
		rim.maskOffset = glm::vec2(at - a);
		const glm::vec2 size(view.size);
		const glm::vec2 c0 = glm::vec2(a) / size * 2.f - 1.f, c1 = glm::vec2(b) / size * 2.f - 1.f;
		const glm::vec3 corners[4] = {{c0.x, c0.y, 0.f}, {c1.x, c0.y, 0.f}, {c1.x, c1.y, 0.f}, {c0.x, c1.y, 0.f}};
		static const glm::vec2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
		pass->BeginGeometry(rim);
		pass->Batch().AddQuad(corners, uvs, 0xffffffffu);
		pass->EndGeometry();
		outlinesRecorded = true;
		++stats.outlines;
	}
	else if(b.x > a.x && b.y > a.y && !reportedFullMask)
	{
		eng::Log::Warning("GlRenderDevice: too many outlines to fit their masks; some are not drawn this frame");
		reportedFullMask = true;
	}
	if(outline.NeedsRefresh())
		outline.Refresh();
}

bool GlRenderDevice::SolidUV(const eng::Texture *texture, glm::vec4 &box)
{
	if(!texture || texture->IsRenderTexture() || texture->wrap != eng::TextureWrap::Clamp)
		return false;
	const GlTextureCoverage::Grid *grid = coverage.Get(*texture);
	if(!grid)
		return false;
	if(grid->solid.z < grid->solid.x)
	{
		box = {1.f, 1.f, 0.f, 0.f}; // none
		return true;
	}
	// A linear sample at u reads the texels whose centres lie within one texel of it.
	const glm::vec2 texel = 1.f / glm::vec2(texture->width, texture->height);
	box = {(glm::vec2(grid->solid) - 1.f) * texel, (glm::vec2(grid->solid.z, grid->solid.w) + 2.f) * texel};
	return true;
}

template <class Add>
bool GlRenderDevice::AddSolidTriangles(eng::Renderer &renderer, const eng::Mesh &mesh, const glm::mat4 &model,
	const Add &add)
{
	// Each triangle is bounded by the part of its uv plane that holds solid texels, placed by the triangle's own
	// mapping of uv to its vertices (the silhouette's pixels there read their coverage through it).
	constexpr size_t MostTriangles = 64;
	if(mesh.uv.size() != mesh.vertices.size() || renderer.MaterialCount() == 0 ||
		renderer.MaterialCount() > MostTriangles)
		return false;
	for(const eng::Color &c : mesh.colors)
		if(c.a > 1.f)
			return false;
	const int submeshes = static_cast<int>(mesh.SubmeshCount());
	size_t triangles = 0;
	for(size_t i = 0; i < renderer.MaterialCount(); ++i)
	{
		const std::vector<uint32_t> &indices =
			mesh.submeshes[static_cast<size_t>(std::min(static_cast<int>(i), submeshes - 1))];
		triangles += indices.size() / 3;
		for(uint32_t index : indices)
			if(index >= mesh.vertices.size())
				return false;
	}
	if(triangles > MostTriangles)
		return false;
	glm::vec4 solid[MostTriangles]; // by material
	for(size_t i = 0; i < renderer.MaterialCount(); ++i)
	{
		const eng::Material *material = renderer.DrawMaterial(i);
		if(!material)
			continue;
		if(material->MainColor().a > 1.f || !SolidUV(material->GetTexture("_MainTex").get(), solid[i]))
			return false;
	}
	for(size_t i = 0; i < renderer.MaterialCount(); ++i)
	{
		if(!renderer.DrawMaterial(i))
			continue;
		const glm::vec4 &box = solid[i];
		const std::vector<uint32_t> &indices =
			mesh.submeshes[static_cast<size_t>(std::min(static_cast<int>(i), submeshes - 1))];
		for(size_t k = 0; k + 2 < indices.size(); k += 3)
		{
			const glm::vec3 p[3] = {mesh.vertices[indices[k]], mesh.vertices[indices[k + 1]],
				mesh.vertices[indices[k + 2]]};
			const glm::vec2 t[3] = {mesh.uv[indices[k]], mesh.uv[indices[k + 1]], mesh.uv[indices[k + 2]]};
			const glm::vec2 u0 = glm::max(glm::vec2(box), glm::min(t[0], glm::min(t[1], t[2])));
			const glm::vec2 u1 = glm::min(glm::vec2(box.z, box.w), glm::max(t[0], glm::max(t[1], t[2])));
			if(u1.x < u0.x || u1.y < u0.y)
				continue; // no solid texel in its reach
			const glm::vec2 e1 = t[1] - t[0], e2 = t[2] - t[0];
			const float det = e1.x * e2.y - e1.y * e2.x;
			if(std::abs(det) < 1e-12f)
			{
				for(const glm::vec3 &v : p)
					add(Transform(model, v));
				continue;
			}
			const auto place = [&](glm::vec2 uv) {
				const glm::vec2 d = uv - t[0];
				const float a = (d.x * e2.y - d.y * e2.x) / det, b = (e1.x * d.y - e1.y * d.x) / det;
				return p[0] + a * (p[1] - p[0]) + b * (p[2] - p[0]);
			};
			for(int c = 0; c < 4; ++c)
				add(Transform(model, place({c & 1 ? u1.x : u0.x, c & 2 ? u1.y : u0.y})));
		}
	}
	return true;
}

void GlRenderDevice::BeginWarmUpPass(bool mask)
{
	PassView view;
	view.size = screen;
	view.framebuffer = WarmUpScreen();
	glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
	glViewport(0, 0, screen.x, screen.y);
	pass->Begin(view);
	if(mask)
	{
		const int margin = 4;
		pass->MaskBegin({0, 0, 2, 2}, glm::ivec2(margin), margin);
	}
}

void GlRenderDevice::WarmUp(glm::ivec2 size)
{
	// One outline's worth of drawing, with the states outlines use: a silhouette into a slot of the mask and a
	// rim over it (which shows nothing: it lies within the silhouette). The driver builds what those draws need
	// now, not in the frame the first outline shows. The screen is cleared after.
	screen = glm::max(size, glm::ivec2(1));
	BeginWarmUpPass(true);
	RunState silhouette = PlainState(nullptr, glm::vec4(1.f));
	silhouette.blend = BlendMode::Max;
	silhouette.depthTest = false;
	silhouette.space = Space::Clip;
	const glm::vec3 corners[4] = {{-1.f, -1.f, 0.f}, {-0.99f, -1.f, 0.f}, {-0.99f, -0.99f, 0.f}, {-1.f, -0.99f, 0.f}};
	static const glm::vec2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
	pass->BeginGeometry(silhouette);
	pass->Batch().AddQuad(corners, uvs, 0xffffffffu);
	pass->EndGeometry();
	pass->MaskEnd();
	RunState rim;
	rim.program = &programs.Builtin(BuiltinProgram::OutlineRim);
	rim.texture = textures.Get(nullptr).texture;
	rim.depthTest = false;
	rim.space = Space::Clip;
	rim.outlineColor = glm::vec4(1.f);
	rim.outlineWidth = 2.f;
	pass->BeginGeometry(rim);
	pass->Batch().AddQuad(corners, uvs, 0xffffffffu);
	pass->EndGeometry();
	outlinesRecorded = true;
	ExecutePass();
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glDisable(GL_SCISSOR_TEST);
	glDepthMask(GL_TRUE);
	glClearColor(0.f, 0.f, 0.f, 1.f);
	glClearDepth(1.0);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderDevice::WarmUpShaders(eng::World &value, glm::ivec2 size)
{
	// Every content pass that the world's renderers and its templates' draw with, drawn once into a corner of the
	// screen and of a still picture, and the picture copied: the driver builds what those draws and copies need
	// now, not in the frame where a tile's glow or the first picture shows. The screen is cleared after.
	warmed.clear();
	WarmUpShaderDraws(value, size, SIZE_MAX, true, true);
	WarmUpPictureCopy();
	playWarmed.clear();
	WarmUpPlayDraws(value, size, SIZE_MAX);
}

size_t GlRenderDevice::WarmUpShaderDraws(eng::World &value, glm::ivec2 size, size_t most, bool onScreen, bool inPicture)
{
	Begin(value);
	screen = glm::max(size, glm::ivec2(1));
	EnsureStillPicture(screen);
	PassView view;
	view.size = screen;
	const glm::mat4 corner = glm::translate(glm::mat4(1.f), glm::vec3(-0.999f, -0.999f, 0.f)) *
		glm::scale(glm::mat4(1.f), glm::vec3(0.0005f));
	size_t drawn = 0;
	const auto visit = [&](const eng::SceneObject &o, auto &self) -> void {
		for(const auto &c : o.Components())
			// A skinned mesh takes a new pose every frame and never joins a still picture (StillSignature): the
			// picture needs none of its shaders.
			if(const auto *r = dynamic_cast<const eng::Renderer *>(c.get());
				r && (onScreen || !dynamic_cast<const eng::SkinnedMeshRenderer *>(r)))
				for(size_t i = 0; i < r->MaterialCount() && drawn < most; ++i)
				{
					const eng::Material *material = r->DrawMaterial(i);
					if(!material || !material->shader)
						continue;
					const WarmKey key{material->shader.get(), material->renderQueue >= TransparentQueue, inPicture};
					Run run;
					if(std::find(warmed.begin(), warmed.end(), key) != warmed.end() ||
						!ContentState(*material, 0, run.state))
						continue;
					warmed.push_back(key);
					++drawn;
					run.op = Run::Op::Mesh;
					run.state.space = Space::Clip;
					run.mesh = &BlitQuad();
					run.model = corner;
					for(const GLuint target : {WarmUpScreen(), picture.framebuffer})
					{
						if(target != picture.framebuffer ? !onScreen : !inPicture)
							continue;
						view.framebuffer = target;
						glBindFramebuffer(GL_FRAMEBUFFER, target);
						glViewport(0, 0, screen.x, screen.y);
						GlPass::DrawNow(run, view, textures, light);
					}
				}
		for(const eng::SceneObject *child : o.Children())
			if(drawn < most)
				self(*child, self);
	};
	for(const eng::SceneObject *root : value.Roots())
		if(drawn < most)
			visit(*root, visit);
	for(const eng::SceneObject *root : value.Templates())
		if(drawn < most)
			visit(*root, visit);
	// Its corner now holds a warm-up draw: a picture kept before is drawn again.
	if(inPicture && drawn > 0)
		picture.valid = false;
	if(drawn > 0)
		ClearScreenAfterWarmUp();
	return drawn;
}

namespace {
// What the driver builds a texture's sampling for: its filter, wrap, mip maps, format and whether each side is a
// power of two (the white texture: 0).
uint32_t TextureKind(const eng::Texture *texture)
{
	if(!texture)
		return 0;
	const auto pow2 = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
	return 1u | static_cast<uint32_t>(texture->filter == eng::TextureFilter::Linear) << 1 |
		static_cast<uint32_t>(texture->wrap == eng::TextureWrap::Repeat) << 2 |
		static_cast<uint32_t>(texture->mipmaps) << 3 | static_cast<uint32_t>(pow2(texture->width)) << 4 |
		static_cast<uint32_t>(pow2(texture->height)) << 5 | static_cast<uint32_t>(texture->format) << 6 |
		static_cast<uint32_t>(texture->IsRenderTexture()) << 8;
}
} // namespace

bool GlRenderDevice::WarmUpPlayDraws(eng::World &value, glm::ivec2 size, size_t most)
{
	Begin(value);
	screen = glm::max(size, glm::ivec2(1));
	const GlMesh &quad = BlitQuad();
	const glm::mat4 corner = glm::translate(glm::mat4(1.f), glm::vec3(-0.999f, -0.999f, 0.f)) *
		glm::scale(glm::mat4(1.f), glm::vec3(0.0005f));
	static const glm::vec3 corners[4] = {{-1.f, -1.f, 0.f}, {-0.99f, -1.f, 0.f}, {-0.99f, -0.99f, 0.f},
		{-1.f, -0.99f, 0.f}};
	static const glm::vec2 uvs[4] = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
	size_t drawn = 0;
	bool more = false;
	// Each state once, in a corner of the screen or of the mask's first slot, as a quad of batched geometry or a
	// mesh: the two have vertices of their own layouts.
	const auto drawOne = [&](RunState state, const eng::Texture *texture, bool mesh, bool mask) {
		if(more || !state.program || !state.program->IsValid())
			return;
		const PlayKey key{state.program, state.material, state.material ? 0u : TextureKind(texture), state.blend,
			state.depthTest, state.depthWrite, mesh, mask};
		if(std::find(playWarmed.begin(), playWarmed.end(), key) != playWarmed.end())
			return;
		if(drawn >= most)
		{
			more = true;
			return;
		}
		playWarmed.push_back(key);
		++drawn;
		state.space = Space::Clip;
		state.clip = {0, 0, -1, -1};
		BeginWarmUpPass(mask);
		if(mesh)
			pass->AddMesh(state, quad, 0, corner);
		else
		{
			pass->BeginGeometry(state);
			pass->Batch().AddQuad(corners, uvs, 0xffffffffu);
			pass->EndGeometry();
		}
		if(mask)
		{
			pass->MaskEnd();
			outlinesRecorded = true;
		}
		ExecutePass();
	};
	// What tests depth without writing it onto the screen is also drawn with the test off: the kept frame draws
	// it so when nothing after the last depth clear writes depth.
	const auto draw = [&](RunState state, const eng::Texture *texture, bool mesh, bool mask) {
		drawOne(state, texture, mesh, mask);
		if(!mask && state.depthTest && !state.depthWrite)
		{
			state.depthTest = false;
			drawOne(state, texture, mesh, mask);
		}
	};
	// Outline masks are drawn only of what lies under an outline.
	const auto visit = [&](const eng::SceneObject &o, bool outlined, auto &self) -> void {
		for(const auto &c : o.Components())
			outlined = outlined || dynamic_cast<const eng::Outline *>(c.get());
		for(const auto &c : o.Components())
		{
			if(const auto *sprite = dynamic_cast<const eng::SpriteRenderer *>(c.get()))
			{
				if(!sprite->sprite)
					continue;
				const eng::Texture *texture = sprite->sprite->texture.get();
				if(outlined)
					draw(MaskState(texture, 1.f), texture, false, true);
				const eng::Material *material = sprite->DrawMaterial(0);
				if(!(material && material->shader))
					draw(PlainState(texture, glm::vec4(1.f)), texture, false, false);
			}
			else if(const auto *renderer = dynamic_cast<const eng::Renderer *>(c.get()))
			{
				for(size_t i = 0; i < renderer->MaterialCount() && outlined; ++i)
					if(const eng::Material *material = renderer->DrawMaterial(i))
					{
						const eng::Texture *texture = material->GetTexture("_MainTex").get();
						draw(MaskState(texture, 1.f), texture, true, true);
					}
			}
			else if(const auto *line = dynamic_cast<const eng::LineRenderer *>(c.get()))
				draw(LineState(*line), line->material ? line->material->GetTexture("_MainTex").get() : nullptr, false,
					false);
			else if(const auto *emitter = dynamic_cast<const eng::ParticleEmitter *>(c.get()))
				draw(ParticleState(*emitter),
					emitter->material ? emitter->material->GetTexture("_MainTex").get() : nullptr, false, false);
		}
		for(const eng::SceneObject *child : o.Children())
			if(!more)
				self(*child, outlined, self);
	};
	for(const eng::SceneObject *root : value.Roots())
		if(!more)
			visit(*root, false, visit);
	for(const eng::SceneObject *root : value.Templates())
		if(!more)
			visit(*root, false, visit);
	if(drawn > 0)
		ClearScreenAfterWarmUp();
	return more;
}

void GlRenderDevice::WarmUpPictureCopy()
{
	const GLuint screenTarget = WarmUpScreen();
	glBindFramebuffer(GL_READ_FRAMEBUFFER, picture.framebuffer);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screenTarget);
	glDisable(GL_SCISSOR_TEST);
	// A corner is enough: the copy's programs do not depend on its size. Into the kept frame the picture is
	// copied the same way up.
	glDepthMask(GL_TRUE);
	glStencilMask(0xff);
	glBlitFramebuffer(0, 0, 4, 4, 0, screenTarget ? 0 : 4, 4, screenTarget ? 4 : 0,
		GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
	// A picture drawn again in place clears its rectangles with the scissor test on, which the driver draws (it
	// clears only whole buffers by itself): its first such clear would build that draw in play.
	glBindFramebuffer(GL_FRAMEBUFFER, picture.framebuffer);
	glEnable(GL_SCISSOR_TEST);
	glScissor(0, 0, 4, 4);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
	glDisable(GL_SCISSOR_TEST);
	picture.valid = false;
	ClearScreenAfterWarmUp();
}

GLuint GlRenderDevice::WarmUpScreen()
{
	// With the kept frame on, frames draw into it rather than onto the window, and the driver builds its draws
	// for each target: the warm-up draws there too, and the kept frame is drawn whole after.
	if(!keptFrame)
		return 0;
	kept.valid = false;
	// Into the window's buffer when it is the kept frame.
	if(windowAge != GlWindowBuffer::Unknown && !drawnOver)
		return 0;
	EnsureKeptFrame(screen);
	return kept.framebuffer;
}

void GlRenderDevice::ClearScreenAfterWarmUp()
{
	// The window's buffer, when it keeps the frame, no longer holds it.
	if(lastInWindow || windowAge != GlWindowBuffer::Unknown)
		kept.valid = false;
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glDisable(GL_SCISSOR_TEST);
	glDepthMask(GL_TRUE);
	glClearColor(0.f, 0.f, 0.f, 1.f);
	glClearDepth(1.0);
	glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlRenderDevice::WarmUpOverFrames()
{
	warmUpStage = WarmUpStage::Outline;
	warmed.clear();
	playWarmed.clear();
}

void GlRenderDevice::WarmUpStep(eng::World &value)
{
	// The first frame builds what it draws itself; each later one starts with one step, until all are done.
	if(warmUpStage == WarmUpStage::Done || frame < 2)
		return;
	const glm::ivec2 size = screen;
	switch(warmUpStage)
	{
		case WarmUpStage::Outline:
			WarmUp(size);
			warmUpStage = WarmUpStage::PictureShaders;
			break;
		case WarmUpStage::PictureShaders:
			// Into the picture first: the first one is drawn once the screen has been still for 8 frames. The copy
			// is cheap: it goes with the step that finds no shader left.
			if(WarmUpShaderDraws(value, size, WarmUpShadersPerFrame, false, true) < WarmUpShadersPerFrame)
			{
				WarmUpPictureCopy();
				warmUpStage = WarmUpStage::ScreenShaders;
			}
			break;
		case WarmUpStage::ScreenShaders:
		{
			const size_t drawn = WarmUpShaderDraws(value, size, WarmUpShadersPerFrame, true, false);
			if(drawn == WarmUpShadersPerFrame)
				break;
			// The step that finds no shader left goes on with the states of play.
			warmUpStage = WarmUpStage::PlayStates;
			if(drawn > 0)
				break;
			[[fallthrough]];
		}
		case WarmUpStage::PlayStates:
			// Done with the last state drawn, not a frame later.
			if(!WarmUpPlayDraws(value, size, WarmUpPlayStatesPerFrame))
				warmUpStage = WarmUpStage::Done;
			break;
		case WarmUpStage::Done: break;
	}
	Begin(value);
}

namespace {
// A texture of one format and size and a framebuffer drawing into it.
void MakeTarget(GLuint &framebuffer, GLuint &texture, GLint format, GLenum layout, GLenum type, glm::ivec2 size,
	GLint filter)
{
	if(!texture)
	{
		glGenTextures(1, &texture);
		glGenFramebuffers(1, &framebuffer);
	}
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, texture);
	glTexImage2D(GL_TEXTURE_2D, 0, format, size.x, size.y, 0, layout, type, nullptr);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

void ReleaseTarget(GLuint &framebuffer, GLuint &texture)
{
	if(framebuffer)
		glDeleteFramebuffers(1, &framebuffer);
	if(texture)
		glDeleteTextures(1, &texture);
	framebuffer = texture = 0;
}
} // namespace

void GlRenderDevice::EnsureMask(glm::ivec2 size)
{
	if(mask.texture && size.x <= mask.size.x && size.y <= mask.size.y)
		return;
	size = glm::max(size, mask.size);
	mask.size = size;
	MakeTarget(mask.framebuffer, mask.texture, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, size, GL_LINEAR);
	MakeTarget(mask.copyFramebuffer, mask.sampled, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, size, GL_LINEAR);
}

void GlRenderDevice::ReleaseMask()
{
	ReleaseTarget(mask.framebuffer, mask.texture);
	ReleaseTarget(mask.copyFramebuffer, mask.sampled);
	mask.size = {0, 0};
}

OutlineMask GlRenderDevice::MaskRoom() const
{
	OutlineMask room = mask;
	room.size = glm::max(room.size, glm::ivec2(1));
	return room;
}

void GlRenderDevice::DrawMasks(GlPass &p, const std::vector<glm::ivec4> &areas, RimCoverage *keptRims)
{
	const OutlineMask room = MaskRoom();
	const glm::ivec4 slots = p.ExecuteMasks(areas, light, room, keptRims);
	if(slots.z > slots.x)
		GlPass::CopySlots(room.framebuffer, room.copyFramebuffer, slots);
	if(!keptRims)
		return;
	const glm::ivec4 worked = p.WorkOutRims(light, room, *keptRims);
	if(worked.z > worked.x)
		GlPass::CopySlots(keptRims->framebuffer, keptRims->copyFramebuffer, worked);
}

void GlRenderDevice::SetKeptRims(bool on)
{
	keepRims = on;
	if(!on)
		ReleaseRims();
}

bool GlRenderDevice::EnsureRims(glm::ivec2 size)
{
	if(!keepRims || !floatTargets || !mask.texture)
		return false;
	if(rims.texture && rims.size == size)
		return true;
	ReleaseRims();
	rims.coverage = &programs.Builtin(BuiltinProgram::RimCoverage);
	rims.draw = &programs.Builtin(BuiltinProgram::RimFromCoverage);
	MakeTarget(rims.copyFramebuffer, rims.sampled, GL_R32F, GL_RED, GL_FLOAT, size, GL_NEAREST);
	bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
	MakeTarget(rims.framebuffer, rims.texture, GL_R32F, GL_RED, GL_FLOAT, size, GL_NEAREST);
	complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
	glBindFramebuffer(GL_FRAMEBUFFER, KeptTarget());
	if(!complete)
	{
		eng::Log::Warning("GlRenderDevice: no float target for outline rims' coverage; rims are drawn whole");
		keepRims = false;
		ReleaseRims();
		return false;
	}
	rims.size = size;
	return true;
}

void GlRenderDevice::ReleaseRims()
{
	ReleaseTarget(rims.framebuffer, rims.texture);
	ReleaseTarget(rims.copyFramebuffer, rims.sampled);
	rims.size = {0, 0};
	rims.entries.clear();
}

// -----------------------------------------------------------------------------
// [SECTION] UI
// -----------------------------------------------------------------------------

void GlRenderDevice::RecordUI(const eng::Camera *camera)
{
	const Space space = camera ? Space::Camera : Space::Pixels;
	for(const eng::UIEntry &entry : ui)
		if(entry.camera == camera)
			RecordGraphic(entry, space);
}

void GlRenderDevice::RecordGraphic(const eng::UIEntry &entry, Space space)
{
	eng::Graphic &graphic = *entry.graphic;
	if(!graphic.IsActiveAndEnabled())
		return;
	++stats.graphics;
	if(auto *text = dynamic_cast<eng::Text *>(&graphic))
	{
		RecordText(*text, entry, space);
		return;
	}
	const std::shared_ptr<eng::Mesh> &mesh = graphic.GetMesh();
	if(!mesh || mesh->vertices.empty())
		return;
	const glm::mat4 &model = graphic.Object().LocalToWorld();
	const std::shared_ptr<eng::Texture> texture = graphic.MainTexture();
	RunState state;
	if(graphic.material && graphic.material->shader && ContentState(*graphic.material, 0, state))
	{
		// UI keeps its draw order: no depth test, whatever the pass says.
		state.mainTexture = texture.get();
		state.depthTest = false;
		state.depthWrite = false;
		state.space = space;
		pass->AddMesh(state, meshes.Get(*mesh), 0, model);
		return;
	}
	state = PlainState(texture.get(), glm::vec4(1.f));
	state.depthTest = false;
	state.space = space;
	pass->BeginGeometry(state);
	GlBatch &batch = pass->Batch();
	const uint32_t base = batch.VertexCount();
	const size_t n = mesh->vertices.size();
	if(glm::vec3 corners[4]; QuadOf(*mesh, model, corners, uvScratch))
	{
		const eng::Color c = mesh->colors.empty() ? eng::Color() : mesh->colors[0];
		AddShownQuad(corners, uvScratch, PackColor(c.r, c.g, c.b, c.a), texture.get(), state);
		pass->EndGeometry();
		return;
	}
	for(size_t i = 0; i < n; ++i)
	{
		const eng::Color c = i < mesh->colors.size() ? mesh->colors[i] : eng::Color();
		batch.AddVertex(Transform(model, mesh->vertices[i]), i < mesh->uv.size() ? mesh->uv[i] : glm::vec2(0.f),
			PackColor(c.r, c.g, c.b, c.a));
	}
	const std::vector<uint32_t> &triangles = mesh->Triangles();
	for(size_t t = 0; t + 2 < triangles.size(); t += 3)
		if(triangles[t] < n && triangles[t + 1] < n && triangles[t + 2] < n)
			batch.AddTriangle(base + triangles[t], base + triangles[t + 1], base + triangles[t + 2]);
	pass->EndGeometry();
}

bool GlRenderDevice::QuadOf(const eng::Mesh &mesh, const glm::mat4 &model, glm::vec3 corners[4], glm::vec2 uvs[4])
{
	// Four vertices of one colour in two triangles, their texture coordinates the corners of a rectangle: the quad
	// with its corners in order round it from the one of the first vertex's coordinates.
	const std::vector<uint32_t> &triangles = mesh.Triangles();
	if(mesh.vertices.size() != 4 || mesh.uv.size() != 4 || triangles.size() != 6 || mesh.SubmeshCount() != 1)
		return false;
	for(uint32_t i : triangles)
		if(i >= 4)
			return false;
	for(const eng::Color &c : mesh.colors)
		if(!(c.r == mesh.colors[0].r && c.g == mesh.colors[0].g && c.b == mesh.colors[0].b && c.a == mesh.colors[0].a))
			return false;
	// Both triangles must use the two vertices of one diagonal, each with one of the other two.
	int uses[4] = {0, 0, 0, 0};
	for(uint32_t i : triangles)
		++uses[i];
	if(std::count(uses, uses + 4, 2) != 2 || std::count(uses, uses + 4, 1) != 2)
		return false;
	const glm::vec2 a = mesh.uv[0];
	int at[4] = {0, -1, -1, -1};
	for(int i = 1; i < 4; ++i)
	{
		const glm::vec2 uv = mesh.uv[static_cast<size_t>(i)];
		const int slot = uv.x != a.x && uv.y == a.y ? 1
			: uv.x != a.x && uv.y != a.y            ? 2
			: uv.x == a.x && uv.y != a.y            ? 3
													: 0;
		if(slot == 0 || at[slot] >= 0)
			return false;
		at[slot] = i;
	}
	if(mesh.uv[static_cast<size_t>(at[2])] !=
		glm::vec2(mesh.uv[static_cast<size_t>(at[1])].x, mesh.uv[static_cast<size_t>(at[3])].y))
		return false;
	// The shared diagonal joins opposite corners (slots 0 and 2, or 1 and 3).
	if(uses[at[0]] != uses[at[2]])
		return false;
	for(int k = 0; k < 4; ++k)
	{
		corners[k] = Transform(model, mesh.vertices[static_cast<size_t>(at[k])]);
		uvs[k] = mesh.uv[static_cast<size_t>(at[k])];
	}
	return true;
}

float GlRenderDevice::TextPixelsPerUnit(const eng::Text &text, const eng::UIEntry &entry)
{
	// Screen pixels per local unit of the text: the canvas's scale times the text's own scale within it.
	eng::Canvas *root = entry.canvas ? entry.canvas->RootCanvas() : nullptr;
	float pixelsPerUnit = root ? root->ScaleFactor() : 1.f;
	if(root)
	{
		const float canvasScale = root->Object().LossyScale().x;
		if(canvasScale != 0.f)
			pixelsPerUnit *= std::abs(text.Object().LossyScale().x / canvasScale);
	}
	return pixelsPerUnit;
}

void GlRenderDevice::RasteriseTextsAhead()
{
	// The texts RecordText is going to lay out; their glyphs are rasterised on the text renderer's thread while
	// the cameras before them are recorded.
	std::vector<GlTextRenderer::Ahead> ahead;
	for(const eng::UIEntry &entry : ui)
	{
		auto *text = dynamic_cast<eng::Text *>(entry.graphic);
		if(!text || !text->IsActiveAndEnabled() || !text->GetRectTransform() || text->text.empty() ||
			!(text->color.a > 0.f))
			continue;
		if(const int size = GlTextRenderer::PixelSize(*text, TextPixelsPerUnit(*text, entry)); size > 0)
			ahead.push_back({text->font, size, text->text});
	}
	texts.RasteriseAhead(std::move(ahead));
}

void GlRenderDevice::RecordText(eng::Text &text, const eng::UIEntry &entry, Space space)
{
	eng::RectTransform *rect = text.GetRectTransform();
	if(!rect || text.text.empty() || !(text.color.a > 0.f))
		return;
	texts.Layout(text, rect->Rect(), TextPixelsPerUnit(text, entry), glyphs);
	if(glyphs.empty())
		return;
	const glm::mat4 &model = text.Object().LocalToWorld();
	const uint32_t color = Pack(text.color.Vec());
	RunState state;
	state.program = &programs.Builtin(BuiltinProgram::Text);
	state.depthTest = false;
	state.space = space;
	for(const GlyphQuad &q : glyphs)
	{
		state.texture = q.atlas;
		const glm::vec3 corners[4] = {Transform(model, {q.min.x, q.min.y, 0.f}),
			Transform(model, {q.max.x, q.min.y, 0.f}), Transform(model, {q.max.x, q.max.y, 0.f}),
			Transform(model, {q.min.x, q.max.y, 0.f})};
		const glm::vec2 uvs[4] = {{q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMax.x, q.uvMax.y},
			{q.uvMin.x, q.uvMax.y}};
		pass->BeginGeometry(state);
		pass->Batch().AddQuad(corners, uvs, color);
		pass->EndGeometry();
	}
}

// -----------------------------------------------------------------------------
// [SECTION] Work at once: command lists, blits, read-backs, mips, clears
// -----------------------------------------------------------------------------

void GlRenderDevice::RunCommands(const eng::CommandList &commands, const PassView *cameraView)
{
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	GLint viewport[4] = {0, 0, 1, 1};
	glGetIntegerv(GL_VIEWPORT, viewport);
	PassView view;
	if(cameraView)
		view = *cameraView;
	else
	{
		view.size = screen;
		BindTarget(nullptr, view);
	}
	if(world)
	{
		view.time = static_cast<float>(world->Time());
		view.deltaTime = world->DeltaTime();
	}
	for(const eng::RenderCommand &c : commands.Commands())
	{
		switch(c.kind)
		{
			case eng::RenderCommand::Kind::SetTarget: BindTarget(c.target.get(), view); break;
			case eng::RenderCommand::Kind::Clear:
			{
				glDisable(GL_SCISSOR_TEST);
				GLbitfield bits = 0;
				if(c.clearColorBuffer)
				{
					glClearColor(c.clearColor.r, c.clearColor.g, c.clearColor.b, c.clearColor.a);
					bits |= GL_COLOR_BUFFER_BIT;
				}
				if(c.clearDepth)
				{
					glDepthMask(GL_TRUE);
					glClearDepth(1.0);
					bits |= GL_DEPTH_BUFFER_BIT;
				}
				if(bits)
					glClear(bits);
				break;
			}
			case eng::RenderCommand::Kind::DrawRenderer:
			{
				eng::Renderer *renderer = c.renderer.Get();
				if(!renderer)
					break;
				const eng::Material *material =
					c.material ? c.material.get() : renderer->DrawMaterial(static_cast<size_t>(std::max(c.submesh, 0)));
				const eng::Mesh *mesh = CurrentMesh(*renderer);
				if(!material || !mesh || mesh->vertices.empty())
					break;
				Run run;
				run.op = Run::Op::Mesh;
				if(material->shader)
				{
					if(!ContentState(*material, c.pass, run.state))
						break;
				}
				else
					run.state = PlainState(material->GetTexture("_MainTex").get(), material->MainColor().Vec());
				if(auto *sprite = dynamic_cast<eng::SpriteRenderer *>(renderer))
				{
					run.state.tint = sprite->color.Vec();
					if(sprite->sprite)
						run.state.mainTexture = sprite->sprite->texture.get();
				}
				run.mesh = &meshes.Get(*mesh);
				run.submesh = c.submesh;
				run.model = renderer->Object().LocalToWorld();
				GlPass::DrawNow(run, view, textures, light);
				break;
			}
		}
	}
	glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GlRenderDevice::Execute(const eng::CommandList &commands)
{
	RunCommands(commands, nullptr);
}

const GlMesh &GlRenderDevice::BlitQuad()
{
	if(!blitQuad)
	{
		blitQuad = std::make_unique<eng::Mesh>();
		blitQuad->name = "blit quad";
		blitQuad->vertices = {{-1.f, -1.f, 0.f}, {1.f, -1.f, 0.f}, {1.f, 1.f, 0.f}, {-1.f, 1.f, 0.f}};
		blitQuad->uv = {{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
		blitQuad->uv2 = blitQuad->uv;
		blitQuad->Triangles() = {0, 1, 2, 0, 2, 3};
		blitQuad->MarkChanged();
	}
	return meshes.Get(*blitQuad);
}

void GlRenderDevice::Blit(const eng::Texture *source, eng::RenderTexture &destination, const eng::Material *material,
	int passIndex)
{
	if(source == &destination)
	{
		// A texture cannot be read while it is drawn into: go through a copy.
		if(!blitScratch || blitScratch->width != destination.width || blitScratch->height != destination.height ||
			blitScratch->format != destination.format)
			blitScratch =
				std::make_unique<eng::RenderTexture>(destination.width, destination.height, destination.format);
		Blit(source, *blitScratch, nullptr, 0);
		source = blitScratch.get();
	}
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	GLint viewport[4] = {0, 0, 1, 1};
	glGetIntegerv(GL_VIEWPORT, viewport);

	Run run;
	run.op = Run::Op::Mesh;
	GLuint sampler = 0;
	if(material && material->shader)
	{
		if(!ContentState(*material, passIndex, run.state))
			return;
		run.state.mainTexture = source;
	}
	else
	{
		run.state.program = &programs.Builtin(BuiltinProgram::Copy);
		run.state.texture = textures.Get(source).texture;
		run.state.blend = BlendMode::Off;
		run.state.depthTest = false;
		if(source && (source->width != destination.width || source->height != destination.height))
			sampler = source->mipmaps && textures.Get(source).levels > 1 ? mipSampler : linearSampler;
	}
	run.state.space = Space::Clip;
	run.mesh = &BlitQuad();
	PassView view;
	BindTarget(&destination, view);
	if(sampler)
		glBindSampler(0, sampler);
	GlPass::DrawNow(run, view, textures, light);
	if(sampler)
		glBindSampler(0, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

bool GlRenderDevice::ReadPixels(const eng::RenderTexture &source, int mipLevel, eng::Texture &destination)
{
	if(destination.IsRenderTexture())
		return false;
	const GlTexture &t = textures.Target(source);
	if(mipLevel < 0 || mipLevel >= t.levels)
		return false;
	const int w = std::max(t.width >> mipLevel, 1), h = std::max(t.height >> mipLevel, 1);
	GLint previous = 0;
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
	glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, mipLevel);
	glReadBuffer(GL_COLOR_ATTACHMENT0);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	destination.Resize(w, h, destination.format);
	// Read in the source's own type (all OpenGL ES allows), then convert.
	if(t.format == eng::TextureFormat::RGBA8)
	{
		if(destination.format == eng::TextureFormat::RGBA8)
			glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, destination.pixels.data());
		else
		{
			std::vector<uint8_t> bytes(destination.floatPixels.size());
			glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
			for(size_t i = 0; i < bytes.size(); ++i)
				destination.floatPixels[i] = static_cast<float>(bytes[i]) / 255.f;
		}
	}
	else if(destination.format == eng::TextureFormat::RGBA32F)
		glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, destination.floatPixels.data());
	else
	{
		std::vector<float> floats(destination.pixels.size());
		glReadPixels(0, 0, w, h, GL_RGBA, GL_FLOAT, floats.data());
		for(size_t i = 0; i < floats.size(); ++i)
			destination.pixels[i] = static_cast<uint8_t>(std::lround(std::clamp(floats[i], 0.f, 1.f) * 255.f));
	}
	glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
	destination.MarkChanged();
	return true;
}

void GlRenderDevice::GenerateMips(eng::RenderTexture &texture)
{
	const GlTexture &t = textures.Target(texture);
	if(t.levels <= 1)
		return;
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, t.texture);
	glGenerateMipmap(GL_TEXTURE_2D);
}

void GlRenderDevice::Clear(eng::RenderTexture &texture, const eng::Color &color)
{
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	const GlTexture &t = textures.Target(texture);
	glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
	glDisable(GL_SCISSOR_TEST);
	glDepthMask(GL_TRUE);
	glClearColor(color.r, color.g, color.b, color.a);
	glClearDepth(1.0);
	glClear(GL_COLOR_BUFFER_BIT | (t.depth ? GL_DEPTH_BUFFER_BIT : 0));
	glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

void GlRenderDevice::RenderCamera(eng::Camera &camera)
{
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	GLint viewport[4] = {0, 0, 1, 1};
	glGetIntegerv(GL_VIEWPORT, viewport);
	Begin(camera.GetWorld());
	Gather(camera.GetWorld());
	DrawCamera(camera);
	glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// -----------------------------------------------------------------------------
// [SECTION] The screen
// -----------------------------------------------------------------------------

void GlRenderDevice::ReadScreen(std::vector<uint8_t> &out, glm::ivec2 &size) const
{
	size = screen;
	out.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
	GLint previous = 0;
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
	glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
}

} // namespace sdl
