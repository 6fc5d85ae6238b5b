#include "platform/android/LocalFrame.h"

namespace jni {

LocalFrame::LocalFrame(JNIEnv *env, jint capacity) : env(env), pushed(env->PushLocalFrame(capacity) == JNI_OK)
{
	// A failed push leaves an OutOfMemoryError pending: clear it, the caller reports the failure.
	if(!pushed)
		env->ExceptionClear();
}

LocalFrame::~LocalFrame()
{
	if(pushed)
		env->PopLocalFrame(nullptr);
}

} // namespace jni
