// JavaClass: a handle on one Java class, found by name, for static calls and
// static field reads. Same rules as JavaObject: name + JNI signature, boxed
// arguments, a local frame per call, every Java exception caught, described
// and cleared, and returned as the failure text.
#pragma once

#include "platform/android/JavaObject.h"

#include <string>

namespace jni {

class JavaClass {
public:
	using Args = JavaObject::Args;

	// Java null (no class).
	JavaClass() = default;
	// A class by its Java name, dotted or slashed ("android.os.VibrationEffect").
	// It is looked up with the calling thread's class loader.
	static eng::AndroidResult<JavaClass> Find(const std::string &javaName);
	// The class behind an object handle; fails when the object is not a java.lang.Class.
	static eng::AndroidResult<JavaClass> FromObject(const JavaObject &object);

	jclass Get() const { return static_cast<jclass>(object.Get()); }
	bool IsNull() const { return object.IsNull(); }
	// The class as an object (for handles and object arguments).
	const JavaObject &AsObject() const { return object; }

	// A static field holding an object; type is its JNI type ("Landroid/app/Activity;").
	eng::AndroidResult<JavaObject> GetStaticObjectField(const std::string &name, const std::string &type) const;

	eng::AndroidResult<void> CallStaticVoid(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<JavaObject> CallStaticObject(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<bool> CallStaticBool(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<int32_t> CallStaticInt(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<int64_t> CallStaticLong(const std::string &method, const std::string &signature,
		const Args &args = {}) const;
	eng::AndroidResult<std::string> CallStaticString(const std::string &method, const std::string &signature,
		const Args &args = {}) const;

private:
	explicit JavaClass(JavaObject object) : object(std::move(object)) {}
	JavaObject object;
};

} // namespace jni
