// JavaObject: a handle on one Java object (or Java null), kept alive by a
// global reference shared between copies and released with the last one.
// Calls go by method name and JNI signature with boxed arguments
// (eng::AndroidArg, whose object arguments are JavaObject handles); each
// call makes its local references inside its own frame, checks for a Java
// exception after every JNI step, and returns the value or the failure text
// (exception class, message and stack trace).
#pragma once

#include "engine/android/AndroidArg.h"
#include "engine/android/AndroidBridge.h"
#include "engine/android/AndroidResult.h"
#include "platform/android/GlobalRef.h"

#include <jni.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jni {

// What an eng::AndroidHandle points to in this layer.
class JavaRef : public eng::AndroidObject {
public:
	JavaRef(JNIEnv *env, jobject object) : ref(env, object) {}
	jobject Get() const { return ref.Get(); }

private:
	GlobalRef ref;
};

class JavaObject {
public:
	using Args = std::vector<eng::AndroidArg>;

	// Java null.
	JavaObject() = default;
	// A handle on `object` (a local or global reference the caller keeps).
	static JavaObject From(JNIEnv *env, jobject object);
	// The object behind a bridge handle; null for a null handle or one this layer did not make.
	static JavaObject FromHandle(const eng::AndroidHandle &handle);

	jobject Get() const { return ref ? ref->Get() : nullptr; }
	bool IsNull() const { return Get() == nullptr; }
	// The same object as a bridge handle (null stays null).
	eng::AndroidHandle Handle() const;

	// Instance calls; the signature's return type must fit the call.
	eng::AndroidResult<void> CallVoid(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<JavaObject> CallObject(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<bool> CallBool(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<int32_t> CallInt(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<int64_t> CallLong(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	// A call returning java.lang.String, converted to UTF-8 (null gives "").
	eng::AndroidResult<std::string> CallString(const std::string &method, const std::string &signature,
		const Args &args = {}) const;

private:
	std::shared_ptr<const JavaRef> ref;
};

} // namespace jni
