// GlobalRef: a JNI global reference owned by one C++ object; the reference is
// deleted when it is destroyed (through the calling thread's environment).
// Move-only; share it through a shared_ptr.
#pragma once

#include <jni.h>

namespace jni {

class GlobalRef {
public:
	GlobalRef() = default;
	// Makes a global reference to `object` (a local or global one; null gives null).
	GlobalRef(JNIEnv *env, jobject object);
	~GlobalRef();
	GlobalRef(const GlobalRef &) = delete;
	GlobalRef &operator=(const GlobalRef &) = delete;
	GlobalRef(GlobalRef &&other) noexcept;
	GlobalRef &operator=(GlobalRef &&other) noexcept;

	jobject Get() const { return ref; }
	explicit operator bool() const { return ref != nullptr; }

private:
	void Reset();
	jobject ref = nullptr;
};

} // namespace jni
