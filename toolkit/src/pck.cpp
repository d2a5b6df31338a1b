// Binary PCK segments of every loaded binary PCK, in search order; their Chebyshev records of Euler angles
// (type 2: angles, rates by differentiation; type 3: angle and rate sets); and the rotation they define.
#include "pck.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "chebyshev.h"
#include "constants.h"
#include "errors.h"
#include "kernel_state.h"
#include "segment_search.h"

namespace toolkit {
namespace {

struct Entry {
    SegmentKey key;  // frame class id and coverage
    const DafFile* file = nullptr;
    int reference_frame = 0, type = 0;
    std::int64_t begin = 0, end = 0;
    ChebyshevRecords records;  // valid once checked
    bool checked = false;
    RecordMemo last_record;
};

// Derived from the kernel state and rebuilt whenever its version changes.
struct PckIndex {
    bool built = false;
    std::uint64_t version = 0;
    std::vector<std::shared_ptr<const DafFile>> files_held;
    std::vector<Entry> entries;  // newest file first, last segment of a file first
    SegmentSearch<Entry> search;
};

PckIndex& pck_index() {
    static PckIndex index;
    return index;
}

Entry entry_from(const DafFile& file, const DafSummary& summary) {
    Entry e;
    e.key = {summary.ints[0], summary.doubles[0], summary.doubles[1]};
    e.file = &file;
    e.reference_frame = summary.ints[1];
    e.type = summary.ints[2];
    e.begin = summary.ints[3];
    e.end = summary.ints[4];
    return e;
}

void rebuild(PckIndex& index, std::uint64_t version) {
    index.built = false;
    index.entries.clear();
    index.files_held.clear();
    index.search.forget();
    const auto& loaded = kernel_state().loaded;
    for (auto k = loaded.rbegin(); k != loaded.rend(); ++k) {
        if (k->kind != KernelKind::pck || !k->daf) continue;
        const DafFile& file = *k->daf;
        if (file.nd() != 2 || file.ni() != 5) {
            Trace here("pck_segments");
            fail("SPICE(BADSUMMARYSIZE)", "The binary PCK " + file.path() + " has summaries of ND = " +
                                              std::to_string(file.nd()) + ", NI = " + std::to_string(file.ni()) +
                                              "; binary PCK segment descriptors have ND = 2, NI = 5.");
        }
        index.files_held.push_back(k->daf);
        const auto& summaries = file.summaries();
        for (auto s = summaries.rbegin(); s != summaries.rend(); ++s) index.entries.push_back(entry_from(file, *s));
    }
    index.version = version;
    index.built = true;
}

PckIndex& current_index() {
    PckIndex& index = pck_index();
    const std::uint64_t version = kernel_state().version();
    if (!index.built || index.version != version) [[unlikely]]
        rebuild(index, version);
    return index;
}

// Type and directory of a segment, checked the first time the search chooses it.
void check(Entry& e) {
    Trace here("pck_segment");
    const std::string what = "binary PCK segment for frame class id " + std::to_string(e.key.id);
    if (e.type != 2 && e.type != 3)
        fail("SPICE(PCKTYPENOTSUPP)", "The " + what + " in " + e.file->path() + " is of type " +
                                          std::to_string(e.type) + "; this layer reads types 2 and 3 only.");
    e.records = read_chebyshev_records(*e.file, e.begin, e.end, e.type == 2 ? 3 : 6, what);
}

// a - 2 pi trunc(a / 2 pi) in plain double arithmetic: sin and cos of the large accumulated angle
// then match the toolkit's bits (an exact remainder such as fmod does not).
double reduced(double a) { return a - two_pi * std::trunc(a / two_pi); }

// [psi]3 ([theta]1 [phi]3) written out: the terms the full products would add are exact zeros, so the
// result has their bits.
Mat3 zxz_rotation(double c_phi, double s_phi, double c_theta, double s_theta, double c_psi, double s_psi) {
    const Vec3 a0 = {c_phi, s_phi, 0.0};
    const Vec3 a1 = {-(c_theta * s_phi), c_theta * c_phi, s_theta};
    const Vec3 a2 = {s_theta * s_phi, -(s_theta * c_phi), c_theta};
    Mat3 m;
    for (int j = 0; j < 3; ++j) {
        m[0][j] = c_psi * a0[j] + s_psi * a1[j];
        m[1][j] = -s_psi * a0[j] + c_psi * a1[j];
        m[2][j] = a2[j];
    }
    return m;
}

}  // namespace

bool pck_euler_angles(int class_id, double et, EulerAngles& out, bool with_rates) {
    PckIndex& index = current_index();
    Entry* e = index.search.find(index.entries, class_id, et, check);
    if (e == nullptr) return false;
    const ChebyshevRecords& r = e->records;
    const double* record = chebyshev_record(r, e->last_record, et);
    if (!with_rates) {
        out.angles = chebyshev_record_values(record, r.coefficients, 0, et);
    } else if (e->type == 2) {
        chebyshev_record_values_and_rates(record, r.coefficients, et, out.angles, out.rates);
    } else {
        out.angles = chebyshev_record_values(record, r.coefficients, 0, et);
        out.rates = chebyshev_record_values(record, r.coefficients, 3, et);
    }
    out.reference_frame = e->reference_frame;
    return true;
}

Mat3 pck_rotation(const EulerAngles& e) {
    const double phi = reduced(e.angles[0]), theta = reduced(e.angles[1]), psi = reduced(e.angles[2]);
    return zxz_rotation(std::cos(phi), std::sin(phi), std::cos(theta), std::sin(theta), std::cos(psi), std::sin(psi));
}

// d/dt [psi]3 [theta]1 [phi]3 by the chain rule, each term the derivative of one factor times its rate.
void pck_rotation_and_rate(const EulerAngles& e, Mat3& rotation, Mat3& rate) {
    const double phi = reduced(e.angles[0]), theta = reduced(e.angles[1]), psi = reduced(e.angles[2]);
    const double c_phi = std::cos(phi), s_phi = std::sin(phi);
    const double c_theta = std::cos(theta), s_theta = std::sin(theta);
    const double c_psi = std::cos(psi), s_psi = std::sin(psi);
    const Mat3 r_phi = {Vec3{c_phi, s_phi, 0}, Vec3{-s_phi, c_phi, 0}, Vec3{0, 0, 1}};
    const Mat3 r_theta = {Vec3{1, 0, 0}, Vec3{0, c_theta, s_theta}, Vec3{0, -s_theta, c_theta}};
    const Mat3 r_psi = {Vec3{c_psi, s_psi, 0}, Vec3{-s_psi, c_psi, 0}, Vec3{0, 0, 1}};
    const Mat3 d_phi = {Vec3{-s_phi, c_phi, 0}, Vec3{-c_phi, -s_phi, 0}, Vec3{0, 0, 0}};
    const Mat3 d_theta = {Vec3{0, 0, 0}, Vec3{0, -s_theta, c_theta}, Vec3{0, -c_theta, -s_theta}};
    const Mat3 d_psi = {Vec3{-s_psi, c_psi, 0}, Vec3{-c_psi, -s_psi, 0}, Vec3{0, 0, 0}};
    const Mat3 theta_phi = mxm(r_theta, r_phi);
    rotation = zxz_rotation(c_phi, s_phi, c_theta, s_theta, c_psi, s_psi);
    const Mat3 by_psi = mxm(d_psi, theta_phi);
    const Mat3 by_theta = mxm(r_psi, mxm(d_theta, r_phi));
    const Mat3 by_phi = mxm(r_psi, mxm(r_theta, d_phi));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rate[i][j] = e.rates[2] * by_psi[i][j] + e.rates[1] * by_theta[i][j] + e.rates[0] * by_phi[i][j];
}

Mat3 pck_rotation_rate(const EulerAngles& e) {
    Mat3 rotation, rate;
    pck_rotation_and_rate(e, rotation, rate);
    return rate;
}

}  // namespace toolkit
