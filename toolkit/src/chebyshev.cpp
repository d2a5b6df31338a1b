// Clenshaw's descending recurrence. The toolkit's results depend on the exact order of operations, so
// each step is written as b_j = 2s*b_{j+1} - b_{j+2} + c_j, evaluated left to right.
#include "chebyshev.h"

#include <cmath>
#include <limits>

#include "errors.h"

namespace toolkit {
namespace {

// Three series of n coefficients each, side by side so that their recurrences overlap; each one
// keeps exactly the operation order of chebyshev_value.
Vec3 three_values(const double* c, int n, double s) {
    // With n = 3 the x coefficients are c[0..2], y c[3..5] and z c[6..8].
    const double* cx = c;
    const double* cy = c + n;
    const double* cz = c + 2 * n;
    const double two_s = 2.0 * s;
    double bx1 = 0.0, bx2 = 0.0, by1 = 0.0, by2 = 0.0, bz1 = 0.0, bz2 = 0.0;
    // The loop stops at 1 because coefficient 0 takes s instead of 2s in the closing step. With n
    // = 1 it does not run and the result is just the first coefficient of each series.
    for (int j = n - 1; j >= 1; --j) {
        const double bx = two_s * bx1 - bx2 + cx[j];
        const double by = two_s * by1 - by2 + cy[j];
        const double bz = two_s * bz1 - bz2 + cz[j];
        // The older term is shifted first; the other way round would leave both holding the new
        // value.
        bx2 = bx1, bx1 = bx;
        by2 = by1, by1 = by;
        bz2 = bz1, bz1 = bz;
    }
    return {s * bx1 - bx2 + cx[0], s * by1 - by2 + cy[0], s * bz1 - bz2 + cz[0]};
}

// As chebyshev_value_and_derivative, three at a time.
void three_values_and_derivatives(const double* c, int n, double s, Vec3& values, Vec3& derivatives) {
    const double two_s = 2.0 * s;
    double b1[3] = {0.0, 0.0, 0.0}, b2[3] = {0.0, 0.0, 0.0};
    double d1[3] = {0.0, 0.0, 0.0}, d2[3] = {0.0, 0.0, 0.0};
    for (int j = n - 1; j >= 1; --j) {
        for (int k = 0; k < 3; ++k) {
            // d needs b_{j+1}, so it is computed before b1 is overwritten further down.
            const double d = two_s * d1[k] - d2[k] + 2.0 * b1[k];
            const double b = two_s * b1[k] - b2[k] + c[k * n + j];
            d2[k] = d1[k];
            d1[k] = d;
            b2[k] = b1[k];
            b1[k] = b;
        }
    }
    for (int k = 0; k < 3; ++k) {
        values[k] = s * b1[k] - b2[k] + c[k * n];
        // Differentiating s*b_1 - b_2 + c_0 by s gives s*d_1 - d_2 + b_1, which is why b1 appears
        // here without a factor.
        derivatives[k] = s * d1[k] - d2[k] + b1[k];
    }
}

// Building the message stays out of line, so the inlined check in normalised_time costs one
// comparison on the usual path.
[[noreturn, gnu::cold, gnu::noinline]] void bad_radius(const double* record) {
    fail("SPICE(BADSEGMENT)", "A Chebyshev record has the radius " + std::to_string(record[1]) +
                                  " (midpoint " + std::to_string(record[0]) +
                                  "); a record's radius must be positive. The kernel is damaged.");
}

// s = (et - MID) / RADIUS
inline double normalised_time(const double* record, double et) {
    // Written as a negated comparison so that a NaN radius fails along with zero and negative
    // ones.
    if (!(record[1] > 0.0)) [[unlikely]]
        bad_radius(record);
    // Midpoint 100 and radius 50 put epoch 125 at s = 0.5. The result is not limited to -1..1: an
    // epoch beyond the segment gets an end record and is extrapolated.
    return (et - record[0]) / record[1];
}

// Two lanes of a recurrence in one register where the target has such pairs (GCC and Clang vectors).
using Lanes = double __attribute__((vector_size(16)));

// Lane l's coefficient j of set k, zero past its count: leading zero coefficients leave b and d at +0,
// as they start, so a shorter series padded this way gives its own bits.
// Series of equal length, the common case of a chain's links, need no padding.
template <bool Padded>
inline Lanes coefficient_pair(const double* a, int na, const double* b, int nb, int k, int j) {
    // With na = 3 and nb = 5, lane 0 is fed zeros at j = 4 and 3 and joins with its real
    // coefficients at j = 2. The test also keeps a's index from running into its next set.
    if constexpr (Padded) return Lanes{j < na ? a[k * na + j] : 0.0, j < nb ? b[k * nb + j] : 0.0};
    return Lanes{a[k * na + j], b[k * nb + j]};
}

// Lane 0 carries series a and lane 1 series b, each with its own s. Both flags are compile-time
// constants, so neither choice costs a branch inside the loop, and derivatives may be null when
// WithRates is false.
template <bool WithRates, bool Padded>
void pair_series_of(const double* a, int na, double sa, const double* b, int nb, double sb, Vec3 values[2],
                    Vec3 derivatives[2]) {
    const int n = na > nb ? na : nb;
    const Lanes s = {sa, sb};
    const Lanes two_s = {2.0 * sa, 2.0 * sb};
    Lanes b1[3] = {}, b2[3] = {}, d1[3] = {}, d2[3] = {};
    for (int j = n - 1; j >= 1; --j) {
        for (int k = 0; k < 3; ++k) {
            if constexpr (WithRates) {
                // As in the scalar version, d comes before the b update because it uses the old
                // b1. The operations keep the scalar order too, since regrouping them could change
                // the last bits.
                const Lanes d = two_s * d1[k] - d2[k] + 2.0 * b1[k];
                d2[k] = d1[k];
                d1[k] = d;
            }
            const Lanes next = two_s * b1[k] - b2[k] + coefficient_pair<Padded>(a, na, b, nb, k, j);
            b2[k] = b1[k];
            b1[k] = next;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const Lanes value = s * b1[k] - b2[k] + coefficient_pair<Padded>(a, na, b, nb, k, 0);
        values[0][k] = value[0];
        values[1][k] = value[1];
        if constexpr (WithRates) {
            const Lanes derivative = s * d1[k] - d2[k] + b1[k];
            derivatives[0][k] = derivative[0];
            derivatives[1][k] = derivative[1];
        }
    }
}

template <bool WithRates>
void pair_series(const double* a, int na, double sa, const double* b, int nb, double sb, Vec3 values[2],
                 Vec3 derivatives[2]) {
    // Unpadded reads are valid only when the counts agree: the loop starts from the larger one,
    // and the shorter series would otherwise be read past its set.
    if (na == nb)
        pair_series_of<WithRates, false>(a, na, sa, b, nb, sb, values, derivatives);
    else
        pair_series_of<WithRates, true>(a, na, sa, b, nb, sb, values, derivatives);
}

}  // namespace


// For c = {1, 2, 3} and s = 0.5 the loop gives b = 3, then b = 5, and the result is 0.5*5 - 3 + 1
// = 0.5. n must be at least 1, because c[0] is read whatever n is.
double chebyshev_value(const double* c, int n, double s) {
    const double two_s = 2.0 * s;
    double b1 = 0.0, b2 = 0.0;  // b_{j+1}, b_{j+2}
    for (int j = n - 1; j >= 1; --j) {
        const double b = two_s * b1 - b2 + c[j];
        b2 = b1;
        b1 = b;
    }
    return s * b1 - b2 + c[0];
}

// Runs the recurrence of chebyshev_value and its derivative in one pass. For c = {1, 2, 3} and s =
// 0.5, d goes 0, 6 while b goes 3, 5, so the derivative is 0.5*6 - 0 + 5 = 8, matching 2 + 12s.
void chebyshev_value_and_derivative(const double* c, int n, double s, double& value, double& derivative) {
    const double two_s = 2.0 * s;
    double b1 = 0.0, b2 = 0.0;  // b_{j+1}, b_{j+2}
    double d1 = 0.0, d2 = 0.0;  // d_{j+1}, d_{j+2}
    for (int j = n - 1; j >= 1; --j) {
        const double d = two_s * d1 - d2 + 2.0 * b1;
        const double b = two_s * b1 - b2 + c[j];
        d2 = d1;
        d1 = d;
        b2 = b1;
        b1 = b;
    }
    value = s * b1 - b2 + c[0];
    derivative = s * d1 - d2 + b1;
}


// The checks build on each other: the address range before the directory is read, its values
// before they are cast to integers, and the record size before it is divided into sets. The
// evaluators do not repeat them, so a ChebyshevRecords filled in any other way must meet the same
// conditions.
ChebyshevRecords read_chebyshev_records(const DafFile& file, std::int64_t begin, std::int64_t end, int sets,
                                        const std::string& segment) {
    const auto bad = [&](const std::string& why) {
        Trace here("read_chebyshev_records");
        fail("SPICE(BADSEGMENT)", "The " + segment + " in " + file.path() + " is damaged: " + why);
    };
    // The least segment is four directory words plus one record of midpoint, radius and one
    // coefficient per set: 9 words for three sets.
    if (begin < 1 || end - begin + 1 < 4 + 2 + sets)
        bad("its address range " + std::to_string(begin) + ".." + std::to_string(end) +
            " cannot hold a directory and one record.");
    const double* directory = file.words(end - 3, end);
    const double init = directory[0], interval = directory[1], size = directory[2], count = directory[3];
    const std::int64_t words = end - begin + 1 - 4;
    if (!std::isfinite(init) || !std::isfinite(interval) || !(interval > 0.0))
        bad("its directory gives the first record start " + std::to_string(init) + " and the record length " +
            std::to_string(interval) + " s; the length must be positive.");
    // Size and count are tested while still doubles, because casting a NaN or an out-of-range
    // double to an integer is undefined. The negated ranges reject NaN, and the floor comparisons
    // reject fractions.
    if (!(size >= 2.0 + sets && size <= static_cast<double>(words)) || size != std::floor(size) ||
        !(count >= 1.0 && count <= static_cast<double>(words)) || count != std::floor(count))
        bad("its directory gives " + std::to_string(count) + " records of " + std::to_string(size) +
            " words, which do not fit the " + std::to_string(words) + " words before the directory.");
    ChebyshevRecords r;
    r.init = init;
    r.interval = interval;
    r.record_size = static_cast<std::int64_t>(size);
    r.record_count = static_cast<std::int64_t>(count);
    // With three sets a record of 41 words passes, as 39 / 3 = 13 coefficients each; 42 words
    // would leave one over.
    if ((r.record_size - 2) % sets != 0)
        bad("its record size " + std::to_string(r.record_size) + " is not 2 plus " + std::to_string(sets) +
            " sets of equal length.");
    if (r.record_size * r.record_count != words)
        bad("its directory gives " + std::to_string(r.record_count) + " records of " +
            std::to_string(r.record_size) + " words, but " + std::to_string(words) +
            " words lie before the directory.");
    r.coefficients = static_cast<int>((r.record_size - 2) / sets);
    // This points into the file's own words and copies nothing, so the records are usable only
    // while the file object lives.
    r.first = file.words(begin, end - 4);
    return r;
}

// With init 0, interval 100 and 3 records, epoch 250 gives 2, epoch 300 gives 3 and is clamped to
// 2, and epoch -1 gives -1 and is clamped to 0. Clamping happens before the cast, so a huge
// quotient never reaches the integer conversion; NaN fails the first test and gets record 0.
std::int64_t chebyshev_record_index(const ChebyshevRecords& records, double et) {
    const double i = std::floor((et - records.init) / records.interval);
    if (!(i >= 0.0)) return 0;
    if (i >= static_cast<double>(records.record_count)) return records.record_count - 1;
    return static_cast<std::int64_t>(i);
}

namespace {

// The least epoch whose record index is at least i (1 <= i <= N-1), found from the nominal start of record
// i by steps of one unit in the last place; NaN if that takes more than a few steps.
double first_epoch_of(const ChebyshevRecords& r, std::int64_t i) {
    constexpr int most_steps = 64;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Rounding in this product and in the division of chebyshev_record_index can put the actual
    // switch a few doubles away from the nominal start. The search therefore asks that function
    // itself, relying on its index not decreasing as t grows.
    double t = r.init + static_cast<double>(i) * r.interval;
    for (int step = 0; step < most_steps && std::isfinite(t); ++step) {
        if (chebyshev_record_index(r, t) < i) {
            t = std::nextafter(t, infinity);
        } else {
            const double before = std::nextafter(t, -infinity);
            // t belongs to record i or later and its lower neighbour does not, so t is the exact
            // switching point.
            if (chebyshev_record_index(r, before) < i) return t;
            t = before;
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

void chebyshev_record_span(const ChebyshevRecords& records, std::int64_t i, double& low, double& high) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // The outermost records reach to infinity because the index is clamped there.
    low = i == 0 ? -infinity : first_epoch_of(records, i);
    // The span is inclusive, so it ends one double below the first epoch of the next record.
    high = i + 1 >= records.record_count ? infinity : std::nextafter(first_epoch_of(records, i + 1), -infinity);
    // A NaN from either search makes the comparison false, which yields the empty span and leaves
    // callers to the plain index calculation.
    if (!(low <= high)) low = 1.0, high = 0.0;
}

const double* chebyshev_record_remembered(const ChebyshevRecords& records, RecordMemo& memo, double et) {
    const std::int64_t i = chebyshev_record_index(records, et);
    const double* record = records.first + i * records.record_size;
    // The pointer is compared as well as the index, since one memo may be handed records of
    // another segment where the same index means different data.
    if (i == memo.index && memo.record == record) {
        chebyshev_record_span(records, i, memo.low, memo.high);
        // The span must contain the epoch that chose the record. A NaN epoch gets record 0 but
        // lies in no span, so the memo is left empty.
        if (!(memo.low <= et && et <= memo.high)) memo.low = 1.0, memo.high = 0.0;
    } else {
        // A first choice stores the record with an empty span, so the next call comes back here.
        // If it picks the same record, the span is worked out, and later epochs inside it are
        // answered by the inline check in chebyshev_record.
        memo = {1.0, 0.0, record, i};
    }
    return record;
}

Vec3 chebyshev_record_values(const double* record, int coefficients, int first_set, double et) {
    const double s = normalised_time(record, et);
    // Two words of midpoint and radius come first; with 3 coefficients per set, first_set = 1
    // starts at word 5.
    return three_values(record + 2 + first_set * coefficients, coefficients, s);
}

void chebyshev_record_values_and_rates(const double* record, int coefficients, double et, Vec3& values, Vec3& rates) {
    const double s = normalised_time(record, et);
    Vec3 derivatives;
    three_values_and_derivatives(record + 2, coefficients, s, values, derivatives);
    const double radius = record[1];
    // The derivatives are per unit of s, and ds/d(et) is 1/RADIUS, so the division turns them into
    // rates per second of et.
    rates = {derivatives[0] / radius, derivatives[1] / radius, derivatives[2] / radius};
}

// Both radii are checked before either record is evaluated, so a bad one fails without writing any
// output. When rates is given it must point to two vectors, the first for record a and the second
// for b.
void chebyshev_record_pair(const double* record_a, int coefficients_a, double et_a, const double* record_b,
                           int coefficients_b, double et_b, Vec3 values[2], Vec3* rates) {
    const double sa = normalised_time(record_a, et_a), sb = normalised_time(record_b, et_b);
    if (rates == nullptr) {
        pair_series<false>(record_a + 2, coefficients_a, sa, record_b + 2, coefficients_b, sb, values, nullptr);
        return;
    }
    Vec3 derivatives[2];
    pair_series<true>(record_a + 2, coefficients_a, sa, record_b + 2, coefficients_b, sb, values, derivatives);
    // Each record is scaled by its own radius, as the two may cover intervals of different length.
    const double radius_a = record_a[1], radius_b = record_b[1];
    rates[0] = {derivatives[0][0] / radius_a, derivatives[0][1] / radius_a, derivatives[0][2] / radius_a};
    rates[1] = {derivatives[1][0] / radius_b, derivatives[1][1] / radius_b, derivatives[1][2] / radius_b};
}

}  // namespace toolkit
