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

namespace {

void deliverLogged() {
    try {
        VideoReward::deliver();
    } catch (const std::exception& e) {
        engine::logError("video reward failed: %s", e.what());
    }
}

}  // namespace

// The host calls this once for each video watched to its reward, on whatever thread its ad network
// reports on: the reward is posted to the engine's thread and delivered at the start of its next
// step. No C++ exception may cross into the Java VM.
extern "C" JNIEXPORT void JNICALL Java_com_talvo_utils_ViRaUtils_giveVideoReward(JNIEnv*, jclass) {
    try {
        engine::Director::shared().post(deliverLogged);
    } catch (const std::exception& e) {
        engine::logError("video reward failed: %s", e.what());
    }
}
#endif
