// RenderContent: reading the render and sound asset kinds from content.
//
// The formats are written down in docs/content-formats-render.md:
//   mesh      a JSON mesh file (*.mesh.json), or one of the built-in names
//             "builtin:quad", "builtin:cube", "builtin:sphere"
//   material  a JSON file (*.mat.json): shader (path or name), queue, properties
//   shader    a JSON file (*.shader.json): name and passes, whose GLSL
//             sources are files next to it
//   sound     a .wav or .ogg file; its length comes from the file's header
// Every error goes to the LoadContext at the JSON pointer where it was
// found, saying what was expected there; an asset with any error is not
// made (null). Nothing here needs the content library: the parse and load
// functions work with any LoadContext.
#pragma once

#include "engine/core/Reflection.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/sound/AudioClip.h"

#include <filesystem>
#include <memory>
#include <string>

namespace eng {

class ContentLibrary;

// --- parsing ---
// The built-in mesh a "builtin:..." path names (a new mesh each call), or null for any other path.
std::shared_ptr<Mesh> BuiltinMesh(const std::string &path);
std::shared_ptr<Mesh> ParseMesh(const Json &json, LoadContext &ctx);
// A shader given by name rather than by path is read from ShaderPathForName(name).
std::shared_ptr<Material> ParseMaterial(const Json &json, LoadContext &ctx);
// `file` is the shader file on disk; pass sources are read relative to its folder.
std::shared_ptr<Shader> ParseShader(const Json &json, const std::filesystem::path &file, LoadContext &ctx);
std::shared_ptr<AudioClip> ParseSound(const std::filesystem::path &file, LoadContext &ctx);

// Where the shader of a name lives: "Hidden/PaintBlit" -> "shaders/Hidden/PaintBlit.shader.json".
std::string ShaderPathForName(const std::string &name);
// Length in seconds from a sound file's header (RIFF WAVE; Ogg Vorbis or Opus); 0 when unknown.
// `why` receives a reason when the file is not a readable sound file of its kind.
float SoundFileLength(const std::filesystem::path &file, std::string *why = nullptr);

// --- whole files: `path` is the content path, `file` the checked file on disk ---
// Each reads and parses the file (a JSON syntax error is reported against
// the whole file) and names the asset after its path; RegisterRenderTypes
// hands them to the content library as its loaders.
// A mesh file reads its baked form `baked` (MeshBinary.h) instead of its JSON when that was made from the
// file's text as it is now; any other baked file is passed over and the JSON read. A library that read the
// baked file ahead (ContentLibrary::TakeBakedMesh) hands out what it decoded, when both files are as it read them.
std::shared_ptr<Mesh> LoadMeshFile(const std::string &path, const std::filesystem::path &file, LoadContext &ctx,
	const std::filesystem::path &baked = {}, ContentLibrary *library = nullptr);
// Writes the baked form of the mesh file `file` to `out` (folders made as needed). False, with every error of
// the file in `why` (one per line, "POINTER: expected ..."), when the file is not a valid mesh; nothing is
// written then and an older `out` is removed, so the game reads the JSON and reports the same errors.
bool BakeMeshFile(const std::filesystem::path &file, const std::filesystem::path &out, std::string &why);
std::shared_ptr<Material> LoadMaterialFile(const std::string &path, const std::filesystem::path &file,
	LoadContext &ctx);
std::shared_ptr<Shader> LoadShaderFile(const std::string &path, const std::filesystem::path &file, LoadContext &ctx);
std::shared_ptr<AudioClip> LoadSoundFile(const std::string &path, const std::filesystem::path &file, LoadContext &ctx);

} // namespace eng
