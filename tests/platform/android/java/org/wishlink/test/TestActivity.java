package org.wishlink.test;

import android.app.Activity;
import org.wishlink.engine.WishlinkPlayer;

/** An activity whose vibrator service is a RecordingVibrator, or missing. */
public class TestActivity extends Activity {
	private final Object vibrator;

	private TestActivity(Object vibrator) {
		this.vibrator = vibrator;
	}

	@Override
	public Object getSystemService(String name) {
		Journal.add("Activity.getSystemService(String " + name + ")");
		return "vibrator".equals(name) ? vibrator : null;
	}

	/**
	 * Publishes a fresh activity as the player's current one, with a recording
	 * vibrator (withVibrator 1) or none (0), and clears the journal.
	 */
	public static void install(int withVibrator) {
		WishlinkPlayer.currentActivity = new TestActivity(withVibrator != 0 ? new RecordingVibrator() : null);
		RecordingVibrator.failWith = null;
		Journal.take();
	}

	/** No current activity at all. */
	public static void uninstall() {
		WishlinkPlayer.currentActivity = null;
		Journal.take();
	}
}
