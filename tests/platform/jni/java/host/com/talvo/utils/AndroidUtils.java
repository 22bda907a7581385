// Test host: the device region the game asks for, set by the test.
package com.talvo.utils;

public final class AndroidUtils {
    public static int region = 0;
    public static int regionCalls = 0;

    public static int getRegionNum() {
        regionCalls++;
        return region;
    }

    // A host method that fails, to check that the game clears the pending exception.
    public static int failingRegion() {
        regionCalls++;
        throw new IllegalStateException("host failure");
    }

    private AndroidUtils() {}
}
