package android.os;

import java.util.Arrays;
import org.wishlink.test.Journal;

/**
 * Stand-in for Android's VibrationEffect (API level 26). The factories check
 * their arguments as Android documents it and throw IllegalArgumentException
 * where Android does; every call is written to the journal.
 */
public class VibrationEffect {
	public static final int DEFAULT_AMPLITUDE = -1;

	private final String description;

	private VibrationEffect(String description) {
		this.description = description;
	}

	public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
		Journal.add("VibrationEffect.createOneShot(long " + milliseconds + ", int " + amplitude + ")");
		if (milliseconds <= 0)
			throw new IllegalArgumentException("one-shot length must be positive: " + milliseconds);
		if ((amplitude < 1 || amplitude > 255) && amplitude != DEFAULT_AMPLITUDE)
			throw new IllegalArgumentException("amplitude must be 1 to 255 or DEFAULT_AMPLITUDE: " + amplitude);
		return new VibrationEffect("OneShot(" + milliseconds + " ms, amplitude " + amplitude + ")");
	}

	public static VibrationEffect createWaveform(long[] timings, int[] amplitudes, int repeat) {
		Journal.add("VibrationEffect.createWaveform(long[] " + Arrays.toString(timings) + ", int[] "
				+ Arrays.toString(amplitudes) + ", int " + repeat + ")");
		if (timings.length != amplitudes.length)
			throw new IllegalArgumentException("timings and amplitudes differ in length");
		for (int a : amplitudes)
			if (a < 0 || a > 255)
				throw new IllegalArgumentException("amplitude out of range: " + a);
		check(timings, repeat);
		return new VibrationEffect("Waveform(" + Arrays.toString(timings) + ", " + Arrays.toString(amplitudes)
				+ ", repeat " + repeat + ")");
	}

	public static VibrationEffect createWaveform(long[] timings, int repeat) {
		Journal.add("VibrationEffect.createWaveform(long[] " + Arrays.toString(timings) + ", int " + repeat + ")");
		check(timings, repeat);
		return new VibrationEffect("Waveform(" + Arrays.toString(timings) + ", repeat " + repeat + ")");
	}

	private static void check(long[] timings, int repeat) {
		long total = 0;
		for (long t : timings) {
			if (t < 0)
				throw new IllegalArgumentException("negative timing: " + t);
			total += t;
		}
		if (total == 0)
			throw new IllegalArgumentException("a waveform must last longer than 0 ms");
		if (repeat < -1 || repeat >= timings.length)
			throw new IllegalArgumentException("repeat index out of range: " + repeat);
	}

	@Override
	public String toString() {
		return description;
	}
}
