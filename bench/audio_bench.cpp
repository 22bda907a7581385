// What the sound costs: a second of the menu's music mixed with effects playing at once (pitched
// and panned as the board's are), the music decoded from its file as it plays. The CPU is the
// whole process's, per second of sound.
#include <benchmark/benchmark.h>

#include "engine/backend/MixerAudio.h"
#include "engine/core/Resources.h"

namespace {

using engine::MixerAudio;

void BM_SecondOfMusicAndEffects(benchmark::State& state) {
    engine::Resources::shared().setSearchPaths({LANTILO_SOURCE_RES_DIR});
    std::unique_ptr<MixerAudio> audio = MixerAudio::inMemory();
    audio->playMusic("Music/bgMain.mp3", true);
    const int effects = int(state.range(0));
    for (int i = 0; i < effects; ++i) {
        audio->playEffect(i % 2 ? "Music/clear.mp3" : "Music/landing.mp3", true,
                          1.f + 0.1f * float(i % 8), float(i % 5) / 2.f - 1.f, 0.8f);
    }
    for (auto _ : state) benchmark::DoNotOptimize(audio->render(MixerAudio::kRate));
    state.counters["voices"] = effects;
}
BENCHMARK(BM_SecondOfMusicAndEffects)
    ->Arg(0)
    ->Arg(4)
    ->Arg(MixerAudio::kEffectVoices)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
