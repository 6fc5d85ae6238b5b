// Turning a pending Java exception into text. Every JNI step of this layer
// that can throw is followed by TakeJavaException: it clears the exception
// and describes it (the stack trace as printStackTrace writes it, or
// Throwable.toString when that fails), so a caller gets a failure it can log
// and the VM is never left with an exception pending.
#pragma once

#include <jni.h>

#include <optional>
#include <string>

namespace jni {

// The pending exception as text, cleared; none when nothing is pending.
std::optional<std::string> TakeJavaException(JNIEnv *env);

} // namespace jni
