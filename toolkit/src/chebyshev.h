// Chebyshev series by Clenshaw's descending recurrence, in the operation order that reproduces
// the toolkit bit for bit.
#pragma once

#include <cstdint>
#include <string>

#include "daf.h"
#include "linalg.h"

namespace toolkit {

// sum c[j] T_j(s), j = 0..n-1
double chebyshev_value(const double* c, int n, double s);

// The sum and its derivative with respect to s.
void chebyshev_value_and_derivative(const double* c, int n, double s, double& value, double& derivative);

// The records of a Chebyshev segment (SPK and binary PCK types 2 and 3). Record i (0-based) is
// MID, RADIUS, then `sets` sets of equal length; the records lie back to back from the segment's
// first word, and the last four words are the directory INIT, INTLEN, RSIZE, N.
struct ChebyshevRecords {
    const double* first = nullptr;  // record 0, RSIZE * N words
    double init = 0, interval = 0;
    std::int64_t record_size = 0, record_count = 0;
    int coefficients = 0;  // per set
};

// Reads the directory of the segment at words begin..end and checks it against that range.
// A directory that does not describe exactly the words before it fails with SPICE(BADSEGMENT),
// naming `segment` (a description for the message); a range outside the file fails in the DAF read.
ChebyshevRecords read_chebyshev_records(const DafFile& file, std::int64_t begin, std::int64_t end, int sets,
                                        const std::string& segment);

// The record serving et: i = floor((et - INIT) / INTLEN), clamped to 0 .. N-1.
std::int64_t chebyshev_record_index(const ChebyshevRecords& records, double et);

// The record served last and the epochs (inclusive) for which chebyshev_record_index gives it again,
// so that a nearby epoch finds its record by a range check.
// The span is worked out when a record is chosen a second time in a row, so that epochs that jump
// from record to record pay only for the choice itself.
struct RecordMemo {
    double low = 1.0, high = 0.0;  // empty
    const double* record = nullptr;
    std::int64_t index = -1;
};

// The epochs (inclusive) whose record is i; empty (low > high) if its ends are not found quickly.
void chebyshev_record_span(const ChebyshevRecords& records, std::int64_t i, double& low, double& high);

// The record serving et, chosen as chebyshev_record_index does, and remembered in memo.
const double* chebyshev_record_remembered(const ChebyshevRecords& records, RecordMemo& memo, double et);

inline const double* chebyshev_record(const ChebyshevRecords& records, RecordMemo& memo, double et) {
    if (memo.low <= et && et <= memo.high) [[likely]]
        return memo.record;
    return chebyshev_record_remembered(records, memo, et);
}

// Three consecutive sets of a record, from set `first_set`, at et: each a series in
// s = (et - MID) / RADIUS. A record whose RADIUS is not positive fails with SPICE(BADSEGMENT).
Vec3 chebyshev_record_values(const double* record, int coefficients, int first_set, double et);

// Sets 0..2 at et and their derivatives with respect to et (d/ds divided by RADIUS), as type 2 reads them.
void chebyshev_record_values_and_rates(const double* record, int coefficients, double et, Vec3& values, Vec3& rates);

// Two records (a and b, each with its own coefficient count and epoch) evaluated side by side so that
// their recurrences overlap: the bits of chebyshev_record_values_and_rates (or of
// chebyshev_record_values for sets 0..2 when rates is null) for each.
void chebyshev_record_pair(const double* record_a, int coefficients_a, double et_a, const double* record_b,
                           int coefficients_b, double et_b, Vec3 values[2], Vec3* rates);

}  // namespace toolkit
