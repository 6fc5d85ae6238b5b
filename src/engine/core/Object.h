// EngineObject and Ref: how the engine keeps references safe.
//
// Every scene object and component is an EngineObject with an id made of a
// slot index and a generation. Code never keeps a raw pointer to another
// engine object across frames: it keeps a Ref<T>, which looks the id up in
// the registry on every use. Once the target is destroyed the Ref reads as
// none ("missing") at once, although the memory is only freed at the end of
// the frame. Dereferencing a missing Ref with -> throws MissingReference,
// which the world catches at the boundary of the step, sequence or tween
// completion that made the call, logs with a fixed message, and goes on.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace eng {

struct ObjectId {
	uint32_t index = 0; // 0 is never used: the default id is none
	uint32_t generation = 0;
	bool operator==(const ObjectId &) const = default;
	bool IsNone() const { return index == 0; }
};

class MissingReference : public std::runtime_error {
public:
	explicit MissingReference(const std::string &what) : std::runtime_error(what) {}
};

class EngineObject {
public:
	EngineObject();
	virtual ~EngineObject();
	EngineObject(const EngineObject &) = delete;
	EngineObject &operator=(const EngineObject &) = delete;

	ObjectId Id() const { return id; }
	// True once Destroy has reached this object; it no longer takes part.
	// Kept in the object itself as well as in the registry: asked on every
	// step of every walk, it is read without a look-up.
	bool IsDestroyed() const { return destroyed; }

	// Looks an id up; null when the object is destroyed or the id is none.
	static EngineObject *Lookup(ObjectId id);
	// Number of live (not destroyed) engine objects, for leak tests.
	static size_t LiveCount();

protected:
	// Marks the object destroyed: every Ref to it reads none from now on.
	void MarkDestroyed();
	// Gives a destroyed object a fresh id, as if it were a new object: Refs to
	// its old id keep reading none, and it is no longer destroyed.
	void Renew();

private:
	ObjectId id;
	bool destroyed = false;
};

// A reference to an engine object that reads as none once its target is destroyed.
template <class T>
class Ref {
public:
	Ref() = default;
	Ref(std::nullptr_t) {}
	Ref(T *object) : id(object ? object->Id() : ObjectId{}) {}
	template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
	Ref(const Ref<U> &other) : id(other.RawId())
	{}

	// The target, or null when there is none or it was destroyed.
	T *Get() const { return static_cast<T *>(EngineObject::Lookup(id)); }
	// The target; throws MissingReference when it is missing.
	T *operator->() const
	{
		T *p = Get();
		if(!p)
			throw MissingReference(id.IsNone() ? "reference is null" : "reference to a destroyed object");
		return p;
	}
	T &operator*() const { return *operator->(); }
	explicit operator bool() const { return Get() != nullptr; }
	bool operator==(const Ref &other) const { return id == other.id; }
	bool operator==(const T *other) const { return Get() == other; }
	bool operator==(std::nullptr_t) const { return Get() == nullptr; }

	ObjectId RawId() const { return id; }
	static Ref FromId(ObjectId id)
	{
		Ref r;
		r.id = id;
		return r;
	}

	// A checked conversion: none when the target is not a U.
	template <class U>
	Ref<U> As() const
	{
		return Ref<U>(dynamic_cast<U *>(Get()));
	}

private:
	ObjectId id;
};

} // namespace eng
