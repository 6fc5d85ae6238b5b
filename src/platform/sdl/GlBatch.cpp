/*
 * Gathers vertices and indices in ordinary lists, copies them to GL buffers and draws ranges of
 * the indices. A pass runs Clear, the Add calls, Upload, then Draw. IndexCount read before and
 * after adding a piece gives the range to draw. Creation, destruction, Upload and Draw need a
 * current GL context.
 */
#include "platform/sdl/GlBatch.h"

#include "platform/sdl/GlProgram.h"

#include <cstddef>

namespace sdl {

GlBatch::GlBatch()
{
	glGenVertexArrays(1, &vao);
	glGenBuffers(1, &vbo);
	glGenBuffers(1, &ebo);
	// The vertex array is bound first because it stores the attribute layout and the index buffer
	// binding made below.
	glBindVertexArray(vao);
	glBindBuffer(GL_ARRAY_BUFFER, vbo);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo);
	// With a buffer bound, GL takes the attribute pointer as a byte offset into it.
	const auto offset = [](size_t bytes) { return reinterpret_cast<const void *>(bytes); };
	glEnableVertexAttribArray(AttrPosition);
	glVertexAttribPointer(AttrPosition, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
		offset(offsetof(BatchVertex, position)));
	glEnableVertexAttribArray(AttrUV);
	glVertexAttribPointer(AttrUV, 2, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), offset(offsetof(BatchVertex, uv)));
	glEnableVertexAttribArray(AttrColor);
	// GL_TRUE scales the bytes to 0 to 1, so 255 reaches the shader as 1.0.
	glVertexAttribPointer(AttrColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(BatchVertex),
		offset(offsetof(BatchVertex, color)));
	// Batched geometry has no normals or second UVs: those attributes read fixed values.
	glDisableVertexAttribArray(AttrNormal);
	glDisableVertexAttribArray(AttrUV2);
	glBindVertexArray(0);
}

GlBatch::~GlBatch()
{
	glDeleteVertexArrays(1, &vao);
	glDeleteBuffers(1, &vbo);
	glDeleteBuffers(1, &ebo);
}

void GlBatch::Clear()
{
	vertices.clear();
	indices.clear();
}

void GlBatch::AddQuad(const glm::vec3 corners[4], const glm::vec2 uvs[4], uint32_t color)
{
	// Taken before the corners are added: with 8 vertices present, the quad's indices are 8 9 10
	// and 8 10 11.
	const uint32_t base = VertexCount();
	for(int i = 0; i < 4; ++i)
		vertices.push_back({corners[i], uvs[i], color});
	indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void GlBatch::Upload()
{
	if(indices.empty())
		return;
	glBindVertexArray(vao);
	// The vertex array does not store this binding, so it is made again for the upload.
	glBindBuffer(GL_ARRAY_BUFFER, vbo);
	const size_t vBytes = vertices.size() * sizeof(BatchVertex), iBytes = indices.size() * sizeof(uint32_t);
	// Orphan the old storage so the driver need not wait for draws still reading it.
	if(vBytes > vertexBytes)
		vertexBytes = vBytes * 2;
	// The full capacity is requested each time, not just the bytes in use. Needing 1000 bytes with
	// room for 800 raises it to 2000, which then serves until a pass needs more.
	glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), nullptr, GL_STREAM_DRAW);
	glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vBytes), vertices.data());
	if(iBytes > indexBytes)
		indexBytes = iBytes * 2;
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), nullptr, GL_STREAM_DRAW);
	glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(iBytes), indices.data());
}

void GlBatch::Draw(uint32_t first, uint32_t count) const
{
	if(count == 0)
		return;
	glBindVertexArray(vao);
	// The last argument is a byte offset into the index buffer: first = 6 gives 24.
	glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT,
		reinterpret_cast<const void *>(static_cast<uintptr_t>(first) * sizeof(uint32_t)));
}

} // namespace sdl
