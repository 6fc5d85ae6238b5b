// A reference a component declares it cannot run without: missing at run
// time, the failure names the component, the object and the field.
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace requiredtest {

class Follower : public eng::Component {
	ENG_COMPONENT(Follower, eng::Component)
public:
	eng::Ref<eng::SceneObject> leader;
	eng::Ref<eng::SceneObject> hat; // optional
	void OnCreate() override { leader->SetActive(true); }
};

void Follower::Describe(eng::TypeBuilder<Follower> &t)
{
	t.Field("leader", &Follower::leader).Required();
	t.Field("hat", &Follower::hat);
}
ENG_DEFINE_COMPONENT(Follower)

TEST(RequiredReference, AMissingOneIsNamedWithItsComponentAndObject)
{
	eng::World world;
	eng::LogCapture log;
	eng::SceneObject &o = world.CreateObject("Walker");
	o.AddComponent<Follower>();
	world.Step(1.f / 60.f);
	ASSERT_EQ(log.Count("Missing reference in OnCreate of Follower on '/Walker': reference is null (required and not "
						"set: leader)"),
		1)
		<< ::testing::PrintToString(log.Lines());
}

TEST(RequiredReference, OnlyReferenceFieldsCanBeRequired)
{
	eng::TypeInfo info;
	struct Plain {
		int count = 0;
	};
	eng::TypeBuilder<Plain> t(info);
	t.Field("count", &Plain::count);
	EXPECT_THROW(t.Required(), std::logic_error);
}

} // namespace requiredtest
