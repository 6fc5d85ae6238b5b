// OwnedListeners: a list of callbacks, each optionally bound to an owner
// component. A callback bound with an owner is dropped once the owner is
// destroyed and is never called after that, not even by a change made while
// the list is being told (a listener may destroy another one's owner, or add
// a listener, from inside its call). Callbacks are told in the order they
// were added.
#pragma once

#include "engine/core/Component.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class... Args>
class OwnedListeners {
public:
	using Callback = std::function<void(Args...)>;

	// Adds a callback; with an owner, the binding ends when the owner is destroyed.
	void Add(Callback callback, const Component *owner = nullptr);
	// Tells every live callback, in order. A copy of the list is told, so
	// callbacks added meanwhile wait for the next time.
	void Tell(Args... args);
	// The live bindings (those whose owner is gone are dropped first).
	size_t Count();

private:
	struct Binding {
		Callback callback;
		bool owned = false;
		Ref<Component> owner;
		bool Live() const { return !owned || owner; }
	};
	void DropDead();

	std::vector<Binding> bindings;
};

template <class... Args>
void OwnedListeners<Args...>::Add(Callback callback, const Component *owner)
{
	Binding binding;
	binding.callback = std::move(callback);
	binding.owned = owner != nullptr;
	binding.owner = const_cast<Component *>(owner);
	bindings.push_back(std::move(binding));
}

template <class... Args>
void OwnedListeners<Args...>::Tell(Args... args)
{
	DropDead();
	const std::vector<Binding> told = bindings;
	for(const Binding &b : told)
		if(b.Live())
			b.callback(args...);
}

template <class... Args>
size_t OwnedListeners<Args...>::Count()
{
	DropDead();
	return bindings.size();
}

template <class... Args>
void OwnedListeners<Args...>::DropDead()
{
	std::erase_if(bindings, [](const Binding &b) { return !b.Live(); });
}

} // namespace eng
