// Shared set-up of the simulator tests: the engine readied as the simulator readies it.
#include "tests/tools_sim/sim_test_helpers.h"

#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Store.h"
#include "tools/sim/SimEngine.h"

namespace simtest {

void SimFixture::SetUp() {
    sim::SimEngine::prepare(sim::SimEngine::resourceDir());
    engine::Store::shared().resetInMemory();
}

void SimFixture::TearDown() {
    engine::Director::shared().reset();
    engine::Store::shared().resetInMemory();
    engine::setLogSink(nullptr);
}

}  // namespace simtest
