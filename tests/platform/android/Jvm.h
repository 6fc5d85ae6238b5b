// The test JVM: Debian's JDK started once per test process (JNI allows one
// VM per process) with the stand-in Android classes on its class path and
// -Xcheck:jni, and handed to the bridge's JavaVm. Everything the VM prints
// (among it the -Xcheck:jni warnings about unchecked exceptions and
// overflowing local references) is captured, so a test can assert that its
// calls left the VM nothing to complain about.
#pragma once

#include <string>

namespace jvmtest {

// Starts the VM on first use; false (with the reason in Messages) when it cannot start.
bool Start();
// What the VM printed since the last call, and forgets it.
std::string TakeMessages();

} // namespace jvmtest
