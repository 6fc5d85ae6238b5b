package org.wishlink.test;

/** A class whose static initialiser throws: its first use fails with ExceptionInInitializerError. */
public class BrokenInit {
	static int value = compute();

	private static int compute() {
		throw new IllegalStateException("cannot initialise");
	}

	public static int value() {
		return value;
	}
}
