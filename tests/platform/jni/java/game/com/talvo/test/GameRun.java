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
    static final int VIEW_WIDTH = 640, VIEW_HEIGHT = 960;
    static final float DESIGN_WIDTH = 750f, DESIGN_HEIGHT = 1334f;
    // The stage opening: its labels slide across and the tiles drop in, with room to spare.
    static final int FRAMES_TO_BOARD = 300;
    // Board cells are 70 x 88 units; the ten columns are centred, row 0's centre 166.75 units up.
    static final float CELL_WIDTH = 70f, CELL_HEIGHT = 88f, ROW0_CENTRE = 166.75f;

    private final String resDir;
    private final Path dataDir;
    private int failures = 0;

    // Starts the game headless, without a time service; initialStore (JSON text) is written first
    // when not null.
    GameRun(String resDir, String initialStore) throws IOException {
        this(resDir, initialStore, null);
    }

    // The data folder's name holds a character outside the Basic Multilingual Plane, which Java's
    // modified UTF-8 would turn into another folder: start-up's store must land in this one.
    GameRun(String resDir, String initialStore, String timeServiceUrl) throws IOException {
        this.resDir = resDir;
        dataDir = Files.createTempDirectory("lantilo-java-host-\uD83D\uDE00-");
        if (initialStore != null) Files.writeString(dataDir.resolve("store.json"), initialStore);
        if (!LantiloNative.start(dataDir.toString(), resDir, VIEW_WIDTH, VIEW_HEIGHT, timeServiceUrl)) {
            System.out.println("FAILED: the game starts");
            System.exit(1);
        }
        waitForTheStore();
        check(Files.exists(dataDir.resolve("store.json")), "the store is in the data folder " + dataDir);
    }

    void step(int frames) {
        LantiloNative.step(frames);
    }

    // Taps the node of that name where its layout file places it (a direct child of the layout's
    // root, which the screens centre in the visible width), as a finger on the host's view would.
    void tapLayoutNode(String layout, String name) throws IOException {
        float[] point = layoutNodeInView(layout, name);
        LantiloNative.touch(0, point[0], point[1]);
        step(1);
        LantiloNative.touch(2, point[0], point[1]);
        step(1);
    }

    // Where the node of that name appears on the host's view, in view pixels from the top left.
    float[] layoutNodeInView(String layout, String name) throws IOException {
        String text = Files.readString(Path.of(resDir, layout));
        Matcher named = Pattern.compile("\"name\"\\s*:\\s*\"" + Pattern.quote(name) + "\"").matcher(text);
        check(named.find(), layout + " has " + name);
        Matcher position = Pattern.compile("\"position\"\\s*:\\s*\\[\\s*(-?[\\d.]+)\\s*,\\s*(-?[\\d.]+)")
                .matcher(text);
        check(position.find(named.end()), name + " has a position");
        return designToView(Float.parseFloat(position.group(1)) + (visibleDesignWidth() - DESIGN_WIDTH) / 2,
                Float.parseFloat(position.group(2)));
    }

    // The centre of a board cell (row 0 at the bottom) in view pixels from the top left.
    static float[] cellInView(int row, int column) {
        return designToView(visibleDesignWidth() / 2 + (column - 4.5f) * CELL_WIDTH,
                ROW0_CENTRE + row * CELL_HEIGHT);
    }

    static float visibleDesignWidth() {
        return VIEW_WIDTH * DESIGN_HEIGHT / VIEW_HEIGHT;
    }

    static float[] designToView(float x, float y) {
        float scale = VIEW_HEIGHT / DESIGN_HEIGHT;
        return new float[] {x * scale, VIEW_HEIGHT - y * scale};
    }

    // The game writes the store on a thread of its own; going to the background (carried out at the
    // next step, which then runs no frame) waits for it.
    private void waitForTheStore() {
        LantiloNative.pause();
        LantiloNative.step(1);
        LantiloNative.resume();
    }

    // The stored value of a key as JSON text ("TW" with quotes, 6, true), or null when absent.
    String stored(String key) throws IOException {
        waitForTheStore();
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
