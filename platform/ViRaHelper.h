// The host's advertisements: the rewarded video and the banner.
#pragma once

class ViRaHelper {
public:
    // Asks the host to show a rewarded video; returns at once, the reward comes later through the
    // host's callback (VideoReward).
    static void showVideo();
    // Asks the host to remove its banner advertisement.
    static void hideBanner();
};
