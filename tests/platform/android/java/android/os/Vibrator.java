package android.os;

/** Stand-in for Android's vibrator service: the calls and argument shapes of the real class. */
public abstract class Vibrator {
	public abstract void vibrate(long milliseconds);

	/** Android plays timings (pause, vibration, pause, ...) once for repeat -1, else loops from index repeat. */
	public abstract void vibrate(long[] pattern, int repeat);

	public abstract void vibrate(VibrationEffect effect);

	public abstract void cancel();
}
