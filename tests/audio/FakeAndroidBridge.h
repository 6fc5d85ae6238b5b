// A stand-in for the Android runtime in game tests: it answers the bridge
// calls AndroidTaptic makes and writes every call, with its signature and
// arguments, to a journal that tests compare with what Android must receive.
#pragma once

#include "engine/android/AndroidArg.h"
#include "engine/android/AndroidBridge.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// Objects are told apart by name alone, and each successful call hands out the name the next one
// tests for: Player leads to Activity, Activity to Vibrator. Every bridge call writes its journal
// line before any failure is decided, so failed calls appear there too.
class FakeAndroidBridge : public eng::AndroidBridge {
public:
	// A named fake Java object (or class).
	class Object : public eng::AndroidObject {
	public:
		explicit Object(std::string name) : name(std::move(name)) {}
		std::string name;
	};

	// What the fake Android side looks like.
	bool playerClassFails = false;
	// A missing activity or vibrator is a successful call that returns a null handle, whereas the
	// failing player class and the missing effect class come back as Failure.
	bool activityMissing = false;
	bool vibratorMissing = false;
	bool effectClassMissing = false;
	// "Class.method" entries that fail as if they threw a Java exception.
	std::set<std::string> throwing;

	std::vector<std::string> journal;
	// Only the calls that reach the vibrator (vibrate and cancel).
	std::vector<std::string> VibratorCalls() const
	{
		// Searching backwards from position 0 can only match at the start, so this is a prefix
		// test. The dot keeps out lines such as those starting with "VibrationEffect.".
		std::vector<std::string> out;
		for(const std::string &line : journal)
			if(line.rfind("Vibrator.", 0) == 0)
				out.push_back(line);
		return out;
	}

	eng::AndroidResult<eng::AndroidHandle> PlayerClass() override
	{
		journal.push_back("PlayerClass");
		if(playerClassFails)
			return eng::AndroidResult<eng::AndroidHandle>::Failure("java.lang.ClassNotFoundException: Player");
		return Make("Player");
	}

	eng::AndroidResult<eng::AndroidHandle> FindClass(const std::string &javaName) override
	{
		journal.push_back("FindClass " + javaName);
		// The full Java name is journaled, but the object gets the short name, which is what later
		// lines and the entries in throwing use.
		if(javaName == "android.os.VibrationEffect" && !effectClassMissing)
			return Make("VibrationEffect");
		return eng::AndroidResult<eng::AndroidHandle>::Failure("java.lang.NoClassDefFoundError: " + javaName);
	}

	eng::AndroidResult<eng::AndroidHandle> GetStaticObjectField(const eng::AndroidHandle &javaClass,
		const std::string &name, const std::string &type) override
	{
		journal.push_back(NameOf(javaClass) + "." + name + " " + type);
		if(NameOf(javaClass) == "Player" && name == "currentActivity" && !activityMissing)
			return Make("Activity");
		return eng::AndroidHandle{};
	}

	eng::AndroidResult<void> CallVoid(const eng::AndroidHandle &object, const std::string &method,
		const std::string &signature, const std::vector<eng::AndroidArg> &args) override
	{
		const std::string call = Record(object, method, signature, args);
		// The key leaves out the signature, so an entry such as "Vibrator.vibrate" makes every
		// overload of that method fail.
		if(throwing.count(NameOf(object) + "." + method))
			return eng::AndroidResult<void>::Failure("java.lang.IllegalStateException: " + call);
		return {};
	}

	eng::AndroidResult<eng::AndroidHandle> CallObject(const eng::AndroidHandle &object, const std::string &method,
		const std::string &signature, const std::vector<eng::AndroidArg> &args) override
	{
		const std::string call = Record(object, method, signature, args);
		if(throwing.count(NameOf(object) + "." + method))
			return eng::AndroidResult<eng::AndroidHandle>::Failure("java.lang.IllegalStateException: " + call);
		// The requested service is not checked here; it can be read from the arguments in the
		// journal.
		if(NameOf(object) == "Activity" && method == "getSystemService" && !vibratorMissing)
			return Make("Vibrator");
		return eng::AndroidHandle{};
	}

	eng::AndroidResult<eng::AndroidHandle> CallStaticObject(const eng::AndroidHandle &javaClass,
		const std::string &method, const std::string &signature, const std::vector<eng::AndroidArg> &args) override
	{
		const std::string call = Record(javaClass, method, signature, args);
		if(throwing.count(NameOf(javaClass) + "." + method))
			return eng::AndroidResult<eng::AndroidHandle>::Failure("java.lang.IllegalArgumentException: " + call);
		// The running number makes each result distinct, so a later line shows which object was
		// passed on. It is shared by all methods and does not advance on a failed call: the first
		// success ends in "#1", the next in "#2".
		return Make(method + "#" + std::to_string(++effects));
	}

private:
	static std::string NameOf(const eng::AndroidHandle &handle)
	{
		// The cast yields null for an empty handle and for an object of another class, and both
		// are written as "null".
		auto *o = dynamic_cast<const Object *>(handle.get());
		return o ? o->name : "null";
	}
	static eng::AndroidHandle Make(const std::string &name) { return std::make_shared<Object>(name); }
	// Builds the one line format tests compare against. A method cancel with signature "()V" and
	// no arguments on the vibrator gives "Vibrator.cancel ()V ()".
	std::string Record(const eng::AndroidHandle &target, const std::string &method, const std::string &signature,
		const std::vector<eng::AndroidArg> &args)
	{
		std::string line = NameOf(target) + "." + method + " " + signature + " (";
		for(size_t i = 0; i < args.size(); ++i)
		{
			line += i ? ", " : "";
			// Object arguments are written by their fake name, so the text stays the same from run
			// to run; other kinds describe themselves.
			line += args[i].GetKind() == eng::AndroidArg::Kind::Object ? NameOf(args[i].Handle()) : args[i].Describe();
		}
		line += ")";
		journal.push_back(line);
		return line;
	}

	int effects = 0;
};
