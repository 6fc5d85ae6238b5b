/*
 * Creates one JVM inside the test process and collects the text it prints. Start runs Create once
 * and remembers the outcome, and Create hands the new VM to jni::JavaVm for the code under test.
 * CapturePrint and a failed Create append to one static string, which TakeMessages empties.
 */
#include "platform/android/Jvm.h"

#include "platform/android/JavaVm.h"

#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace jvmtest {

namespace {
std::string &Printed()
{
	static std::string text;
	return text;
}

jint JNICALL CapturePrint(FILE *, const char *format, va_list args)
{
	// The measuring pass uses up a va_list, so it works on a copy and the original stays whole for
	// the second pass.
	va_list copy;
	va_copy(copy, args);
	const int length = std::vsnprintf(nullptr, 0, format, copy);
	va_end(copy);
	if(length <= 0)
		return length;
	// One more byte for the terminating zero, which isn't appended below.
	std::vector<char> buffer(static_cast<size_t>(length) + 1);
	std::vsnprintf(buffer.data(), buffer.size(), format, args);
	Printed().append(buffer.data(), static_cast<size_t>(length));
	return length;
}

bool Create()
{
	// The options point into these strings, so they must live until JNI_CreateJavaVM returns.
	std::string classPath = std::string("-Djava.class.path=") + WL_TEST_CLASS_PATH;
	std::string checks = "-Xcheck:jni";
	std::string hook = "vfprintf";
	// The JVM's own memory settings stay small: a test needs little.
	std::string heap = "-Xmx64m";
	JavaVMOption options[4] = {};
	options[0].optionString = classPath.data();
	options[1].optionString = checks.data();
	options[2].optionString = hook.data();
	options[2].extraInfo = reinterpret_cast<void *>(&CapturePrint);
	options[3].optionString = heap.data();
	JavaVMInitArgs init = {};
	init.version = JNI_VERSION_1_8;
	init.nOptions = 4;
	init.options = options;
	// An unknown option makes creation fail instead of silently running without the checks.
	init.ignoreUnrecognized = JNI_FALSE;
	JavaVM *vm = nullptr;
	JNIEnv *env = nullptr;
	const jint created = JNI_CreateJavaVM(&vm, reinterpret_cast<void **>(&env), &init);
	if(created != JNI_OK)
	{
		Printed() += "JNI_CreateJavaVM returned " + std::to_string(created) + "\n";
		return false;
	}
	jni::JavaVm::Use(vm);
	return true;
}
} // namespace

bool Start()
{
	// A failure is remembered too: later calls return false without another attempt.
	static const bool started = Create();
	return started;
}

std::string TakeMessages()
{
	std::string out;
	out.swap(Printed());
	return out;
}

} // namespace jvmtest
