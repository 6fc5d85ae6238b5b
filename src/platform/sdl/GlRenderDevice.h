// GlRenderDevice: the render device over OpenGL 3.3 core (or OpenGL ES 3.0).
//
// A frame draws every enabled camera by depth (ties in construction order)
// into its target, the screen or its render texture. Each camera clears as
// its clear mode says, then draws what lies on the layers it sees:
//   1. opaque meshes (material queue below 3000), by queue, then near to far;
//   2. everything transparent: sprites, line renderers, particle emitters
//      and meshes of queue 3000 and above, by sorting order, then far to
//      near, then hierarchy order;
//   3. the outlines of its objects in OutlineAll mode: a rounded rim in the
//      outline's colour and width (pixels) around the silhouette of the
//      object's renderers and its children's, drawn over everything above,
//      so it shows also where something covers the object;
//   4. the graphics of the canvases it is the camera of, in the UI's draw order;
//   5. its command lists.
// Overlay canvases (no camera) are drawn last, over the screen.
//
// Meshes and sprites with a content shader draw with that shader's pass 0,
// their material's properties and the backend's uniforms (docs/shaders.md);
// everything else draws with the built-in programs. Skinned meshes are
// baked on the CPU (SkinnedMeshRenderer::BakeMesh) once per frame and drawn
// as plain meshes. Batched geometry (sprites, lines, particles, UI, glyphs)
// shares one streaming buffer per pass and one draw per run of equal state. Closed meshes drawn opaque from
// outside skip their back faces.
//
// A camera that clears the screen keeps a still picture: its opaque meshes
// that have not changed for a few frames (transform, mesh, materials and
// their textures) drawn once, colour and depth, into a framebuffer of its
// own, upside down (so that, for a software renderer, turning it over onto
// the window is a plain copy of its rows). Each frame copies that picture
// onto the screen and draws only the rest over it, with the depth test
// against the still meshes' depth. The
// picture is drawn again whenever the camera's view, the light or any mesh
// in it changes, and whenever a mesh joins or leaves it. Everything opaque
// is drawn before anything transparent either way, so the frame shows what
// drawing it all would show.
//
// The screen keeps its frame: the window's frame is drawn into a framebuffer
// of the device's own (colour, depth and stencil), upside down like a still
// picture, and each frame ends by turning it over onto the window in one copy.
// Every piece a pass onto the screen draws (a piece of batched geometry: a
// sprite, a line, a particle, a UI graphic, a glyph, a rim; or a
// mesh) is recorded with a signature of all that decides its pixels (state,
// program, material and its version, textures and their versions, vertices or
// mesh, version and transform, clip; a rim also its silhouettes in the mask)
// and its bounds on the target. The screen's passes are all recorded before
// any is drawn; pieces that are new, gone, or drawn in another order than
// before damage their bounds, merged into a few rectangles apart from each
// other, and only those are drawn again: the cameras' clears and the still
// picture's copy cut to each rectangle, then each run that meets it, cut to
// it as well as to its own clip (of batched geometry, only the pieces that
// meet it, and of a piece of many triangles only its parts of 16 that do).
// The passes from the last camera that clears depth on, when nothing drawn after its clear writes depth, are drawn
// with the depth test off and their clears leave depth alone: every fragment would pass the test against the
// cleared depth, and a clear cut to a rectangle costs a software renderer more than copying it.
// Outline masks are drawn whole (they are not on the screen), for the rims
// that meet a rectangle, before anything is drawn onto the screen (while one pass at most draws masks), and rims read
// a copy of them taken straight after (OutlineMask); a rim keeps its coverage (worked out from its mask,
// whole, into a float texture) for the frames after, and while its mask stays
// the same it is drawn from there with no mask drawn. Pieces whose look
// changes with nothing of that (shaders reading the clock, render textures)
// damage their bounds every frame. A still picture drawn anew damages the
// bounds of the meshes that joined or left it since the kept frame showed it (each
// mesh's pixels, colour and depth, lie inside its bounds, and a pixel that
// none of them touch is drawn by the same meshes in the same order in both);
// the whole screen is drawn again on the first frame, when the screen's size,
// a camera, its view or clear, or the light change, when another camera keeps
// the picture, and when meshes in both pictures are drawn in another order. A frame with a camera drawing into a
// texture after one on the screen, with command lists, or with a content
// shader reading where on the target it is, is drawn whole straight onto the
// window (the kept frame and its record stay as they were). SetKeptFrame(false)
// draws every frame that way.
//
// A window that can tell what its back buffer holds as a frame begins
// (GlWindowBuffer) keeps the frame itself: the kept frame is then the window's
// back buffer, drawn the right way up, and no copy ends the frame. The
// rectangles drawn again are this frame's damage when the buffer holds the
// frame before, and with it the damage of the frames between when it holds an
// older one; the whole screen when it holds none the record knows (age 0, or
// older than the damage kept), on the first frame so drawn, and after anything
// else drew onto the window (a frame drawn whole straight onto it, command
// lists onto the screen, WindowDrawnOver). Only its colour is counted on: each
// rectangle clears or copies its depth again. The still picture stays upside
// down, so its copy into a rectangle is turned over (for a software renderer,
// still a copy of rows). While the window is drawn over after the frames, or
// says it cannot tell, the frame is kept and copied as above. A mesh is bounded by the box of its vertices
// placed by its transform (a skinned mesh, baked anew each frame, by its baked
// vertices placed, which the box turned or seen in perspective outgrows): a content shader whose vertex stage reads the
// clock counts as able to reach the whole screen; one that moves vertices
// by anything else would be drawn cut to that box.
//
// The device needs a current GL context for its whole life; the platform
// makes one (SdlWindow) before creating it.
#pragma once

#include "engine/render/RenderDevice.h"
#include "engine/ui/UISystem.h"
#include "platform/sdl/GlMeshCache.h"
#include "platform/sdl/GlPass.h"
#include "platform/sdl/GlProgramCache.h"
#include "platform/sdl/GlTextRenderer.h"
#include "platform/sdl/GlTextureCache.h"
#include "platform/sdl/GlTextureCoverage.h"
#include "platform/sdl/GlWindowBuffer.h"
#include "platform/sdl/GlslSource.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace eng {
class Camera;
class ClipArea;
class LineRenderer;
class Mesh;
class Outline;
class ParticleEmitter;
class Renderer;
class SceneObject;
class SpriteRenderer;
class Text;
} // namespace eng

namespace sdl {

class GlRenderDevice : public eng::RenderDevice {
public:
	// worker: a context shared with the current one to build the built-in programs in on a thread of their own
	// (GlProgramCache), or null to build them here as the device starts.
	explicit GlRenderDevice(GlslDialect dialect = GlslDialect::Desktop330, GlSharedContext *worker = nullptr);
	~GlRenderDevice() override;
	GlRenderDevice(const GlRenderDevice &) = delete;
	GlRenderDevice &operator=(const GlRenderDevice &) = delete;

	void RenderFrame(eng::World &world) override;
	void Execute(const eng::CommandList &commands) override;
	void Blit(const eng::Texture *source, eng::RenderTexture &destination, const eng::Material *material = nullptr,
		int pass = 0) override;
	bool ReadPixels(const eng::RenderTexture &source, int mipLevel, eng::Texture &destination) override;
	void GenerateMips(eng::RenderTexture &texture) override;
	void Clear(eng::RenderTexture &texture, const eng::Color &color) override;
	void RenderCamera(eng::Camera &camera) override;
	// Desktop OpenGL always; OpenGL ES only with EXT_color_buffer_float.
	bool SupportsFloatRenderTargets() const override { return floatTargets; }

	// Whether cameras keep still pictures (on by default); off, every camera draws all it sees every frame.
	void SetStillPictures(bool on);
	// Whether the screen keeps its frame (on by default): each frame draws again, into a framebuffer kept from the
	// frame before, only the rectangles where something changed, and copies it onto the window. Off, every frame
	// draws the whole screen onto the window.
	void SetKeptFrame(bool on);
	// Makes the next kept frame draw the whole screen.
	void RedrawKeptFrame() { kept.valid = false; }
	// Whether the first frame rasterises its texts' glyphs on a thread while it records the cameras before them
	// (on by default). The atlases and the frame are the same either way.
	void SetGlyphsAhead(bool on) { glyphsAhead = on; }
	// The window's answer, each frame, to what its back buffer holds (null: none; the device keeps the frame in a
	// framebuffer of its own). It must outlive the device or be set to null first.
	void SetWindowBuffer(GlWindowBuffer *buffer);
	// Something else drew onto the window since the last frame (the debug overlay): the next frame keeps its frame
	// in a framebuffer of its own again and copies it over, drawn whole, until a frame goes by with nothing drawn
	// over it; the first frame into the window after is drawn whole.
	void WindowDrawnOver() { drawnOver = true; }
	// Whether large blended quads leave out the parts where their texture is fully transparent (on by default).
	void SetCutClearParts(bool on) { cutClearParts = on; }
	// Whether large quads drawn with the built-in program at full alpha draw where their texture is fully opaque
	// with blending off (on by default). They show the same either way.
	void SetOpaqueParts(bool on) { opaqueParts = on; }
	// Whether an outline's rim and mask are bounded by where its silhouette's pictures are solid (on by default),
	// not by its renderers' whole quads and boxes. The rim shows the same either way.
	void SetTightRims(bool on) { tightRims = on; }
	// Whether outline rims drawn again into the kept frame keep their coverage between frames (on by default, where
	// the driver draws into float targets): a rim whose mask is as before is drawn from it, not worked out again
	// from its mask. The rim shows the same either way.
	void SetKeptRims(bool on);

	// Draws once what the first outline of a screen of this size will draw, so
	// that its first frame on screen does not pay for building it; clears the screen.
	void WarmUp(glm::ivec2 screenSize);
	// Draws once with every content shader that the world's renderers and templates use, and copies a still
	// picture of a screen of this size, so that no frame pays for building those; clears the screen.
	void WarmUpShaders(eng::World &world, glm::ivec2 screenSize);
	// The same warm-up spread over the frames after the first, which builds what it draws itself: from the
	// second frame on, each frame starts with one step (the outline; then WarmUpShadersPerFrame content shaders
	// into the still picture, the picture copy after the last; then as many onto the screen; then
	// WarmUpPlayStatesPerFrame of the draw states play meets first later: outline masks, sprites, lines and
	// particles), so the first frame shows without waiting for the rest and no frame pays for much of it.
	void WarmUpOverFrames();
	// Whether steps of WarmUpOverFrames are still to come.
	bool WarmingUp() const { return warmUpStage != WarmUpStage::Done; }
	static constexpr size_t WarmUpShadersPerFrame = 1;
	static constexpr size_t WarmUpPlayStatesPerFrame = 2;
	// A draw state of play that the warm-up draws once: the driver builds what a draw needs for each program,
	// blending, depth test and write, kind of texture and vertex layout (batched geometry or a mesh), and target
	// (the screen or an outline's mask).
	struct PlayKey {
		const GlProgram *program;
		const eng::Material *material; // content programs: their textures are the material's
		uint32_t texture;              // built-in programs: the kind of texture (0: the white one)
		BlendMode blend;
		bool depthTest, depthWrite, mesh, mask;
		bool operator==(const PlayKey &) const = default;
	};
	// The draw states of play the warm-up has drawn so far.
	const std::vector<PlayKey> &WarmedPlayStates() const { return playWarmed; }

	// Reads the screen (the default framebuffer, before it is presented) as
	// RGBA bytes, bottom row first; size receives its size.
	void ReadScreen(std::vector<uint8_t> &out, glm::ivec2 &size) const;

	GlTextRenderer &Texts() { return texts; }
	GlProgramCache &Programs() { return programs; }
	SceneLight &Light() { return light; }

	// What the last RenderFrame did.
	struct FrameStats {
		int cameras = 0;
		int runs = 0;             // draw runs recorded
		int drawCalls = 0;        // draw calls issued
		int outlines = 0;         // outline rims drawn
		int rimsFromCoverage = 0; // rims drawn again from their kept coverage (once for each rectangle they meet)
		int rimCoverages = 0;     // rims' coverage worked out
		int graphics = 0;         // UI graphics and texts drawn
		int still = 0;            // meshes shown from a still picture, not drawn
		int stillBuilds = 0;      // still pictures drawn anew
		int stillInPlace = 0;     // of those, drawn again only where meshes joined or left
		int cut = 0;              // quads drawn as only the parts of their texture that show
		int unblended = 0;        // quads drawn with blending off where their texture is opaque (AddOpaqueSplit)
		bool kept = false;        // drawn into the kept frame
		bool whole = false;       // the kept frame drawn whole (its first frame, or a change of the whole screen)
		bool inWindow = false;    // the kept frame is the window's back buffer (GlWindowBuffer): drawn into, not copied
		int age = -1;             // what the window said its back buffer holds (GlWindowBuffer::Age)
		int areas = 0;            // rectangles of the kept frame drawn again
		int pictureChanges = 0;   // meshes that joined or left the still picture, drawn again only where they are
		int64_t damaged = 0;      // pixels in them
		int untested = 0; // passes drawn into it with the depth test off: nothing after their depth clear writes depth
	};
	const FrameStats &LastFrame() const { return stats; }

private:
	struct DrawItem {
		enum class Kind : uint8_t { Mesh, Sprite, Line, Particles } kind;
		bool opaque = false;
		int order = 0;         // sorting order
		int queue = 0;         // material queue (meshes)
		uint32_t sequence = 0; // hierarchy order
		float depth = 0;       // along the current camera's forward axis
		eng::Component *component = nullptr;
		const eng::SceneObject *object = nullptr;
		const void *material = nullptr;      // first material, for grouping opaque draws
		const eng::ClipArea *clip = nullptr; // the clip area it is drawn inside, if any
	};
	// What the objects above pass down to a gathered renderer: its clip area and its groups' sorting order.
	struct GatherScope {
		const eng::ClipArea *clip = nullptr;
		int order = 0;
	};
	struct Baked {
		std::unique_ptr<eng::Mesh> mesh;
		uint64_t frame = 0;
		uint64_t pose = 0; // signature of what the bake was made of: the mesh, the renderer's and bones' places
	};

	// A camera's picture of its still meshes.
	struct StillPicture {
		GLuint framebuffer = 0, color = 0, colorTexture = 0, depth = 0; // colour: a renderbuffer or a texture
		glm::ivec2 size{0, 0};
		uint64_t view = 0;                                   // signature of the camera, its view and the light
		std::vector<std::pair<uint64_t, uint64_t>> contents; // renderer key and signature, in draw order
		std::vector<glm::ivec4> bounds; // of each of contents: the pixels it can touch, x0, y0, x1, y1, upside down
		bool valid = false;
	};
	// How long a renderer has looked the same.
	struct Stillness {
		uint64_t signature = 0;
		uint64_t since = 0; // frame of its last change
		uint64_t seen = 0;  // frame it was last looked at
	};

	// The window's frame, kept between frames: drawn upside down like a still picture, so that turning it over onto
	// the window is a plain copy of its rows for a software renderer.
	struct KeptFrame {
		GLuint framebuffer = 0, color = 0, colorTexture = 0, depth = 0;
		glm::ivec2 size{0, 0};
		uint64_t signature = 0; // of the screen's cameras: their views and clears, and the light
		// The still picture it shows: its camera (0: none) and what it held, with their bounds.
		uint64_t pictureCamera = 0;
		std::vector<std::pair<uint64_t, uint64_t>> picture;
		std::vector<glm::ivec4> pictureBounds;
		bool valid = false;
	};
	struct ScreenPass {
		eng::Camera *camera = nullptr;
		bool fromPicture = false;
	};

	// --- gathering ---
	void Begin(eng::World &world);
	void Gather(eng::World &world);
	void GatherObject(const eng::SceneObject &object, uint32_t &sequence, GatherScope scope);
	// What the gather and the recording make of a component, by its class: the answers its casts would give,
	// worked out once for each class rather than for each component every frame.
	struct Role {
		enum class Scope : uint8_t { None, Clip, Group } scope = Scope::None;
		enum class Draw : uint8_t { None, Sprite, Renderer, Line, Particles, Outline } draw = Draw::None;
		bool skinned = false;   // a SkinnedMeshRenderer
		bool plainMesh = false; // a MeshRenderer, not skinned
	};
	const Role &RoleOf(const eng::Component &component);
	std::unordered_map<const std::type_info *, Role> roles;
	void ActiveCameras(eng::World &world);

	// --- a camera's pass ---
	PassView ViewOf(eng::Camera &camera) const;
	void DrawCamera(eng::Camera &camera);
	void SortScene(eng::Camera &camera, const PassView &view);
	void RecordScene(eng::Camera &camera, bool skipStill);
	// Marks the sorted items that the camera's still picture holds; false when the camera keeps none.
	bool FindStill(eng::Camera &camera, const PassView &view);
	// What an opaque mesh draws, as a number that changes when any of it does; false when its look can change
	// without any of that changing (skinned, timed shaders, render textures, blending).
	bool StillSignature(const DrawItem &item, uint64_t &signature);
	uint64_t ViewSignature(const eng::Camera &camera, const PassView &view) const;
	void EnsureStillPicture(glm::ivec2 size);
	// Draws the camera's still picture anew, only where meshes joined or left it when it can.
	void BuildStillPicture(eng::Camera &camera, const PassView &view, uint64_t viewSignature);
	// Whether the meshes in both of two pictures' contents are drawn in the same order in each; which of `before`
	// stay (contentsStay) and which of `now` joined (contentsJoined).
	bool CompareContents(const std::vector<std::pair<uint64_t, uint64_t>> &before,
		const std::vector<std::pair<uint64_t, uint64_t>> &now);
	// Copies the still picture (colour, depth and stencil) onto the view's target; false when the driver refuses.
	bool CopyStillPicture(const PassView &view);
	void ReleaseStillPicture();

	// --- the kept frame ---
	// Whether this frame's cameras can draw into the kept frame: none drawing into a texture after one on the
	// screen (the screen's passes are drawn after all are recorded), no command lists.
	bool KeepsFrame() const;
	// Draws the cameras from `first` on and the overlay canvases straight onto the window.
	void DrawDirect(eng::World &world, size_t first);
	// Draws the frame into the kept frame, or straight onto the window when a pass reads where on the target it is.
	void RenderKept(eng::World &world);
	void RecordScreenCamera(eng::Camera &camera, GlPass &into, ScreenPass &entry, uint64_t &signature);
	// What of the still picture changed since the kept frame showed it: the bounds of the meshes that joined or
	// left it, into pictureDamage; false when it may differ anywhere (another camera's, or drawn in another order).
	bool FindPictureDamage();
	// The same between the kept frame's picture and the one now, both of the same camera and view.
	bool PictureChanges();
	// Works out which rectangles of the kept frame to draw again, into `damage`.
	void FindDamage(bool whole);
	void AddDamage(const glm::ivec4 &rect);
	// Adds a rectangle to a few apart from each other, merging those that meet or lie near.
	static void AddArea(std::vector<glm::ivec4> &areas, const glm::ivec4 &rect);
	void DrawKept(size_t passCount);
	// Adds to this frame's damage that of the frames the window's back buffer has not seen; false when it holds
	// nothing the record knows (the frame is then drawn whole). Keeps this frame's own damage for the frames after.
	bool AddWindowDamage(bool whole);
	// Where the kept frame is drawn this frame: the window or the framebuffer of its own.
	GLuint KeptTarget() const { return inWindow ? 0 : kept.framebuffer; }
	void EnsureKeptFrame(glm::ivec2 size);
	void ReleaseKeptFrame();
	GlPass &ScreenPassAt(size_t index);
	void RecordItem(const DrawItem &item);
	void RecordSprite(eng::SpriteRenderer &sprite, bool mask);
	void RecordMesh(eng::Renderer &renderer, bool mask);
	void RecordLine(eng::LineRenderer &line);
	void RecordParticles(eng::ParticleEmitter &emitter);
	void RecordOutline(eng::Outline &outline, const eng::Camera &camera);
	void RecordUI(const eng::Camera *camera);
	// Adds a quad of batched geometry (corners round it, drawn as triangles 0 1 2 and 0 2 3) of one colour over
	// the texture, leaving out the parts of a large one where it would only blend fully transparent texels, or
	// drawing the part of it where the texture is opaque with blending off (AddOpaqueSplit).
	void AddShownQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4], uint32_t color, const eng::Texture *texture,
		const RunState &state);
	// Adds a large quad drawn at full alpha as pieces of its own, each the whole quad cut by its clip: unblended over
	// the pixels whose samples read only opaque texels (a rectangle), blended round it. The caller's open geometry
	// is closed first, and an empty one of its state left open for it. False (nothing added) for a quad not along
	// the target's axes or with no such rectangle worth it.
	bool AddOpaqueSplit(const glm::vec3 corners[4], const glm::vec2 uvs[4], uint32_t color, const eng::Texture &texture,
		const GlTextureCoverage::Grid &grid, const RunState &state);
	// The area in target pixels that four corners in the given space cover (0 when one is behind the camera).
	float TargetArea(const glm::vec3 corners[4], Space space) const;
	// A UI mesh that is one quad of one colour over a rectangle of its texture, as corners in the model's space
	// (ordered as AddShownQuad takes them) and their texture coordinates; false for any other mesh.
	static bool QuadOf(const eng::Mesh &mesh, const glm::mat4 &model, glm::vec3 corners[4], glm::vec2 uvs[4]);
	void RecordGraphic(const eng::UIEntry &entry, Space space);
	void RecordText(eng::Text &text, const eng::UIEntry &entry, Space space);
	static float TextPixelsPerUnit(const eng::Text &text, const eng::UIEntry &entry);
	void RasteriseTextsAhead();
	void ExecutePass();

	// --- helpers ---
	// The mesh a renderer draws now: a skinned renderer's pose of this frame, else its mesh.
	const eng::Mesh *CurrentMesh(eng::Renderer &renderer);
	// Which faces of a mesh drawn opaque with this transform cannot show: the
	// back faces of a closed mesh seen from outside; none otherwise.
	CullMode CullFor(const eng::Renderer &renderer, const eng::Mesh &mesh, const GlMesh &uploaded,
		const glm::mat4 &model) const;
	// A clip area's bounds on the current pass's target, as a scissor rectangle.
	glm::ivec4 ClipRect(const eng::ClipArea &area) const;
	// The built-in textured state for a plain (shader-less) material and texture.
	RunState PlainState(const eng::Texture *texture, const glm::vec4 &tint);
	// A silhouette into an outline's mask: where the texture is opaque.
	RunState MaskState(const eng::Texture *texture, float alpha);
	RunState LineState(const eng::LineRenderer &line);
	RunState ParticleState(const eng::ParticleEmitter &emitter);
	// A content pass's state; false when the pass cannot draw.
	bool ContentState(const eng::Material &material, int pass, RunState &state);
	void EnsureMask(glm::ivec2 size);
	void ReleaseMask();
	// The mask as passes take it (of one pixel at least).
	OutlineMask MaskRoom() const;
	// Draws a pass's outline masks that meet `areas` and copies them; given `rims`, works out the coverage of the
	// rims to keep and copies it.
	void DrawMasks(GlPass &p, const std::vector<glm::ivec4> &areas, RimCoverage *keptRims);
	// The rims' coverage of the mask's size; false when rims are not kept.
	bool EnsureRims(glm::ivec2 size);
	void ReleaseRims();
	// Outline bounds: where in uv a sample of the texture can read alpha above a quarter (u0, v0, u1, v1; none
	// while u1 < u0), false when that is not known; and a small mesh's triangles bounded by where they show such
	// texels, each point given to `add`, false (nothing given) when that is not known.
	bool SolidUV(const eng::Texture *texture, glm::vec4 &box);
	template <class Add>
	bool AddSolidTriangles(eng::Renderer &renderer, const eng::Mesh &mesh, const glm::mat4 &model, const Add &add);
	void RunCommands(const eng::CommandList &commands, const PassView *cameraView);
	void BindTarget(const eng::RenderTexture *texture, PassView &view);
	const GlMesh &BlitQuad();

	GlProgramCache programs;
	GlTextureCache textures;
	GlMeshCache meshes;
	GlTextRenderer texts;
	GlTextureCoverage coverage;
	GlPass ownPass;
	GlPass *pass = &ownPass; // the pass being recorded
	SceneLight light;

	eng::World *world = nullptr;
	glm::ivec2 screen{1, 1};
	uint64_t frame = 0;
	std::vector<DrawItem> items;
	glm::ivec4 itemClip{0, 0, -1, -1}; // the clip of the item being recorded (states take it)
	std::vector<eng::Outline *> outlines;
	std::vector<uint32_t> order; // scratch: indices into items for one camera
	std::vector<eng::Camera *> cameras;
	std::vector<eng::UIEntry> ui;
	std::vector<eng::Renderer *> silhouette;   // scratch of RecordOutline
	std::vector<glm::vec3> points;             // scratch of RecordLine
	std::vector<GlyphQuad> glyphs;             // scratch of RecordText
	glm::vec2 uvScratch[4];                    // scratch of RecordGraphic
	std::unordered_map<uint64_t, Baked> baked; // by skinned renderer id
	OutlineMask mask{0, 0, 0, 0, {0, 0}};
	glm::ivec2 maskCursor{0, 0}; // where the next outline's slot goes in the mask (shelf packing)
	int maskShelf = 0;
	bool reportedFullMask = false;
	GLuint readFramebuffer = 0;
	GLuint linearSampler = 0;
	GLuint mipSampler = 0; // copies that shrink a texture with a mip chain average over it
	bool floatTargets = true;
	bool bgraPictures = false; // still pictures' colour in a blue-first texture (desktop OpenGL)
	std::unique_ptr<eng::Mesh> blitQuad;
	std::unique_ptr<eng::RenderTexture> blitScratch;
	FrameStats stats;
	bool outlinesRecorded = false;
	// --- warm-up ---
	enum class WarmUpStage { Outline, PictureShaders, ScreenShaders, PlayStates, Done };
	WarmUpStage warmUpStage = WarmUpStage::Done;
	// A content shader drawn once: blended or not, into the picture or (also) onto the screen.
	struct WarmKey {
		const eng::Shader *shader;
		bool blended, inPicture;
		bool operator==(const WarmKey &) const = default;
	};
	std::vector<WarmKey> warmed;
	// Draws at most `most` content shaders not drawn yet onto the screen, into the picture or both; returns how
	// many it drew.
	size_t WarmUpShaderDraws(eng::World &world, glm::ivec2 size, size_t most, bool onScreen, bool inPicture);
	void WarmUpPictureCopy();
	// Begins a pass of warm-up draws onto the screen, into the first slot of the outline mask when `mask`.
	void BeginWarmUpPass(bool mask);
	std::vector<PlayKey> playWarmed;
	// Draws at most `most` states not drawn yet of what play draws with: the outline masks of the sprites and
	// meshes under an outline, plain sprites, lines and particles of the world's objects and templates; returns
	// whether any is left.
	bool WarmUpPlayDraws(eng::World &world, glm::ivec2 size, size_t most);
	void ClearScreenAfterWarmUp();
	// Where the warm-up draws what goes onto the screen: the kept frame when it is on (which is then drawn whole
	// next), else the window.
	GLuint WarmUpScreen();
	void WarmUpStep(eng::World &world);
	bool stillPictures = true;
	bool cutClearParts = true;
	bool opaqueParts = true;
	bool glyphsAhead = true;
	bool tightRims = true;
	bool keepRims = true;
	RimCoverage rims;
	bool stillCopyChecked = false; // the first copy of a picture's depth was checked for a driver error
	StillPicture picture;          // of the first camera that keeps one
	uint64_t pictureCamera = 0;    // key of that camera
	uint64_t pictureFrame = 0;     // the frame it last drew from it
	std::unordered_map<uint64_t, Stillness> stillness;        // by renderer key
	std::vector<uint8_t> still;                               // scratch: per entry of order, in the picture
	std::vector<std::pair<uint64_t, uint64_t>> stillContents; // scratch: what the picture should hold
	// --- the kept frame ---
	bool keptFrame = true;
	bool keptCopyChecked = false; // the first copy of the kept frame onto the window was checked for a driver error
	KeptFrame kept;
	std::vector<std::unique_ptr<GlPass>> screenPasses; // this frame's passes onto the screen, in order
	std::vector<ScreenPass> screenEntries;             // the cameras of those passes (the overlay's is last, none)
	std::vector<Piece> keptPieces;                     // what the kept frame shows, in draw order
	std::vector<Piece> framePieces;                    // what this frame draws, in draw order
	std::vector<uint32_t> keptOrder, frameOrder;       // scratch: indices into those, by signature
	std::vector<int32_t> matched;                      // scratch: per piece of this frame, the same in the kept
	std::vector<glm::ivec4> damage;                    // rectangles to draw again, x0, y0, x1, y1, apart
	std::vector<glm::ivec4> pictureDamage;             // scratch: where the still picture changed
	std::vector<uint8_t> contentsStay;                 // scratch of CompareContents: per entry before, still held
	std::vector<size_t> contentsJoined;                // scratch of CompareContents: entries now that joined
	std::vector<glm::ivec4> pictureBefore;             // scratch: the bounds of what the picture held before
	std::vector<glm::ivec4> pictureAreas;              // scratch: where the picture is drawn again
	// --- the kept frame in the window's back buffer ---
	GlWindowBuffer *windowBuffer = nullptr;
	int windowAge = GlWindowBuffer::Unknown; // its answer as this frame began
	bool inWindow = false;                   // this frame's kept frame is the window's back buffer
	bool lastInWindow = false;               // and the last kept frame's was
	bool drawnOver = false;                  // something drew onto the window after the last frame
	bool windowCopyChecked = false; // the first copy of a still picture into the window was checked for an error
	bool windowRefused = false;     // it failed: the frame is kept in a framebuffer of its own from then on
	// The damage of the last frames drawn into the window, of each only its own, the latest first.
	std::vector<std::vector<glm::ivec4>> windowDamage;
	size_t windowFrames = 0;                   // of those, the ones the record knows
	std::vector<glm::ivec4> ownDamage;         // scratch: this frame's own damage
	static constexpr size_t MostWindowAge = 4; // an older buffer is drawn whole
};

} // namespace sdl
