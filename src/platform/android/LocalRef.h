// LocalRef: a JNI local reference that is deleted when it goes out of scope,
// for code that makes a few local references outside a LocalFrame (or wants
// one freed before its frame ends).
#pragma once

#include <jni.h>

#include <utility>

namespace jni {

template <class T = jobject>
class LocalRef {
public:
	LocalRef() = default;
	LocalRef(JNIEnv *env, T ref) : env(env), ref(ref) {}
	~LocalRef() { Reset(); }
	LocalRef(const LocalRef &) = delete;
	LocalRef &operator=(const LocalRef &) = delete;
	LocalRef(LocalRef &&other) noexcept : env(other.env), ref(std::exchange(other.ref, nullptr)) {}
	LocalRef &operator=(LocalRef &&other) noexcept;

	T Get() const { return ref; }
	explicit operator bool() const { return ref != nullptr; }
	// Deletes the reference now.
	void Reset();
	// Gives the reference up without deleting it.
	T Release() { return std::exchange(ref, nullptr); }

private:
	JNIEnv *env = nullptr;
	T ref = nullptr;
};

template <class T>
LocalRef<T> &LocalRef<T>::operator=(LocalRef &&other) noexcept
{
	if(this != &other)
	{
		Reset();
		env = other.env;
		ref = std::exchange(other.ref, nullptr);
	}
	return *this;
}

template <class T>
void LocalRef<T>::Reset()
{
	if(ref && env)
		env->DeleteLocalRef(ref);
	ref = nullptr;
}

} // namespace jni
