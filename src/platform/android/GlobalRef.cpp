#include "platform/android/GlobalRef.h"

#include "platform/android/JavaVm.h"

#include <utility>

namespace jni {

GlobalRef::GlobalRef(JNIEnv *env, jobject object) : ref(object ? env->NewGlobalRef(object) : nullptr) {}

GlobalRef::~GlobalRef()
{
	Reset();
}

GlobalRef::GlobalRef(GlobalRef &&other) noexcept : ref(std::exchange(other.ref, nullptr)) {}

GlobalRef &GlobalRef::operator=(GlobalRef &&other) noexcept
{
	if(this != &other)
	{
		Reset();
		ref = std::exchange(other.ref, nullptr);
	}
	return *this;
}

void GlobalRef::Reset()
{
	if(!ref)
		return;
	// Without a VM there is nothing left to release the reference in.
	if(JNIEnv *env = JavaVm::Env())
		env->DeleteGlobalRef(ref);
	ref = nullptr;
}

} // namespace jni
