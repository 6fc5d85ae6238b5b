/*
 * Wraps Java objects in shared global references and makes instance calls on them. From creates
 * the reference, while Handle and FromHandle pass the same shared ownership to and from the
 * engine's untyped handles. The typed calls differ in the return kind they ask JniCallMethod for
 * and the field they take from its record.
 */
#include "platform/android/JavaObject.h"

#include "platform/android/JniCall.h"

namespace jni {

JavaObject JavaObject::From(JNIEnv *env, jobject object)
{
	JavaObject out;
	if(!object)
		return out;
	auto ref = std::make_shared<const JavaRef>(env, object);
	// The reference is kept only if JNI could make it, so a stored ref is never an empty one. A
	// caller that passed a real object can read a null result as a failed global reference.
	if(ref->Get())
		out.ref = std::move(ref);
	return out;
}

JavaObject JavaObject::FromHandle(const eng::AndroidHandle &handle)
{
	JavaObject out;
	// The cast gives null for a handle of another type; on success it shares ownership, so the
	// Java object lives as long as either handle.
	out.ref = std::dynamic_pointer_cast<const JavaRef>(handle);
	return out;
}

eng::AndroidHandle JavaObject::Handle() const
{
	return ref;
}

eng::AndroidResult<void> JavaObject::CallVoid(const std::string &method, const std::string &signature,
	const Args &args) const
{
	// The false flag selects an instance method; JavaClass passes true to the same function for
	// static ones.
	auto called = JniCallMethod(Get(), false, method, signature, args, JniReturn::Void);
	if(!called)
		return eng::AndroidResult<void>::Failure(called.Error());
	return {};
}

eng::AndroidResult<JavaObject> JavaObject::CallObject(const std::string &method, const std::string &signature,
	const Args &args) const
{
	return JniPick<JavaObject>(JniCallMethod(Get(), false, method, signature, args, JniReturn::Object),
		[](const JniReturned &r) { return r.object; });
}

eng::AndroidResult<bool> JavaObject::CallBool(const std::string &method, const std::string &signature,
	const Args &args) const
{
	return JniPick<bool>(JniCallMethod(Get(), false, method, signature, args, JniReturn::Bool),
		[](const JniReturned &r) { return r.z; });
}

eng::AndroidResult<int32_t> JavaObject::CallInt(const std::string &method, const std::string &signature,
	const Args &args) const
{
	return JniPick<int32_t>(JniCallMethod(Get(), false, method, signature, args, JniReturn::Int),
		[](const JniReturned &r) { return r.i; });
}

eng::AndroidResult<int64_t> JavaObject::CallLong(const std::string &method, const std::string &signature,
	const Args &args) const
{
	return JniPick<int64_t>(JniCallMethod(Get(), false, method, signature, args, JniReturn::Long),
		[](const JniReturned &r) { return r.j; });
}

eng::AndroidResult<std::string> JavaObject::CallString(const std::string &method, const std::string &signature,
	const Args &args) const
{
	return JniPick<std::string>(JniCallMethod(Get(), false, method, signature, args, JniReturn::String),
		[](const JniReturned &r) { return r.text; });
}

} // namespace jni
