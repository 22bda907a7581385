// The phone library does not start on a data folder that another copy of the game holds (it would
// overwrite that copy's progress), and starts there once that copy has ended.
package com.talvo.test;

import com.talvo.game.LantiloNative;
import java.nio.file.Files;
import java.nio.file.Path;

public final class FolderTakenTest {
    public static void main(String[] args) throws Exception {
        final String resDir = args[0], game = args[1];
        final Path dataDir = Files.createTempDirectory("lantilo-folder-taken-");
        final Path script = Files.createTempFile("lantilo-folder-taken-", ".script");
        Files.writeString(script, "wait 86400\n");
        final Process holder = new ProcessBuilder(game, "--headless", "--data-dir", dataDir.toString(),
                "--script", script.toString())
                .redirectErrorStream(true).redirectOutput(ProcessBuilder.Redirect.DISCARD).start();
        // The program takes the folder before it writes its first store. (It goes on writing it, so
        // whether the refused start left the store alone is the C++ folder lock test's to check.)
        final Path store = dataDir.resolve("store.json");
        for (int i = 0; i < 6000 && !Files.exists(store) && holder.isAlive(); ++i) Thread.sleep(10);

        int failures = 0;
        if (LantiloNative.start(dataDir.toString(), resDir, GameRun.VIEW_WIDTH, GameRun.VIEW_HEIGHT, null)) {
            System.out.println("FAILED: the library started on a folder another copy holds");
            LantiloNative.stop();
            failures++;
        } else {
            System.out.println("ok: the library refused the folder another copy holds");
        }
        holder.destroyForcibly().waitFor();
        if (LantiloNative.start(dataDir.toString(), resDir, GameRun.VIEW_WIDTH, GameRun.VIEW_HEIGHT, null)) {
            System.out.println("ok: the library starts once the other copy is gone");
            LantiloNative.stop();
        } else {
            System.out.println("FAILED: the library does not start on the freed folder");
            failures++;
        }
        Files.delete(script);
        try (java.util.stream.Stream<Path> files = Files.walk(dataDir)) {
            files.sorted(java.util.Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
        }
        System.exit(failures == 0 ? 0 : 1);
    }

    private FolderTakenTest() {}
}
