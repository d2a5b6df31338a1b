// Writes src/data/surface_points.cpp, the program's surface-point table, to standard output.
//
// Longitudes and latitudes follow the polar pattern: ray k at k * pi/16 from +longitude towards
// +latitude, step n at rho(n) = rhomax * 0.015^((31 - n)/31) degrees, rhomax = 1/340 rad; each
// coordinate is rounded to 12 significant digits.
//
// Heights are one value per 1/128-degree height cell. Thirteen cells carry the surveyed heights below;
// every other cell takes a smooth synthetic terrain (a gentle tilted swell with a shallow crater by the
// deepest survey point and a low rise by the highest), rounded to single precision and shifted as a
// whole so that the mean over all points comes out at the surveyed mean. Fully deterministic: see
// tools/README.md for how to rerun it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int rays = 32;
constexpr int steps = 32;
constexpr int points = rays * steps;

double round_to_12_digits(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", value);
    return std::strtod(text, nullptr);
}

struct Point {
    double longitude;
    double latitude;
};

std::vector<Point> polar_pattern() {
    const double rho_max = (180.0 / M_PI) / 340.0;
    std::vector<Point> pattern(points);
    for (int k = 0; k < rays; ++k) {
        const double theta = k * M_PI / 16.0;
        for (int n = 0; n < steps; ++n) {
            const double rho = rho_max * std::pow(0.015, (31 - n) / 31.0);
            pattern[32 * k + n] = {round_to_12_digits(rho * std::cos(theta)),
                                   round_to_12_digits(rho * std::sin(theta))};
        }
    }
    return pattern;
}

using Cell = std::pair<int, int>;  // column, row

// Axis rays hold rounding residues in place of an exact 0; those count as 0.
Cell cell_of(int point, const Point& at) {
    const int ray = point / 32;
    const double longitude = (ray == 8 || ray == 24) ? 0.0 : at.longitude;
    const double latitude = ray == 16 ? 0.0 : at.latitude;
    return {static_cast<int>(std::floor(128.0 * longitude)), static_cast<int>(std::floor(128.0 * latitude))};
}

// Surveyed heights (km), by a point of the cell they hold for.
const std::map<int, double> surveyed = {
    {0, -0.723654925823},   {9, -0.73012149334},    {31, -0.730421125889},  {63, -0.790489494801},
    {287, -0.722832322121}, {512, -0.71919220686},  {543, -0.714836061001}, {544, -0.717235088348},
    {768, -0.719230175018}, {797, -1.09380793571},  {799, -0.77656686306},  {987, -0.692016065121},
    {1023, -0.731259286404},
};
constexpr int lowest_point = 797;
constexpr int highest_point = 987;
constexpr double surveyed_mean = -0.72569;

double bump(double x, double y, double cx, double cy, double width) {
    const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return std::exp(-d2 / (2.0 * width * width));
}

// Terrain at the centre of a cell, in km, before the overall shift.
double terrain(const Cell& cell) {
    const double x = cell.first + 0.5;
    const double y = cell.second + 0.5;
    const double swell = 0.012 * std::sin(0.13 * x + 0.4) * std::cos(0.11 * y - 0.3) - 0.0004 * y + 0.0002 * x;
    const double crater = -0.22 * bump(x, y, 0.5, -16.5, 2.2);
    const double rise = 0.022 * bump(x, y, 11.5, -4.5, 2.5);
    return -0.726 + swell + crater + rise;
}

double float_rendered(float value) { return round_to_12_digits(static_cast<double>(value)); }

[[noreturn]] void give_up(const char* why) {
    std::fprintf(stderr, "generate_surface_points: %s\n", why);
    std::exit(1);
}

std::vector<double> height_table(const std::vector<Point>& pattern) {
    std::map<Cell, std::vector<int>> members;
    for (int p = 0; p < points; ++p) members[cell_of(p, pattern[p])].push_back(p);

    std::map<Cell, double> fixed;
    for (const auto& [p, height] : surveyed) fixed[cell_of(p, pattern[p])] = height;

    // Shift the free cells together so the point mean lands on the surveyed mean.
    double fixed_sum = 0.0, free_sum = 0.0;
    int free_points = 0;
    for (const auto& [cell, in_cell] : members) {
        const auto size = static_cast<double>(in_cell.size());
        if (fixed.count(cell)) {
            fixed_sum += fixed[cell] * size;
        } else {
            free_sum += terrain(cell) * size;
            free_points += static_cast<int>(in_cell.size());
        }
    }
    const double shift = (surveyed_mean * points - fixed_sum - free_sum) / free_points;

    const double lowest = surveyed.at(lowest_point);
    const double highest = surveyed.at(highest_point);
    std::set<double> taken;
    for (const auto& [cell, height] : fixed) taken.insert(height);

    std::map<Cell, double> cell_height = fixed;
    for (const auto& [cell, in_cell] : members) {
        if (fixed.count(cell)) continue;
        float value = static_cast<float>(terrain(cell) + shift);
        while (taken.count(float_rendered(value))) value = std::nextafter(value, 0.0f);
        const double height = float_rendered(value);
        if (!(height > lowest && height < highest)) give_up("terrain leaves the surveyed bounds");
        taken.insert(height);
        cell_height[cell] = height;
    }

    std::vector<double> heights(points);
    for (int p = 0; p < points; ++p) heights[p] = cell_height[cell_of(p, pattern[p])];
    return heights;
}

void print_array(const char* name, const std::vector<double>& values, const char* unit) {
    std::printf("\nconst double %s[point_count] = {  // %s\n", name, unit);
    for (int k = 0; k < rays; ++k) {
        std::printf("    // ray %d\n", k);
        for (int n = 0; n < steps; n += 4) {
            std::printf("   ");
            for (int i = n; i < n + 4; ++i) std::printf(" %.12g,", values[32 * k + i]);
            std::printf("\n");
        }
    }
    std::printf("};\n");
}

}  // namespace

int main() {
    const auto pattern = polar_pattern();
    std::vector<double> longitudes, latitudes;
    for (const auto& point : pattern) {
        longitudes.push_back(point.longitude);
        latitudes.push_back(point.latitude);
    }
    const auto heights = height_table(pattern);

    std::printf("// Generated by tools/generate_surface_points.cpp (see tools/README.md); do not edit by hand.\n");
    std::printf("#include \"data/surface_points.h\"\n");
    print_array("longitude_table", longitudes, "degrees");
    print_array("latitude_table", latitudes, "degrees");
    print_array("height_table", heights, "km");
    return 0;
}
