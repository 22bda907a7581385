// Test host: the network state the game asks for, set by the test.
package com.talvo.utils;

public final class AdrUtils {
    public static boolean networkEnabled = false;
    public static int networkCalls = 0;

    public static boolean isNetworkEnabled() {
        networkCalls++;
        return networkEnabled;
    }

    private AdrUtils() {}
}
