/*
 * Fills the result arrays with the geometry of Moon and Earth at 12:00 on 48 dates of 2025. For
 * each date the Moon's position and rotation are found once and shared by the surface points,
 * which add their own offset and lighting angles. Epochs run outermost here although the arrays
 * are point-major, so the point loops write through the index helpers. The kernels must be loaded
 * before the first time string is converted.
 */
#include "sweep.h"

#include <SpiceUsr.h>

#include <cstdio>

#include "data/surface_points.h"

namespace {

constexpr const char* kernel_list = "lunar_furnsh.txt";

// Everything one epoch shares between its points.
struct EpochGeometry {
    SpiceDouble epoch;
    SpiceDouble moon_position[3];  // Moon from Earth, J2000, geometric
    SpiceDouble lunar_rotation[3][3];  // MOON_ME to J2000
};

void sweep_point(int point, int epoch_index, const EpochGeometry& geometry, ResultArrays& results) {
    const SpiceDouble latitude = rpd_c() * latitude_table[point];
    const SpiceDouble longitude = rpd_c() * longitude_table[point];
    const SpiceDouble radius = lunar_radius_km + height_table[point];

    SpiceDouble body_fixed_position[3];
    latrec_c(radius, longitude, latitude, body_fixed_position);
    SpiceDouble rotated_offset[3];
    // The offset is in MOON_ME axes and the Moon's position in J2000, so it has to be rotated
    // before the two can be added.
    mxv_c(geometry.lunar_rotation, body_fixed_position, rotated_offset);
    SpiceDouble earth_centred_position[3];
    vadd_c(geometry.moon_position, rotated_offset, earth_centred_position);
    for (int component = 0; component < 3; ++component)
        results.earth_centred_positions[position_index(results, point, epoch_index, component)] =
            earth_centred_position[component];

    SpiceDouble target_epoch, observer_to_point[3], phase_angle, solar_incidence_angle, emission_angle;
    // Takes the unrotated point, since the frame named is MOON_ME. CN+S allows for light time and
    // stellar aberration, while the position stored above is geometric.
    ilumin_c("Ellipsoid", "MOON", geometry.epoch, "MOON_ME", "CN+S", "EARTH", body_fixed_position,
             &target_epoch, observer_to_point, &phase_angle, &solar_incidence_angle, &emission_angle);
    results.solar_incidence_angles[angle_index(results, point, epoch_index)] = solar_incidence_angle * dpr_c();
    results.emission_angles[angle_index(results, point, epoch_index)] = emission_angle * dpr_c();
}

void sweep_epoch(int month, int day, int epoch_index, ResultArrays& results) {
    char time_string[32];
    std::snprintf(time_string, sizeof time_string, "%d/%d/2025 12:00:0.0", month, day);

    EpochGeometry geometry;
    str2et_c(time_string, &geometry.epoch);

    SpiceDouble light_time;
    spkpos_c("MOON", geometry.epoch, "J2000", "NONE", "EARTH", geometry.moon_position, &light_time);
    SpiceDouble earth_from_moon[3];
    // Observed from the Moon's centre, so the right ascension and declination below are those of
    // Earth.
    spkpos_c("EARTH", geometry.epoch, "J2000", "NONE", "MOON", earth_from_moon, &light_time);

    SpiceDouble range, right_ascension, declination;
    recrad_c(earth_from_moon, &range, &right_ascension, &declination);
    results.right_ascensions[static_cast<std::size_t>(epoch_index)] = right_ascension * dpr_c();
    results.declinations[static_cast<std::size_t>(epoch_index)] = declination * dpr_c();

    pxform_c("MOON_ME", "J2000", geometry.epoch, geometry.lunar_rotation);

    for (int point = 0; point < point_count; ++point) sweep_point(point, epoch_index, geometry, results);
}

}  // namespace

ResultArrays make_sweep_results() { return make_result_arrays(point_count, epoch_count); }

void sweep(ResultArrays& results) {
    furnsh_c(kernel_list);
    int epoch_index = 0;
    for (int month = 1; month <= 12; ++month) {
        // Four days a month give indices 0 to 47, matching epoch_count: 14 February is 4 * 1 + 1 =
        // 5.
        for (int day = 7; day <= 28; day += 7) {
            sweep_epoch(month, day, epoch_index, results);
            ++epoch_index;
        }
    }
}
