package android.app;

/** Stand-in for Android's activity: only the call the vibrator bridge makes. */
public class Activity {
	/** Android returns the named system service, or null when the device has none. */
	public Object getSystemService(String name) {
		return null;
	}
}
