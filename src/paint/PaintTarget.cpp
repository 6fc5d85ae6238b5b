/*
 * Paint travels in two stages: casts and contacts become Paint records queued on a target, and the
 * target's frame update later draws them in batches into its paint texture. Set-up runs at the
 * first frame with SetupOnStart, otherwise with the first batch, and must go camera, materials,
 * textures, world positions. The flag evenFrame says which of the two paint textures is current;
 * batches and the tally follow it, while picking reads the texture bound to the renderer's
 * material. Picks use a CPU copy that is refreshed after bPickDirty has been set by new paint or a
 * clear.
 */
#include "paint/PaintTarget.h"

#include "engine/content/RegisterRender.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/CommandList.h"
#include "engine/render/RenderDevice.h"

#include <cmath>
#include <string>

namespace wl {

// These statics belong to the process, not to one world: tallying a second world replaces the
// scores of the first and reuses its textures.
glm::vec4 PaintTarget::scores{0.f};
std::shared_ptr<eng::RenderTexture> PaintTarget::RT256;
std::shared_ptr<eng::RenderTexture> PaintTarget::RT4;
std::shared_ptr<eng::Texture> PaintTarget::Tex4;

namespace {

// Property names as strings made once: the batch sets them every frame.
const std::string SplatTexName = "_SplatTex";
const std::string WorldPosTexName = "_WorldPosTex";
const std::string SplatTexSizeName = "_SplatTexSize";
const std::string LastSplatTexName = "_LastSplatTex";
const std::string SplatMatrixName = "_SplatMatrix";
const std::string SplatScaleBiasName = "_SplatScaleBias";
const std::string SplatChannelMaskName = "_SplatChannelMask";
const std::string TotalSplatsName = "_TotalSplats";
const std::string MainTexName = "_MainTex";
const char *const NoMainCamera = "Warning: No Main Camera tagged";

// These are positions in the pass list of "Hidden/PaintBlit", so reordering that shader's passes
// means changing them too.
constexpr int CompositePass = 0;
constexpr int GrowPass = 2;
constexpr int TallyPass = 3;

// Writes an array property in place once it has its full length, so the batch allocates nothing.
template <class T, size_t N>
void SetArray(eng::Material &material, const std::string &name, const std::array<T, N> &values)
{
	// A property that is missing, of another type or of another length falls through to the fresh
	// vector below, which is what happens on the first batch.
	if(eng::MaterialValue *value = material.Edit(name))
		if(auto *stored = std::get_if<std::vector<T>>(value); stored && stored->size() == N)
		{
			std::copy(values.begin(), values.end(), stored->begin());
			return;
		}
	std::vector<T> fresh(values.begin(), values.end());
	// The choice is made at compile time because each setter takes its own element type; a plain
	// if would have to compile both calls for both types.
	if constexpr(std::is_same_v<T, glm::mat4>)
		material.SetMatrixArray(name, std::move(fresh));
	else
		material.SetVectorArray(name, std::move(fresh));
}

// Null counts as not the same world, so PaintObject can use this one test for a missing frame and
// a foreign one.
bool SameWorld(const eng::SceneObject *object, const eng::World &world)
{
	return object && &object->GetWorld() == &world;
}

// Where a world keeps its splat frame.
class SplatFrame : public eng::WorldSystem {
public:
	explicit SplatFrame(eng::World &) {}
	eng::Ref<eng::SceneObject> object;
};

} // namespace

eng::Ref<eng::SceneObject> PaintTarget::splatObject(const eng::World &world)
{
	// No slot exists before the world's first splat; the empty reference returned then tells
	// PaintObject to create the object.
	const SplatFrame *slot = world.FindSystem<SplatFrame>();
	return slot ? slot->object : eng::Ref<eng::SceneObject>();
}

void PaintTarget::Describe(eng::TypeBuilder<PaintTarget> &t)
{
	t.Field("paintTextureSize", &PaintTarget::paintTextureSize);
	t.Field("SetupOnStart", &PaintTarget::SetupOnStart);
	t.Field("PaintAllSplats", &PaintTarget::PaintAllSplats);
	t.Field("debugTexture", &PaintTarget::debugTexture);
	t.Operation("ClearPaint", &PaintTarget::ClearPaint);
}
ENG_DEFINE_COMPONENT(PaintTarget)

// --- lifecycle ------------------------------------------------------------------------

void PaintTarget::OnFirstFrame()
{
	CheckValid();
}

void PaintTarget::OnFrame()
{
	if(PaintAllSplats)
	{
		// The loop ends because a pass either removes at least the front splat or, when set-up
		// fails, empties the queue. With 25 splats of one atlas it runs three times, taking 10, 10
		// and 5; without PaintAllSplats the same queue needs three frames.
		while(validTarget && !m_Splats.empty())
			PaintSplats();
	}
	else
		PaintSplats();
}

void PaintTarget::CheckValid()
{
	eng::Renderer *renderer = Object().GetComponent<eng::Renderer>();
	paintRenderer = renderer;
	if(!renderer)
		return;
	// One null or unsuitable material rejects the whole object, and validTarget keeps its default
	// of false. An empty material list passes.
	for(const std::shared_ptr<eng::Material> &material : renderer->sharedMaterials)
		if(!material || material->ShaderName().find("Paint") == std::string::npos)
			return;
	// This must be set before SetupPaint, since CreateTextures returns at once on an invalid
	// target.
	validTarget = true;
	// Picking needs the second UV of the hit point, which a mesh collider can supply. The answer
	// is stored, so a collider added later goes unnoticed until CheckValid runs again.
	bHasMeshCollider = Object().GetComponent<eng::MeshCollider>() != nullptr;
	if(SetupOnStart)
		SetupPaint();
}

// --- set-up ---------------------------------------------------------------------------

void PaintTarget::SetupPaint()
{
	CreateCamera();
	CreateMaterials();
	CreateTextures();
	// Either creation step may have cleared validTarget. setupComplete then stays false, and
	// PaintSplats stops at its first test instead of trying again every frame.
	if(!validTarget)
		return;
	RenderTextures();
	setupComplete = true;
}

void PaintTarget::CreateCamera()
{
	eng::World &world = GetWorld();
	// The camera is shared through its name: the first target to be set up makes it and later ones
	// find it. An object of that name without a camera does not count, and a new one is made.
	if(eng::SceneObject *found = world.Find("PaintCamera"))
		if(eng::Camera *camera = found->GetComponent<eng::Camera>())
		{
			renderCamera = camera;
			return;
		}
	eng::SceneObject &object = world.CreateObject("PaintCamera");
	eng::Camera *camera = object.AddComponent<eng::Camera>();
	camera->clearMode = eng::CameraClear::SolidColor;
	camera->backgroundColor = eng::Color(0.f, 0.f, 0.f, 0.f);
	camera->orthographic = true;
	camera->orthographicSize = 1.f;
	camera->aspect = 1.f;
	camera->nearClip = 0.f;
	camera->farClip = 1.f;
	// It draws only the layer "Nothing" (and no layer at all where content
	// defines none), so rendering it runs just its command lists.
	const int nothing = world.LayerIndex("Nothing");
	camera->cullingMask = nothing >= 0 ? (1 << nothing) : 0;
	// While disabled it takes no part in normal rendering; it draws when RenderCamera is called on
	// it.
	camera->SetEnabled(false);
	renderCamera = camera;
}

void PaintTarget::CreateMaterials()
{
	eng::World &world = GetWorld();
	std::shared_ptr<eng::Shader> blit, pos;
	if(eng::ContentLibrary *content = world.GetContent())
	{
		blit = eng::FindShader(*content, "Hidden/PaintBlit");
		pos = eng::FindShader(*content, "Hidden/PaintPos");
	}
	// A world without a content library ends here too, because both pointers are still null.
	if(!blit || !pos)
	{
		eng::Log::Error("PaintTarget " + Object().Path() +
			": the shaders \"Hidden/PaintBlit\" and \"Hidden/PaintPos\" are missing; it stays unpainted");
		validTarget = false;
		return;
	}
	paintBlitMaterial = std::make_shared<eng::Material>();
	paintBlitMaterial->shader = std::move(blit);
	paintBlitMaterial->SetPath("runtime:PaintBlit (" + Object().Path() + ")");
	worldPosMaterial = std::make_shared<eng::Material>();
	worldPosMaterial->shader = std::move(pos);
	worldPosMaterial->SetPath("runtime:PaintPos (" + Object().Path() + ")");
}

void PaintTarget::CreateTextures()
{
	if(!validTarget)
		return;
	eng::RenderDevice *device = GetWorld().GetRenderDevice();
	// Without a render device the check is skipped and set-up goes on; the drawing steps test for
	// the device themselves.
	if(device && !device->SupportsFloatRenderTargets())
	{
		eng::Log::Error(
			"PaintTarget " + Object().Path() + ": this device cannot render into float textures; it stays unpainted");
		validTarget = false;
		return;
	}
	const int s = Size();
	splatTex = std::make_shared<eng::RenderTexture>(s, s, eng::TextureFormat::RGBA8);
	// Two paint textures are needed because a blit cannot read the texture it is writing.
	splatTexAlt = std::make_shared<eng::RenderTexture>(s, s, eng::TextureFormat::RGBA8);
	// Positions need float texels: they can be negative or large, while 8-bit channels hold 0 to
	// 1.
	worldPosTex = std::make_shared<eng::RenderTexture>(s, s, eng::TextureFormat::RGBA32F);
	worldPosTexTemp = std::make_shared<eng::RenderTexture>(s, s, eng::TextureFormat::RGBA32F);
	for(eng::RenderTexture *t : {splatTex.get(), splatTexAlt.get(), worldPosTex.get(), worldPosTexTemp.get()})
		t->linear = true;
	// World positions are data: no texel may blend with its neighbours.
	worldPosTex->filter = eng::TextureFilter::Nearest;
	worldPosTexTemp->filter = eng::TextureFilter::Nearest;
	splatTex->SetPath("paint:" + Object().Path() + "/splatTex");
	splatTexAlt->SetPath("paint:" + Object().Path() + "/splatTexAlt");
	worldPosTex->SetPath("paint:" + Object().Path() + "/worldPosTex");
	worldPosTexTemp->SetPath("paint:" + Object().Path() + "/worldPosTexTemp");
	const glm::vec4 size(static_cast<float>(s), static_cast<float>(s), 0.f, 0.f);
	if(eng::Renderer *renderer = paintRenderer.Get())
		for(const std::shared_ptr<eng::Material> &m : renderer->Materials())
			if(m)
			{
				m->SetTexture(SplatTexName, splatTex);
				m->SetTexture(WorldPosTexName, worldPosTex);
				m->SetVector(SplatTexSizeName, size);
			}
}

void PaintTarget::RenderTextures()
{
	eng::Renderer *renderer = paintRenderer.Get();
	eng::Camera *camera = renderCamera.Get();
	eng::RenderDevice *device = GetWorld().GetRenderDevice();
	// The flag is cleared as positions are taken, so the HasChanged test in PaintSplats reports
	// moves made since this render.
	Object().ClearHasChanged();
	if(!renderer || !worldPosTex)
		return;
	auto list = std::make_shared<eng::CommandList>();
	list->SetRenderTarget(worldPosTex);
	list->ClearRenderTarget(true, true, eng::Color(0.f, 0.f, 0.f, 0.f));
	// There is one draw per material slot, so the parts of a mesh that use different materials all
	// get their positions.
	for(size_t i = 0; i < renderer->MaterialCount(); ++i)
		list->DrawRenderer(*renderer, worldPosMaterial, static_cast<int>(i));
	if(camera)
	{
		camera->AddCommandList(list);
		if(device)
			device->RenderCamera(*camera);
		// The camera is shared, so a list left on it would run again when the next target renders
		// or clears.
		camera->RemoveAllCommandLists();
	}
	const int s = Size();
	paintBlitMaterial->SetVector(SplatTexSizeName, glm::vec4(static_cast<float>(s), static_cast<float>(s), 0.f, 0.f));
	if(device)
	{
		// The first pass writes to the temporary texture and the second writes back, so the result
		// ends in worldPosTex, which the materials already refer to, grown by two texels.
		device->Blit(worldPosTex.get(), *worldPosTexTemp, paintBlitMaterial.get(), GrowPass);
		device->Blit(worldPosTexTemp.get(), *worldPosTex, paintBlitMaterial.get(), GrowPass);
	}
	if(debugTexture == PaintDebug::worldPosTex)
		renderer->Material()->SetTexture(MainTexName, worldPosTex);
	else if(debugTexture == PaintDebug::splatTex)
		renderer->Material()->SetTexture(MainTexName, splatTex);
}

// --- painting -------------------------------------------------------------------------

void PaintTarget::PaintSplat(const Paint &paint)
{
	// Nothing is drawn or checked here; the record waits for PaintSplats.
	m_Splats.push_back(paint);
}

void PaintTarget::PaintObject(PaintTarget *target, const glm::vec3 &point, const glm::vec3 &normal, Brush &brush)
{
	if(!target || !target->validTarget)
		return;
	eng::World &world = target->GetWorld();
	eng::SceneObject *frame = splatObject(world).Get();
	if(!SameWorld(frame, world))
	{
		frame = &world.CreateObject("splatObject");
		world.System<SplatFrame>().object = frame;
	}
	frame->SetPosition(point);
	// The cross product gives a direction lying in the surface. A wall with normal (1, 0, 0) gives
	// (0, 0, 1); a floor or ceiling is parallel to the up axis and gives zero.
	const glm::vec3 f = glm::cross(normal, glm::vec3(0.f, 1.f, 0.f));
	// A zero vector has no direction to look along. The identity rotation serves there, since its
	// Y axis already lies along the vertical normal; otherwise the look rotation puts Y on the
	// normal.
	if(glm::length(f) > 0.001f)
		frame->SetLookRotation(f, normal);
	else
		frame->SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
	eng::Random &random = world.GetRandom();
	// The generator is used in a fixed order: scale, then rotation, then the tile. Changing the
	// order changes what a given random sequence paints.
	const float r = random.Range(brush.splatRandomScaleMin, brush.splatRandomScaleMax);
	frame->RotateAround(point, normal, brush.splatRotation);
	// The random turn adds to the fixed one: a rotation of 90 with a random range of 10 ends
	// between 80 and 100.
	frame->RotateAround(point, normal, random.Range(-brush.splatRandomRotation, brush.splatRandomRotation));
	frame->SetLocalScale(glm::vec3(r) * brush.splatScale);

	Paint paint;
	// The inverse transform must be read after position, rotation and scale are set. It puts the
	// splat's centre at the origin and divides by its size, so at scale 2 a surface point 1 unit
	// away lands 0.5 from the centre. Being a stored copy, it stays right when the next splat
	// moves the shared frame.
	paint.paintMatrix = frame->WorldToLocal();
	paint.channelMask = brush.getMask();
	paint.scaleBias = brush.getTile(random);
	paint.brush = &brush;
	// The record shares ownership of the atlas, so changing the brush's texture before the batch
	// runs does not affect splats already queued.
	paint.splatTexture = brush.splatTexture;
	target->PaintSplat(paint);
}

void PaintTarget::PaintSplats()
{
	if(!validTarget || m_Splats.empty())
		return;
	bPickDirty = true;
	if(!setupComplete)
	{
		SetupPaint();
		if(!setupComplete)
		{
			m_Splats.clear(); // an invalid target ignores every splat
			return;
		}
	}
	// Splat matrices and stored positions are both in world space, so a moved object needs its
	// positions rendered again before it is painted. The test sits behind the empty-queue return,
	// so moving an object with no waiting splats costs nothing. Set-up has just cleared the flag,
	// so a first batch does not render twice.
	if(Object().HasChanged())
		RenderTextures();

	const eng::Texture *atlas = m_Splats.front().splatTexture.get();
	// Erasing the taken splats below may drop the last other owners of the atlas, and the blit
	// still uses the raw pointer after that.
	std::shared_ptr<eng::Texture> keep = m_Splats.front().splatTexture;
	// Zeroing clears the slots a partial batch does not fill, which would otherwise keep values
	// from the batch before.
	batchMatrices.fill(glm::mat4(0.f));
	batchScaleBias.fill(glm::vec4(0.f));
	batchMasks.fill(glm::vec4(0.f));
	int filled = 0;
	// Splats that are not taken slide to the front in their old order, without a second vector.
	// For a queue A1, B1, A2 with atlases A and B, A1 and A2 are taken, B1 moves to the first
	// place and the rest is erased. A2 is therefore painted before B1, although it was queued
	// later.
	auto kept = m_Splats.begin();
	for(auto it = m_Splats.begin(); it != m_Splats.end(); ++it)
	{
		if(filled < BatchSize && it->splatTexture.get() == atlas)
		{
			batchMatrices[filled] = it->paintMatrix;
			batchScaleBias[filled] = it->scaleBias;
			batchMasks[filled] = it->channelMask;
			++filled;
		}
		else
		{
			if(kept != it)
				*kept = std::move(*it);
			++kept;
		}
	}
	m_Splats.erase(kept, m_Splats.end());

	const int s = Size();
	eng::Material &blit = *paintBlitMaterial;
	blit.SetVector(SplatTexSizeName, glm::vec4(static_cast<float>(s), static_cast<float>(s), 0.f, 0.f));
	SetArray(blit, SplatMatrixName, batchMatrices);
	SetArray(blit, SplatScaleBiasName, batchScaleBias);
	SetArray(blit, SplatChannelMaskName, batchMasks);
	blit.SetFloat(TotalSplatsName, static_cast<float>(filled));
	blit.SetTexture(WorldPosTexName, worldPosTex);

	eng::RenderDevice *device = GetWorld().GetRenderDevice();
	// False means splatTex is current: the batch reads it, writes splatTexAlt, and the flag flips.
	// The next batch goes the other way.
	if(!evenFrame)
	{
		blit.SetTexture(LastSplatTexName, splatTex);
		if(device)
			device->Blit(atlas, *splatTexAlt, &blit, CompositePass);
		// The rebinding and the flag must change together: the materials decide what is shown and
		// picked, the flag what the next batch builds on.
		PointMaterialsAt(splatTexAlt);
		evenFrame = true;
	}
	else
	{
		blit.SetTexture(LastSplatTexName, splatTexAlt);
		if(device)
			device->Blit(atlas, *splatTex, &blit, CompositePass);
		PointMaterialsAt(splatTex);
		evenFrame = false;
	}
}

void PaintTarget::PointMaterialsAt(const std::shared_ptr<eng::RenderTexture> &texture)
{
	if(eng::Renderer *renderer = paintRenderer.Get())
		for(const std::shared_ptr<eng::Material> &m : renderer->Materials())
			if(m)
				m->SetTexture(SplatTexName, texture);
}

void PaintTarget::ClearPaint()
{
	if(!setupComplete)
		return;
	auto list = std::make_shared<eng::CommandList>();
	// Both textures are cleared, so it does not matter which is current and evenFrame can stay as
	// it is.
	list->SetRenderTarget(splatTex);
	list->ClearRenderTarget(true, true, eng::Color(0.f, 0.f, 0.f, 0.f));
	list->SetRenderTarget(splatTexAlt);
	list->ClearRenderTarget(true, true, eng::Color(0.f, 0.f, 0.f, 0.f));
	bPickDirty = true;
	if(eng::Camera *camera = renderCamera.Get())
	{
		camera->AddCommandList(list);
		if(eng::RenderDevice *device = GetWorld().GetRenderDevice())
			device->RenderCamera(*camera);
		camera->RemoveAllCommandLists();
	}
}

// --- casting --------------------------------------------------------------------------

void PaintTarget::PaintRaycast(eng::World &world, const eng::Ray &ray, Brush &brush, bool multi)
{
	eng::PhysicsSystem &physics = world.System<eng::PhysicsSystem>();
	const std::optional<eng::RaycastHit> hit = physics.Raycast(ray, RayLength);
	if(!hit || !hit->collider)
		return;
	// Without multi just the object under the ray is painted, even when the splat hangs over its
	// edge.
	if(!multi)
	{
		PaintObject(hit->collider->Object().GetComponent<PaintTarget>(), hit->point, hit->normal, brush);
		return;
	}
	// The list keeps its capacity between calls, so repeated casts need not allocate once it has
	// grown.
	static thread_local std::vector<eng::RaycastHit> swept;
	// The sphere starts at the first hit with the brush size as its radius, which catches
	// neighbours the splat overlaps. It then runs on along the ray without a limit, so colliders
	// farther back are returned too.
	physics.SphereCastAll(hit->point, brush.splatScale, ray.direction, eng::PhysicsSystem::Infinity,
		eng::PhysicsSystem::DefaultRaycastLayers, swept);
	for(const eng::RaycastHit &h : swept)
		if(h.collider)
			PaintObject(h.collider->Object().GetComponent<PaintTarget>(), hit->point, h.normal, brush);
}

void PaintTarget::PaintRay(eng::World &world, const eng::Ray &ray, Brush &brush)
{
	PaintRaycast(world, ray, brush, true);
}

void PaintTarget::PaintLine(eng::World &world, const glm::vec3 &start, const glm::vec3 &end, Brush &brush)
{
	const glm::vec3 d = end - start;
	// Normalising a zero vector would divide by zero and give a direction that is not a number.
	if(glm::length(d) <= 0.f)
		return; // no direction to cast along
	// The end point sets just the direction; the cast itself reaches as far as RayLength.
	PaintRaycast(world, eng::Ray{start, glm::normalize(d)}, brush, true);
}

void PaintTarget::PaintCursor(eng::World &world, Brush &brush)
{
	eng::Camera *camera = eng::Camera::Main(world);
	if(!camera)
	{
		eng::Log::Warning(NoMainCamera);
		return;
	}
	PaintRaycast(world, camera->ScreenPointToRay(world.GetInput().PointerPosition()), brush, true);
}

// --- picking --------------------------------------------------------------------------

void PaintTarget::UpdatePickColors(PaintTarget &target, eng::RenderTexture &rt)
{
	// Reading back from the device is slow, so repeated picks between two batches reuse the copy.
	if(!target.validTarget || !target.bPickDirty || !target.bHasMeshCollider)
		return;
	if(!target.splatTexPick)
		target.splatTexPick =
			std::make_shared<eng::Texture>(target.Size(), target.Size(), eng::TextureFormat::RGBA8, false);
	if(eng::RenderDevice *device = target.GetWorld().GetRenderDevice())
		device->ReadPixels(rt, 0, *target.splatTexPick);
	target.bPickDirty = false;
}

PaintTarget *PaintTarget::PickAt(eng::World &world, const eng::Ray &ray, glm::vec4 &texel)
{
	const std::optional<eng::RaycastHit> hit = world.System<eng::PhysicsSystem>().Raycast(ray, RayLength);
	if(!hit || !hit->collider)
		return nullptr;
	PaintTarget *target = hit->collider->Object().GetComponent<PaintTarget>();
	if(!target || !target->validTarget || !target->bHasMeshCollider)
		return nullptr;
	eng::Renderer *renderer = target->paintRenderer.Get();
	// The paint texture is set on the renderer's own material instance.
	std::shared_ptr<eng::Material> material = renderer ? renderer->Material() : nullptr;
	std::shared_ptr<eng::Texture> paint = material ? material->GetTexture(SplatTexName) : nullptr;
	// Until set-up has bound a paint texture the cast yields null, and the pick reports nothing.
	auto *rt = dynamic_cast<eng::RenderTexture *>(paint.get());
	if(!rt)
		return nullptr;
	UpdatePickColors(*target, *rt);
	if(!target->splatTexPick)
		return nullptr;
	const eng::Texture &pick = *target->splatTexPick;
	const glm::vec2 uv = hit->textureCoord2;
	// The UV is scaled to whole texels: with a width of 256, 0.3 gives 76.8 and so column 76.
	texel = pick.GetPixel(static_cast<int>(std::floor(uv.x * static_cast<float>(pick.width))),
		static_cast<int>(std::floor(uv.y * static_cast<float>(pick.height))));
	return target;
}

int PaintTarget::RayChannel(eng::World &world, const eng::Ray &ray)
{
	glm::vec4 texel;
	if(!PickAt(world, ray, texel))
		return -1;
	int channel = -1;
	// The tests are separate ifs, so a later channel replaces an earlier one: a texel of (0.9, 0,
	// 0.7, 0) gives 2. In 8-bit steps 128 counts as painted and 127 does not.
	if(texel.x > 0.5f)
		channel = 0;
	if(texel.y > 0.5f)
		channel = 1;
	if(texel.z > 0.5f)
		channel = 2;
	if(texel.w > 0.5f)
		channel = 3;
	return channel;
}

eng::Color PaintTarget::RayColor(eng::World &world, const eng::Ray &ray)
{
	const eng::Color black(0.f, 0.f, 0.f, 1.f);
	glm::vec4 texel;
	PaintTarget *target = PickAt(world, ray, texel);
	if(!target)
		return black;
	// PickAt returns a target after it has found both the renderer and its material, so neither is
	// tested again.
	std::shared_ptr<eng::Material> material = target->paintRenderer->Material();
	eng::Color color = black;
	if(texel.x > 0.5f)
		color = material->GetColor("_SplatColor1", black);
	if(texel.y > 0.5f)
		color = material->GetColor("_SplatColor2", black);
	if(texel.z > 0.5f)
		color = material->GetColor("_SplatColor3", black);
	if(texel.w > 0.5f)
		color = material->GetColor("_SplatColor4", black);
	return color;
}

int PaintTarget::CursorChannel(eng::World &world)
{
	eng::Camera *camera = eng::Camera::Main(world);
	if(!camera)
	{
		eng::Log::Warning(NoMainCamera);
		return -1;
	}
	return RayChannel(world, camera->ScreenPointToRay(world.GetInput().PointerPosition()));
}

eng::Color PaintTarget::CursorColor(eng::World &world)
{
	eng::Camera *camera = eng::Camera::Main(world);
	if(!camera)
	{
		eng::Log::Warning(NoMainCamera);
		return eng::Color(0.f, 0.f, 0.f, 1.f);
	}
	return RayColor(world, camera->ScreenPointToRay(world.GetInput().PointerPosition()));
}

// --- the whole scene ------------------------------------------------------------------

void PaintTarget::ClearAllPaint(eng::World &world)
{
	for(PaintTarget *target : world.FindComponents<PaintTarget>())
		if(target->validTarget)
			target->ClearPaint();
}

void PaintTarget::TallyScore(eng::World &world)
{
	// The reset comes before the device test, so without a device the scores read zero, not the
	// last tally.
	scores = glm::vec4(0.f);
	if(!RT256)
	{
		RT256 = std::make_shared<eng::RenderTexture>(256, 256, eng::TextureFormat::RGBA8, false, true);
		RT256->SetPath("paint:RT256");
		RT4 = std::make_shared<eng::RenderTexture>(4, 4, eng::TextureFormat::RGBA8);
		RT4->SetPath("paint:RT4");
		Tex4 = std::make_shared<eng::Texture>(4, 4, eng::TextureFormat::RGBA8, false);
	}
	eng::RenderDevice *device = world.GetRenderDevice();
	if(!device)
		return;
	for(PaintTarget *target : world.FindComponents<PaintTarget>())
	{
		if(!target->validTarget || !target->setupComplete)
			continue;
		// The current paint: after an odd number of batches that is splatTexAlt,
		// and splatTex still holds the paint of one batch before.
		const eng::RenderTexture *current = target->evenFrame ? target->splatTexAlt.get() : target->splatTex.get();
		device->Blit(current, *RT256, target->paintBlitMaterial.get(), TallyPass);
		// The mip chain averages the coverage, so the shrink to 4 by 4 can draw on whole blocks of
		// 64 by 64 texels instead of a few single ones.
		device->GenerateMips(*RT256);
		device->Blit(RT256.get(), *RT4);
		device->ReadPixels(*RT4, 0, *Tex4);
		// The sixteen texels are added, not averaged: a channel with full coverage adds 16 to its
		// score, and one with half coverage about 8. The paint texture's size does not change
		// this.
		glm::vec4 sum(0.f);
		for(int x = 0; x < 4; ++x)
			for(int y = 0; y < 4; ++y)
				sum += Tex4->GetPixel(x, y);
		scores += sum;
	}
}

} // namespace wl
