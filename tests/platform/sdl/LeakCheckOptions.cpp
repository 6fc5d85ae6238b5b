// The window tests run without the leak check at exit, built into the test
// program so that it holds however ctest starts it (the asan preset's
// ASAN_OPTIONS turn the leak check on, and this leak-check flag is not one
// that variable sets).
//
// Loading the GL driver brings in enough libraries with thread-local storage
// that glibc grows the main thread's table of them, and the sanitizer's walk
// over that table at exit can read a stale entry: its tracer then takes a
// segfault ("Tracer caught signal 11", a "DTLS" range of nonsense before it)
// and fails a test that passed. Whether it does depends on how the process
// was laid out, not on the test. Leaving thread-local storage unscanned
// instead reports every block the driver's threads hold, so the check is off
// here; everything else the address sanitizer checks stays on, and the
// engine's and the game's tests keep the leak check for the code they share
// with these.
extern "C" const char *__lsan_default_options()
{
	return "leak_check_at_exit=0";
}
