package org.wishlink.engine;

/** Stand-in for the engine's Android player class: it publishes the running activity. */
public class WishlinkPlayer {
	public static android.app.Activity currentActivity;
}
