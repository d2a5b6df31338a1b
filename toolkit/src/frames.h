// Reference frames: the built-in J2000, and the PCK-class and fixed-offset (TK) frames a frames kernel
// defines in the pool. A frame's rotation to J2000 is resolved once into a chain of links and kept until the
// kernels change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "linalg.h"

namespace toolkit {

inline constexpr int j2000_frame = 1;

enum class FrameClass { inertial = 1, pck = 2, ck = 3, tk = 4, dynamic = 5 };

struct Frame {
    int id = 0;
    std::string name;
    FrameClass kind = FrameClass::inertial;
    int class_id = 0;
    int centre = 0;
};

// One step from a frame to its parent: a constant rotation (parent -> frame) or a PCK evaluation.
struct FrameLink {
    bool from_pck = false;
    Mat3 parent_to_frame = identity();  // constant links
    int pck_class_id = 0;               // PCK links
    int frame_id = 0;
};

// The frame of that name (case-insensitive); fails with SPICE(UNKNOWNFRAME).
const Frame& frame_named(std::string_view name);
const Frame& frame_with_id(int id);

// The links from J2000 down to the frame, J2000's child first: M(J2000 -> frame) is their product taken
// in order, each new link multiplied on the left.
const std::vector<FrameLink>& chain_from_j2000(int frame_id);

// v_to = M v_from at et.
Mat3 rotation(int from_id, int to_id, double et);

// J2000 -> frame at et, with its time derivative.
struct RotationState {
    Mat3 rotation{};
    Mat3 rate{};
};

// J2000 -> frame along a chain already resolved, for callers that keep it across many epochs; with the
// rotation's time derivative.
Mat3 rotation_from_j2000(const std::vector<FrameLink>& chain, double et);
RotationState rotation_state_from_j2000(const std::vector<FrameLink>& chain, double et);

}  // namespace toolkit
