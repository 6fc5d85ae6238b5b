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
	TypeRegistry::Register(SoundSource::StaticTypeInfo());

	ContentLibrary::RegisterLoader(Mesh::AssetKind, LoadMeshAsset);
	ContentLibrary::RegisterLoader(Material::AssetKind, LoadMaterialAsset);
	ContentLibrary::RegisterLoader(Shader::AssetKind, LoadShaderAsset);
	ContentLibrary::RegisterLoader(AudioClip::AssetKind, LoadSoundAsset);
}

std::shared_ptr<Shader> FindShader(ContentLibrary &library, const std::string &name)
{
	auto shader = library.Load<Shader>(ShaderPathForName(name));
	if(shader && shader->name != name)
	{
		library.AddError({ShaderPathForName(name), "/name", "the shader name \"" + name + "\", found \"" +
			shader->name + "\""});
		return nullptr;
	}
	return shader;
}

} // namespace eng
