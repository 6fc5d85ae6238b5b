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
	if(clientsVersion != world.ComponentsVersion())
	{
		// Held ones of every kind: a tree kept for reuse or an inactive object may take part again without a
		// component added.
		clients.clear();
		world.VisitHeldComponents([&](Component *c) {
			if(dynamic_cast<GuiClient *>(c))
				clients.push_back(c);
		});
		clientsVersion = world.ComponentsVersion();
	}
	for(Component *c : clients)
		if(c->IsActiveAndEnabled())
			return true;
	return false;
}

} // namespace eng
