/*
 * Finds Java classes and runs static calls on them. Find and FromObject both end in a JavaClass
 * wrapping a JavaObject, whose shared global reference keeps the class usable after the local
 * frame has gone. The static calls pass that reference to JniCallMethod with the static flag set,
 * and JniPick takes the field matching the requested return kind out of the result. Failures come
 * back as text in the result.
 */
#include "platform/android/JavaClass.h"

#include "platform/android/JavaVm.h"
#include "platform/android/JniCall.h"
#include "platform/android/JniException.h"
#include "platform/android/LocalFrame.h"

#include <algorithm>

namespace jni {

eng::AndroidResult<JavaClass> JavaClass::Find(const std::string &javaName)
{
	const std::string what = "class " + javaName;
	JNIEnv *env = JavaVm::Env();
	if(!env)
		return eng::AndroidResult<JavaClass>::Failure(what + ": no Java VM");
	// JNI's FindClass wants slashes, so "android.os.VibrationEffect" becomes
	// "android/os/VibrationEffect". A nested class still needs its dollar sign from the caller.
	std::string slashed = javaName;
	std::replace(slashed.begin(), slashed.end(), '.', '/');
	LocalFrame frame(env, 2);
	if(!frame.Ok())
		return eng::AndroidResult<JavaClass>::Failure(what + ": no memory left for local references");
	jclass found = env->FindClass(slashed.c_str());
	// The pending exception has to be dealt with before further JNI calls such as NewGlobalRef,
	// which may not run while one is pending.
	if(auto thrown = TakeJavaException(env))
		return eng::AndroidResult<JavaClass>::Failure(what + ": not found: " + *thrown);
	if(!found)
		return eng::AndroidResult<JavaClass>::Failure(what + ": not found");
	// The local reference ends with the frame, so a global one is made here. As found is not null
	// at this point, a null object means that the global reference could not be made.
	JavaObject object = JavaObject::From(env, found);
	if(object.IsNull())
		return eng::AndroidResult<JavaClass>::Failure(what + ": no memory left for a global reference");
	return JavaClass(std::move(object));
}

eng::AndroidResult<JavaClass> JavaClass::FromObject(const JavaObject &object)
{
	JNIEnv *env = JavaVm::Env();
	if(!env)
		return eng::AndroidResult<JavaClass>::Failure("class from an object: no Java VM");
	// This test must come before IsInstanceOf, which by JNI's rules answers true for a null object
	// and would let null pass as a class.
	if(object.IsNull())
		return eng::AndroidResult<JavaClass>::Failure("class from an object: the object is null");
	LocalFrame frame(env, 2);
	if(!frame.Ok())
		return eng::AndroidResult<JavaClass>::Failure("class from an object: no memory left for local references");
	jclass classClass = env->FindClass("java/lang/Class");
	if(auto thrown = TakeJavaException(env))
		return eng::AndroidResult<JavaClass>::Failure("class from an object: " + *thrown);
	// Get casts the stored object to jclass unchecked, so anything that is not a java.lang.Class
	// has to be turned away here.
	if(!classClass || !env->IsInstanceOf(object.Get(), classClass))
		return eng::AndroidResult<JavaClass>::Failure("class from an object: the object is not a class");
	// Copies the handle, so both share one global reference and no new one is made.
	return JavaClass(object);
}

eng::AndroidResult<JavaObject> JavaClass::GetStaticObjectField(const std::string &name, const std::string &type) const
{
	return JniGetStaticObjectField(Get(), name, type);
}

eng::AndroidResult<void> JavaClass::CallStaticVoid(const std::string &method, const std::string &signature,
	const Args &args) const
{
	// A void call has no value to pick, so its error is carried over by hand.
	auto called = JniCallMethod(object.Get(), true, method, signature, args, JniReturn::Void);
	if(!called)
		return eng::AndroidResult<void>::Failure(called.Error());
	return {};
}

eng::AndroidResult<JavaObject> JavaClass::CallStaticObject(const std::string &method, const std::string &signature,
	const Args &args) const
{
	// The lambda runs on the returned record; here it takes the object handle.
	return JniPick<JavaObject>(JniCallMethod(object.Get(), true, method, signature, args, JniReturn::Object),
		[](const JniReturned &r) { return r.object; });
}

eng::AndroidResult<bool> JavaClass::CallStaticBool(const std::string &method, const std::string &signature,
	const Args &args) const
{
	return JniPick<bool>(JniCallMethod(object.Get(), true, method, signature, args, JniReturn::Bool),
		[](const JniReturned &r) { return r.z; });
}

eng::AndroidResult<int32_t> JavaClass::CallStaticInt(const std::string &method, const std::string &signature,
	const Args &args) const
{
	return JniPick<int32_t>(JniCallMethod(object.Get(), true, method, signature, args, JniReturn::Int),
		[](const JniReturned &r) { return r.i; });
}

eng::AndroidResult<int64_t> JavaClass::CallStaticLong(const std::string &method, const std::string &signature,
	const Args &args) const
{
	// The signature has to end in the matching JNI type, as in "()J" for a long.
	return JniPick<int64_t>(JniCallMethod(object.Get(), true, method, signature, args, JniReturn::Long),
		[](const JniReturned &r) { return r.j; });
}

eng::AndroidResult<std::string> JavaClass::CallStaticString(const std::string &method, const std::string &signature,
	const Args &args) const
{
	// The text is already a C++ string in the record, so no Java reference is handed to the
	// caller.
	return JniPick<std::string>(JniCallMethod(object.Get(), true, method, signature, args, JniReturn::String),
		[](const JniReturned &r) { return r.text; });
}

} // namespace jni
