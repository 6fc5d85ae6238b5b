package android.os;

/** Stand-in for Android's saved-state bundle: only the type. */
public class Bundle {}
