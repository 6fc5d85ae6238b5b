package org.wishlink.test;

import java.lang.ref.WeakReference;
import java.util.Arrays;

/** Calls for testing the JNI layer itself: every argument kind, results of every kind, exceptions, and collection. */
public class Echo {
	public static Echo first = new Echo("first");
	public static Echo none;
	public static int count;
	private static WeakReference<Object> watched;

	private final String tag;

	public Echo(String tag) {
		this.tag = tag;
	}

	public static String describe(int i, long j, int[] ints, long[] longs, String text, Object object) {
		return "int " + i + ", long " + j + ", int[] " + Arrays.toString(ints) + ", long[] " + Arrays.toString(longs)
				+ ", String " + text + ", Object " + object;
	}

	public static Echo make(String tag) {
		return new Echo(tag);
	}

	public static Object nothing() {
		return null;
	}

	public static void fail(String message) {
		throw new IllegalStateException(message, new RuntimeException("the cause"));
	}

	public String tag() {
		return tag;
	}

	public int length() {
		return tag.length();
	}

	public long twice(long value) {
		return 2 * value;
	}

	public boolean is(String other) {
		return tag.equals(other);
	}

	public String join(Echo other) {
		return tag + "+" + other.tag;
	}

	@Override
	public String toString() {
		return "Echo(" + tag + ")";
	}

	/** Keeps a weak reference only; collected() says whether nothing else holds the object any more. */
	public static void watch(Object object) {
		watched = new WeakReference<>(object);
	}

	public static boolean collected() {
		for (int i = 0; i < 20 && watched.get() != null; ++i) {
			System.gc();
			try {
				Thread.sleep(10);
			} catch (InterruptedException e) {
				Thread.currentThread().interrupt();
			}
		}
		return watched.get() == null;
	}
}
