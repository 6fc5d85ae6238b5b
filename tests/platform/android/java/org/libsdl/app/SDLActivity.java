package org.libsdl.app;

/** Stand-in for SDL2's activity, for compiling our player against it on the desktop. */
public class SDLActivity extends android.app.Activity {
	protected void onCreate(android.os.Bundle savedInstanceState) {}

	protected void onDestroy() {}

	protected String[] getLibraries() {
		return new String[] {"SDL2", "main"};
	}
}
