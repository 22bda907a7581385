// What a window pays to keep a picture at the size it is drawn at: decoding it and reducing it
// to those pixels (each averaged over the picture's pixels it covers), on a decoder thread; the
// felt and a tile, from the picture itself at 640 x 960 and from its twin at twice the density in
// a window just over one pixel a unit. In process CPU time.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "engine/backend/PictureDecoder.h"

namespace {

const std::string kRes = LANTILO_SOURCE_RES_DIR;

void decode(benchmark::State& state, const std::string& path, float scale) {
    SDL_Init(0);
    for (auto _ : state) {
        engine::PictureDecoder::Result r = engine::PictureDecoder::decode(path, scale);
        benchmark::DoNotOptimize(r.surface);
        SDL_FreeSurface(r.surface);
    }
}

// 640 x 960: 0.72 pixels a unit.
void BM_FeltAt640x960(benchmark::State& s) {
    decode(s, kRes + "/Public/bg_felt.png", 960.f / 1334.f);
}
void BM_FeltAsItIs(benchmark::State& s) { decode(s, kRes + "/Public/bg_felt.png", 1.f); }
void BM_TileAt640x960(benchmark::State& s) {
    decode(s, kRes + "/SceneGame/mj0.png", 960.f / 1334.f);
}
BENCHMARK(BM_FeltAt640x960)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeltAsItIs)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileAt640x960)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

#ifdef LANTILO_DOUBLE_DENSITY_DIR
// 1200 x 1400: 1.05 pixels a unit, from the twins at 0.52 of their size.
const std::string k2x = LANTILO_DOUBLE_DENSITY_DIR;
void BM_FeltTwinAt1200x1400(benchmark::State& s) { decode(s, k2x + "/Public/bg_felt.png", 0.525f); }
void BM_TileTwinAt1200x1400(benchmark::State& s) { decode(s, k2x + "/SceneGame/mj0.png", 0.525f); }
BENCHMARK(BM_FeltTwinAt1200x1400)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TileTwinAt1200x1400)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
