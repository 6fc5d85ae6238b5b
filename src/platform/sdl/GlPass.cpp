/*
 * Records a view's drawing as a list of runs and plays it back to GL, whole or cut to areas.
 * Between Begin and playback, batched geometry goes between BeginGeometry and EndGeometry, meshes
 * through AddMesh, silhouettes between MaskBegin and MaskEnd. A tracked pass also notes pieces
 * outside the masks, each with a signature of its look and a pixel box. Execute plays everything;
 * for areas, ExecuteMasks comes first, then WorkOutRims once the masks can be sampled, then
 * DrawArea. All playback goes through Apply, which skips GL state its StateCache already holds.
 */
#include "platform/sdl/GlPass.h"

#include "platform/sdl/GlTextureCache.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <variant>

namespace sdl {

namespace {
// Totals over all passes, never reset here, so a figure for one frame is the difference of two
// readings.
uint64_t drawCalls = 0;
uint64_t rimsFromCoverage = 0, rimCoverages = 0;

void SetBlend(BlendMode mode)
{
	if(mode == BlendMode::Off)
	{
		// The equation and factors may stay as they were: GL ignores them while blending is off.
		glDisable(GL_BLEND);
		return;
	}
	glEnable(GL_BLEND);
	if(mode == BlendMode::Max)
	{
		// The larger value of each channel wins, so overlaps do not add up: 0.3 over 0.7 stays
		// 0.7. GL ignores the factors for this equation.
		glBlendEquation(GL_MAX);
		glBlendFunc(GL_ONE, GL_ONE);
	}
	else
	{
		glBlendEquation(GL_FUNC_ADD);
		// Alpha has its own source factor of one, so that it gathers coverage: 0.5 over 0.5 gives
		// 0.75, where the colour's factor would give 0.5.
		glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	}
}
// A running 64-bit signature of plain values, a word at a time.
class PieceSignature {
public:
	// Depends on the order of the words. The multiplication carries bits only upwards; the shifted
	// old hash brings high ones back down.
	void Word(uint64_t word) { hash = (hash ^ word) * 0x100000001b3ull ^ (hash >> 29); }
	template <typename T>
	void Add(const T &value)
	{
		// The raw bytes are hashed, so a type with padding does not belong here: its unset bytes
		// could make equal values differ, and this check does not catch that.
		static_assert(std::is_trivially_copyable_v<T>);
		AddBytes(&value, sizeof(T));
	}
	void AddBytes(const void *data, size_t size)
	{
		const auto *bytes = static_cast<const unsigned char *>(data);
		size_t i = 0;
		for(; i + 8 <= size; i += 8)
		{
			uint64_t word = 0;
			std::memcpy(&word, bytes + i, 8);
			Word(word);
		}
		if(i < size)
		{
			uint64_t word = 0;
			std::memcpy(&word, bytes + i, size - i);
			// At most 7 bytes are left, so the top byte is free for their number; it tells a tail
			// of {5} from one of {5, 0}.
			Word(word ^ static_cast<uint64_t>(size - i) << 56);
		}
	}
	uint64_t Value() const { return hash ^ (hash >> 31); }

private:
	uint64_t hash = 0xcbf29ce484222325ull;
};

// Boxes are given by their start and their end, the end not included: {0, 0, 10, 10} and {10, 0,
// 20, 10} share an edge and do not meet.
bool Meets(const glm::ivec4 &a, const glm::ivec4 &b)
{
	return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

} // namespace

GlPass::GlPass(GlTextureCache &textures) : textures(textures) {}

uint64_t GlPass::DrawCalls()
{
	return drawCalls;
}

uint64_t GlPass::RimsFromCoverage()
{
	return rimsFromCoverage;
}

uint64_t GlPass::RimCoverages()
{
	return rimCoverages;
}

// Starts a new recording. Only a tracked one gets signatures, pieces and the run bounds that
// DrawArea tests.
void GlPass::Begin(const PassView &value, bool tracked)
{
	view = value;
	runs.clear();
	batch.Clear();
	track = tracked;
	inMask = false;
	readsPlace = false;
	maskSignature = 0;
	maskChanging = false;
	maskCount = 0;
	rimScratch.clear();
	pieces.clear();
	parts.clear();
}

// Hashes what decides a run's look apart from its geometry. What a signature cannot catch, such as
// the clock or a render texture, sets changing instead; it is only ever raised, so a caller can
// gather it over several calls.
uint64_t GlPass::StateSignature(const RunState &s, bool &changing)
{
	PieceSignature h;
	h.Add(reinterpret_cast<uintptr_t>(s.program));
	if(s.program)
	{
		const StandardUniforms &u = s.program->Standard();
		// The clock changes the look of what reads it every frame.
		changing = changing || u.time >= 0;
		if(s.material && (u.screenSize >= 0 || s.program->ReadsFragmentPlace()))
			readsPlace = true;
		// A rim's look is its mask's.
		if(u.mask >= 0)
			h.Add(maskSignature);
	}
	h.Add(reinterpret_cast<uintptr_t>(s.material));
	if(s.material)
	{
		h.Add(s.material->Version());
		h.Add(s.material->renderQueue);
		h.Add(reinterpret_cast<uintptr_t>(s.material->shader.get()));
		// Only textures are looked into here, since one can get new contents while the material's
		// own version stays the same. Empty texture slots are skipped.
		for(const auto &property : s.material->Properties())
			if(const auto *texture = std::get_if<std::shared_ptr<eng::Texture>>(&property.second); texture && *texture)
			{
				changing = changing || (*texture)->IsRenderTexture();
				h.Add((*texture)->DeviceId());
				h.Add((*texture)->Version());
			}
	}
	h.Add(reinterpret_cast<uintptr_t>(s.mainTexture));
	if(s.mainTexture)
	{
		changing = changing || s.mainTexture->IsRenderTexture();
		h.Add(s.mainTexture->DeviceId());
		h.Add(s.mainTexture->Version());
	}
	changing = changing || s.textureChanges;
	h.Add(s.texture);
	h.Add(s.textureVersion);
	h.Add(s.tint);
	// Each value has its own bits: blend 0 to 7, the depth flags 8 and 9, cull 10 and 11, space
	// from 12 on. A cull mode above 3 would run into the space.
	h.Add(static_cast<uint32_t>(s.blend) | static_cast<uint32_t>(s.depthTest) << 8 |
		static_cast<uint32_t>(s.depthWrite) << 9 | static_cast<uint32_t>(s.cull) << 10 |
		static_cast<uint32_t>(s.space) << 12);
	h.Add(s.round);
	h.Add(s.outlineColor);
	h.Add(s.outlineWidth);
	h.Add(s.maskOffset);
	h.Add(s.clip);
	return h.Value();
}

// Where a position lands in the target, in pixels counted from the bottom left as GL does. It must
// agree with the matrices Apply sets, or boxes would miss what is drawn.
glm::vec2 GlPass::TargetPixel(const glm::vec3 &position, Space space, bool &behind) const
{
	const glm::vec2 size(view.size);
	// Upside down in a target 600 high, y 100 becomes 500.
	if(space == Space::Pixels)
		return view.upsideDown ? glm::vec2(position.x, size.y - position.y) : glm::vec2(position);
	const glm::vec4 clip =
		space == Space::Camera ? view.viewProjection * glm::vec4(position, 1.f) : glm::vec4(position, 1.f);
	// Written as a negation so that a w that is not a number counts as behind too. The zero
	// returned is no place; the caller has to heed the flag.
	if(!(clip.w > 1e-6f))
	{
		behind = true;
		return glm::vec2(0.f);
	}
	// From -1..1 to 0..1 to pixels: 0.5 in a target 800 wide is 0.75 * 800 = 600.
	return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * size;
}

// Notes one addition to the run pushed last. Inside a mask it only feeds the mask's signature, in
// order; outside it becomes a piece and widens the run's bounds.
void GlPass::AddPiece(uint64_t signature, glm::vec2 lo, glm::vec2 hi, bool whole, bool changing, const RunState &state,
	uint32_t first, uint32_t count)
{
	if(inMask)
	{
		// Silhouettes show only through their rim.
		maskSignature = (maskSignature ^ signature) * 0x100000001b3ull + static_cast<uint64_t>(changing);
		maskChanging = maskChanging || changing;
		return;
	}
	Piece piece;
	piece.signature = signature;
	piece.changing = changing;
	piece.run = static_cast<uint32_t>(runs.size() - 1);
	piece.first = first;
	piece.count = count;
	const glm::ivec4 bounds = PixelBounds(lo, hi, whole, state);
	piece.bounds = bounds;
	pieces.push_back(piece);
	Run &run = runs.back();
	// An empty box is left out, as it would stretch the union to a place where nothing is drawn.
	if(bounds.z > bounds.x && bounds.w > bounds.y)
		run.bounds = run.bounds.z > run.bounds.x
			? glm::ivec4(std::min(run.bounds.x, bounds.x), std::min(run.bounds.y, bounds.y),
				  std::max(run.bounds.z, bounds.z), std::max(run.bounds.w, bounds.w))
			: bounds;
}

glm::ivec4 GlPass::PixelBounds(glm::vec2 lo, glm::vec2 hi, bool whole, const RunState &state) const
{
	// A pixel is touched where its centre is covered: one pixel more on every side than the points' span keeps
	// rounding on the safe side.
	glm::ivec4 bounds{0, 0, view.size.x, view.size.y};
	if(!whole)
	{
		// Clamped before the cast, because the 1e30 that stands for no points yet does not fit an
		// int.
		const auto clampTo = [](float v, int most) {
			return static_cast<int>(std::clamp(v, -1.f, static_cast<float>(most) + 1.f));
		};
		// Points from 10.2 to 20.5 give 9 to 22.
		bounds = {clampTo(std::floor(lo.x) - 1.f, view.size.x), clampTo(std::floor(lo.y) - 1.f, view.size.y),
			clampTo(std::ceil(hi.x) + 1.f, view.size.x), clampTo(std::ceil(hi.y) + 1.f, view.size.y)};
	}
	// A clip is a corner and a size, a negative width meaning none; it is turned into ends here.
	if(state.clip.z >= 0)
		bounds = {std::max(bounds.x, state.clip.x), std::max(bounds.y, state.clip.y),
			std::min(bounds.z, state.clip.x + state.clip.z), std::min(bounds.w, state.clip.y + state.clip.w)};
	// The end may come out before the start. That is an empty box, which AddPiece checks for.
	return {std::max(bounds.x, 0), std::max(bounds.y, 0), std::min(bounds.z, view.size.x),
		std::min(bounds.w, view.size.y)};
}

// Cuts the piece just added into runs of PartTriangles triangles, the last maybe shorter, each
// with its own box. It relies on the pixels and behind that EndGeometry filled for this very
// piece.
void GlPass::AddParts(const RunState &state)
{
	Piece &piece = pieces.back();
	piece.firstPart = static_cast<uint32_t>(parts.size());
	const uint32_t *indices = batch.Indices();
	const uint32_t step = PartTriangles * 3, end = piece.first + piece.count;
	for(uint32_t first = piece.first; first < end; first += step)
	{
		const uint32_t count = std::min(step, end - first);
		glm::vec2 lo(1e30f), hi(-1e30f);
		bool whole = false;
		for(uint32_t i = first; i < first + count; ++i)
		{
			// Batch indices count from the start of the batch, pixels from the piece's first
			// vertex: index 1200 in a piece starting at 1000 is pixels[200].
			const uint32_t v = indices[i] - pieceVertex;
			lo = glm::min(lo, pixels[v]);
			hi = glm::max(hi, pixels[v]);
			whole = whole || behind[v];
		}
		parts.push_back({first, count, PixelBounds(lo, hi, whole, state)});
	}
	piece.partCount = static_cast<uint32_t>(parts.size()) - piece.firstPart;
}

// Opens an addition to the batch; its vertices and indices are added next, then EndGeometry closes
// it. The counts noted here mark where the piece starts.
void GlPass::BeginGeometry(const RunState &state)
{
	pieceVertex = batch.VertexCount();
	pieceIndex = batch.IndexCount();
	if(!runs.empty())
	{
		Run &last = runs.back();
		// Only the last run is extended, and only if it ends where the batch now ends; joining an
		// earlier one would change the drawing order.
		if(last.op == Run::Op::Batch && last.state == state && last.first + last.count == batch.IndexCount())
			return;
	}
	Run run;
	run.op = Run::Op::Batch;
	run.state = state;
	run.first = batch.IndexCount();
	runs.push_back(run);
}

void GlPass::EndGeometry()
{
	Run &last = runs.back();
	// Measured from the run's start, so a run that was extended covers its old and new triangles.
	last.count = batch.IndexCount() - last.first;
	if(!track)
		return;
	// The piece: the vertices and triangles added since BeginGeometry.
	const uint32_t vertexEnd = batch.VertexCount(), indexEnd = batch.IndexCount();
	bool changing = false;
	PieceSignature h;
	h.Word(StateSignature(last.state, changing));
	// Starts inside out, so the first point sets both ends.
	glm::vec2 lo(1e30f), hi(-1e30f);
	bool anyBehind = false;
	// A piece of many triangles is split into parts, which need each vertex's place.
	const bool split = !inMask && indexEnd - pieceIndex > 2 * PartTriangles * 3;
	if(split)
	{
		pixels.resize(vertexEnd - pieceVertex);
		behind.resize(vertexEnd - pieceVertex);
	}
	const BatchVertex *vertices = batch.Vertices();
	for(uint32_t i = pieceVertex; i < vertexEnd; ++i)
	{
		const BatchVertex &v = vertices[i];
		h.Add(v.position);
		h.Add(v.uv);
		h.Add(v.color);
		bool back = false;
		const glm::vec2 px = TargetPixel(v.position, last.state.space, back);
		lo = glm::min(lo, px);
		hi = glm::max(hi, px);
		anyBehind = anyBehind || back;
		if(split)
		{
			pixels[i - pieceVertex] = px;
			behind[i - pieceVertex] = back;
		}
	}
	const uint32_t *indices = batch.Indices();
	// Relative to the piece's first vertex, so the same shape keeps its signature when the
	// geometry before it in the batch grows or shrinks.
	for(uint32_t i = pieceIndex; i < indexEnd; ++i)
		h.Add(indices[i] - pieceVertex);
	// An addition without vertices counts only if its look changes. Its box is then empty, since
	// lo and hi are still inside out.
	if(vertexEnd > pieceVertex || changing)
	{
		AddPiece(h.Value(), lo, hi, anyBehind, changing, last.state, pieceIndex, indexEnd - pieceIndex);
		if(split)
			AddParts(last.state);
	}
}

// Records a mesh as a run of its own. Only a pointer to the buffers is kept, so they must last
// until playback. Any positions given are used for the box in place of the corners of the mesh's
// bounds.
void GlPass::AddMesh(const RunState &state, const GlMesh &mesh, int submesh, const glm::mat4 &model,
	std::span<const glm::vec3> positions)
{
	Run run;
	run.op = Run::Op::Mesh;
	run.state = state;
	run.mesh = &mesh;
	run.submesh = submesh;
	run.model = model;
	runs.push_back(run);
	if(!track)
		return;
	bool changing = false;
	PieceSignature h;
	h.Word(StateSignature(state, changing));
	h.Add(mesh.id);
	h.Add(mesh.version);
	h.Add(submesh);
	h.Add(model);
	// Its box's corners, placed as its vertices are; a content shader that moves vertices with the clock may put
	// them anywhere.
	bool whole = state.program && state.material && state.program->MovesWithTime();
	glm::vec2 lo(1e30f), hi(-1e30f);
	// TargetPixel gets whole as its flag: one point behind the camera ends the loop and makes the
	// piece cover the whole target, as its projected span would mean nothing.
	for(size_t k = 0; k < positions.size() && !whole; ++k)
	{
		const glm::vec2 px = TargetPixel(glm::vec3(model * glm::vec4(positions[k], 1.f)), state.space, whole);
		lo = glm::min(lo, px);
		hi = glm::max(hi, px);
	}
	for(int k = 0; k < 8 && !whole && positions.empty(); ++k)
	{
		// The bits of k choose the corner: 5 takes hi.x, lo.y and hi.z.
		const glm::vec3 corner{k & 1 ? mesh.hi.x : mesh.lo.x, k & 2 ? mesh.hi.y : mesh.lo.y,
			k & 4 ? mesh.hi.z : mesh.lo.z};
		const glm::vec2 px = TargetPixel(glm::vec3(model * glm::vec4(corner, 1.f)), state.space, whole);
		lo = glm::min(lo, px);
		hi = glm::max(hi, px);
	}
	// No index range, as the triangles are not in the batch; DrawArea draws a mesh run as one.
	AddPiece(h.Value(), lo, hi, whole, changing, state, 0, 0);
}

// Opens a silhouette: rect is its rectangle in the target, at the place in the mask where that
// rectangle's corner goes. The slot is wider by margin on every side: a width of 40 with margin 3
// takes 46.
void GlPass::MaskBegin(const glm::ivec4 &rect, glm::ivec2 at, int margin)
{
	Run run;
	run.op = Run::Op::MaskBegin;
	run.scissor = rect;
	run.slot = {at.x - margin, at.y - margin, rect.z + 2 * margin, rect.w + 2 * margin};
	runs.push_back(run);
	maskBegin = runs.size() - 1;
	++maskCount;
	maskChanging = false;
	inMask = true;
	// Starts from the rectangle and the slot, so moving either changes the signature even if the
	// silhouettes stay the same.
	PieceSignature h;
	h.Add(rect);
	h.Add(run.slot);
	maskSignature = h.Value();
}

void GlPass::MaskEnd()
{
	Run run;
	run.op = Run::Op::MaskEnd;
	runs.push_back(run);
	inMask = false;
	// Kept on the opening run, where KeepRims reads it. It is found by index because adding runs
	// may move them in memory. With one maskBegin, masks cannot nest.
	runs[maskBegin].maskSignature = maskSignature;
	runs[maskBegin].changing = maskChanging;
}

// The rim of a mask is the batch run straight after its MaskEnd, provided its program reads the
// mask; runs.size() stands for no rim. A rim recorded later is not found.
size_t GlPass::RimOf(size_t begin) const
{
	size_t i = begin + 1;
	while(i < runs.size() && runs[i].op != Run::Op::MaskEnd)
		++i;
	++i;
	if(i < runs.size() && runs[i].op == Run::Op::Batch && runs[i].state.program &&
		runs[i].state.program->Standard().mask >= 0)
		return i;
	return runs.size();
}

// Plays the whole pass. The masks are drawn and copied before the target is bound, because the
// rims drawn there sample them.
void GlPass::Execute(const OutlineMask &mask, const SceneLight &light)
{
	batch.Upload();
	glDisable(GL_CULL_FACE);
	glDepthFunc(GL_LEQUAL);
	StateCache cache;
	const glm::ivec4 slots = DrawMasks(nullptr, light, cache, mask);
	if(slots.z > slots.x)
		CopySlots(mask.framebuffer, mask.copyFramebuffer, slots);

	// Then everything else, in order, into the target.
	glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
	glViewport(0, 0, view.size.x, view.size.y);
	// Has to be off here: after DrawMasks the cache holds no clip, so Apply would not turn off a
	// slot's scissor left behind.
	glDisable(GL_SCISSOR_TEST);
	bool masked = false;
	for(const Run &run : runs)
	{
		if(run.op == Run::Op::MaskBegin || run.op == Run::Op::MaskEnd)
			masked = run.op == Run::Op::MaskBegin;
		else if(!masked)
			Draw(run, light, cache, mask.sampled, mask.size);
	}
	// Culling, scissor and vertex array are put back so that they do not leak into what is drawn
	// next; blending and depth state stay as the last run left them.
	glDisable(GL_CULL_FACE);
	glDisable(GL_SCISSOR_TEST);
	glBindVertexArray(0);
}

void GlPass::CopySlots(GLuint from, GLuint to, const glm::ivec4 &box)
{
	// The same box in both, nothing scaled or turned: a plain copy of rows for a software renderer.
	glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
	// A blit obeys the scissor test, so a leftover rectangle would cut the copy.
	glDisable(GL_SCISSOR_TEST);
	glBlitFramebuffer(box.x, box.y, box.z, box.w, box.x, box.y, box.z, box.w, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Draws the silhouettes whose rims are needed, or all that have no kept coverage when areas is
// null. Returns the box around the slots drawn, {0, 0, 0, 0} for none, so the caller knows what to
// copy.
glm::ivec4 GlPass::DrawMasks(const std::vector<glm::ivec4> *areas, const SceneLight &light, StateCache &cache,
	const OutlineMask &mask)
{
	// Every outline mask, each in its own slot of the mask.
	bool masks = false;
	glm::ivec4 drawn{0, 0, 0, 0};
	for(size_t i = 0; i < runs.size(); ++i)
	{
		const Run &begin = runs[i];
		if(begin.op != Run::Op::MaskBegin)
			continue;
		const glm::ivec4 rect{begin.scissor.x, begin.scissor.y, begin.scissor.x + begin.scissor.z,
			begin.scissor.y + begin.scissor.w};
		// A silhouette whose rim lies outside every area drawn is not needed, nor one whose rim is drawn from its
		// kept coverage.
		const size_t rim = RimOf(i);
		// The skipped mask's silhouettes are then stepped over one by one, since the outer loop
		// acts on nothing but MaskBegin.
		if((areas && std::none_of(areas->begin(), areas->end(), [&](const glm::ivec4 &a) { return Meets(a, rect); })) ||
			(rim < runs.size() && runs[rim].fromCoverage))
			continue;
		// Bound at the first mask needed, so a pass without one leaves the framebuffer alone.
		if(!masks)
		{
			glBindFramebuffer(GL_FRAMEBUFFER, mask.framebuffer);
			glEnable(GL_SCISSOR_TEST);
			glClearColor(0, 0, 0, 0);
			masks = true;
		}
		const glm::ivec4 slot{begin.slot.x, begin.slot.y, begin.slot.x + begin.slot.z, begin.slot.y + begin.slot.w};
		drawn = drawn.z > drawn.x ? glm::ivec4(std::min(drawn.x, slot.x), std::min(drawn.y, slot.y),
										std::max(drawn.z, slot.z), std::max(drawn.w, slot.w))
								  : slot;
		glScissor(begin.slot.x, begin.slot.y, begin.slot.z, begin.slot.w);
		// Recorded as no clip, so that Apply sees no difference for silhouettes without one and
		// leaves the slot's scissor on.
		cache.clip = {0, 0, -1, -1};
		// The clear obeys the scissor, so the neighbouring slots keep their contents.
		glClear(GL_COLOR_BUFFER_BIT);
		// The camera's view moved so that the rectangle lands in the slot.
		const glm::ivec2 shift =
			glm::ivec2(begin.slot) + (begin.slot.z - begin.scissor.z) / 2 - glm::ivec2(begin.scissor);
		// A rectangle at x 100, 40 wide, in a slot at 7, 46 wide: 7 + 3 - 100 = -90, so pixel 100
		// lands at 10. The size stays the view's, so nothing is scaled.
		glViewport(shift.x, shift.y, view.size.x, view.size.y);
		// Moves the outer index too, so the outer loop goes on after this mask's MaskEnd.
		for(++i; i < runs.size() && runs[i].op != Run::Op::MaskEnd; ++i)
			Draw(runs[i], light, cache, mask.sampled, mask.size);
	}
	if(masks)
		glDisable(GL_SCISSOR_TEST);
	return drawn;
}

// First step of drawing by areas: uploads the batch, which DrawArea relies on, and draws the masks
// that the areas need. Returns the box of the slots drawn.
glm::ivec4 GlPass::ExecuteMasks(const std::vector<glm::ivec4> &areas, const SceneLight &light, const OutlineMask &mask,
	RimCoverage *rims)
{
	batch.Upload();
	glDisable(GL_CULL_FACE);
	glDepthFunc(GL_LEQUAL);
	// Emptied even if no rims are kept, so that WorkOutRims cannot act on notes from an earlier
	// call.
	rimScratch.clear();
	// Signatures exist only in a tracked pass, and mask and coverage share slot positions, so
	// their sizes must be equal.
	const bool keep = rims && track && rims->texture && rims->size == mask.size && rims->coverage &&
		rims->coverage->IsValid() && rims->draw && rims->draw->IsValid();
	// The kept rims' masks are left out (KeepRims marks them first).
	if(keep)
		KeepRims(areas, mask, *rims);
	StateCache cache;
	return DrawMasks(&areas, light, cache, mask);
}

// Marks rims whose coverage is already in the texture and notes those worth working out. A rim is
// noted only if its signature was also in recordedBefore, so one that differs every time does not
// cost an extra draw.
void GlPass::KeepRims(const std::vector<glm::ivec4> &areas, const OutlineMask &mask, RimCoverage &rims)
{
	const glm::ivec2 maskSize = mask.size;
	// The rims that meet an area whose coverage is not kept, with what it is to be worked out from.
	std::vector<WantedRim> &wanted = rimScratch;
	wanted.clear();
	for(size_t i = 0; i < runs.size(); ++i)
	{
		const Run &begin = runs[i];
		if(begin.op != Run::Op::MaskBegin || begin.changing)
			continue;
		const size_t rim = RimOf(i);
		if(rim == runs.size())
			continue;
		PieceSignature h;
		h.Word(begin.maskSignature);
		// The outline colour is not part of this, so a rim can change colour and still use its
		// kept coverage.
		h.Add(runs[rim].state.outlineWidth);
		h.Add(runs[rim].state.maskOffset);
		h.Add(maskSize);
		const uint64_t signature = h.Value();
		// Noted before the test against the areas, so a rim outside them still counts as recorded.
		rims.recorded.push_back(signature);
		const glm::ivec4 rect{begin.scissor.x, begin.scissor.y, begin.scissor.x + begin.scissor.z,
			begin.scissor.y + begin.scissor.w};
		if(std::none_of(areas.begin(), areas.end(), [&](const glm::ivec4 &a) { return Meets(a, rect); }))
			continue;
		const glm::ivec4 slot{begin.slot.x, begin.slot.y, begin.slot.x + begin.slot.z, begin.slot.y + begin.slot.w};
		const bool kept = std::any_of(rims.entries.begin(), rims.entries.end(),
			[&](const RimCoverage::Entry &e) { return e.slot == slot && e.signature == signature; });
		runs[rim].fromCoverage = kept;
		if(!kept &&
			std::find(rims.recordedBefore.begin(), rims.recordedBefore.end(), signature) != rims.recordedBefore.end())
			wanted.push_back({i, rim, slot, signature});
	}
}

// Draws the coverage of the rims KeepRims noted. It samples the masks, so it comes after
// ExecuteMasks and the copy of its slots, and before the DrawArea calls that use the result.
// Returns the box around the slots worked out.
glm::ivec4 GlPass::WorkOutRims(const SceneLight &light, const OutlineMask &mask, RimCoverage &rims)
{
	// The noted rims' coverage, whole, from their masks' copy.
	glm::ivec4 worked{0, 0, 0, 0};
	if(rimScratch.empty())
		return worked;
	glBindFramebuffer(GL_FRAMEBUFFER, rims.framebuffer);
	glDisable(GL_CULL_FACE);
	StateCache cache;
	for(const WantedRim &w : rimScratch)
	{
		const Run &begin = runs[w.begin];
		// As the mask's silhouettes, the camera's view moved so that the rim's rectangle lands in the slot; read
		// there, the mask needs no offset.
		const glm::ivec2 shift =
			glm::ivec2(begin.slot) + (begin.slot.z - begin.scissor.z) / 2 - glm::ivec2(begin.scissor);
		glViewport(shift.x, shift.y, view.size.x, view.size.y);
		// A copy, since the recorded run must keep its own program, blend and offset.
		Run run = runs[w.rim];
		run.state.program = rims.coverage;
		// Without blending the values written replace those of an earlier rim in the slot instead
		// of mixing with them.
		run.state.blend = BlendMode::Off;
		run.state.maskOffset = glm::vec2(0.f);
		// The rectangle without the margin: 100 to 140, moved by -90, is 10 to 50 in a slot from 7
		// to 53.
		const glm::ivec4 scissor{begin.scissor.x + shift.x, begin.scissor.y + shift.y, begin.scissor.z,
			begin.scissor.w};
		Apply(run, view, textures, light, cache, mask.sampled, mask.size, scissor);
		batch.Draw(run.first, run.count);
		++drawCalls;
		++rimCoverages;
		// Kept rims whose slots overlap this one no longer count as whole, so they are forgotten
		// before the new one is entered.
		std::erase_if(rims.entries, [&](const RimCoverage::Entry &e) { return Meets(e.slot, w.slot); });
		rims.entries.push_back({w.slot, w.signature});
		// From here on DrawArea takes this rim from its coverage in this same pass.
		runs[w.rim].fromCoverage = true;
		worked = worked.z > worked.x ? glm::ivec4(std::min(worked.x, w.slot.x), std::min(worked.y, w.slot.y),
										   std::max(worked.z, w.slot.z), std::max(worked.w, w.slot.w))
									 : w.slot;
	}
	rimScratch.clear();
	glDisable(GL_SCISSOR_TEST);
	glBindVertexArray(0);
	return worked;
}

// Whether a run drawn into the target writes depth. It takes both flags, since GL writes no depth
// while the test is off. Silhouettes go into the mask and do not count.
bool GlPass::WritesDepth() const
{
	bool masked = false;
	for(const Run &run : runs)
	{
		if(run.op == Run::Op::MaskBegin || run.op == Run::Op::MaskEnd)
			masked = run.op == Run::Op::MaskBegin;
		else if(!masked && run.state.depthWrite && run.state.depthTest)
			return true;
	}
	return false;
}

// Redraws one area of the target, in recording order, with whatever meets it. It needs a tracked
// pass and the batch uploaded by ExecuteMasks. With depthCleared the runs are drawn without a
// depth test.
void GlPass::DrawArea(const glm::ivec4 &area, const SceneLight &light, GLuint maskTexture, glm::ivec2 maskSize,
	const RimCoverage *rims, bool depthCleared)
{
	glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
	glViewport(0, 0, view.size.x, view.size.y);
	glDisable(GL_CULL_FACE);
	glDepthFunc(GL_LEQUAL);
	StateCache cache;
	cache.clip = {-1, -1, -1, -1}; // the scissor is set by the first draw
	bool masked = false;
	size_t next = 0; // the first piece of the run at hand
	for(uint32_t i = 0; i < runs.size(); ++i)
	{
		const Run &run = runs[i];
		// The run's pieces, in order.
		while(next < pieces.size() && pieces[next].run < i)
			++next;
		size_t end = next;
		// Counts the indices that the pieces account for. If they fall short of the run's count,
		// some geometry has no box, and the run is drawn whole. Pieces are in run order, so next
		// only moves forward.
		uint32_t covered = 0;
		for(; end < pieces.size() && pieces[end].run == i; ++end)
			covered += pieces[end].count;
		if(run.op == Run::Op::MaskBegin || run.op == Run::Op::MaskEnd)
			masked = run.op == Run::Op::MaskBegin;
		else if(masked || !Meets(run.bounds, area))
			continue;
		else if(run.fromCoverage && rims)
		{
			// The rim from its coverage: one quad, cut to the area.
			Run fromCoverage = run;
			// The rim's other state stays, its colour included; the coverage texture takes the
			// mask's place.
			fromCoverage.state.program = rims->draw;
			Draw(fromCoverage, light, cache, rims->sampled, maskSize, &area, nullptr, depthCleared);
			++rimsFromCoverage;
		}
		else if(run.op != Run::Op::Batch || covered != run.count)
			Draw(run, light, cache, maskTexture, maskSize, &area, nullptr, depthCleared);
		else
		{
			// Of batched geometry, only the pieces that meet the area: their vertices are all that is worked on.
			ranges.clear();
			// Joins ranges that touch, to save draw calls: 6 indices from 0 and 12 from 6 become
			// 18 from 0.
			const auto take = [&](uint32_t first, uint32_t count) {
				if(!ranges.empty() && ranges.back().x + ranges.back().y == first)
					ranges.back().y += count;
				else
					ranges.emplace_back(first, count);
			};
			for(size_t k = next; k < end; ++k)
			{
				const Piece &piece = pieces[k];
				if(piece.count == 0 || !Meets(piece.bounds, area))
					continue;
				if(piece.partCount == 0)
					take(piece.first, piece.count);
				// Of a piece of many triangles, only the parts that meet the area.
				for(uint32_t p = piece.firstPart; p < piece.firstPart + piece.partCount; ++p)
					if(Meets(parts[p].bounds, area))
						take(parts[p].first, parts[p].count);
			}
			if(!ranges.empty())
				Draw(run, light, cache, maskTexture, maskSize, &area, &ranges, depthCleared);
		}
	}
	glDisable(GL_CULL_FACE);
	glDisable(GL_SCISSOR_TEST);
	glBindVertexArray(0);
}

// Draws one run, cut to area if given, and of a batch only the index ranges in parts if given. A
// run without a valid program is skipped, as Apply uses it unchecked.
void GlPass::Draw(const Run &run, const SceneLight &light, StateCache &cache, GLuint maskTexture, glm::ivec2 maskSize,
	const glm::ivec4 *area, const std::vector<glm::uvec2> *parts, bool untested)
{
	if(!run.state.program || !run.state.program->IsValid())
		return;
	if(run.op == Run::Op::Batch && run.count == 0)
		return;
	glm::ivec4 scissor = run.state.clip;
	// An area of the whole target cuts nothing (the scissor test stays off where the run has no clip).
	if(area && (area->x > 0 || area->y > 0 || area->z < view.size.x || area->w < view.size.y))
	{
		// Cut to the area as well as to the run's own clip.
		glm::ivec4 cut = *area;
		if(scissor.z >= 0)
			cut = {std::max(cut.x, scissor.x), std::max(cut.y, scissor.y), std::min(cut.z, scissor.x + scissor.z),
				std::min(cut.w, scissor.y + scissor.w)};
		if(cut.z <= cut.x || cut.w <= cut.y)
			return;
		// Back from ends to a size: area {0, 0, 100, 100} with clip {80, 10, 50, 20} is cut to
		// {80, 10, 100, 30}, which makes the scissor {80, 10, 20, 20}.
		scissor = {cut.x, cut.y, cut.z - cut.x, cut.w - cut.y};
	}
	Apply(run, view, textures, light, cache, maskTexture, maskSize, scissor, untested);
	if(run.op == Run::Op::Batch && parts)
		for(const glm::uvec2 &part : *parts)
			batch.Draw(part.x, part.y);
	else if(run.op == Run::Op::Batch)
		batch.Draw(run.first, run.count);
	else
		GlMeshCache::Draw(*run.mesh, run.submesh);
	// Counted once for the run, however many ranges were drawn.
	++drawCalls;
}

// Draws a single mesh at once, outside any recording, into the framebuffer and viewport the caller
// has set.
void GlPass::DrawNow(const Run &run, const PassView &view, GlTextureCache &textures, const SceneLight &light)
{
	if(!run.mesh || !run.state.program || !run.state.program->IsValid())
		return;
	StateCache cache;
	glDisable(GL_CULL_FACE);
	glDisable(GL_SCISSOR_TEST);
	glDepthFunc(GL_LEQUAL);
	// There is no mask here; a size of 1 by 1 keeps the division for maskTexel from being by zero.
	Apply(run, view, textures, light, cache, 0, {1, 1}, run.state.clip);
	GlMeshCache::Draw(*run.mesh, run.submesh);
	++drawCalls;
	glBindVertexArray(0);
}

// Brings GL to the state a run needs. Fixed state is set only where it differs from the cache,
// which is right only as long as nothing else changes that state meanwhile. Uniforms and textures
// are set for every run.
void GlPass::Apply(const Run &run, const PassView &view, GlTextureCache &textures, const SceneLight &light,
	StateCache &cache, GLuint maskTexture, glm::ivec2 maskSize, const glm::ivec4 &scissor, bool untested)
{
	static const glm::mat4 identity(1.f);
	const RunState &s = run.state;
	const GlProgram &program = *s.program;
	// With the test off GL writes no depth either, whatever depthWrite says.
	const bool depthTest = s.depthTest && !untested;
	if(cache.program != &program)
	{
		glUseProgram(program.Id());
		cache.program = &program;
	}
	if(cache.blend != static_cast<int>(s.blend))
	{
		SetBlend(s.blend);
		cache.blend = static_cast<int>(s.blend);
	}
	if(cache.depthTest != static_cast<int>(depthTest))
	{
		if(depthTest)
			glEnable(GL_DEPTH_TEST);
		else
			glDisable(GL_DEPTH_TEST);
		cache.depthTest = depthTest;
	}
	if(cache.depthWrite != static_cast<int>(s.depthWrite))
	{
		glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
		cache.depthWrite = s.depthWrite;
	}
	if(cache.cull != static_cast<int>(s.cull))
	{
		if(s.cull == CullMode::Off)
			glDisable(GL_CULL_FACE);
		else
		{
			glEnable(GL_CULL_FACE);
			glCullFace(GL_BACK);
			// Back faces are culled, so counter-clockwise as the front drops the clockwise ones.
			// An upside-down view mirrors the picture and with it the winding, so the choice is
			// swapped.
			glFrontFace((s.cull == CullMode::Clockwise) != view.upsideDown ? GL_CCW : GL_CW);
		}
		cache.cull = static_cast<int>(s.cull);
	}
	if(cache.clip != scissor)
	{
		// Outline masks keep their slots' scissor: their runs never carry a clip.
		if(scissor.z < 0)
			glDisable(GL_SCISSOR_TEST);
		else
		{
			glEnable(GL_SCISSOR_TEST);
			glScissor(scissor.x, scissor.y, scissor.z, scissor.w);
		}
		cache.clip = scissor;
	}

	// A negative location means the program does not use the uniform, and its value is not worked
	// out.
	const StandardUniforms &u = program.Standard();
	const glm::vec2 size(view.size);
	glm::mat4 viewMatrix = identity, projection = identity;
	// Camera takes the view's matrices and Pixels an orthographic one over the target; in any
	// other space both stay identity, so positions are already clip coordinates.
	if(s.space == Space::Camera)
	{
		viewMatrix = view.view;
		projection = view.projection;
	}
	else if(s.space == Space::Pixels)
		projection = view.upsideDown ? glm::ortho(0.f, size.x, size.y, 0.f, -1000.f, 1000.f)
									 : glm::ortho(0.f, size.x, 0.f, size.y, -1000.f, 1000.f);
	const glm::mat4 viewProjection = s.space == Space::Camera ? view.viewProjection : projection;
	if(u.model >= 0)
		glUniformMatrix4fv(u.model, 1, GL_FALSE, glm::value_ptr(run.model));
	if(u.view >= 0)
		glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(viewMatrix));
	if(u.projection >= 0)
		glUniformMatrix4fv(u.projection, 1, GL_FALSE, glm::value_ptr(projection));
	if(u.viewProjection >= 0)
		glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
	if(u.normalMatrix >= 0)
	{
		// The inverse transpose keeps normals at right angles to a surface stretched unevenly: a
		// scale of (2, 1, 1) gives (0.5, 1, 1).
		const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(run.model)));
		glUniformMatrix3fv(u.normalMatrix, 1, GL_FALSE, glm::value_ptr(normal));
	}
	if(u.tint >= 0)
		glUniform4fv(u.tint, 1, glm::value_ptr(s.tint));
	if(u.cameraPosition >= 0)
		glUniform3fv(u.cameraPosition, 1, glm::value_ptr(view.cameraPosition));
	if(u.time >= 0)
		glUniform4f(u.time, view.time, view.deltaTime, 0.f, 0.f);
	if(u.screenSize >= 0)
		glUniform4f(u.screenSize, size.x, size.y, 1.f / size.x, 1.f / size.y);
	if(u.lightDirection >= 0)
		glUniform3fv(u.lightDirection, 1, glm::value_ptr(glm::normalize(light.direction)));
	if(u.lightColor >= 0)
		glUniform3fv(u.lightColor, 1, glm::value_ptr(light.color));
	if(u.ambientColor >= 0)
		glUniform3fv(u.ambientColor, 1, glm::value_ptr(light.ambient));
	if(u.round >= 0)
		glUniform1f(u.round, s.round);
	if(u.width >= 0)
		glUniform1f(u.width, s.outlineWidth);
	if(u.outlineColor >= 0)
		glUniform4fv(u.outlineColor, 1, glm::value_ptr(s.outlineColor));
	if(u.maskOffset >= 0)
		glUniform2f(u.maskOffset, s.maskOffset.x, s.maskOffset.y);
	if(u.maskTexel >= 0)
		glUniform4f(u.maskTexel, 1.f / static_cast<float>(maskSize.x), 1.f / static_cast<float>(maskSize.y),
			static_cast<float>(maskSize.x), static_cast<float>(maskSize.y));

	if(s.material)
		program.ApplyMaterial(s.material, s.mainTexture, textures);
	else
	{
		glActiveTexture(GL_TEXTURE0);
		glBindTexture(GL_TEXTURE_2D, s.texture);
	}
	if(u.mask >= 0)
	{
		// With a SamplerCount of 2 the mask goes to unit 2, clear of units 0 and 1. Bound last,
		// after the material's textures.
		glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(program.SamplerCount()));
		glBindTexture(GL_TEXTURE_2D, maskTexture);
	}
}

} // namespace sdl
