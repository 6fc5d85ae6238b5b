// LocalFrame: a JNI local reference frame for one scope. Every local
// reference made while it lives is freed when it ends, so a call that makes
// strings, arrays, classes and results leaves no local reference behind even
// on its failure paths. Values that must outlive the frame are promoted to
// global references first.
#pragma once

#include <jni.h>

namespace jni {

class LocalFrame {
public:
	// Pushes a frame with room for `capacity` references; check Ok().
	LocalFrame(JNIEnv *env, jint capacity);
	~LocalFrame();
	LocalFrame(const LocalFrame &) = delete;
	LocalFrame &operator=(const LocalFrame &) = delete;

	// False when the VM could not make the frame (out of memory); nothing is popped then.
	bool Ok() const { return pushed; }

private:
	JNIEnv *env;
	bool pushed;
};

} // namespace jni
