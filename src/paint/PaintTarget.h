// PaintTarget: lets splats of paint be stamped onto a rendered object.
//
// The paint lives in a square render texture laid out by the object's
// second UV set, one paint channel per colour component (red, green, blue,
// alpha). Painters queue splats (a world point, a normal and a Brush);
// every frame the target composites one batch of at most BatchSize splats
// of one atlas texture (all of them when PaintAllSplats is set) on the
// render device, ping-ponging between splatTex and splatTexAlt.
//
// A target is valid when every shared material of its renderer uses a
// shader whose name contains "Paint". Its materials receive "_SplatTex" (the
// current paint texture), "_WorldPosTex" and "_SplatTexSize" and provide
// "_SplatColor1" to "_SplatColor4", the colours of the four channels.
//
// The compositing works through "Hidden/PaintBlit": pass 0 stamps a batch
// over "_LastSplatTex", pass 2 grows the world-position texture by a texel
// (run twice, so splats reach over UV seams), pass 3 turns paint into
// per-channel coverage for the tally. "Hidden/PaintPos" writes each surface
// point's world position into the texel of its second UV.
//
// The paint camera "PaintCamera", the splat frame "splatObject" and the
// tally textures are shared by every target of a world and made on first
// need. A device that cannot render into float textures, or content
// without the two hidden shaders, leaves the target invalid with one log
// line. Compositing allocates nothing once the first batch has run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ray.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "paint/Brush.h"
#include "paint/TextureSize.h"

#include <array>
#include <memory>
#include <vector>

namespace wl {

class PaintTarget : public eng::Component {
	ENG_COMPONENT(PaintTarget, eng::Component)
public:
	static constexpr int BatchSize = 10;
	static constexpr float RayLength = 10000.f;

	TextureSize paintTextureSize = TextureSize::Texture256x256;
	bool SetupOnStart = false;
	bool PaintAllSplats = false;
	PaintDebug debugTexture = PaintDebug::none;
	static glm::vec4 scores; // channel totals of the last tally

	eng::Ref<eng::Camera> renderCamera;
	std::shared_ptr<eng::RenderTexture> splatTex;
	std::shared_ptr<eng::RenderTexture> splatTexAlt;
	std::shared_ptr<eng::Texture> splatTexPick;
	bool bPickDirty = true;
	bool validTarget = false;
	bool bHasMeshCollider = false;
	std::shared_ptr<eng::RenderTexture> worldPosTex;
	std::shared_ptr<eng::RenderTexture> worldPosTexTemp;
	std::vector<Paint> m_Splats;
	bool evenFrame = false;
	bool setupComplete = false;
	eng::Ref<eng::Renderer> paintRenderer;
	std::shared_ptr<eng::Material> paintBlitMaterial;
	std::shared_ptr<eng::Material> worldPosMaterial;
	static std::shared_ptr<eng::RenderTexture> RT256;
	static std::shared_ptr<eng::RenderTexture> RT4;
	static std::shared_ptr<eng::Texture> Tex4;
	// The splat frame of `world`, made by the first splat there (one per world), or none.
	static eng::Ref<eng::SceneObject> splatObject(const eng::World &world);

	// --- operations of a target ---
	void PaintSplat(const Paint &paint);
	// Clears both paint textures to transparent black (once set up); queued splats stay.
	void ClearPaint();
	// Camera, materials, textures, then the world-position render.
	void SetupPaint();
	void CheckValid();
	void CreateCamera();
	void CreateMaterials();
	void CreateTextures();
	void RenderTextures();
	// One batch: at most BatchSize queued splats of the first splat's atlas.
	void PaintSplats();
	int Size() const { return static_cast<int>(paintTextureSize); }

	// --- static operations (on the world the target or camera lives in) ---
	static void PaintObject(PaintTarget *target, const glm::vec3 &point, const glm::vec3 &normal, Brush &brush);
	static void PaintRaycast(eng::World &world, const eng::Ray &ray, Brush &brush, bool multi);
	static void PaintRay(eng::World &world, const eng::Ray &ray, Brush &brush);
	static void PaintLine(eng::World &world, const glm::vec3 &start, const glm::vec3 &end, Brush &brush);
	static void PaintCursor(eng::World &world, Brush &brush);
	// The channel (0..3) under the ray, or -1; the last channel above one half wins.
	static int RayChannel(eng::World &world, const eng::Ray &ray);
	// The colour of that channel ("_SplatColor1".."_SplatColor4"), or black.
	static eng::Color RayColor(eng::World &world, const eng::Ray &ray);
	static int CursorChannel(eng::World &world);
	static eng::Color CursorColor(eng::World &world);
	static void ClearAllPaint(eng::World &world);
	// Recomputes scores from every valid, set-up target's current paint texture.
	static void TallyScore(eng::World &world);
	// Refreshes the target's CPU copy from rt when a pick follows new paint.
	static void UpdatePickColors(PaintTarget &target, eng::RenderTexture &rt);

	void OnFirstFrame() override;
	void OnFrame() override;

private:
	// The target under a ray with what a pick needs, and the texel read there; null when a condition fails.
	static PaintTarget *PickAt(eng::World &world, const eng::Ray &ray, glm::vec4 &texel);
	// Points every material instance's "_SplatTex" at texture.
	void PointMaterialsAt(const std::shared_ptr<eng::RenderTexture> &texture);

	// The batch being built, written into the blit material in place.
	std::array<glm::mat4, BatchSize> batchMatrices{};
	std::array<glm::vec4, BatchSize> batchScaleBias{};
	std::array<glm::vec4, BatchSize> batchMasks{};
};

} // namespace wl
