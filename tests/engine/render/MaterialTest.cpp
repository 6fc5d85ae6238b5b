/*
 * Checks that materials are shared until a renderer asks for its own copy, and that copied or
 * cloned materials no longer depend on their source. A renderer draws the shared material of a
 * slot at first; asking for its material makes an instance, which takes over drawing until the
 * shared slot is replaced. Copying properties is run once for each kind of value in the table
 * below, with a later change to the source as proof of independence. The last tests cover cloning
 * and the fallbacks of the getters.
 */
#include "engine/render/Material.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// The path is set because a clone derives its own path from it.
std::shared_ptr<eng::Material> MakeMaterial(const std::string &shaderName, const eng::Color &color)
{
	auto shader = std::make_shared<eng::Shader>();
	shader->name = shaderName;
	auto m = std::make_shared<eng::Material>();
	m->SetPath("materials/test.json");
	m->shader = shader;
	m->SetMainColor(color);
	return m;
}

class RendererMaterialTest : public ::testing::Test {
protected:
	// Renderers made here point at the same two materials, so a change that leaks out of an
	// instance shows up in the others.
	eng::MeshRenderer &AddRenderer(const std::string &name)
	{
		auto *r = world.CreateObject(name).AddComponent<eng::MeshRenderer>();
		r->sharedMaterials = {shared, secondShared};
		return *r;
	}
	eng::World world;
	std::shared_ptr<eng::Material> shared = MakeMaterial("Wishlink/Unlit", eng::Color(1, 0, 0));
	std::shared_ptr<eng::Material> secondShared = MakeMaterial("Wishlink/Lit", eng::Color(0, 1, 0));
};

TEST_F(RendererMaterialTest, ChangingAnInstanceLeavesTheSharedMaterialAndOtherRenderers)
{
	eng::MeshRenderer &a = AddRenderer("A");
	eng::MeshRenderer &b = AddRenderer("B");
	// Asking for the material makes the instance, so the write goes to A's copy. Materials() gives
	// access to the instance of slot 1 in the same way.
	a.Material()->SetMainColor(eng::Color(0, 0, 1));
	a.Materials()[1]->SetFloat("_Glossiness", 0.25f);

	EXPECT_EQ(shared->MainColor(), eng::Color(1, 0, 0));
	EXPECT_FALSE(secondShared->HasProperty("_Glossiness"));
	// B's instance is made here, after A was changed, and still starts from the red of the shared
	// material.
	EXPECT_EQ(b.Material()->MainColor(), eng::Color(1, 0, 0));
	EXPECT_NE(a.Material(), shared);
	EXPECT_NE(a.Material(), b.Material());
	// The device draws the instance once there is one.
	EXPECT_EQ(a.DrawMaterial(0), a.Material().get());
	EXPECT_EQ(a.DrawMaterial(0)->MainColor(), eng::Color(0, 0, 1));
	EXPECT_EQ(a.Material()->ShaderName(), "Wishlink/Unlit");
}

TEST_F(RendererMaterialTest, InstancesAreMadeOnceAndRedoneWhenTheSharedSlotIsReplaced)
{
	eng::MeshRenderer &a = AddRenderer("A");
	EXPECT_FALSE(a.HasInstance(0));
	EXPECT_EQ(a.DrawMaterial(0), shared.get());
	// Makes the instance of slot 0 and, as the last check of this test shows, that of slot 1 as
	// well.
	std::shared_ptr<eng::Material> first = a.Material();
	// Serves as a mark: if the next call built a new instance, the value would be gone.
	first->SetFloat("_Step", 1);
	EXPECT_EQ(a.Material(), first);
	EXPECT_EQ(a.Material()->GetFloat("_Step"), 1.f);

	auto replacement = MakeMaterial("Wishlink/Other", eng::Color(1, 1, 0));
	// Written straight into the public list, with no setter to drop the old instance. The renderer
	// has to notice the difference when it is next asked.
	a.sharedMaterials[0] = replacement;
	// Until asked again the slot draws the new shared material, not the stale instance.
	EXPECT_EQ(a.DrawMaterial(0), replacement.get());
	std::shared_ptr<eng::Material> second = a.Material();
	EXPECT_NE(second, first);
	EXPECT_EQ(second->ShaderName(), "Wishlink/Other");
	// The new instance starts from the replacement, and edits made to the old one do not carry
	// over.
	EXPECT_FALSE(second->HasProperty("_Step"));
	// Slot 1 keeps its instance.
	EXPECT_TRUE(a.HasInstance(1));
}

TEST_F(RendererMaterialTest, AnimatedColourWritesInstanceZero)
{
	eng::MeshRenderer &a = AddRenderer("A");
	eng::ColorTarget &target = a;
	// Read before there is an instance, so the colour comes from the shared material. The write
	// below must not reach that material.
	EXPECT_EQ(target.AnimatedColor(), eng::Color(1, 0, 0));
	target.SetAnimatedColor(eng::Color(0.5f, 0.5f, 0.5f, 0.5f));
	EXPECT_EQ(target.AnimatedColor(), eng::Color(0.5f, 0.5f, 0.5f, 0.5f));
	EXPECT_EQ(shared->MainColor(), eng::Color(1, 0, 0));
}

TEST_F(RendererMaterialTest, RendererWithoutMaterialsAnswersWithoutFailing)
{
	auto *r = world.CreateObject("Empty").AddComponent<eng::MeshRenderer>();
	EXPECT_EQ(r->Material(), nullptr);
	EXPECT_EQ(r->DrawMaterial(0), nullptr);
	// With no slot to write to, the call does nothing, and reading gives the default colour.
	r->SetAnimatedColor(eng::Color(0, 0, 0));
	EXPECT_EQ(r->AnimatedColor(), eng::Color());
}

// One case per property kind: set it on a source, copy, and check both the
// copy and that a later change of the source does not reach the copy.
struct KindCase {
	// Also becomes the test's name, after spaces are replaced.
	const char *kind;
	std::function<void(eng::Material &)> set;
	// Must give the same property a different value, or the test could not tell a copy from a
	// shared value.
	std::function<void(eng::Material &)> change;
};

class CopyPropertiesTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(CopyPropertiesTest, CopiesTheKindAsAnIndependentValue)
{
	const KindCase &c = GetParam();
	auto texture = std::make_shared<eng::Texture>(2, 2);
	eng::Material source;
	source.shader = std::make_shared<eng::Shader>();
	source.shader->name = "Wishlink/Source";
	source.renderQueue = 3000;
	c.set(source);
	eng::Material target;
	// Exists on the target alone, to show that copying replaces the properties instead of merging
	// them.
	target.SetFloat("_OnlyOnTarget", 7);
	const uint64_t before = target.Version();

	target.CopyPropertiesFrom(source);
	// The version has to rise with the copy, as it is how a change to a material can be told.
	EXPECT_GT(target.Version(), before);
	EXPECT_EQ(target.Properties(), source.Properties()) << c.kind;
	EXPECT_FALSE(target.HasProperty("_OnlyOnTarget"));
	EXPECT_EQ(target.ShaderName(), "Wishlink/Source");
	EXPECT_EQ(target.renderQueue, 3000);

	// A copy by value, taken before the source changes, to compare the target with afterwards.
	const auto copied = target.Properties();
	c.change(source);
	// Makes sure the change really altered the source; without it the last check could pass for no
	// reason.
	EXPECT_NE(source.Properties(), copied) << c.kind;
	EXPECT_EQ(target.Properties(), copied) << c.kind;
}

// Sixteen different entries, so a swapped row or column cannot go unnoticed.
const glm::mat4 someMatrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

// The array cases change the length and not just the contents, so a copy that shared its storage
// would differ in size too.
INSTANTIATE_TEST_SUITE_P(EveryKind, CopyPropertiesTest,
	::testing::Values(KindCase{"float", [](eng::Material &m) { m.SetFloat("_P", 0.5f); },
						  [](eng::Material &m) { m.SetFloat("_P", 0.75f); }},
		KindCase{"vector",
			[](eng::Material &m) {
				m.SetVector("_P", {1, 2, 3, 4});
			},
			[](eng::Material &m) {
				m.SetVector("_P", {4, 3, 2, 1});
			}},
		KindCase{"colour", [](eng::Material &m) { m.SetColor("_Color", eng::Color(0.1f, 0.2f, 0.3f, 0.4f)); },
			[](eng::Material &m) { m.SetColor("_Color", eng::Color(1, 1, 1)); }},
		KindCase{"matrix", [](eng::Material &m) { m.SetMatrix("_P", someMatrix); },
			[](eng::Material &m) { m.SetMatrix("_P", glm::mat4(1.f)); }},
		KindCase{"texture", [](eng::Material &m) { m.SetTexture("_MainTex", std::make_shared<eng::Texture>(2, 2)); },
			[](eng::Material &m) { m.SetTexture("_MainTex", eng::Texture::White()); }},
		KindCase{"float array",
			[](eng::Material &m) {
				m.SetFloatArray("_P", {1, 2, 3});
			},
			[](eng::Material &m) {
				m.SetFloatArray("_P", {1, 2, 3, 4});
			}},
		KindCase{"vector array",
			[](eng::Material &m) {
				m.SetVectorArray("_P", {{1, 0, 0, 0}, {0, 1, 0, 0}});
			},
			[](eng::Material &m) {
				m.SetVectorArray("_P", {{1, 0, 0, 0}});
			}},
		KindCase{"matrix array",
			[](eng::Material &m) {
				m.SetMatrixArray("_P", {someMatrix, glm::mat4(2.f)});
			},
			[](eng::Material &m) { m.SetMatrixArray("_P", {glm::mat4(3.f)}); }}),
	[](const ::testing::TestParamInfo<KindCase> &info) {
		std::string name = info.param.kind;
		// Test names may not contain spaces, so "float array" becomes "float_array".
		for(char &ch : name)
			if(ch == ' ')
				ch = '_';
		return name;
	});

TEST(MaterialTest, CloneIsIndependentAndNamedAfterTheOriginal)
{
	auto original = MakeMaterial("Wishlink/Unlit", eng::Color(1, 0, 0));
	original->SetFloatArray("_Weights", {1, 2});
	auto copy = original->Clone();
	EXPECT_EQ(copy->Path(), "materials/test.json (Instance)");
	EXPECT_EQ(copy->Properties(), original->Properties());
	// The array gets shorter in the copy, and the original must still have both of its values.
	copy->SetFloatArray("_Weights", {3});
	copy->SetMainColor(eng::Color(0, 0, 0));
	EXPECT_EQ(original->GetColor(), eng::Color(1, 0, 0));
	// Find returns a pointer to a variant. The dereference relies on the property being there, and
	// std::get throws if it holds another kind.
	EXPECT_EQ(std::get<std::vector<float>>(*original->Find("_Weights")), (std::vector<float>{1, 2}));
}

TEST(MaterialTest, GettersFallBackWhenThePropertyIsMissingOrOfAnotherKind)
{
	eng::Material m;
	m.SetVector("_V", {1, 2, 3, 4});
	m.SetFloat("_F", 2);
	// The property exists but as a vector, so the given fallback comes back, as it would for a
	// missing name.
	EXPECT_EQ(m.GetFloat("_V", -1), -1);
	EXPECT_EQ(m.GetVector("_F", glm::vec4(9)), glm::vec4(9));
	EXPECT_EQ(m.GetColor("_Missing", eng::Color(0, 0, 1)), eng::Color(0, 0, 1));
	// With no fallback given, the result is the identity matrix; for a texture it is null.
	EXPECT_EQ(m.GetMatrix("_V"), glm::mat4(1.f));
	EXPECT_EQ(m.GetTexture("_V"), nullptr);
	// The exception among the kinds: a vector can be read as a colour, component by component and
	// without clamping to 1.
	EXPECT_EQ(m.GetColor("_V"), eng::Color(1, 2, 3, 4));
	EXPECT_EQ(m.ShaderName(), "");
}

} // namespace
