// JniAndroidBridge: the engine's Android bridge over this folder's JNI layer.
// Handles are JavaObject global references; every operation forwards to
// JavaClass / JavaObject and so inherits their checks (null targets,
// signatures, argument kinds and classes) and their exception handling.
// Needs a VM handed to JavaVm::Use first.
#pragma once

#include "engine/android/AndroidBridge.h"

#include <string>

namespace jni {

class JniAndroidBridge : public eng::AndroidBridge {
public:
	// The engine's Android player class, the holder of "currentActivity".
	static constexpr const char *DefaultPlayerClass = "org.wishlink.engine.WishlinkPlayer";

	explicit JniAndroidBridge(std::string playerClassName = DefaultPlayerClass);

	eng::AndroidResult<eng::AndroidHandle> PlayerClass() override;
	eng::AndroidResult<eng::AndroidHandle> FindClass(const std::string &javaName) override;
	eng::AndroidResult<eng::AndroidHandle> GetStaticObjectField(const eng::AndroidHandle &javaClass,
		const std::string &name, const std::string &type) override;
	eng::AndroidResult<void> CallVoid(const eng::AndroidHandle &object, const std::string &method,
		const std::string &signature, const std::vector<eng::AndroidArg> &args) override;
	eng::AndroidResult<eng::AndroidHandle> CallObject(const eng::AndroidHandle &object, const std::string &method,
		const std::string &signature, const std::vector<eng::AndroidArg> &args) override;
	eng::AndroidResult<eng::AndroidHandle> CallStaticObject(const eng::AndroidHandle &javaClass,
		const std::string &method, const std::string &signature, const std::vector<eng::AndroidArg> &args) override;

private:
	std::string playerClassName;
};

} // namespace jni
