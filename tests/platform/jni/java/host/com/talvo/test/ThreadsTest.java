// Every entry point called from a second Java thread, thousands of times, while the main thread
// steps the game: the calls that drive the engine are refused, touches, pauses, resumes and
// rewards reach the engine's thread, and not one reward is lost or paid twice.
package com.talvo.test;

import com.talvo.game.LantiloNative;
import com.talvo.utils.ViRaUtils;
import java.util.Objects;
import java.util.Random;

public final class ThreadsTest {
    static final int REFUSED_ROUNDS = 2000;
    static final int REWARDS = 2000;
    static final int TOUCHES_PER_REWARD = 2;
    // Fewer frames than the splash lasts: a step from the other thread that got through would
    // bring the main menu, which writes the language.
    static final int MAIN_FRAMES_BEFORE_MENU = 30;
    static final int PLAYER_TAPS = 3000;

    // Runs body on a new thread and waits for it.
    static void onOtherThread(Runnable body) throws InterruptedException {
        Thread thread = new Thread(body);
        thread.start();
        thread.join();
    }

    public static void main(String[] args) throws Exception {
        int failures;
        try (GameRun run = new GameRun(args[0], null)) {
            // start, step and stop belong to the thread that started the game.
            int[] extraStarts = {0};
            Thread driver = new Thread(() -> {
                for (int i = 0; i < REFUSED_ROUNDS; i++) {
                    if (LantiloNative.start("/tmp", args[0], 640, 960, null)) extraStarts[0]++;
                    LantiloNative.step(100);
                    LantiloNative.stop();
                }
            });
            driver.start();
            int frames = 0;
            while (driver.isAlive()) {
                if (frames < MAIN_FRAMES_BEFORE_MENU) {
                    run.step(1);
                    frames++;
                }
                Thread.onSpinWait();
            }
            driver.join();
            run.check(extraStarts[0] == 0, "a second start from another thread is refused");
            run.check(run.stored("languageStr") == null, "steps from another thread are refused");
            run.step(GameRun.FRAMES_TO_MAIN_MENU);
            run.checkStored("languageStr", "\"EN\"");

            // A tap from another thread: the video button leaves code 3 and asks for a video.
            float[] video = run.layoutNodeInView("SceneMain/SceneMain.csb", "btnVideo");
            onOtherThread(() -> LantiloNative.touch(0, video[0], video[1]));
            run.step(1);
            onOtherThread(() -> LantiloNative.touch(2, video[0], video[1]));
            run.step(1);
            run.check(ViRaUtils.showVideoCalls == 1, "a touch from another thread pressed the video button");
            run.checkStored("ON_ENTER_CODE_VIDEO_CALL", "3");

            // In the background the game steps nothing, so a reward waits until it comes back.
            onOtherThread(LantiloNative::pause);
            onOtherThread(ViRaUtils::giveVideoReward);
            run.step(60);
            run.check(run.stored("STAR_NUM") == null, "no reward is paid in the background");
            onOtherThread(LantiloNative::resume);
            run.step(1);
            run.checkStored("STAR_NUM", "6");

            // Everything at once: rewards, touches in a corner where nothing is, pauses and resumes,
            // ending in the foreground.
            Thread host = new Thread(() -> {
                for (int i = 0; i < REWARDS; i++) {
                    ViRaUtils.giveVideoReward();
                    for (int t = 0; t < TOUCHES_PER_REWARD; t++) {
                        LantiloNative.touch(0, 2f, 2f);
                        LantiloNative.touch(1, 3f, 3f);
                        LantiloNative.touch(2, 3f, 3f);
                    }
                    LantiloNative.pause();
                    LantiloNative.resume();
                }
            });
            host.start();
            while (host.isAlive()) run.step(1);
            host.join();
            run.step(2);
            run.checkStored("STAR_NUM", Integer.toString(6 * (REWARDS + 1)));
            run.checkStored("ON_ENTER_CODE", "0");
            run.check(ViRaUtils.showVideoCalls == 1, "the corner touches pressed nothing");
            failures = run.failures();
        }
        failures += playFromOtherThread(args[0]);
        System.exit(failures == 0 ? 0 : 1);
    }

    // The game screen, whose tree changes at every clear, fall and effect: another thread double-
    // taps cells at random and sends rewards, pauses and resumes while the main thread steps. The
    // taps play the board; every reward there is dropped.
    static int playFromOtherThread(String resDir) throws Exception {
        try (GameRun run = new GameRun(resDir, null)) {
            run.step(GameRun.FRAMES_TO_MAIN_MENU);
            run.tapLayoutNode("SceneMain/SceneMain.csb", "btnStart");
            run.step(GameRun.FRAMES_TO_BOARD);
            String dealt = run.stored("mahjong");
            run.check(dealt != null, "a new game was dealt");
            Thread player = new Thread(() -> {
                Random random = new Random(7);
                for (int i = 0; i < PLAYER_TAPS; i++) {
                    float[] cell = GameRun.cellInView(random.nextInt(10), random.nextInt(10));
                    for (int tap = 0; tap < 2; tap++) {
                        LantiloNative.touch(0, cell[0], cell[1]);
                        LantiloNative.touch(2, cell[0], cell[1]);
                    }
                    if (i % 4 == 0) {
                        ViRaUtils.giveVideoReward();
                        LantiloNative.pause();
                        LantiloNative.resume();
                    }
                    Thread.yield();
                }
            });
            player.start();
            while (player.isAlive()) run.step(1);
            player.join();
            run.step(2);
            run.check(!Objects.equals(run.stored("mahjong"), dealt), "taps from another thread played the board");
            run.checkStored("ON_ENTER_CODE", "0");
            return run.failures();
        }
    }

    private ThreadsTest() {}
}
