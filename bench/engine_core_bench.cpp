// Engine core costs: a frame with many running actions and timers, an effect made from its layout
// (the store: store_bench).
#include <benchmark/benchmark.h>

#include "engine/core/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layout.h"
#include "engine/core/Resources.h"

using namespace engine;

namespace {

// A running scene of `nodes` nodes with two endless actions each.
ScenePtr sceneWithActions(int nodes) {
    auto& director = Director::shared();
    director.reset();
    auto scene = Scene::create();
    director.runWithScene(scene);
    int calls = 0;
    for (int i = 0; i < nodes; ++i) {
        auto n = Node::create();
        scene->addChild(n, i % 7);
        auto move = act::moveBy(0.5f + 0.01f * (i % 13), {30.f, -12.f});
        n->runAction(act::repeatForever(act::sequence({move, move->reverse()})));
        n->runAction(act::repeatForever(act::spawn(
            {act::easeQuarticOut(act::scaleTo(0.3f, 1.2f)),
             act::sequence({act::wait(0.25f), act::call([&calls] { ++calls; })})})));
    }
    return scene;
}

void BM_FrameWith1000ActionsOn500Nodes(benchmark::State& state) {
    auto scene = sceneWithActions(500);
    for (auto _ : state) Director::shared().step(1.0 / 60.0);
    state.counters["actions"] = 1000;
    state.SetLabel("cost per frame");
    Director::shared().reset();
}
BENCHMARK(BM_FrameWith1000ActionsOn500Nodes)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTimersRearming(benchmark::State& state) {
    auto& director = Director::shared();
    director.reset();
    auto scene = Scene::create();
    director.runWithScene(scene);
    std::vector<NodePtr> nodes;
    for (int i = 0; i < 500; ++i) {
        auto n = Node::create();
        scene->addChild(n);
        nodes.push_back(n);
    }
    std::function<void(Node*)> arm = [&arm](Node* n) {
        n->scheduleOnce([&arm, n] { arm(n); }, 0.1f, "tick");
    };
    for (auto& n : nodes) arm(n.get());
    for (auto _ : state) director.step(1.0 / 60.0);
    director.reset();
}
BENCHMARK(BM_FrameWithTimersRearming)->Unit(benchmark::kMicrosecond);

}  // namespace

// One pop effect as a clear makes it, five to a clear: its node tree and its timeline from the
// layout file (parsed once, then cached).
void BM_EffectFromItsLayout(benchmark::State& state) {
    Resources::shared().setSearchPaths({LANTILO_SOURCE_RES_DIR});
    const std::string file = "mahjongclear_Animation/mahjongclear_Animation.csb";
    Layout::preload(file);
    for (auto _ : state) {
        NodePtr effect = Layout::load(file);
        TimelinePtr timeline = Layout::loadTimeline(file);
        benchmark::DoNotOptimize(effect);
        benchmark::DoNotOptimize(timeline);
    }
}
BENCHMARK(BM_EffectFromItsLayout)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
