/*
 * Enters the drawing components in the type registry and connects mesh, material and shader files
 * to the functions that load them. FindShader goes the other way, from a shader's name to its
 * asset, and relies on the shader loader registered here.
 */
#include "engine/content/RegisterRender.h"

#include "engine/content/ContentLibrary.h"
#include "engine/content/RenderContent.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/ClipArea.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/SortingGroup.h"
#include "engine/render/SpriteRenderer.h"

namespace eng {

namespace fs = std::filesystem;

void RegisterRenderTypes()
{
	TypeRegistry::Register(Renderer::StaticTypeInfo());
	TypeRegistry::Register(MeshFilter::StaticTypeInfo());
	TypeRegistry::Register(MeshRenderer::StaticTypeInfo());
	TypeRegistry::Register(SkinnedMeshRenderer::StaticTypeInfo());
	TypeRegistry::Register(LineRenderer::StaticTypeInfo());
	TypeRegistry::Register(ParticleEmitter::StaticTypeInfo());
	TypeRegistry::Register(Outline::StaticTypeInfo());
	TypeRegistry::Register(SpriteRenderer::StaticTypeInfo());
	TypeRegistry::Register(ClipArea::StaticTypeInfo());
	TypeRegistry::Register(SortingGroup::StaticTypeInfo());

	ContentLibrary::RegisterSuffix(".mesh.json", Mesh::AssetKind);
	ContentLibrary::RegisterSuffix(".mat.json", Material::AssetKind);
	ContentLibrary::RegisterSuffix(".shader.json", Shader::AssetKind);
	// GLSL sources get no asset kind or loader of their own here; they are read as part of the
	// shader file that names them.
	ContentLibrary::RegisterCompanionSuffix(".vert");
	ContentLibrary::RegisterCompanionSuffix(".frag");
	ContentLibrary::RegisterCompanionSuffix(".glsl");
	ContentLibrary::RegisterLoader(Mesh::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &library,
			LoadContext &ctx) -> std::shared_ptr<Asset> {
			// A built-in mesh has no file and so no baked form; the empty path makes LoadMeshFile
			// skip that step.
			return LoadMeshFile(path, file, ctx, path.starts_with("builtin:") ? fs::path() : library.BakedFile(path),
				&library);
		});
	ContentLibrary::RegisterLoader(Material::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return LoadMaterialFile(path, file, ctx); });
	ContentLibrary::RegisterLoader(Shader::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return LoadShaderFile(path, file, ctx); });
}

std::shared_ptr<Shader> FindShader(ContentLibrary &library, const std::string &name)
{
	auto shader = library.Load<Shader>(ShaderPathForName(name));
	// The file's own name must agree with the one its path was built from, otherwise two names
	// could lead to one shader. A failed load skips this check and returns null below.
	if(shader && shader->name != name)
	{
		library.AddError(
			{ShaderPathForName(name), "/name", "the shader name \"" + name + "\", found \"" + shader->name + "\""});
		return nullptr;
	}
	return shader;
}

} // namespace eng
