package org.wishlink.test;

import java.util.ArrayList;
import java.util.List;

/** What the stand-in Android classes were asked, in order; the tests read and clear it. */
public final class Journal {
	private static final List<String> lines = new ArrayList<>();

	private Journal() {
	}

	public static void add(String line) {
		lines.add(line);
	}

	/** Every line since the last take, one per line, and clears them. */
	public static String take() {
		String out = String.join("\n", lines);
		lines.clear();
		return out;
	}
}
