// A Java host with the network on gives the game the time service's address at start: the daily
// bonus asks the real service, shows day one, and the claim pays 2 stars.
package com.talvo.test;

import com.talvo.utils.AdrUtils;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;

public final class NetworkTimeTest {
    static final long SERVICE_TIME = 1766600000L;  // 2025-12-24 18:13 UTC
    static final int MAX_WAIT_FRAMES = 2000;

    // args: the asset folder, the time service program.
    public static void main(String[] args) throws Exception {
        Process service = new ProcessBuilder(args[1], "--port", "0", "--fixed", Long.toString(SERVICE_TIME))
                .redirectError(ProcessBuilder.Redirect.INHERIT)
                .start();
        int failures;
        try {
            BufferedReader out = new BufferedReader(
                    new InputStreamReader(service.getInputStream(), StandardCharsets.UTF_8));
            String first = out.readLine();
            if (first == null || !first.startsWith("listening on ")) {
                System.out.println("FAILED: the time service starts (" + first + ")");
                System.exit(1);
            }
            String url = first.substring("listening on ".length()).trim();
            AdrUtils.networkEnabled = true;
            try (GameRun run = new GameRun(args[0], null, url)) {
                run.step(GameRun.FRAMES_TO_MAIN_MENU);
                // The answer comes on the HTTP client's thread; the frames carry it to the game.
                for (int i = 0; i < MAX_WAIT_FRAMES && run.stored("LAYERDAILYBONUS_NETTIME") == null; i++) {
                    run.step(1);
                    Thread.sleep(2);
                }
                run.checkStored("LAYERDAILYBONUS_NETTIME", Long.toString(SERVICE_TIME));
                run.checkStored("LAYERDAILYBONUS_IS_GOT_TODAY", "false");
                run.tapLayoutNode("LayerDailyBonus/EN/LayerDailyBonus.csb", "btnGet");
                run.checkStored("STAR_NUM", "2");
                run.checkStored("LAYERDAILYBONUS_GOT_DAY", "1");
                failures = run.failures();
            }
        } finally {
            service.destroy();
            service.waitFor();
        }
        System.exit(failures == 0 ? 0 : 1);
    }

    private NetworkTimeTest() {}
}
