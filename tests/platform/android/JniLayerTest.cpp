// The JNI layer against a real JVM: arguments and results of every kind,
// the checks made before Java is called, Java exceptions turned into
// failures, and reference hygiene as -Xcheck:jni sees it.
#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/android/JavaVm.h"
#include "platform/android/JniAndroidBridge.h"
#include "platform/android/Jvm.h"
#include "platform/android/LocalFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

using eng::AndroidArg;
using jni::JavaClass;
using jni::JavaObject;

// Takes int, long, int[], long[], String and Object, in this order, and returns a String. Every
// argument list passed with it must match it position by position.
const char *const DescribeSignature = "(IJ[I[JLjava/lang/String;Ljava/lang/Object;)Ljava/lang/String;";

// Every test starts the VM (once per process) and ends with nothing printed by
// it: no -Xcheck:jni warning about an unchecked exception or a local reference
// left behind.
class JniLayer : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(jvmtest::Start()) << jvmtest::TakeMessages();
		// Empties the buffer that all tests of the process share, so TearDown sees only what this
		// test caused.
		jvmtest::TakeMessages();
		eng::AndroidResult<JavaClass> found = JavaClass::Find("org.wishlink.test.Echo");
		ASSERT_TRUE(found) << found.Error();
		echo = found.Value();
	}
	void TearDown() override { EXPECT_EQ(jvmtest::TakeMessages(), ""); }

	// Builds an Echo through its static factory. A failure is recorded here and gives a null
	// object, on which later calls fail with a reason instead of reaching Java.
	JavaObject Make(const std::string &tag) const
	{
		auto made =
			echo.CallStaticObject("make", "(Ljava/lang/String;)Lorg/wishlink/test/Echo;", {AndroidArg::String(tag)});
		EXPECT_TRUE(made) << made.Error();
		return made ? made.Value() : JavaObject();
	}

	JavaClass echo;
};

TEST_F(JniLayer, EveryArgumentKindArrivesAsJavaReadsIt)
{
	const JavaObject first = echo.GetStaticObjectField("first", "Lorg/wishlink/test/Echo;").Value();
	// The values catch narrowing on the way. -9000000000 doesn't fit in 32 bits, and
	// 9007199254740993 is 2^53 + 1, which a double would round to an even neighbour. The text
	// holds a two-byte and a three-byte UTF-8 character.
	auto full = echo.CallStaticString("describe", DescribeSignature,
		{AndroidArg::Int(-7), AndroidArg::Long(-9000000000), AndroidArg::IntArray({1, -2, 255}),
			AndroidArg::LongArray({0, 20, 9007199254740993}), AndroidArg::String("h\xC3\xA9llo \xE2\x9C\x93"),
			AndroidArg::Object(first.Handle())});
	ASSERT_TRUE(full) << full.Error();
	EXPECT_EQ(full.Value(),
		"int -7, long -9000000000, int[] [1, -2, 255], long[] [0, 20, 9007199254740993], "
		"String h\xC3\xA9llo \xE2\x9C\x93, Object Echo(first)");

	// Empty arrays and an empty text must arrive as empty Java objects, while a null handle must
	// arrive as null. The empty text shows as nothing between "String " and the comma.
	auto empty = echo.CallStaticString("describe", DescribeSignature,
		{AndroidArg::Int(0), AndroidArg::Long(0), AndroidArg::IntArray({}), AndroidArg::LongArray({}),
			AndroidArg::String(""), AndroidArg::Object(nullptr)});
	ASSERT_TRUE(empty) << empty.Error();
	EXPECT_EQ(empty.Value(), "int 0, long 0, int[] [], long[] [], String , Object null");
}

TEST_F(JniLayer, ResultsOfEveryKindComeBack)
{
	const JavaObject abc = Make("abc");
	ASSERT_FALSE(abc.IsNull());
	EXPECT_EQ(abc.CallString("tag", "()Ljava/lang/String;").Value(), "abc");
	EXPECT_EQ(abc.CallInt("length", "()I").Value(), 3);
	// 2^40 doesn't fit in 32 bits, so both the argument and the doubled result must travel as full
	// longs.
	EXPECT_EQ(abc.CallLong("twice", "(J)J", {AndroidArg::Long(1L << 40)}).Value(), 1L << 41);
	EXPECT_TRUE(abc.CallBool("is", "(Ljava/lang/String;)Z", {AndroidArg::String("abc")}).Value());
	EXPECT_FALSE(abc.CallBool("is", "(Ljava/lang/String;)Z", {AndroidArg::String("abd")}).Value());
	const JavaObject other = Make("xyz");
	EXPECT_EQ(abc.CallString("join", "(Lorg/wishlink/test/Echo;)Ljava/lang/String;",
					 {AndroidArg::Object(other.Handle())})
				  .Value(),
		"abc+xyz");
	// A Java null is a successful result that holds a null object. Only a thrown exception or a
	// refused call counts as a failure.
	auto nothing = echo.CallStaticObject("nothing", "()Ljava/lang/Object;");
	ASSERT_TRUE(nothing) << nothing.Error();
	EXPECT_TRUE(nothing.Value().IsNull());
}

TEST_F(JniLayer, StaticObjectFieldsAreReadAndOtherFieldsRefused)
{
	auto first = echo.GetStaticObjectField("first", "Lorg/wishlink/test/Echo;");
	ASSERT_TRUE(first) << first.Error();
	EXPECT_EQ(first.Value().CallString("tag", "()Ljava/lang/String;").Value(), "first");
	// A static field that holds null follows the same rule: the read succeeds and the object is
	// null.
	auto none = echo.GetStaticObjectField("none", "Lorg/wishlink/test/Echo;");
	ASSERT_TRUE(none) << none.Error();
	EXPECT_TRUE(none.Value().IsNull());

	// The type "I" is refused with the layer's own message. The missing field below is different:
	// there the lookup goes to Java, and its NoSuchFieldError becomes the text of the failure.
	auto primitive = echo.GetStaticObjectField("count", "I");
	ASSERT_FALSE(primitive);
	EXPECT_NE(primitive.Error().find("not an object type"), std::string::npos) << primitive.Error();
	auto missing = echo.GetStaticObjectField("nowhere", "Ljava/lang/Object;");
	ASSERT_FALSE(missing);
	EXPECT_NE(missing.Error().find("java.lang.NoSuchFieldError: nowhere"), std::string::npos) << missing.Error();
}

// A call that must fail before (or instead of) reaching Java, and the text it fails with.
struct Refused {
	// Also becomes the test's name through the generator at the end of the list, so it must be
	// unique and made of letters and digits.
	const char *name;
	// Gets the Echo class and a fresh Echo tagged "abc". The result is always void, so calls of
	// every result type fit in one table.
	std::function<eng::AndroidResult<void>(const JavaClass &echo, const JavaObject &abc)> call;
	// Only a part of the error that must appear somewhere in it, not the whole text.
	const char *message;
};

void PrintTo(const Refused &c, std::ostream *os)
{
	*os << c.name;
}

// Makes any typed result a void result carrying only its failure.
template <class T>
eng::AndroidResult<void> Status(const eng::AndroidResult<T> &r)
{
	// The value is dropped and the error text is passed on unchanged, so the table can search it.
	return r ? eng::AndroidResult<void>() : eng::AndroidResult<void>::Failure(r.Error());
}

class RefusedCall : public JniLayer, public ::testing::WithParamInterface<Refused> {};

TEST_P(RefusedCall, FailsWithAReasonAndLeavesTheVmClean)
{
	const JavaObject abc = Make("abc");
	eng::AndroidResult<void> result = GetParam().call(echo, abc);
	ASSERT_FALSE(result);
	EXPECT_NE(result.Error().find(GetParam().message), std::string::npos) << result.Error();
	// The VM is usable at once: no exception was left pending.
	EXPECT_EQ(abc.CallInt("length", "()I").Value(), 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedCall,
	::testing::Values(Refused{"LongForInt",
						  [](const JavaClass &e, const JavaObject &) {
							  // Kinds must match exactly. The long 1 would fit in an int, yet it
							  // isn't converted. The position in the message counts from 1.
							  return Status(e.CallStaticString("describe", DescribeSignature,
								  {AndroidArg::Long(1), AndroidArg::Long(0), AndroidArg::IntArray({}),
									  AndroidArg::LongArray({}), AndroidArg::String(""), AndroidArg::Object(nullptr)}));
						  },
						  "argument 1 is long, the signature wants I"},
		Refused{"StringForLongArray",
			[](const JavaClass &e, const JavaObject &) {
				// The first three arguments fit, so the error must name the fourth, which shows
				// that each position is checked against its own type.
				return Status(e.CallStaticString("describe", DescribeSignature,
					{AndroidArg::Int(1), AndroidArg::Long(0), AndroidArg::IntArray({}), AndroidArg::String("x"),
						AndroidArg::String(""), AndroidArg::Object(nullptr)}));
			},
			"argument 4 is String, the signature wants [J"},
		Refused{"TooFewArguments",
			[](const JavaClass &e, const JavaObject &) {
				// The counts are compared before a call is made, since JNI itself would read the
				// missing five arguments from memory that was never filled.
				return Status(e.CallStaticString("describe", DescribeSignature, {AndroidArg::Int(1)}));
			},
			"1 arguments for 6 parameters"},
		Refused{"ObjectOfTheWrongClass",
			[](const JavaClass &, const JavaObject &abc) {
				// A String is an object, so its kind fits the parameter. The check has to go on to
				// the class named in the signature, because JNI doesn't make that check for the
				// caller.
				return Status(abc.CallString("join", "(Lorg/wishlink/test/Echo;)Ljava/lang/String;",
					{AndroidArg::String("not an echo")}));
			},
			"argument 1 is not an instance of org/wishlink/test/Echo"},
		Refused{"ResultOfTheWrongKind",
			[](const JavaClass &, const JavaObject &abc) { return Status(abc.CallInt("tag", "()Ljava/lang/String;")); },
			"the call expects an int result"},
		Refused{"MalformedSignature",
			[](const JavaClass &, const JavaObject &abc) { return Status(abc.CallLong("twice", "(J")); },
			"not a method signature"},
		Refused{"NullTarget",
			[](const JavaClass &, const JavaObject &) { return JavaObject().CallVoid("cancel", "()V"); },
			"called on a null object"},
		Refused{"NoSuchMethod", [](const JavaClass &, const JavaObject &abc) { return abc.CallVoid("vanish", "()V"); },
			"java.lang.NoSuchMethodError: vanish"},
		Refused{"MissingClass",
			[](const JavaClass &, const JavaObject &) { return Status(JavaClass::Find("org.wishlink.test.Missing")); },
			"java.lang.NoClassDefFoundError: org/wishlink/test/Missing"},
		Refused{"StaticCallOnAnObject",
			[](const JavaClass &, const JavaObject &abc) {
				// The bridge takes a bare handle for the target, so an instance can be passed
				// where a class is needed. JNI would treat that object as a class, so it has to be
				// refused first.
				jni::JniAndroidBridge bridge;
				return Status(bridge.CallStaticObject(abc.Handle(), "make",
					"(Ljava/lang/String;)Lorg/wishlink/test/Echo;", {AndroidArg::String("x")}));
			},
			"the object is not a class"},
		Refused{"ThrowingStaticInitialiser",
			[](const JavaClass &, const JavaObject &) {
				// The initialiser may run during the lookup or at the first static call. Both
				// paths are accepted, as long as the error reaches the caller as a failure.
				auto broken = JavaClass::Find("org.wishlink.test.BrokenInit");
				if(!broken)
					return Status(broken);
				return Status(broken.Value().CallStaticInt("value", "()I"));
			},
			"java.lang.ExceptionInInitializerError"}),
	[](const ::testing::TestParamInfo<Refused> &info) { return std::string(info.param.name); });

TEST_F(JniLayer, JavaExceptionBecomesAFailureWithItsStackTraceAndIsCleared)
{
	auto failed = echo.CallStaticVoid("fail", "(Ljava/lang/String;)V", {AndroidArg::String("boom")});
	ASSERT_FALSE(failed);
	const std::string &text = failed.Error();
	// The text opens with the method and its signature, then the exception class and its message.
	// The stack trace and the cause come after that.
	EXPECT_EQ(text.rfind("fail(Ljava/lang/String;)V threw java.lang.IllegalStateException: boom", 0), 0u) << text;
	EXPECT_NE(text.find("at org.wishlink.test.Echo.fail(Echo.java:"), std::string::npos) << text;
	EXPECT_NE(text.find("Caused by: java.lang.RuntimeException: the cause"), std::string::npos) << text;
	// JNI allows very few calls while an exception is pending, so this ordinary call shows that
	// the exception was cleared.
	EXPECT_EQ(Make("after").CallString("tag", "()Ljava/lang/String;").Value(), "after");
}

TEST_F(JniLayer, ManyCallsAndFailuresLeaveNoLocalReferenceBehind)
{
	const JavaObject first = echo.GetStaticObjectField("first", "Lorg/wishlink/test/Echo;").Value();
	// Each round takes successful and failing paths alike, since an early return on failure is
	// where a local reference is easily left behind. One leaked reference per round would add up
	// to 300, far beyond the 16 that JNI guarantees.
	for(int i = 0; i < 300; ++i)
	{
		// Leaves scope at the end of each round, so its reference is made and released 300 times.
		const JavaObject made = Make(std::to_string(i));
		ASSERT_TRUE(echo.CallStaticString("describe", DescribeSignature,
			{AndroidArg::Int(i), AndroidArg::Long(i), AndroidArg::IntArray({i}), AndroidArg::LongArray({i}),
				AndroidArg::String("s"), AndroidArg::Object(made.Handle())}));
		ASSERT_TRUE(echo.GetStaticObjectField("first", "Lorg/wishlink/test/Echo;"));
		ASSERT_TRUE(made.CallString("join", "(Lorg/wishlink/test/Echo;)Ljava/lang/String;",
			{AndroidArg::Object(first.Handle())}));
		// Three kinds of failure in a row: an exception from the Java method, a method that
		// doesn't exist and a class that doesn't exist.
		ASSERT_FALSE(echo.CallStaticVoid("fail", "(Ljava/lang/String;)V", {AndroidArg::String("x")}));
		ASSERT_FALSE(made.CallVoid("vanish", "()V"));
		ASSERT_FALSE(JavaClass::Find("org.wishlink.test.Missing"));
	}
	// TearDown: the VM printed no warning.
}

// The two faults -Xcheck:jni must report, made on purpose with raw JNI, so the
// clean-VM checks of the other tests are known to be able to fail.
TEST_F(JniLayer, CheckedVmReportsLeakedReferencesAndUncheckedExceptions)
{
	JNIEnv *env = jni::JavaVm::Env();
	ASSERT_NE(env, nullptr);
	{
		// Well past the frame's room (the VM allows some slack on top of the 16 asked for).
		jni::LocalFrame frame(env, 16);
		ASSERT_TRUE(frame.Ok());
		// The returned references are ignored on purpose. They stay in the frame until it is
		// popped, and 100 of them exceed its room.
		for(int i = 0; i < 100; ++i)
			env->NewStringUTF("leak");
		env->FindClass("java/lang/String");
	}
	// Taking the messages also removes them, so the second half starts from an empty buffer.
	EXPECT_NE(jvmtest::TakeMessages().find("JNI local refs"), std::string::npos);

	jmethodID fail = env->GetStaticMethodID(echo.Get(), "fail", "(Ljava/lang/String;)V");
	ASSERT_NE(fail, nullptr);
	{
		// This frame also holds the string made for the call and the class reference, so the
		// second fault causes no leak of its own.
		jni::LocalFrame frame(env, 4);
		env->CallStaticVoidMethod(echo.Get(), fail, env->NewStringUTF("unchecked"));
		env->GetObjectClass(echo.Get()); // with the exception still pending
		// Must come before the block ends: a pending exception would spoil the calls that follow.
		env->ExceptionClear();
	}
	// Taking the warning here also keeps TearDown, which demands an empty buffer, from failing.
	EXPECT_NE(jvmtest::TakeMessages().find("JNI call made with exception pending"), std::string::npos);
}

TEST_F(JniLayer, LastHandleCopyReleasesTheGlobalReference)
{
	const char *const watch = "(Ljava/lang/Object;)V";
	JavaObject kept = Make("kept");
	// The control case: while a handle is held the object must not be reported as collected.
	ASSERT_TRUE(echo.CallStaticVoid("watch", watch, {AndroidArg::Object(kept.Handle())}));
	EXPECT_FALSE(echo.CallStaticBool("collected", "()Z").Value());

	JavaObject copy = Make("dropped");
	ASSERT_TRUE(echo.CallStaticVoid("watch", watch, {AndroidArg::Object(copy.Handle())}));
	{
		// Shares the reference with the first handle. Clearing that one leaves one holder, so the
		// object must survive.
		JavaObject second = copy;
		copy = JavaObject();
		EXPECT_FALSE(echo.CallStaticBool("collected", "()Z").Value());
	}
	// The last holder has left scope, so the global reference is gone. The first object is still
	// held, so a true answer can only concern the one watched last.
	EXPECT_TRUE(echo.CallStaticBool("collected", "()Z").Value());
}

} // namespace
