// SetPropertyUtilityExt: assign-if-changed for shared references, the guard
// property setters use so that only a real change marks a graphic dirty.
#pragma once

#include <concepts>
#include <memory>

namespace wl {

struct SetPropertyUtilityExt {
	// Stores newValue and returns true when it differs from currentValue:
	// two nulls are equal, and a non-null current value decides by its own
	// equality (operator== of the pointee when it has one, else identity).
	// Otherwise returns false and stores nothing.
	template <class T>
	static bool SetClass(std::shared_ptr<T> &currentValue, const std::shared_ptr<T> &newValue)
	{
		if(!currentValue && !newValue)
			return false;
		if(currentValue && Same(*currentValue, newValue))
			return false;
		currentValue = newValue;
		return true;
	}

private:
	template <class T>
	static bool Same(const T &current, const std::shared_ptr<T> &other)
	{
		if(!other)
			return false;
		if constexpr(std::equality_comparable<T>)
			return current == *other;
		else
			return &current == other.get();
	}
};

} // namespace wl
