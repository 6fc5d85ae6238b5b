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
	for(Component *c : world.FindComponents<Component>())
		if(c->IsActiveAndEnabled() && dynamic_cast<GuiClient *>(c))
			return true;
	return false;
}

} // namespace eng
