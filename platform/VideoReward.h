// What happens when the host reports a watched video: the pending video code is posted and the
// running screen consumes it at once.
#pragma once

class VideoReward {
public:
    // Logs "获得奖励！", copies "ON_ENTER_CODE_VIDEO_CALL" (default 0) into "ON_ENTER_CODE",
    // flushes, and sends the running scene its "finished entering" notification again. Runs on
    // the engine's thread.
    static void deliver();
};
