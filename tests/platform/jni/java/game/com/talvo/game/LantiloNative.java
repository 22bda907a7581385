// The game library's native entry points, as a phone app's Java side declares them.
package com.talvo.game;

public final class LantiloNative {
    static {
        System.loadLibrary("lantilo");
    }

    // timeServiceUrl: base address of the time service, or null when the host has none.
    public static native boolean start(String dataDir, String resDir, int width, int height,
            String timeServiceUrl);

    public static native void step(int frames);

    public static native void touch(int phase, float x, float y);

    public static native void stop();

    public static native void pause();

    public static native void resume();

    private LantiloNative() {}
}
