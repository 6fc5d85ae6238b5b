/*
 * Holds a button's click handlers and runs them in order, content calls before code listeners.
 * Click does not consult IsInteractable, so a caller that wants that condition honoured asks it
 * first.
 */
#include "engine/ui/Button.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"

namespace eng {

void Button::Describe(TypeBuilder<Button> &t)
{
	t.Field("interactable", &Button::interactable);
	t.Field("targetGraphic", &Button::targetGraphic);
	t.Field("onClick", &Button::onClick);
	t.Operation("Click", &Button::Click);
}
ENG_DEFINE_COMPONENT(Button)

void Button::AddListener(std::function<void()> listener)
{
	// Invoking an empty std::function throws, so one is refused here and not at each click.
	if(!listener)
	{
		Log::Error("Button: AddListener was given an empty listener");
		return;
	}
	listeners.push_back(std::move(listener));
}

void Button::RemoveAllListeners()
{
	listeners.clear();
}

bool Button::IsInteractable() const
{
	return interactable && IsActiveAndEnabled();
}

// A listener removed during the click still runs this time; one added waits for the next click.
void Button::Click()
{
	World &world = GetWorld();
	world.Guarded("button click", this, [&] { onClick.Invoke(); });
	// A copy: a listener may add or remove listeners (even itself) while it runs.
	const std::vector<std::function<void()>> running = listeners;
	for(const auto &listener : running)
		world.Guarded("button listener", this, [&] { listener(); });
}

} // namespace eng
