/*
 * Keeps the process's VM pointer in one static variable, which Use must set before Env can give an
 * environment.
 */
#include "platform/android/JavaVm.h"

namespace jni {

namespace {
JavaVM *theVm = nullptr;
} // namespace

void JavaVm::Use(JavaVM *vm)
{
	theVm = vm;
}

JavaVM *JavaVm::Get()
{
	return theVm;
}

JNIEnv *JavaVm::Env()
{
	if(!theVm)
		return nullptr;
	void *env = nullptr;
	const jint got = theVm->GetEnv(&env, JNI_VERSION_1_6);
	if(got == JNI_OK)
		return static_cast<JNIEnv *>(env);
	// Just a detached thread is worth attaching; another error, such as an unsupported JNI
	// version, gives null.
	if(got != JNI_EDETACHED)
		return nullptr;
	if(theVm->AttachCurrentThread(&env, nullptr) != JNI_OK)
		return nullptr;
	return static_cast<JNIEnv *>(env);
}

} // namespace jni
