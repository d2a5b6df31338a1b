/*
 * Checks the compiled-in table of surface points, whose longitude, latitude and height arrays are
 * indexed by 32 * ray + step. Longitudes and latitudes are recomputed from a polar pattern and
 * compared bit for bit. Heights have no formula here, so they are checked through listed rows,
 * bounds, number format and the grid of cells 1/128 degree wide, in which points of one cell share
 * one height. cell_of decides that grouping for the height tests and for the comparison with the
 * reference run's point list. The last test runs the generator and compares its output with the
 * committed source.
 */
#include "data/surface_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "shared_data.h"

namespace {

constexpr double radians_per_degree = 0.017453292519943295;

// Gives the double nearest to the value's 12-digit decimal text, the form the table's literals
// have. Recomputed values must pass through here before a bitwise comparison can hold.
double round_to_12_digits(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.12g", value);
    return std::strtod(text, nullptr);
}

// Comparing bit patterns tells +0 from -0, which == treats as equal.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Radii in degrees grow geometrically outwards. Step 31 has exponent 0 and gives rho_max, about
// 0.168517; step 0 has exponent 1 and gives 0.015 * rho_max, about 0.00252775.
double rule_radius(int step) {
    const double rho_max = (180.0 / M_PI) / 340.0;
    return rho_max * std::pow(0.015, (31 - step) / 31.0);
}
double rule_theta(int ray) { return ray * M_PI / 16.0; }

using Cell = std::pair<int, int>;  // column, row

// Cells are 1/128 degree wide, and floor keeps the two sides of zero apart: point 9 has 128 *
// 0.00855572598541 = 1.095, column 1, while a latitude of -0.00252775 gives -0.32, row -1. Zeroing
// the residues matters for ray 24, whose tiny negative longitudes would otherwise floor to column
// -1 instead of 0.
Cell cell_of(int point) {
    const int ray = point / 32;
    const double longitude = (ray == 8 || ray == 24) ? 0.0 : longitude_table[point];  // residues count as 0
    const double latitude = ray == 16 ? 0.0 : latitude_table[point];
    return {static_cast<int>(std::floor(128.0 * longitude)), static_cast<int>(std::floor(128.0 * latitude))};
}

// Points are added in ascending order, so front() of a cell's list is its lowest point number.
std::map<Cell, std::vector<int>> points_by_cell() {
    std::map<Cell, std::vector<int>> cells;
    for (int p = 0; p < point_count; ++p) cells[cell_of(p)].push_back(p);
    return cells;
}

// column and row are the cell after residues count as 0, so for ray 24 they differ from what the
// listed longitude alone would give.
struct ListedRow {
    int point, ray, step;
    double longitude, latitude, height;
    int column, row;
};

// Points 8 and 9 lie on either side of a cell edge, and 797 and 987 hold the lowest and highest
// heights. These rows also select the points expected of the reference run, so a row in a new cell
// changes the 331 counted there.
const ListedRow listed_rows[] = {
    {0, 0, 0, 0.00252775497852, 0, -0.723654925823, 0, 0},
    {8, 0, 8, 0.00747172881925, 0, -0.723654925823, 0, 0},
    {9, 0, 9, 0.00855572598541, 0, -0.73012149334, 1, 0},
    {31, 0, 31, 0.168516998568, 0, -0.730421125889, 21, 0},
    {63, 1, 31, 0.165278991693, 0.0328760355158, -0.790489494801, 21, 4},
    {256, 8, 0, 1.54780352174e-19, 0.00252775497852, -0.723654925823, 0, 0},
    {287, 8, 31, 1.03186901449e-17, 0.168516998568, -0.722832322121, 0, 21},
    {512, 16, 0, -0.00252775497852, 3.09560704347e-19, -0.71919220686, -1, 0},
    {543, 16, 31, -0.168516998568, 2.06373802898e-17, -0.714836061001, -22, 0},
    {544, 17, 0, -0.0024791848754, -0.000493140532737, -0.717235088348, -1, -1},
    {768, 24, 0, -4.64341056521e-19, -0.00252775497852, -0.719230175018, 0, -1},
    {797, 24, 29, -2.36088207318e-17, -0.128520434072, -1.09380793571, 0, -17},
    {799, 24, 31, -3.09560704347e-17, -0.168516998568, -0.77656686306, 0, -22},
    {987, 30, 27, 0.0905557429328, -0.0375094168735, -0.692016065121, 11, -5},
    {1023, 31, 31, 0.165278991693, -0.0328760355158, -0.731259286404, 21, -5},
};

TEST(SurfacePointTable, ListedRows) {
    for (const auto& row : listed_rows) {
        SCOPED_TRACE("point " + std::to_string(row.point));
        EXPECT_EQ(row.point, 32 * row.ray + row.step);
        EXPECT_EQ(bits(longitude_table[row.point]), bits(row.longitude));
        EXPECT_EQ(bits(latitude_table[row.point]), bits(row.latitude));
        EXPECT_EQ(bits(height_table[row.point]), bits(row.height));
        EXPECT_EQ(cell_of(row.point), Cell(row.column, row.row));
    }
}

// The product is rounded once, after the multiplication. Rounding to 12 digits absorbs small
// last-bit differences in pow, cos and sin that would otherwise break a bitwise match.
TEST(SurfacePointTable, CoordinatesFollowThePolarPatternBitForBit) {
    for (int ray = 0; ray < ray_count; ++ray) {
        for (int step = 0; step < steps_per_ray; ++step) {
            const int p = 32 * ray + step;
            const double rho = rule_radius(step);
            EXPECT_EQ(bits(longitude_table[p]), bits(round_to_12_digits(rho * std::cos(rule_theta(ray))))) << p;
            EXPECT_EQ(bits(latitude_table[p]), bits(round_to_12_digits(rho * std::sin(rule_theta(ray))))) << p;
        }
    }
}

// Literal radii pin the table independently of rule_radius, so a mistake made in both the rule and
// the table still shows. Each radius is about 1.145 times the one before.
TEST(SurfacePointTable, Ray0LongitudesAreTheRadii) {
    const double radii[32] = {
        0.00252775497852, 0.0028944812476,  0.0033144121024,  0.00379526645531, 0.00434588307723, 0.00497638306648,
        0.00569835588861, 0.0065250724069,  0.00747172881925, 0.00855572598541, 0.00979698927895, 0.0112183348433,
        0.0128458889842,  0.0147095684073,  0.0168436301291,  0.0192873011683,  0.0220854995926,  0.0252896601759,
        0.0289586798402,  0.0331600002631,  0.0379708475495,  0.0434796517549,  0.049787672352,   0.0570108595213,
        0.0652819854757,  0.0747530849989,  0.0855982500552,  0.0980168298421,  0.112237095105,   0.128520434072,
        0.14716615713,    0.168516998568};
    for (int step = 0; step < 32; ++step) {
        EXPECT_EQ(bits(longitude_table[step]), bits(radii[step])) << step;
        EXPECT_EQ(bits(latitude_table[step]), bits(0.0)) << step;  // +0, not -0
    }
}

TEST(SurfacePointTable, AxisRaysHoldResiduesAndSignedRadii) {
    // residue_table is the coordinate that would be 0 in exact arithmetic; radius_table is the
    // other one, holding the radius with radius_sign.
    struct AxisRay {
        int ray;
        const double* residue_table;
        const double* radius_table;
        double radius_sign, residue_at_step0, residue_at_step31;
    };
    const AxisRay axis_rays[] = {
        {8, longitude_table, latitude_table, +1.0, 1.54780352174e-19, 1.03186901449e-17},
        {16, latitude_table, longitude_table, -1.0, 3.09560704347e-19, 2.06373802898e-17},
        {24, longitude_table, latitude_table, -1.0, -4.64341056521e-19, -3.09560704347e-17},
    };
    for (const auto& axis : axis_rays) {
        SCOPED_TRACE("ray " + std::to_string(axis.ray));
        const int first = 32 * axis.ray;
        EXPECT_EQ(axis.residue_table[first], axis.residue_at_step0);
        EXPECT_EQ(axis.residue_table[first + 31], axis.residue_at_step31);
        for (int step = 0; step < 32; ++step) {
            EXPECT_NE(axis.residue_table[first + step], 0.0);
            // One ray has one cosine or sine, and the radii are positive, so the residue keeps its
            // sign along the whole ray.
            EXPECT_EQ(std::signbit(axis.residue_table[first + step]), std::signbit(axis.residue_at_step0));
            // The largest residue, at ray 24 step 31, is about 3.1e-17.
            EXPECT_LT(std::abs(axis.residue_table[first + step]), 1e-16);
            EXPECT_EQ(axis.radius_table[first + step], axis.radius_sign * longitude_table[step]);
        }
    }
}

// Only sin(0) is exactly 0, which is why ray 0 alone has zero latitudes while the other axis rays
// keep residues. Heights are all negative, so each point lies below lunar_radius_km.
TEST(SurfacePointTable, OnlyZerosAreThePositiveLatitudesOfRay0) {
    for (int p = 0; p < point_count; ++p) {
        const bool ray0 = p < 32;
        EXPECT_NE(longitude_table[p], 0.0) << p;
        EXPECT_EQ(latitude_table[p] == 0.0, ray0) << p;
        if (ray0) EXPECT_FALSE(std::signbit(latitude_table[p])) << p;
        EXPECT_LT(height_table[p], 0.0) << p;
    }
}

TEST(SurfacePointTable, PatternIsMirrorSymmetricAndDiagonalRaysEqualInBoth) {
    for (int ray = 0; ray < 32; ++ray) {
        // Residues do not mirror: at step 0, ray 8 has longitude 1.5e-19 but ray 24 has -4.6e-19.
        if (ray % 8 == 0) continue;  // axis rays hold residues
        // Ray 3 at 33.75 degrees pairs with ray 29 at 326.25.
        const int across_longitude_axis = (32 - ray) % 32;  // latitude flips
        // Ray 3 pairs with ray 13 at 146.25 degrees; the modulo brings 48 - 3 = 45 back to 13.
        const int across_latitude_axis = (48 - ray) % 32;   // longitude flips
        for (int step = 0; step < 32; ++step) {
            const int p = 32 * ray + step;
            EXPECT_EQ(longitude_table[32 * across_longitude_axis + step], longitude_table[p]) << p;
            EXPECT_EQ(latitude_table[32 * across_longitude_axis + step], -latitude_table[p]) << p;
            EXPECT_EQ(longitude_table[32 * across_latitude_axis + step], -longitude_table[p]) << p;
            EXPECT_EQ(latitude_table[32 * across_latitude_axis + step], latitude_table[p]) << p;
            // Rays 4, 12, 20 and 28 are the diagonals, where cosine and sine have the same size.
            if (ray % 8 == 4) EXPECT_EQ(std::abs(longitude_table[p]), std::abs(latitude_table[p])) << p;
        }
    }
}

// The four extremes are the outermost steps of the axis rays: 31, 287, 543 and 799.
TEST(SurfacePointTable, ExtremeCoordinatesAndOutermostRadius) {
    const auto* lon_end = longitude_table + point_count;
    const auto* lat_end = latitude_table + point_count;
    EXPECT_EQ(std::max_element(longitude_table, lon_end) - longitude_table, 31);
    EXPECT_EQ(std::min_element(longitude_table, lon_end) - longitude_table, 543);
    EXPECT_EQ(std::max_element(latitude_table, lat_end) - latitude_table, 287);
    EXPECT_EQ(std::min_element(latitude_table, lat_end) - latitude_table, 799);
    const double outermost = 0.168516998568;
    for (int p = 0; p < point_count; ++p) {
        EXPECT_LE(std::abs(longitude_table[p]), outermost) << p;
        EXPECT_LE(std::abs(latitude_table[p]), outermost) << p;
    }
    EXPECT_EQ(outermost * radians_per_degree, 0.0029411764705901695);
    // The outermost radius is 1/340 radian, up to its rounding to 12 digits. The product exceeds 1
    // by about 6.6e-13, so the bound has little slack.
    EXPECT_LT(std::abs(outermost * radians_per_degree * 340.0 - 1.0), 7e-13);
}

TEST(SurfacePointTable, EveryValueSurvivesTwelveDigitRendering) {
    for (const double* table : {longitude_table, latitude_table, height_table}) {
        for (int p = 0; p < point_count; ++p) {
            ASSERT_TRUE(std::isfinite(table[p])) << p;
            EXPECT_EQ(bits(round_to_12_digits(table[p])), bits(table[p])) << p;
        }
    }
}

// Single-precision values between 0.5 and 1 are about 6e-8 apart, far coarser than 12 digits, so
// the text of a height identifies exactly one float.
TEST(SurfacePointTable, HeightsAreSinglePrecisionValuesRenderedWithTwelveDigits) {
    for (int p = 0; p < point_count; ++p) {
        const float nearest = static_cast<float>(height_table[p]);
        EXPECT_EQ(round_to_12_digits(nearest), height_table[p]) << p;
        // and neither neighbouring single-precision value renders to the same height
        EXPECT_NE(round_to_12_digits(std::nextafter(nearest, 0.0f)), height_table[p]) << p;
        // All heights lie between -2 and 0, so stepping towards -2 gives the neighbour below and
        // stepping towards 0 the one above.
        EXPECT_NE(round_to_12_digits(std::nextafter(nearest, -2.0f)), height_table[p]) << p;
    }
}

TEST(SurfacePointTable, OneDistinctHeightPerHeightCell) {
    const auto cells = points_by_cell();
    ASSERT_EQ(cells.size(), 416u);
    std::set<double> cell_heights;
    int single_point_cells = 0;
    for (const auto& [cell, points] : cells) {
        // The outermost radius gives 128 * 0.168517 = 21.57, which floors to 21 on the positive
        // side and to -22 on the negative.
        EXPECT_GE(cell.first, -22);
        EXPECT_LE(cell.first, 21);
        EXPECT_GE(cell.second, -22);
        EXPECT_LE(cell.second, 21);
        EXPECT_LE(points.size(), 85u);
        for (int p : points)
            EXPECT_EQ(bits(height_table[p]), bits(height_table[points.front()]))
                << "points " << points.front() << " and " << p << " share a cell";
        cell_heights.insert(height_table[points.front()]);
        if (points.size() == 1) {
            ++single_point_cells;
            // Near the centre points crowd together, so a point alone in its cell occurs only from
            // step 20 outwards.
            EXPECT_GE(points.front() % 32, 20) << points.front();
        }
    }
    // As many distinct heights as cells means that no two cells share a height.
    EXPECT_EQ(cell_heights.size(), 416u);
    EXPECT_EQ(std::set<double>(height_table, height_table + point_count).size(), 416u);
    // The other 92 cells share the remaining 700 points.
    EXPECT_EQ(single_point_cells, 324);
}

TEST(SurfacePointTable, CentralCellsShareFourHeightsByQuadrant) {
    // first_ray to last_ray are the rays whose steps 0 to 8 all fall in the cell; points also
    // counts the few from steps 9 and 10.
    struct CentralCell {
        Cell cell;
        int first_ray, last_ray;
        std::size_t points;
        double height;
    };
    const CentralCell central[] = {
        {{0, 0}, 0, 8, 85, -0.723654925823},
        {{-1, 0}, 9, 16, 76, -0.71919220686},
        {{-1, -1}, 17, 23, 67, -0.717235088348},
        {{0, -1}, 24, 31, 76, -0.719230175018},
    };
    // Step 8 has radius 0.00747, below the cell width 0.0078125, so nine steps of every ray are
    // central. Cell (0, 0) has 9 rays * 9 steps = 81, plus step 9 of rays 3, 4 and 5 and step 10
    // of ray 4, which makes 85.
    const auto cells = points_by_cell();
    for (const auto& c : central) {
        SCOPED_TRACE("cell " + std::to_string(c.cell.first) + "," + std::to_string(c.cell.second));
        EXPECT_EQ(cells.at(c.cell).size(), c.points);
        for (int ray = c.first_ray; ray <= c.last_ray; ++ray)
            for (int step = 0; step <= 8; ++step) EXPECT_EQ(height_table[32 * ray + step], c.height) << ray;
    }
    const std::set<Cell> central_cells = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}};
    for (int ray : {3, 4, 5, 11, 12, 13, 19, 20, 21, 27, 28, 29})
        EXPECT_TRUE(central_cells.count(cell_of(32 * ray + 9))) << "ray " << ray << " step 9";
    for (int ray : {4, 12, 20, 28}) EXPECT_TRUE(central_cells.count(cell_of(32 * ray + 10))) << "ray " << ray;
    EXPECT_EQ(height_table[8], -0.723654925823);
    EXPECT_EQ(height_table[9], -0.73012149334);
}

// Confirms that the heights were assigned with the residues taken as 0, as cell_of does. If either
// side changed alone, ray 24 would be grouped with the wrong cells.
TEST(SurfacePointTable, Ray24TakesTheHeightsOfColumn0) {
    // Its longitudes are tiny negative residues, literally in column -1.
    for (int step = 0; step < 32; ++step)
        EXPECT_EQ(std::floor(128.0 * longitude_table[32 * 24 + step]), -1.0) << step;
    EXPECT_EQ(height_table[768], height_table[992]);  // ray 31 step 0: column 0, row -1
    EXPECT_NE(height_table[768], height_table[736]);  // ray 23 step 0: column -1, row -1
}

TEST(SurfacePointTable, HeightBoundsAndTheirRadii) {
    for (int p = 0; p < point_count; ++p) {
        // The strict bounds below also imply that points 797 and 987 are alone in their cells,
        // since a cell mate would have the same height.
        if (p == 797 || p == 987) continue;
        EXPECT_GT(height_table[p], -1.09380793571) << p;
        EXPECT_LT(height_table[p], -0.692016065121) << p;
    }
    EXPECT_EQ(height_table[797], -1.09380793571);
    EXPECT_EQ(height_table[987], -0.692016065121);
    // Heights are offsets in kilometres from a radius of 1737.4: 1737.4 - 0.723654925823 =
    // 1736.676345074177 for point 0.
    EXPECT_EQ(lunar_radius_km + height_table[797], 1736.3061920642901);
    EXPECT_EQ(lunar_radius_km + height_table[987], 1736.7079839348792);
    EXPECT_EQ(lunar_radius_km + height_table[0], 1736.676345074177);
}

// The mean is over points, not cells, so the height of cell (0, 0) counts 85 times. The tolerance
// is half a unit in the fifth decimal.
TEST(SurfacePointTable, MeanHeight) {
    double sum = 0.0;
    for (double height : height_table) sum += height;
    EXPECT_NEAR(sum / point_count, -0.72569, 5e-6);
}

// The reference run lists exactly the points whose heights the documented rows fix.
TEST(SurfacePointTable, ReferencePointsAreTheCellsOfTheListedRows) {
    REQUIRE_SHARED_DATA();
    // Whole cells are expected, not just the listed points: row 0 alone brings in all 85 points of
    // cell (0, 0).
    std::set<Cell> listed_cells;
    for (const auto& row : listed_rows) listed_cells.insert(cell_of(row.point));
    std::set<int> expected;
    for (int p = 0; p < point_count; ++p)
        if (listed_cells.count(cell_of(p))) expected.insert(p);

    std::ifstream in(shared_dir() / "golden" / "known_points_de421.txt");
    // stoi reads only the point number that opens each record, and the set merges the records of
    // one point at different epochs.
    std::set<int> reference;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') reference.insert(std::stoi(line));
    EXPECT_EQ(expected.size(), 331u);
    EXPECT_EQ(reference, expected);
}

// The whole output is compared as text, so a hand edit to the committed table fails even if it
// changes only spacing. The exit status is checked first, so that a generator that fails shows its
// error output instead of a mismatch.
TEST(SurfacePointTable, GeneratorReproducesTheCommittedTable) {
    const auto run = run_child({SURFACE_POINTS_GENERATOR});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_TRUE(run.out == read_file(SURFACE_POINTS_SOURCE))
        << "src/data/surface_points.cpp differs from what tools/generate_surface_points.cpp writes";
}

}  // namespace
