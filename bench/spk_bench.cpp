// Segment lookups and Chebyshev evaluation as the sweep's calls make them.
#include <benchmark/benchmark.h>

#include "bench_kernels.h"
#include "pck.h"
#include "spk.h"

namespace {

bool ready(benchmark::State& state) {
    if (load_de421_binary_kernels()) return true;
    state.SkipWithError("the shared DE421 kernels are not there");
    return false;
}

// spkpos "NONE" Moon from Earth: two segment states, meeting at the Earth-Moon barycentre.
void BM_GeometricStateMoonFromEarth(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state)
        for (double et : sweep_epochs()) benchmark::DoNotOptimize(toolkit::geometric_state(301, et, 399));
    state.SetItemsProcessed(state.iterations() * 48);
}
BENCHMARK(BM_GeometricStateMoonFromEarth);

void BM_GeometricPositionMoonFromEarth(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state)
        for (double et : sweep_epochs()) benchmark::DoNotOptimize(toolkit::geometric_position(301, et, 399));
    state.SetItemsProcessed(state.iterations() * 48);
}
BENCHMARK(BM_GeometricPositionMoonFromEarth);

// Twenty segment states, the size of one illumination call: ten barycentric Moon states (two links each)
// at light-time-like epochs around one sweep epoch.
void BM_TwentySegmentStates(benchmark::State& state) {
    if (!ready(state)) return;
    std::size_t k = 0;
    for (auto _ : state) {
        const double et = sweep_epochs()[k++ % 48];
        for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(toolkit::barycentric_state(301, et - 1.25 * i));
    }
}
BENCHMARK(BM_TwentySegmentStates);

// The same number of segment positions without velocities.
void BM_TwentySegmentPositions(benchmark::State& state) {
    if (!ready(state)) return;
    std::size_t k = 0;
    for (auto _ : state) {
        const double et = sweep_epochs()[k++ % 48];
        for (int i = 0; i < 10; ++i) benchmark::DoNotOptimize(toolkit::barycentric_position(301, et - 1.25 * i));
    }
}
BENCHMARK(BM_TwentySegmentPositions);

// The lunar frame's Euler angles, rotation and rotation rate at the sweep epochs.
void BM_PckRotationAndRate(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state)
        for (double et : sweep_epochs()) {
            toolkit::EulerAngles e;
            toolkit::pck_euler_angles(31006, et, e);
            benchmark::DoNotOptimize(toolkit::pck_rotation(e));
            benchmark::DoNotOptimize(toolkit::pck_rotation_rate(e));
        }
    state.SetItemsProcessed(state.iterations() * 48);
}
BENCHMARK(BM_PckRotationAndRate);

}  // namespace
