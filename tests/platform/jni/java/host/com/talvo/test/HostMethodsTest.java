// A Java host with the com.talvo.utils classes: the game asks for the region, the network and the
// banner, and a watched video reaches the main menu through the exported giveVideoReward.
package com.talvo.test;

import com.talvo.utils.AdrUtils;
import com.talvo.utils.AndroidUtils;
import com.talvo.utils.ViRaUtils;
import java.util.Objects;

public final class HostMethodsTest {
    public static void main(String[] args) throws Exception {
        AndroidUtils.region = 2;
        AdrUtils.networkEnabled = false;
        int failures;
        try (GameRun run = new GameRun(args[0], null)) {
            run.step(GameRun.FRAMES_TO_MAIN_MENU);
            run.check(AndroidUtils.regionCalls > 0, "the main menu asked for the region");
            run.check(AdrUtils.networkCalls > 0, "the daily bonus asked for the network");
            run.check(ViRaUtils.hideBannerCalls > 0, "the main menu hid the banner");
            run.checkStored("languageStr", "\"TW\"");
            run.checkStored("LANGUAGE_INT", "2");
            String starsBefore = run.stored("STAR_NUM");
            run.check(starsBefore == null || starsBefore.equals("0"), "no stars before the reward");

            // The video button leaves code 3 for the reward and asks the host for a video.
            run.tapLayoutNode("SceneMain/SceneMain.csb", "btnVideo");
            run.check(ViRaUtils.showVideoCalls == 1, "the video button asked the host for a video");
            run.checkStored("ON_ENTER_CODE_VIDEO_CALL", "3");
            run.check(Objects.equals(run.stored("STAR_NUM"), starsBefore), "no stars until the video is watched");

            ViRaUtils.giveVideoReward();
            run.step(1);
            run.checkStored("STAR_NUM", "6");
            run.checkStored("ON_ENTER_CODE", "0");
            run.checkStored("ON_ENTER_CODE_VIDEO_CALL", "3");

            ViRaUtils.giveVideoReward();
            run.step(1);
            run.checkStored("STAR_NUM", "12");
            failures = run.failures();
        }
        System.exit(failures == 0 ? 0 : 1);
    }

    private HostMethodsTest() {}
}
