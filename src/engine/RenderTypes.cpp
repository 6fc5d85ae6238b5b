/*
 * Connects rendering and sound to content loading. RegisterRenderTypes fills the type registry
 * with components, then tells ContentLibrary which file suffix means which asset kind and which
 * function loads that kind. FindShader later relies on the shader entries when it loads a shader
 * by name.
 */
#include "engine/RenderTypes.h"

#include "engine/ContentLibrary.h"
#include "engine/LineRenderer.h"
#include "engine/MeshFilter.h"
#include "engine/MeshRenderer.h"
#include "engine/Outline.h"
#include "engine/ParticleEmitter.h"
#include "engine/RenderContent.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/SoundSource.h"
#include "engine/SpriteRenderer.h"

namespace eng {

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
	TypeRegistry::Register(SoundSource::StaticTypeInfo());

	// The kind links a suffix to its loader below, so both must use the same AssetKind: ".wav" and
	// ".ogg" share one, and both reach LoadSoundFile.
	ContentLibrary::RegisterSuffix(".mesh.json", Mesh::AssetKind);
	ContentLibrary::RegisterSuffix(".mat.json", Material::AssetKind);
	ContentLibrary::RegisterSuffix(".shader.json", Shader::AssetKind);
	// Companion suffixes get neither a kind nor a loader here.
	ContentLibrary::RegisterCompanionSuffix(".vert");
	ContentLibrary::RegisterCompanionSuffix(".frag");
	ContentLibrary::RegisterCompanionSuffix(".glsl");
	ContentLibrary::RegisterSuffix(".wav", AudioClip::AssetKind);
	ContentLibrary::RegisterSuffix(".ogg", AudioClip::AssetKind);
	// The lambda drops the unused library argument and converts the result to the base Asset
	// pointer.
	ContentLibrary::RegisterLoader(Mesh::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return LoadMeshFile(path, file, ctx); });
	ContentLibrary::RegisterLoader(Material::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return LoadMaterialFile(path, file, ctx); });
	ContentLibrary::RegisterLoader(Shader::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return LoadShaderFile(path, file, ctx); });
	ContentLibrary::RegisterLoader(AudioClip::AssetKind,
		[](const std::string &path, const std::filesystem::path &file, ContentLibrary &,
			LoadContext &ctx) -> std::shared_ptr<Asset> { return LoadSoundFile(path, file, ctx); });
}

std::shared_ptr<Shader> FindShader(ContentLibrary &library, const std::string &name)
{
	auto shader = library.Load<Shader>(ShaderPathForName(name));
	// The path is derived from the name, so the name stored in the file must agree. A null shader
	// skips this check and is returned as null.
	if(shader && shader->name != name)
	{
		// Asking for "Glow" when the file says "Blur" reports: the shader name "Glow", found
		// "Blur".
		library.AddError(
			{ShaderPathForName(name), "/name", "the shader name \"" + name + "\", found \"" + shader->name + "\""});
		return nullptr;
	}
	return shader;
}

} // namespace eng
