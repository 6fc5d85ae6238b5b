#include "engine/ui/ImmediateGui.h"

#include "engine/core/Component.h"

namespace eng {

void GuiSystem::Run(ImmediateGui &gui)
{
	for(Component *c : world.FindComponents<Component>())
		if(c->IsActiveAndEnabled())
			if(auto *client = dynamic_cast<GuiClient *>(c))
				world.Guarded("OnGui", c, [&] { client->OnGui(gui); });
}

bool GuiSystem::HasClients() const
{
	// Asked every frame: no list of every component is made for it.
	return world.VisitComponents<Component>(
		[](Component *c) { return c->IsActiveAndEnabled() && dynamic_cast<GuiClient *>(c) != nullptr; });
}

} // namespace eng
