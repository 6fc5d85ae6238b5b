// GlPass: what one camera (or the overlay canvases, or one command) draws,
// recorded as a list of runs and then executed in order.
//
// A run is one draw call with its state: program, material, textures,
// tint, blending, depth, and the space its vertices are in (the camera's
// world, screen pixels, or clip space). Batched geometry goes into the
// pass's GlBatch; a piece whose state equals the last run's extends that
// run, so consecutive sprites of one texture are one draw. Meshes keep
// their own buffers and are runs of their own. Mask runs switch drawing to
// the outline mask and back. Runs hold plain pointers that stay valid until
// the pass executes, within the frame.
#pragma once

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "platform/sdl/GlBatch.h"
#include "platform/sdl/GlMeshCache.h"
#include "platform/sdl/GlProgram.h"

#include <epoxy/gl.h>
#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace sdl {

class GlTextureCache;

// What a pass draws for: a camera's matrices and target.
struct PassView {
	glm::mat4 view{1.f}, projection{1.f}, viewProjection{1.f};
	glm::vec3 cameraPosition{0.f}, forward{0.f, 0.f, 1.f}, right{1.f, 0.f, 0.f}, up{0.f, 1.f, 0.f};
	bool orthographic = false;
	float nearClip = 0.f;  // along forward, in world units from the camera
	glm::ivec2 size{1, 1}; // target pixels
	GLuint framebuffer = 0;
	float time = 0.f, deltaTime = 0.f;
	// Drawn upside down (the projection turned over in y): triangles seen from the front wind the other way.
	bool upsideDown = false;
};

enum class Space : uint8_t { Camera, Pixels, Clip };
enum class BlendMode : uint8_t { Off, Alpha, Max };
// Which triangles are not drawn, by their winding on the target.
enum class CullMode : uint8_t { Off, Clockwise, CounterClockwise };

struct RunState {
	const GlProgram *program = nullptr;
	const eng::Material *material = nullptr;   // set for content programs: their properties
	const eng::Texture *mainTexture = nullptr; // content programs: replaces the material's "_MainTex"
	GLuint texture = 0;                        // built-in programs: the texture on unit 0
	glm::vec4 tint{1.f};
	BlendMode blend = BlendMode::Alpha;
	bool depthTest = true;
	bool depthWrite = false;
	CullMode cull = CullMode::Off;
	Space space = Space::Camera;
	float round = 0.f;           // particles: draw soft dots
	glm::vec4 outlineColor{0.f}; // outline rims
	float outlineWidth = 0.f;
	glm::vec2 maskOffset{0.f};     // outline rims: from target pixels to the silhouette in the mask
	glm::ivec4 clip{0, 0, -1, -1}; // drawn only inside x, y, width, height of the target; none while width < 0
	uint64_t textureVersion = 0;   // built-in programs: the engine texture's id and version behind `texture`
	bool textureChanges = false;   // built-in programs: `texture` is a render texture (its pixels change unseen)
	bool operator==(const RunState &) const = default;
};

struct Run {
	enum class Op : uint8_t { Batch, Mesh, MaskBegin, MaskEnd } op = Op::Batch;
	RunState state;
	uint32_t first = 0, count = 0; // Batch: index range
	const GlMesh *mesh = nullptr;  // Mesh
	int submesh = 0;
	glm::mat4 model{1.f};
	glm::ivec4 scissor{0}; // MaskBegin: the silhouette's rectangle, x, y, width, height in target pixels
	glm::ivec4 slot{0};    // MaskBegin: where in the mask it is drawn (with its margin), x, y, width, height
	glm::ivec4 bounds{0};  // Batch and Mesh of a tracked pass: the target pixels it can touch, x0, y0, x1, y1
	// MaskBegin of a tracked pass: a signature of all that decides the mask's pixels in its slot (none while
	// `changing`: a silhouette's look changes without it).
	uint64_t maskSignature = 0;
	bool changing = false;
	bool fromCoverage = false; // an outline rim drawn from its kept coverage (RimCoverage) this frame
};

// Outline masks: silhouettes are drawn into `texture` (through `framebuffer`), each in a slot of its own, and rims
// read a copy of the slots drawn (`sampled`, copied into through `copyFramebuffer`). A software renderer that hands
// drawing to threads waits for everything in hand, drawing into the screen included, before it reads a texture that
// drawing still in flight writes into; it waits for the mask's drawing alone when the copy is taken right after it,
// and reads the copy, which nothing draws into, with no wait.
struct OutlineMask {
	GLuint framebuffer = 0, texture = 0;     // drawn into
	GLuint copyFramebuffer = 0, sampled = 0; // read
	glm::ivec2 size{1, 1};
};

// Outline rims' coverage kept between frames: a float texture of the mask's size where each rim's coverage is worked
// out once, in its silhouette's slot, and from which it is drawn while its mask stays the same (a rim's own shader
// reads its mask 33 times a pixel; one drawn from its coverage reads it once). As with the mask, it is worked out
// into `texture` and read from a copy (`sampled`) taken right after.
struct RimCoverage {
	const GlProgram *coverage = nullptr; // works out a rim's coverage (BuiltinProgram::RimCoverage)
	const GlProgram *draw = nullptr;     // draws a rim from it (BuiltinProgram::RimFromCoverage)
	GLuint framebuffer = 0, texture = 0;
	GLuint copyFramebuffer = 0, sampled = 0;
	glm::ivec2 size{0, 0};
	struct Entry {
		glm::ivec4 slot;    // in the texture, x0, y0, x1, y1
		uint64_t signature; // of the mask it was worked out from, the rim's width and the mask's size
	};
	std::vector<Entry> entries; // slots apart from each other
	// The signatures of the rims recorded this frame and on the last frame drawn again before: only a rim whose mask
	// was the same then has its coverage worked out (one that changes on every frame is drawn from its mask).
	std::vector<uint64_t> recorded, recordedBefore;
};

// A tracked pass's record of one piece it draws (a piece of batched geometry or a mesh): a number that changes
// whenever anything that decides its pixels does, and the target pixels it can touch.
struct Piece {
	uint64_t signature = 0;
	glm::ivec4 bounds{0};  // x0, y0, x1, y1 (exclusive) in target pixels
	bool changing = false; // its look changes without its signature (the clock, a render texture): never the same
	uint32_t run = 0;      // the run that draws it
	uint32_t first = 0, count = 0; // batched geometry: its indices in the batch
	// Batched geometry of many triangles: its parts (GlPass::Parts), each a run of its triangles with their own
	// bounds, so that a rectangle drawn again takes only the triangles that can touch it. None for a small piece.
	uint32_t firstPart = 0, partCount = 0;
};

// The fixed light that lit content shaders read (u_LightDirection points towards the light).
struct SceneLight {
	glm::vec3 direction{-0.35f, 0.8f, -0.5f};
	glm::vec3 color{0.85f, 0.85f, 0.85f};
	glm::vec3 ambient{0.4f, 0.4f, 0.42f};
};

class GlPass {
public:
	GlPass(GlTextureCache &textures);

	// Starts an empty pass for a view (keeps every list's storage).
	// `track`: keep the pieces drawn and the runs' bounds, for drawing only what changed.
	void Begin(const PassView &view, bool track = false);
	const PassView &View() const { return view; }
	GlBatch &Batch() { return batch; }

	// Opens a run for batched geometry of this state (or continues the last
	// one); add the geometry to Batch() and then call EndGeometry.
	void BeginGeometry(const RunState &state);
	void EndGeometry();
	// A mesh is bounded on the target by its box placed by `model`, or, given its vertices' positions (a mesh
	// baked anew each frame, whose box, turned or seen in perspective, can reach well beyond them), by those placed.
	void AddMesh(const RunState &state, const GlMesh &mesh, int submesh, const glm::mat4 &model,
		std::span<const glm::vec3> positions = {});
	// Drawing goes to the outline mask until MaskEnd: what would land in `rect`
	// of the target lands at `at` in the mask, whose slot (`margin` wider on
	// every side) is cleared first. Every mask is drawn before the rest of the
	// pass, in one go, so the pass switches targets twice however many outlines it has.
	void MaskBegin(const glm::ivec4 &rect, glm::ivec2 at, int margin);
	void MaskEnd();
	size_t RunCount() const { return runs.size(); }
	// How many outline masks the pass draws into.
	size_t MaskCount() const { return maskCount; }
	// What a tracked pass draws, in order (silhouettes in outline masks count towards their rims' signatures).
	const std::vector<Piece> &Pieces() const { return pieces; }
	// A part of a piece of many triangles: PartTriangles of them in the batch's order (the last part fewer), and
	// the target pixels they can touch, x0, y0, x1, y1 (exclusive).
	struct Part {
		uint32_t first = 0, count = 0; // indices in the batch
		glm::ivec4 bounds{0};
	};
	static constexpr uint32_t PartTriangles = 16;
	const std::vector<Part> &Parts() const { return parts; }
	// Whether a tracked pass draws something that reads where on the target it is (a content shader reading the
	// fragment's place or the screen size), which a target drawn upside down would change.
	bool ReadsPlace() const { return readsPlace; }
	// Whether a run drawn into the target (not into an outline mask) writes depth.
	bool WritesDepth() const;
	// Where a point in a state's space lands on the target, in pixels as its clips and scissors count them.
	glm::vec2 TargetPixel(const glm::vec3 &position, Space space, bool &behind) const;

	// Uploads the batch, draws the outline masks into the mask and copies them, and then every other run into the
	// view's target, in order.
	void Execute(const OutlineMask &mask, const SceneLight &light);
	// The same in steps, for drawing only some rectangles of the target: uploads the batch and draws the outline
	// masks whose silhouettes meet one of `areas` (x0, y0, x1, y1), whole, into the mask, returning the box of the
	// slots drawn (x0, y0, x1, y1; empty when none), for CopySlots; then (DrawArea, once for each area) the runs that
	// meet an area, cut to it, into the view's target, their rims reading the mask's copy.
	// Given `rims` (of the mask's size), a tracked pass's rims whose masks are as when their coverage was kept there
	// are drawn from it, with no mask drawn for them; the coverage of those whose masks were the same on the frame
	// before is worked out there (WorkOutRims, from the mask's copy, whole), and they are drawn from it too; the
	// others are drawn from their masks.
	glm::ivec4 ExecuteMasks(const std::vector<glm::ivec4> &areas, const SceneLight &light, const OutlineMask &mask,
		RimCoverage *rims = nullptr);
	// Works out the coverage of the rims ExecuteMasks left to it; returns the box of their slots (empty when none),
	// for CopySlots from the coverage's texture into its copy.
	glm::ivec4 WorkOutRims(const SceneLight &light, const OutlineMask &mask, RimCoverage &rims);
	// Copies a box (x0, y0, x1, y1) of one framebuffer's colour into another's of the same format and size.
	static void CopySlots(GLuint from, GLuint to, const glm::ivec4 &box);
	// `depthCleared`: the target's depth is as a clear to the far plane left it, and nothing drawn from there on
	// writes depth, so every fragment would pass the depth test: runs are drawn with the test off (and the clear can
	// be left out). `maskTexture`: the mask's copy.
	void DrawArea(const glm::ivec4 &area, const SceneLight &light, GLuint maskTexture, glm::ivec2 maskSize,
		const RimCoverage *rims = nullptr, bool depthCleared = false);

	// Draws one mesh run at once, outside any pass (command lists, blits).
	static void DrawNow(const Run &run, const PassView &view, GlTextureCache &textures, const SceneLight &light);

	// Draw calls issued by every pass so far (tests and stats take differences).
	static uint64_t DrawCalls();
	// Rims drawn from their kept coverage (once for each area), and rims' coverage worked out, by every pass so far.
	static uint64_t RimsFromCoverage();
	static uint64_t RimCoverages();

private:
	struct StateCache {
		const GlProgram *program = nullptr;
		int blend = -1, depthTest = -1, depthWrite = -1, cull = -1;
		glm::ivec4 clip{0, 0, -1, -1}; // the scissor test is off while no run asks for a clip
	};
	// Draws one batch or mesh run, cut to `area` (x0, y0, x1, y1) when it is given.
	// A batch run draws only `ranges` of its indices (first, count) when they are given.
	// `untested`: drawn with the depth test off (see DrawArea).
	void Draw(const Run &run, const SceneLight &light, StateCache &cache, GLuint maskTexture, glm::ivec2 maskSize,
		const glm::ivec4 *area = nullptr, const std::vector<glm::uvec2> *ranges = nullptr, bool untested = false);
	static void Apply(const Run &run, const PassView &view, GlTextureCache &textures, const SceneLight &light,
		StateCache &cache, GLuint maskTexture, glm::ivec2 maskSize, const glm::ivec4 &scissor, bool untested = false);
	// Draws the masks (of those meeting `areas` when given) and returns the box of their slots.
	glm::ivec4 DrawMasks(const std::vector<glm::ivec4> *areas, const SceneLight &light, StateCache &cache,
		const OutlineMask &mask);
	// Marks the rims that can be drawn from `rims` and notes (rimScratch) the others that meet an area whose coverage
	// is to be worked out.
	void KeepRims(const std::vector<glm::ivec4> &areas, const OutlineMask &mask, RimCoverage &rims);
	// The index of the rim run of the mask that begins at `begin`; runs.size() when there is none.
	size_t RimOf(size_t begin) const;
	// Tracking: the signature of what a run state draws with.
	uint64_t StateSignature(const RunState &state, bool &changing);
	void AddPiece(uint64_t signature, glm::vec2 lo, glm::vec2 hi, bool whole, bool changing, const RunState &state,
		uint32_t first, uint32_t count);
	// The target pixels that points spanning lo .. hi can touch (the whole target when `whole`), cut to the clip.
	glm::ivec4 PixelBounds(glm::vec2 lo, glm::vec2 hi, bool whole, const RunState &state) const;
	// Splits the last piece, of batched geometry, into parts (`pixels` and `behind` hold its vertices' places).
	void AddParts(const RunState &state);

	GlTextureCache &textures;
	PassView view;
	GlBatch batch;
	std::vector<Run> runs;
	bool track = false;
	bool inMask = false;
	bool readsPlace = false;
	uint32_t pieceVertex = 0, pieceIndex = 0; // where the open piece of batched geometry starts
	uint64_t maskSignature = 0;               // of the silhouettes of the outline mask drawn last
	bool maskChanging = false;                // one of them changes its look without its signature
	size_t maskBegin = 0;                     // the run that began the open mask
	size_t maskCount = 0;
	std::vector<Piece> pieces;
	std::vector<Part> parts;
	std::vector<glm::vec2> pixels;  // scratch of EndGeometry: the open piece's vertices on the target
	std::vector<uint8_t> behind;    // scratch of EndGeometry: which of them lie behind the camera
	std::vector<glm::uvec2> ranges; // scratch of DrawArea
	struct WantedRim {
		size_t begin, rim;
		glm::ivec4 slot;
		uint64_t signature;
	};
	std::vector<WantedRim> rimScratch; // the rims KeepRims left to WorkOutRims
};

} // namespace sdl
