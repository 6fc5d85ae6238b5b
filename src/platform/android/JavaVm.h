// JavaVm: the one Java virtual machine of the process, as JNI allows. The
// app's Android glue (or a desktop test that started a JVM) hands it over
// with Use; every JNI call of this layer then asks Env for the calling
// thread's JNIEnv. Main thread only, like the rest of the game: a thread the
// VM does not know yet is attached on its first call and stays attached.
#pragma once

#include <jni.h>

namespace jni {

class JavaVm {
public:
	JavaVm() = delete;

	// The VM every later call goes through; null forgets it.
	static void Use(JavaVM *vm);
	static JavaVM *Get();
	// The calling thread's environment; null when there is no VM or the
	// thread cannot be attached.
	static JNIEnv *Env();
};

} // namespace jni
