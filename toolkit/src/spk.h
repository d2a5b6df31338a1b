// SPK segments (types 2 and 3), segment search over the loaded files and chaining to a common centre.
// Segment descriptor (ND 2, NI 6): start, stop | target, centre, frame, type, begin, end.
#pragma once

#include <cstdint>

#include "daf.h"
#include "linalg.h"

namespace toolkit {

struct SpkSegment {
    const DafFile* file = nullptr;
    int target = 0, centre = 0, frame = 0, type = 0;
    double start = 0, stop = 0;                 // TDB seconds past J2000, both inclusive
    std::int64_t begin = 0, end = 0;            // word addresses, inclusive
    double init = 0, interval = 0;              // directory: first record start, record length (s)
    std::int64_t record_size = 0, record_count = 0;
};

// The state of segment.target relative to segment.centre at et (km, km/s, J2000).
State segment_state(const SpkSegment& segment, double et);

// The segment that serves `body` at et: newest loaded file first, last segment of a file first.
// Null when none covers et. Fails with SPICE(NOLOADEDFILES) when no SPK is loaded.
const SpkSegment* find_segment(int body, double et);

// Geometric state of target relative to observer, J2000, chained through the common centre.
// Fails with SPICE(SPKINSUFFDATA) when a link is missing.
State geometric_state(int target, double et, int observer);

// State relative to the solar system barycentre (body 0), J2000.
State barycentric_state(int body, double et);

// The positions alone, bit for bit those of the states above, without evaluating velocities.
Vec3 geometric_position(int target, double et, int observer);
Vec3 barycentric_position(int body, double et);

}  // namespace toolkit
