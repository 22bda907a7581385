// The host's reward callback: posts the pending video code and lets the running screen consume it.
#include "platform/VideoReward.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "platform/GameKeys.h"

void VideoReward::deliver() {
    engine::logInfo("获得奖励！");
    auto& store = engine::Store::shared();
    store.setInt(keys::ON_ENTER_CODE, store.getInt(keys::ON_ENTER_CODE_VIDEO_CALL, keys::CODE_NONE));
    store.flush();
    engine::Director::shared().resendEnterFinished();
}

#if __has_include(<jni.h>)
#include <jni.h>

#include <exception>

// The host calls this once for each video watched to its reward, on the engine's thread.
// No C++ exception may cross into the Java VM.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_utils_ViRaUtils_giveVideoReward(JNIEnv*, jclass) {
    try {
        VideoReward::deliver();
    } catch (const std::exception& e) {
        engine::logError("video reward failed: %s", e.what());
    }
}
#endif
