// Writes small DAF/SPK and DAF/PCK images from segments of Chebyshev records, for fixtures.
//
// Layout: the file record (FWARD = BWARD = 2), one summary record, one name record, then each
// segment's words from word 385: its records back to back and the directory INIT, INTLEN, RSIZE, N.
// Little-endian IEEE, padded to whole 1024-byte records.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ChebyshevSegmentImage {
    // SPK: target, centre, frame, type. PCK: frame class id, reference frame, type.
    // The writer appends the begin and end addresses.
    std::vector<std::int32_t> ids;
    double start = 0, stop = 0;
    double init = 0, interval = 0;
    std::vector<std::vector<double>> records;  // each MID, RADIUS, then the coefficient sets
    // Replaces the directory the records imply, to write an inconsistent segment.
    std::optional<std::array<double, 4>> directory;
    std::string name = "FIXTURE";
};

struct SpkSegmentImage {
    int target = 301, centre = 3, frame = 1, type = 2;
    double start = 0, stop = 0;
    double init = 0, interval = 0;
    std::vector<std::vector<double>> records;
    std::optional<std::array<double, 4>> directory;
};

struct PckSegmentImage {
    int class_id = 31006, reference_frame = 1, type = 2;
    double start = 0, stop = 0;
    double init = 0, interval = 0;
    std::vector<std::vector<double>> records;
    std::optional<std::array<double, 4>> directory;
};

// A DAF of the given type ("SPK", "PCK"), ND = 2 and NI = ids + 2, with the segments in this order.
std::vector<unsigned char> daf_image(const std::string& type, const std::vector<ChebyshevSegmentImage>& segments);

std::vector<unsigned char> spk_image(const std::vector<SpkSegmentImage>& segments);
std::vector<unsigned char> pck_image(const std::vector<PckSegmentImage>& segments);
