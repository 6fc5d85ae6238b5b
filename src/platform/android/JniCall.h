// JniCall: the one place this layer calls a Java method. JavaObject and
// JavaClass forward here. A call:
//   1. opens a local frame (every local reference it makes dies with it);
//   2. checks the target (not null; a class for static calls), the
//      signature's form, its return type against the kind of call, and each
//      argument against its parameter (kind, and the class of an object);
//   3. looks the method up, boxes the arguments (strings, long[] and int[]
//      are made as Java objects), calls, and takes any exception after each
//      of these steps;
//   4. promotes an object result to a global reference before the frame ends.
// Failures name the method and signature, e.g. "vibrate(J)V threw
// java.lang.IllegalStateException: ...".
#pragma once

#include "platform/android/JavaObject.h"

#include <jni.h>

#include <cstdint>
#include <string>

namespace jni {

enum class JniReturn { Void, Bool, Int, Long, Object, String };

// What a call returned; only the member of its kind is set.
struct JniReturned {
	bool z = false;
	int32_t i = 0;
	int64_t j = 0;
	JavaObject object;
	std::string text;
};

eng::AndroidResult<JniReturned> JniCallMethod(jobject target, bool isStatic, const std::string &method,
	const std::string &signature, const JavaObject::Args &args, JniReturn returns);

// The member of a call's result that a typed call wants, or the call's failure.
template <class T, class F>
eng::AndroidResult<T> JniPick(const eng::AndroidResult<JniReturned> &called, F pick)
{
	if(!called)
		return eng::AndroidResult<T>::Failure(called.Error());
	return pick(called.Value());
}

// Reads a static object field, with the same checks.
eng::AndroidResult<JavaObject> JniGetStaticObjectField(jclass javaClass, const std::string &name,
	const std::string &type);

} // namespace jni
