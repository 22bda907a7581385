// A Java host without the com.talvo.utils classes: the game runs in English, with no network, and
// does not crash.
package com.talvo.test;

public final class NoHostMethodsTest {
    public static void main(String[] args) throws Exception {
        int failures;
        try (GameRun run = new GameRun(args[0], null)) {
            run.step(GameRun.FRAMES_TO_MAIN_MENU);
            run.checkStored("languageStr", "\"EN\"");
            run.checkStored("LANGUAGE_INT", "0");
            run.checkStored("ON_ENTER_CODE", "0");
            run.check(run.stored("LAYERDAILYBONUS_NETTIME") == null, "no network time was stored");
            run.step(60);
            failures = run.failures();
        }
        System.exit(failures == 0 ? 0 : 1);
    }

    private NoHostMethodsTest() {}
}
