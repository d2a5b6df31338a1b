// What the sweep computes and the result files hold, point-major: point outer, epoch next, x y z inner.
#pragma once

#include <cstddef>
#include <vector>

struct ResultArrays {
    int point_count = 0;
    int epoch_count = 0;
    std::vector<double> earth_centred_positions;  // km, J2000, [point][epoch][component]
    std::vector<double> right_ascensions;         // degrees, [epoch]
    std::vector<double> declinations;             // degrees, [epoch]
    std::vector<double> solar_incidence_angles;   // degrees, [point][epoch]
    std::vector<double> emission_angles;          // degrees, [point][epoch]
};

inline ResultArrays make_result_arrays(int point_count, int epoch_count) {
    const auto per_point = static_cast<std::size_t>(point_count) * static_cast<std::size_t>(epoch_count);
    return {point_count,
            epoch_count,
            std::vector<double>(3 * per_point),
            std::vector<double>(static_cast<std::size_t>(epoch_count)),
            std::vector<double>(static_cast<std::size_t>(epoch_count)),
            std::vector<double>(per_point),
            std::vector<double>(per_point)};
}

inline std::size_t angle_index(const ResultArrays& results, int point, int epoch) {
    return static_cast<std::size_t>(point) * static_cast<std::size_t>(results.epoch_count) +
           static_cast<std::size_t>(epoch);
}

inline std::size_t position_index(const ResultArrays& results, int point, int epoch, int component) {
    return 3 * angle_index(results, point, epoch) + static_cast<std::size_t>(component);
}
