// Binary PCK segments (type 2): Euler angles of a body-fixed frame and their rates.
// Segment descriptor (ND 2, NI 5): start, stop | frame class id, reference frame, type, begin, end.
#pragma once

#include "linalg.h"

namespace toolkit {

struct EulerAngles {
    Vec3 angles{};  // phi, theta, psi (rad), as stored
    Vec3 rates{};   // their time derivatives (rad/s)
    int reference_frame = 0;  // frame code the angles are relative to (1 = J2000)
};

// The angles of the PCK frame with this class id at et: newest file first, last segment first.
// False when no loaded segment covers et. Without `with_rates` the rates are left as they were.
bool pck_euler_angles(int class_id, double et, EulerAngles& out, bool with_rates = true);

// reference -> body = [psi]3 [theta]1 [phi]3, each angle reduced by a truncating 2 pi remainder first.
Mat3 pck_rotation(const EulerAngles& e);

// The time derivative of pck_rotation.
Mat3 pck_rotation_rate(const EulerAngles& e);

// Both at once, sharing the sines and cosines.
void pck_rotation_and_rate(const EulerAngles& e, Mat3& rotation, Mat3& rate);

}  // namespace toolkit
