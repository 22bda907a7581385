// Test helper: a game run in a fresh data folder, the store read back from store.json, checks.
package com.talvo.test;

import com.talvo.game.LantiloNative;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Comparator;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

final class GameRun implements AutoCloseable {
    // Splash (1 s) and its cross-fade (0.5 s) to the main menu, with room to spare.
    static final int FRAMES_TO_MAIN_MENU = 180;

    private final Path dataDir;
    private int failures = 0;

    // Starts the game headless; initialStore (JSON text) is written first when not null.
    GameRun(String resDir, String initialStore) throws IOException {
        dataDir = Files.createTempDirectory("lantilo-java-host");
        if (initialStore != null) Files.writeString(dataDir.resolve("store.json"), initialStore);
        if (!LantiloNative.start(dataDir.toString(), resDir, 640, 960)) {
            System.out.println("FAILED: the game starts");
            System.exit(1);
        }
    }

    void step(int frames) {
        LantiloNative.step(frames);
    }

    // The stored value of a key as JSON text ("TW" with quotes, 6, true), or null when absent.
    String stored(String key) throws IOException {
        Path file = dataDir.resolve("store.json");
        if (!Files.exists(file)) return null;
        String text = Files.readString(file);
        Matcher m = Pattern.compile("\"" + Pattern.quote(key) + "\"\\s*:\\s*(\"[^\"]*\"|-?\\d+|true|false)")
                .matcher(text);
        return m.find() ? m.group(1) : null;
    }

    void checkStored(String key, String expected) throws IOException {
        String actual = stored(key);
        check(expected.equals(actual), key + " is " + expected + " (found " + actual + ")");
    }

    void check(boolean ok, String what) {
        System.out.println((ok ? "ok: " : "FAILED: ") + what);
        if (!ok) failures++;
    }

    int failures() {
        return failures;
    }

    @Override
    public void close() throws IOException {
        LantiloNative.stop();
        try (Stream<Path> files = Files.walk(dataDir)) {
            files.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        }
    }
}
