// MeshBinary: the baked form of a mesh file, written at build time from its
// JSON (tools/bake-meshes) so the game skips parsing text at start-up.
//
// The JSON stays the source: a baked file names the size and hash of the JSON
// text it was made from, and the loader uses it only when the JSON beside it
// is still that text (an edited mesh is read from its JSON at once, without a
// rebuild). A baked file that is truncated, corrupt or of another format
// version is refused with a reason and the JSON is read instead; nothing in
// it is trusted before its payload hash and every count and index check out.
//
// Layout (little-endian):
//   header   "WLMESHB" 0x01, u32 version, u32 0, u64 source size, u64 source
//            hash, u64 payload size, u64 payload hash
//   payload  u32 name length, name; u32 vertices, u32 lists present (bit 0
//            normals, 1 uv, 2 uv2, 3 colours, 4 bone weights), u32 bind poses,
//            u32 sub-meshes; then the vertices, normals, uv, uv2, colours,
//            weights (4 × i32 bones, 4 × f32 weights), bind poses (16 × f32,
//            column by column), and each sub-mesh as u32 count and its indices
#pragma once

#include "engine/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

// FNV-1a, 64 bits: the hash a baked file keeps of its source and of its payload.
uint64_t BakeHash(std::string_view bytes);

// The baked form of `mesh`, made from the JSON text `source`.
std::string WriteMeshBinary(const Mesh &mesh, std::string_view source);

enum class BakedMeshResult {
	Read,  // the mesh was read
	Stale, // made from another text than `source` (the JSON was edited since)
	Bad,   // not a baked mesh this build can read (truncated, corrupt, another version); `why` says how
};

// Reads a baked mesh made from `source` into `out` (a new mesh, null unless Read).
BakedMeshResult ReadMeshBinary(std::string_view bytes, std::string_view source, std::shared_ptr<Mesh> &out,
	std::string &why);

} // namespace eng
