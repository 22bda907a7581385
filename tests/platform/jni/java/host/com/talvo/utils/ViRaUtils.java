// Test host: records the advertisement calls; giveVideoReward is the game's reward callback.
package com.talvo.utils;

public final class ViRaUtils {
    public static int showVideoCalls = 0;
    public static int hideBannerCalls = 0;

    public static void showVideo() {
        showVideoCalls++;
    }

    public static void hideBanner() {
        hideBannerCalls++;
    }

    public static native void giveVideoReward();

    private ViRaUtils() {}
}
