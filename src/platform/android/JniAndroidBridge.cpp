/*
 * Carries the engine's bridge calls over to JNI by translating handles at both ends. An incoming
 * handle is unwrapped to a JavaObject or JavaClass, the lookup or call runs on that, and an object
 * result is wrapped as a handle again. Errors travel back as text, with the method or field name
 * put in front when the incoming handle itself is unusable.
 */
#include "platform/android/JniAndroidBridge.h"

#include "platform/android/JavaClass.h"

#include <utility>

namespace jni {

namespace {
using HandleResult = eng::AndroidResult<eng::AndroidHandle>;

// A handle this bridge made, or a failure for a foreign one (null stays null).
eng::AndroidResult<JavaObject> Unwrap(const eng::AndroidHandle &handle)
{
	JavaObject object = JavaObject::FromHandle(handle);
	// Both a null handle and a foreign one unwrap to a null object, so the handle itself is tested
	// to tell them apart.
	if(handle && object.IsNull())
		return eng::AndroidResult<JavaObject>::Failure("a handle that this bridge did not make");
	return object;
}

// A Java null is a success with a null handle, so callers must check the result and the handle
// separately.
HandleResult ToHandle(const eng::AndroidResult<JavaObject> &result)
{
	if(!result)
		return HandleResult::Failure(result.Error());
	return result.Value().Handle();
}

HandleResult ToHandle(const eng::AndroidResult<JavaClass> &result)
{
	if(!result)
		return HandleResult::Failure(result.Error());
	// The class travels as a plain object handle; UnwrapClass checks on its way back that it
	// really is a class.
	return result.Value().AsObject().Handle();
}

eng::AndroidResult<JavaClass> UnwrapClass(const eng::AndroidHandle &handle)
{
	eng::AndroidResult<JavaObject> object = Unwrap(handle);
	if(!object)
		return eng::AndroidResult<JavaClass>::Failure(object.Error());
	// A null handle passes Unwrap but fails here, since a static access needs a class.
	return JavaClass::FromObject(object.Value());
}
} // namespace

JniAndroidBridge::JniAndroidBridge(std::string playerClassName) : playerClassName(std::move(playerClassName)) {}

HandleResult JniAndroidBridge::PlayerClass()
{
	// The name is looked up again on each call, so a wrong class name shows up here and not in the
	// constructor.
	return ToHandle(JavaClass::Find(playerClassName));
}

HandleResult JniAndroidBridge::FindClass(const std::string &javaName)
{
	return ToHandle(JavaClass::Find(javaName));
}

HandleResult JniAndroidBridge::GetStaticObjectField(const eng::AndroidHandle &javaClass, const std::string &name,
	const std::string &type)
{
	eng::AndroidResult<JavaClass> found = UnwrapClass(javaClass);
	// For a field "x" and a null class handle the text reads "static field x: class from an
	// object: the object is null".
	if(!found)
		return HandleResult::Failure("static field " + name + ": " + found.Error());
	return ToHandle(found.Value().GetStaticObjectField(name, type));
}

eng::AndroidResult<void> JniAndroidBridge::CallVoid(const eng::AndroidHandle &object, const std::string &method,
	const std::string &signature, const std::vector<eng::AndroidArg> &args)
{
	eng::AndroidResult<JavaObject> target = Unwrap(object);
	// Only a foreign handle fails here; a null one goes on to JniCallMethod as a null object.
	if(!target)
		return eng::AndroidResult<void>::Failure(method + signature + ": called on " + target.Error());
	return target.Value().CallVoid(method, signature, args);
}

HandleResult JniAndroidBridge::CallObject(const eng::AndroidHandle &object, const std::string &method,
	const std::string &signature, const std::vector<eng::AndroidArg> &args)
{
	eng::AndroidResult<JavaObject> target = Unwrap(object);
	if(!target)
		return HandleResult::Failure(method + signature + ": called on " + target.Error());
	return ToHandle(target.Value().CallObject(method, signature, args));
}

HandleResult JniAndroidBridge::CallStaticObject(const eng::AndroidHandle &javaClass, const std::string &method,
	const std::string &signature, const std::vector<eng::AndroidArg> &args)
{
	eng::AndroidResult<JavaClass> found = UnwrapClass(javaClass);
	if(!found)
		return HandleResult::Failure(method + signature + ": " + found.Error());
	// Errors from the call itself pass through ToHandle unchanged, without a further prefix.
	return ToHandle(found.Value().CallStaticObject(method, signature, args));
}

} // namespace jni
