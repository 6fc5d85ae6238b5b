/*
 * Describes a pending Java exception by calling back into Java. TakeJavaException takes and clears
 * the throwable, then tries StackTrace, then Summary, then a fixed text. The helpers clear what
 * they throw themselves through Threw and not through TakeJavaException, so a failing description
 * can't start another one. They free none of their local references and rely on the frame
 * TakeJavaException opens.
 */
#include "platform/android/JniException.h"

#include "platform/android/LocalFrame.h"
#include "platform/android/LocalRef.h"

namespace jni {

namespace {
// True (and cleared) when the describing code itself threw.
bool Threw(JNIEnv *env)
{
	if(!env->ExceptionCheck())
		return false;
	env->ExceptionClear();
	return true;
}

// Gives none for a null string or unreadable characters.
std::optional<std::string> Text(JNIEnv *env, jobject string)
{
	if(!string)
		return std::nullopt;
	const char *chars = env->GetStringUTFChars(static_cast<jstring>(string), nullptr);
	if(!chars)
	{
		// Called only to clear what the failed read threw; the answer doesn't matter here.
		Threw(env);
		return std::nullopt;
	}
	std::string out = chars;
	env->ReleaseStringUTFChars(static_cast<jstring>(string), chars);
	return out;
}

// printStackTrace into a StringWriter.
std::optional<std::string> StackTrace(JNIEnv *env, jthrowable thrown)
{
	jclass writerClass = env->FindClass("java/io/StringWriter");
	// Threw comes before the null test in each step, because it must run to clear the exception
	// even when the result is null too.
	if(Threw(env) || !writerClass)
		return std::nullopt;
	jmethodID newWriter = env->GetMethodID(writerClass, "<init>", "()V");
	if(Threw(env) || !newWriter)
		return std::nullopt;
	jobject writer = env->NewObject(writerClass, newWriter);
	if(Threw(env) || !writer)
		return std::nullopt;
	jclass printerClass = env->FindClass("java/io/PrintWriter");
	if(Threw(env) || !printerClass)
		return std::nullopt;
	jmethodID newPrinter = env->GetMethodID(printerClass, "<init>", "(Ljava/io/Writer;)V");
	if(Threw(env) || !newPrinter)
		return std::nullopt;
	jobject printer = env->NewObject(printerClass, newPrinter, writer);
	if(Threw(env) || !printer)
		return std::nullopt;
	jclass throwableClass = env->FindClass("java/lang/Throwable");
	if(Threw(env) || !throwableClass)
		return std::nullopt;
	jmethodID print = env->GetMethodID(throwableClass, "printStackTrace", "(Ljava/io/PrintWriter;)V");
	if(Threw(env) || !print)
		return std::nullopt;
	// The method is looked up on Throwable but runs as the thrown object's class overrides it, so
	// it can throw as well. The trace is then given up and Summary is tried.
	env->CallVoidMethod(thrown, print, printer);
	if(Threw(env))
		return std::nullopt;
	jmethodID flush = env->GetMethodID(printerClass, "flush", "()V");
	if(Threw(env) || !flush)
		return std::nullopt;
	env->CallVoidMethod(printer, flush);
	if(Threw(env))
		return std::nullopt;
	jmethodID toString = env->GetMethodID(writerClass, "toString", "()Ljava/lang/String;");
	if(Threw(env) || !toString)
		return std::nullopt;
	jobject text = env->CallObjectMethod(writer, toString);
	if(Threw(env))
		return std::nullopt;
	return Text(env, text);
}

// Throwable.toString: the class name and the message.
std::optional<std::string> Summary(JNIEnv *env, jthrowable thrown)
{
	jclass throwableClass = env->FindClass("java/lang/Throwable");
	if(Threw(env) || !throwableClass)
		return std::nullopt;
	jmethodID toString = env->GetMethodID(throwableClass, "toString", "()Ljava/lang/String;");
	if(Threw(env) || !toString)
		return std::nullopt;
	jobject text = env->CallObjectMethod(thrown, toString);
	if(Threw(env))
		return std::nullopt;
	return Text(env, text);
}
} // namespace

std::optional<std::string> TakeJavaException(JNIEnv *env)
{
	if(!env->ExceptionCheck())
		return std::nullopt;
	// Take the exception and clear it first: almost no JNI call is allowed while one is pending.
	LocalRef<jthrowable> thrown(env, env->ExceptionOccurred());
	// The throwable has to be fetched before this, since clearing drops the VM's hold on it.
	env->ExceptionClear();
	if(!thrown)
		return std::string("a Java exception that could not be read");
	// Pushed only after the clear, and declared after `thrown`, so it is popped first and `thrown`
	// is deleted in the frame it belongs to. StackTrace makes up to six local references and
	// Summary two, which fit in 16.
	LocalFrame frame(env, 16);
	if(!frame.Ok())
		return std::string("a Java exception (no memory left to describe it)");
	std::optional<std::string> text = StackTrace(env, thrown.Get());
	if(!text)
		text = Summary(env, thrown.Get());
	if(!text)
		return std::string("a Java exception that could not be described");
	// A printed trace ends in a line break, which would leave a gap in a log line. The loop
	// handles "\r\n" as well and stops on an empty text.
	while(!text->empty() && (text->back() == '\n' || text->back() == '\r'))
		text->pop_back();
	return text;
}

} // namespace jni
