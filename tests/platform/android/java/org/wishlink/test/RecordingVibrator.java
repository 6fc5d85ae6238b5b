package org.wishlink.test;

import android.os.VibrationEffect;
import android.os.Vibrator;
import java.util.Arrays;

/** A vibrator that writes every call to the journal; failWith makes the next vibrate calls throw. */
public class RecordingVibrator extends Vibrator {
	public static String failWith;

	/** From now on every vibrate call throws IllegalStateException(message); null ends that. */
	public static void failNextCalls(String message) {
		failWith = message;
	}

	@Override
	public void vibrate(long milliseconds) {
		Journal.add("Vibrator.vibrate(long " + milliseconds + ")");
		maybeFail();
	}

	@Override
	public void vibrate(long[] pattern, int repeat) {
		Journal.add("Vibrator.vibrate(long[] " + Arrays.toString(pattern) + ", int " + repeat + ")");
		if (repeat >= pattern.length)
			throw new ArrayIndexOutOfBoundsException(repeat);
		maybeFail();
	}

	@Override
	public void vibrate(VibrationEffect effect) {
		Journal.add("Vibrator.vibrate(VibrationEffect " + effect + ")");
		maybeFail();
	}

	@Override
	public void cancel() {
		Journal.add("Vibrator.cancel()");
	}

	private static void maybeFail() {
		if (failWith != null)
			throw new IllegalStateException(failWith);
	}
}
