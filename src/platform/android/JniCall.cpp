/*
 * Calls Java methods and reads static object fields through JNI, and turns each failure found on
 * the way into a failed result whose text opens with the method and signature or the field.
 * JniCallMethod checks what it can on text alone, opens a local frame, finds the method, fills one
 * jvalue per argument through Box, calls, and converts the result. Box, CheckInstance and
 * ReturnMismatch report by string, where an empty one means success. Strings and arrays made along
 * the way are local references of that frame, so a result must become a global reference or a
 * std::string before the function returns.
 */
#include "platform/android/JniCall.h"

#include "platform/android/JavaVm.h"
#include "platform/android/JniException.h"
#include "platform/android/JniSignature.h"
#include "platform/android/LocalFrame.h"

#include <vector>

namespace jni {

namespace {
using eng::AndroidArg;
using Kind = eng::AndroidArg::Kind;

// T stands only in the return type, so it can't be deduced and each caller spells it out.
template <class T>
eng::AndroidResult<T> Fail(const std::string &message)
{
	return eng::AndroidResult<T>::Failure(message);
}

// Empty when the result type fits the kind of call.
std::string ReturnMismatch(const std::string &result, JniReturn returns)
{
	// Primitive kinds match one letter exactly. A method ending in "S" fails an Int call, because
	// CallIntMethodA may only be used on a method that returns int.
	switch(returns)
	{
		case JniReturn::Void: return result == "V" ? "" : "the call expects no result";
		case JniReturn::Bool: return result == "Z" ? "" : "the call expects a boolean result";
		case JniReturn::Int: return result == "I" ? "" : "the call expects an int result";
		case JniReturn::Long: return result == "J" ? "" : "the call expects a long result";
		case JniReturn::Object: return JniSignature::IsReference(result) ? "" : "the call expects an object result";
		// The exact type is needed because ReadString casts the result to jstring. A method
		// declared to return java.lang.Object is refused, even if it would hand back a String.
		case JniReturn::String:
			return result == "Ljava/lang/String;" ? "" : "the call expects a java.lang.String result";
	}
	return "unknown kind of call";
}

// The class a reference parameter names, for FindClass ("Ljava/lang/String;" -> "java/lang/String", "[J" stays).
std::string ParameterClass(const std::string &type)
{
	// An object type loses its leading 'L' and its closing ';', hence size minus 2:
	// "Ljava/lang/String;" has 18 characters and 16 are kept from index 1. FindClass takes array
	// types in their full form. The type must not be empty.
	return type[0] == 'L' ? type.substr(1, type.size() - 2) : type;
}

// Checks that a non-null object fits a reference parameter. A parameter class
// this thread's class loader cannot see is not checked (the VM resolved it
// for the method already).
std::string CheckInstance(JNIEnv *env, jobject value, const std::string &type, size_t index)
{
	// Java null fits every reference type.
	if(!value)
		return "";
	jclass expected = env->FindClass(ParameterClass(type).c_str());
	// TakeJavaException stands first so that it runs after every lookup. A class that isn't found
	// leaves an exception pending, and the JNI calls that follow are not allowed until it is
	// cleared.
	if(TakeJavaException(env) || !expected)
		return "";
	if(!env->IsInstanceOf(value, expected))
		return "argument " + std::to_string(index + 1) + " is not an instance of " + ParameterClass(type);
	return "";
}

// Boxes one argument for its parameter; returns the failure text, empty when it fits.
std::string Box(JNIEnv *env, const std::string &type, const AndroidArg &arg, size_t index, jvalue &out)
{
	const std::string which = "argument " + std::to_string(index + 1);
	// The text is built only when a kind doesn't fit. It captures by reference, so it must not
	// outlive this call.
	const auto mismatch = [&] {
		return which + " is " + AndroidArg::KindName(arg.GetKind()) + ", the signature wants " + type;
	};
	switch(arg.GetKind())
	{
		case Kind::Int:
			// There is no widening to "J": jvalue is a union, and writing its int member would not
			// set all the bits of the long that the VM would read.
			if(type != "I")
				return mismatch();
			out.i = static_cast<jint>(arg.Number());
			return "";
		case Kind::Long:
			if(type != "J")
				return mismatch();
			out.j = static_cast<jlong>(arg.Number());
			return "";
		case Kind::IntArray:
		{
			if(type != "[I")
				return mismatch();
			const auto &values = arg.Ints();
			// The array is a local reference that Box doesn't free. It has to live until the Java
			// call is over, and the caller's frame ends it.
			jintArray array = env->NewIntArray(static_cast<jsize>(values.size()));
			if(auto thrown = TakeJavaException(env))
				return which + ": making the int[] threw " + *thrown;
			if(!array)
				return which + ": the int[] could not be made";
			static_assert(sizeof(jint) == sizeof(int32_t));
			// The cast hands over the numbers without a copy, which holds only while jint is as
			// wide as the 32-bit source values; the assertion above guards that.
			env->SetIntArrayRegion(array, 0, static_cast<jsize>(values.size()),
				reinterpret_cast<const jint *>(values.data()));
			if(auto thrown = TakeJavaException(env))
				return which + ": filling the int[] threw " + *thrown;
			out.l = array;
			return "";
		}
		case Kind::LongArray:
		{
			if(type != "[J")
				return mismatch();
			const auto &values = arg.Longs();
			jlongArray array = env->NewLongArray(static_cast<jsize>(values.size()));
			if(auto thrown = TakeJavaException(env))
				return which + ": making the long[] threw " + *thrown;
			if(!array)
				return which + ": the long[] could not be made";
			// The values are converted one by one, so this doesn't depend on jlong being the very
			// same C++ type as the list's elements.
			std::vector<jlong> copy(values.begin(), values.end());
			env->SetLongArrayRegion(array, 0, static_cast<jsize>(copy.size()), copy.data());
			if(auto thrown = TakeJavaException(env))
				return which + ": filling the long[] threw " + *thrown;
			out.l = array;
			return "";
		}
		case Kind::String:
		{
			// Any object type gets this far, not just String, so that a parameter of type
			// CharSequence or Object can take text. CheckInstance then refuses classes that a
			// String is not an instance of.
			if(type[0] != 'L')
				return mismatch();
			jstring text = env->NewStringUTF(arg.Text().c_str());
			if(auto thrown = TakeJavaException(env))
				return which + ": making the String threw " + *thrown;
			if(!text)
				return which + ": the String could not be made";
			out.l = text;
			return CheckInstance(env, text, type, index);
		}
		case Kind::Object:
		{
			if(!JniSignature::IsReference(type))
				return mismatch();
			// An empty handle is passed as Java null, for object and array parameters alike.
			if(!arg.Handle())
			{
				out.l = nullptr;
				return "";
			}
			const JavaObject object = JavaObject::FromHandle(arg.Handle());
			// A handle that is set but yields no Java object is an error here; otherwise it would
			// reach the method as an unintended null.
			if(object.IsNull())
				return which + " is a handle from another bridge";
			// The jvalue doesn't own this reference. The handle in the caller's args stays in
			// place until the call has returned.
			out.l = object.Get();
			return CheckInstance(env, out.l, type, index);
		}
	}
	return which + " has an unknown kind";
}

// Reads a Java string into UTF-8.
eng::AndroidResult<std::string> ReadString(JNIEnv *env, jobject string)
{
	// A null String reads as empty text, so callers can't tell the two apart.
	if(!string)
		return std::string();
	const char *chars = env->GetStringUTFChars(static_cast<jstring>(string), nullptr);
	if(auto thrown = TakeJavaException(env))
		return Fail<std::string>("reading the String threw " + *thrown);
	if(!chars)
		return Fail<std::string>("the String could not be read");
	// The copy must come before the release, which ends the life of chars.
	std::string out = chars;
	env->ReleaseStringUTFChars(static_cast<jstring>(string), chars);
	return out;
}
} // namespace

// Checks that need no Java come first, so a malformed call fails before a frame is pushed. For
// example, "vibrate" with "(J)V", one Long argument and JniReturn::Void parses to the parameter
// "J" and the result "V"; Box sets values[0].j and CallVoidMethodA runs.
eng::AndroidResult<JniReturned> JniCallMethod(jobject target, bool isStatic, const std::string &method,
	const std::string &signature, const JavaObject::Args &args, JniReturn returns)
{
	const std::string what = method + signature;
	JNIEnv *env = JavaVm::Env();
	if(!env)
		return Fail<JniReturned>(what + ": no Java VM");
	if(!target)
		return Fail<JniReturned>(what + ": called on a null " + (isStatic ? "class" : "object"));
	const std::optional<JniSignature> parsed = JniSignature::Parse(signature);
	if(!parsed)
		return Fail<JniReturned>(what + ": not a method signature");
	// The lookup below matches the whole signature, return type included, so this check ties the
	// call variant picked by `returns` to the method that is found.
	if(std::string wrong = ReturnMismatch(parsed->Result(), returns); !wrong.empty())
		return Fail<JniReturned>(what + ": " + wrong);
	const auto &parameters = parsed->Parameters();
	// The Call...MethodA functions get no argument count and read one jvalue per parameter, so a
	// shorter list would be read past its end. The equal sizes also keep parameters[i] in range in
	// the loop below.
	if(parameters.size() != args.size())
		return Fail<JniReturned>(what + ": " + std::to_string(args.size()) + " arguments for " +
			std::to_string(parameters.size()) + " parameters");

	// Each argument can need two local references, the Java object made for it and the class
	// CheckInstance looks up. The other 8 are for the classes, the result and a thrown exception.
	// Three arguments give 14.
	LocalFrame frame(env, static_cast<jint>(8 + 2 * args.size()));
	if(!frame.Ok())
		return Fail<JniReturned>(what + ": no memory left for local references");

	jclass javaClass = nullptr;
	if(isStatic)
	{
		jclass classClass = env->FindClass("java/lang/Class");
		if(auto thrown = TakeJavaException(env))
			return Fail<JniReturned>(what + ": " + *thrown);
		// In C++ a jclass is just a cast of a jobject, and a static lookup on some other object is
		// undefined, so the VM is asked what the target is before the cast.
		if(!classClass || !env->IsInstanceOf(target, classClass))
			return Fail<JniReturned>(what + ": a static call on an object that is not a class");
		javaClass = static_cast<jclass>(target);
	}
	else
		javaClass = env->GetObjectClass(target);
	// The lookup can initialise the class, so the exception taken below may come from a static
	// initialiser as well as from a missing method.
	jmethodID id = isStatic ? env->GetStaticMethodID(javaClass, method.c_str(), signature.c_str())
							: env->GetMethodID(javaClass, method.c_str(), signature.c_str());
	if(auto thrown = TakeJavaException(env))
		return Fail<JniReturned>(what + ": method lookup failed: " + *thrown);
	if(!id)
		return Fail<JniReturned>(what + ": no such method");

	// When Box fails halfway, the objects already made for earlier arguments go with the frame.
	std::vector<jvalue> values(args.size());
	for(size_t i = 0; i < args.size(); ++i)
		if(std::string wrong = Box(env, parameters[i], args[i], i, values[i]); !wrong.empty())
			return Fail<JniReturned>(what + ": " + wrong);

	const jvalue *a = values.data();
	JniReturned out;
	jobject object = nullptr;
	switch(returns)
	{
		case JniReturn::Void:
			isStatic ? env->CallStaticVoidMethodA(javaClass, id, a) : env->CallVoidMethodA(target, id, a);
			break;
		case JniReturn::Bool:
			out.z = (isStatic ? env->CallStaticBooleanMethodA(javaClass, id, a)
							  : env->CallBooleanMethodA(target, id, a)) == JNI_TRUE;
			break;
		case JniReturn::Int:
			out.i = isStatic ? env->CallStaticIntMethodA(javaClass, id, a) : env->CallIntMethodA(target, id, a);
			break;
		case JniReturn::Long:
			out.j = isStatic ? env->CallStaticLongMethodA(javaClass, id, a) : env->CallLongMethodA(target, id, a);
			break;
		case JniReturn::Object:
		case JniReturn::String:
			object = isStatic ? env->CallStaticObjectMethodA(javaClass, id, a) : env->CallObjectMethodA(target, id, a);
			break;
	}
	// This comes before any use of the result, since a value returned while an exception is
	// pending means nothing.
	if(auto thrown = TakeJavaException(env))
		return Fail<JniReturned>(what + " threw " + *thrown);
	if(returns == JniReturn::Object)
	{
		// The local reference dies with the frame, so it is promoted here. A Java null is a
		// successful null result; only a non-null object that gave no global reference is a
		// failure.
		out.object = JavaObject::From(env, object);
		if(object && out.object.IsNull())
			return Fail<JniReturned>(what + ": no memory left for a global reference");
	}
	else if(returns == JniReturn::String)
	{
		eng::AndroidResult<std::string> text = ReadString(env, object);
		if(!text)
			return Fail<JniReturned>(what + ": " + text.Error());
		out.text = text.Value();
	}
	return out;
}

eng::AndroidResult<JavaObject> JniGetStaticObjectField(jclass javaClass, const std::string &name,
	const std::string &type)
{
	const std::string what = "static field " + name + " " + type;
	JNIEnv *env = JavaVm::Env();
	if(!env)
		return Fail<JavaObject>(what + ": no Java VM");
	if(!javaClass)
		return Fail<JavaObject>(what + ": read on a null class");
	// Parse takes whole signatures, so the type is wrapped as a parameter: "[J" becomes "([J)V"
	// and passes, while "Ljava/lang/String" fails for its missing semicolon. IsReference turns
	// primitive types away first.
	if(!JniSignature::IsReference(type) || !JniSignature::Parse("(" + type + ")V"))
		return Fail<JavaObject>(what + ": not an object type");
	LocalFrame frame(env, 4);
	if(!frame.Ok())
		return Fail<JavaObject>(what + ": no memory left for local references");
	jfieldID id = env->GetStaticFieldID(javaClass, name.c_str(), type.c_str());
	if(auto thrown = TakeJavaException(env))
		return Fail<JavaObject>(what + ": no such field: " + *thrown);
	if(!id)
		return Fail<JavaObject>(what + ": no such field");
	jobject value = env->GetStaticObjectField(javaClass, id);
	if(auto thrown = TakeJavaException(env))
		return Fail<JavaObject>(what + " threw " + *thrown);
	JavaObject out = JavaObject::From(env, value);
	// A field that holds null is a success with a null object, as with method results.
	if(value && out.IsNull())
		return Fail<JavaObject>(what + ": no memory left for a global reference");
	return out;
}

} // namespace jni
