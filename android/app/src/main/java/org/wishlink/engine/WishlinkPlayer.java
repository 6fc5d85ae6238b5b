package org.wishlink.engine;

import android.app.Activity;
import android.os.Bundle;

import org.libsdl.app.SDLActivity;

/**
 * The game's activity: SDL2's activity, which loads the native library and
 * runs its main on its own thread, plus the one thing the native side asks
 * of Java: the running activity, published in {@link #currentActivity} for
 * the vibrator bridge (it calls getSystemService("vibrator") on it).
 */
public class WishlinkPlayer extends SDLActivity {
	/** The running activity while it exists; null before onCreate and after onDestroy. */
	public static Activity currentActivity;

	@Override
	protected void onCreate(Bundle savedInstanceState) {
		super.onCreate(savedInstanceState);
		currentActivity = this;
	}

	@Override
	protected void onDestroy() {
		if (currentActivity == this) {
			currentActivity = null;
		}
		super.onDestroy();
	}

	/** The native libraries, loaded in this order: SDL2 and its companions, then the game. */
	@Override
	protected String[] getLibraries() {
		return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "c++_shared", "main"};
	}
}
