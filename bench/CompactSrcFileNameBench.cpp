// The compact source path is taken for every log line and every raised failure.

#include "MACC_Exception.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CompactSrcFileName_Marker(benchmark::State& state)
{
    const char* path = "/home/builder/src/pellion/Corvane/Implementation/Source/IPCServer.cpp";
    for (auto _ : state) {
        benchmark::DoNotOptimize(path);
        benchmark::DoNotOptimize(MACC_GetCompactSrcFileName(path));
    }
}
BENCHMARK(BM_CompactSrcFileName_Marker);

// No marker: both searches run to the end, then the path is walked back.
void BM_CompactSrcFileName_NoMarker(benchmark::State& state)
{
    const char* path = "/home/builder/src/pellion/tools/some/deeper/folder/Logger.cpp";
    for (auto _ : state) {
        benchmark::DoNotOptimize(path);
        benchmark::DoNotOptimize(MACC_GetCompactSrcFileName(path));
    }
}
BENCHMARK(BM_CompactSrcFileName_NoMarker);

} // namespace
