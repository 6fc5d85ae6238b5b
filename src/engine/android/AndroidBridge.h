// AndroidBridge: how game code reaches the Android runtime without seeing a
// single JNI type. The Android backend implements it over JNI; on desktop no
// bridge is attached to the world and code that needs Android does nothing.
//
// Objects and classes are opaque handles (global references inside the
// backend, released with the last copy of the handle); a null handle is Java
// null. Methods and fields are named as in Java and typed by their JNI
// signature, e.g. vibrate "(J)V" or createOneShot
// "(JI)Landroid/os/VibrationEffect;"; arguments are boxed (AndroidArg). Every
// operation returns an AndroidResult: a Java exception thrown inside the call
// is caught, described (with its stack trace) and cleared by the bridge, and
// comes back as the failure text.
//
// Main thread only, like the rest of the game.
#pragma once

#include "engine/android/AndroidResult.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {

class AndroidArg;

// The backend's object behind a handle; game code only copies and compares handles.
class AndroidObject {
public:
	virtual ~AndroidObject() = default;
};
using AndroidHandle = std::shared_ptr<const AndroidObject>;

class AndroidBridge {
public:
	virtual ~AndroidBridge() = default;

	// The engine's Android player class: it holds the app's current activity
	// in its static field "currentActivity".
	virtual AndroidResult<AndroidHandle> PlayerClass() = 0;
	// A class by its Java name, dotted or slashed ("android.os.VibrationEffect").
	virtual AndroidResult<AndroidHandle> FindClass(const std::string &javaName) = 0;
	// A static field holding an object; type is its JNI type ("Landroid/app/Activity;").
	virtual AndroidResult<AndroidHandle> GetStaticObjectField(const AndroidHandle &javaClass, const std::string &name,
		const std::string &type) = 0;

	// Instance calls on an object, by method name and JNI signature. A null
	// object, a signature whose return type does not fit the call, or
	// arguments that do not fit the signature fail without calling Java.
	virtual AndroidResult<void> CallVoid(const AndroidHandle &object, const std::string &method,
		const std::string &signature, const std::vector<AndroidArg> &args) = 0;
	virtual AndroidResult<AndroidHandle> CallObject(const AndroidHandle &object, const std::string &method,
		const std::string &signature, const std::vector<AndroidArg> &args) = 0;
	// A static call on a class that returns an object.
	virtual AndroidResult<AndroidHandle> CallStaticObject(const AndroidHandle &javaClass, const std::string &method,
		const std::string &signature, const std::vector<AndroidArg> &args) = 0;
};

} // namespace eng
