// SPK segments of every loaded SPK, in search order; their Chebyshev records (types 2 and 3); and the
// chaining of segments through centres to the node the target's and the observer's chains share.
//
// Per call the path is arithmetic: the segment list is rebuilt only when the kernel state's version
// changes, and each body remembers the segment it was last served by together with the epochs over
// which that segment stays the search's answer, so a nearby epoch costs a range check.
#include "spk.h"

#include <memory>
#include <vector>

#include "bodies.h"
#include "chebyshev.h"
#include "errors.h"
#include "kernel_state.h"
#include "segment_search.h"
#include "utc_time.h"

namespace toolkit {
namespace {

constexpr int j2000_frame = 1;
constexpr int solar_system_barycentre = 0;
// Links from a body to the barycentre; real ephemerides need at most three. Bounds malformed chains.
constexpr int longest_chain = 16;

struct Entry {
    SegmentKey key;  // target and coverage
    SpkSegment segment;
    ChebyshevRecords records;  // valid once checked
    bool checked = false;
    mutable RecordMemo last_record;
};

// Derived from the kernel state and rebuilt whenever its version changes.
struct SpkIndex {
    bool built = false;
    std::uint64_t version = 0;
    std::size_t files = 0;
    std::vector<std::shared_ptr<const DafFile>> files_held;  // keeps segment.file valid until the next rebuild
    std::vector<Entry> entries;                              // newest file first, last segment of a file first
    SegmentSearch<Entry> search;
};

SpkIndex& spk_index() {
    static SpkIndex index;
    return index;
}

Entry entry_from(const DafFile& file, const DafSummary& summary) {
    Entry e;
    SpkSegment& s = e.segment;
    s.file = &file;
    s.start = summary.doubles[0];
    s.stop = summary.doubles[1];
    s.target = summary.ints[0];
    s.centre = summary.ints[1];
    s.frame = summary.ints[2];
    s.type = summary.ints[3];
    s.begin = summary.ints[4];
    s.end = summary.ints[5];
    e.key = {s.target, s.start, s.stop};
    return e;
}

void rebuild(SpkIndex& index, std::uint64_t version) {
    index.built = false;
    index.files = 0;
    index.entries.clear();
    index.files_held.clear();
    index.search.forget();
    const auto& loaded = kernel_state().loaded;
    for (auto k = loaded.rbegin(); k != loaded.rend(); ++k) {
        if (k->kind != KernelKind::spk || !k->daf) continue;
        const DafFile& file = *k->daf;
        if (file.nd() != 2 || file.ni() != 6) {
            Trace here("spk_segments");
            fail("SPICE(BADSUMMARYSIZE)", "The SPK " + file.path() + " has summaries of ND = " +
                                              std::to_string(file.nd()) + ", NI = " + std::to_string(file.ni()) +
                                              "; SPK segment descriptors have ND = 2, NI = 6.");
        }
        index.files_held.push_back(k->daf);
        ++index.files;
        const auto& summaries = file.summaries();
        for (auto s = summaries.rbegin(); s != summaries.rend(); ++s) index.entries.push_back(entry_from(file, *s));
    }
    index.version = version;
    index.built = true;
}

SpkIndex& current_index() {
    SpkIndex& index = spk_index();
    const std::uint64_t version = kernel_state().version();
    if (!index.built || index.version != version) [[unlikely]]
        rebuild(index, version);
    return index;
}

std::string describe(const SpkSegment& s) {
    return "SPK segment for " + body_label(s.target) + " relative to " + body_label(s.centre);
}

int coefficient_sets(int type) { return type == 2 ? 3 : 6; }

// Type, frame and directory of a segment, checked the first time the search chooses it.
void check(Entry& e) {
    SpkSegment& s = e.segment;
    if (s.type != 2 && s.type != 3) {
        Trace here("spk_segment");
        fail("SPICE(SPKTYPENOTSUPP)", "The " + describe(s) + " in " + s.file->path() + " is of SPK type " +
                                          std::to_string(s.type) + "; this layer reads types 2 and 3 only.");
    }
    if (s.frame != j2000_frame) {
        Trace here("spk_segment");
        fail("SPICE(NOTSUPPORTED)", "The " + describe(s) + " in " + s.file->path() + " gives states in frame " +
                                        std::to_string(s.frame) + "; this layer reads SPK data in J2000 (frame 1) only.");
    }
    {
        Trace here("spk_segment");
        e.records = read_chebyshev_records(*s.file, s.begin, s.end, coefficient_sets(s.type), describe(s));
    }
    s.init = e.records.init;
    s.interval = e.records.interval;
    s.record_size = e.records.record_size;
    s.record_count = e.records.record_count;
}

[[noreturn]] void no_spk_loaded(int body) {
    Trace here("spk_search");
    fail("SPICE(NOLOADEDFILES)", "No SPK file is loaded; one must be loaded before ephemeris data (here for " +
                                     body_label(body) + ") can be searched for.");
}

inline const Entry* find(SpkIndex& index, int body, double et) {
    if (index.files == 0) [[unlikely]]
        no_spk_loaded(body);
    return index.search.find(index.entries, body, et, check);
}

// One record at et: type 2 differentiates the position series, type 3 has velocity series of its own.
template <bool WithVelocity>
void evaluate_record(int type, const double* record, int coefficients, double et, Vec3& position, Vec3& velocity) {
    if (type == 2) {
        if constexpr (WithVelocity)
            chebyshev_record_values_and_rates(record, coefficients, et, position, velocity);
        else
            position = chebyshev_record_values(record, coefficients, 0, et);
    } else {
        position = chebyshev_record_values(record, coefficients, 0, et);
        if constexpr (WithVelocity) velocity = chebyshev_record_values(record, coefficients, 3, et);
    }
}

const double* record_at(const Entry& e, double et) { return chebyshev_record(e.records, e.last_record, et); }

template <bool WithVelocity>
void evaluate(const Entry& e, double et, Vec3& position, Vec3& velocity) {
    evaluate_record<WithVelocity>(e.segment.type, record_at(e, et), e.records.coefficients, et, position, velocity);
}

// The states of links[0..n-1] at et. Type 2 links go two at a time, so that the two series overlap.
template <bool WithVelocity>
void evaluate_links(const Entry* const* links, int n, double et, Vec3* positions, Vec3* velocities) {
    int i = 0;
    for (; i + 1 < n; i += 2) {
        const Entry& a = *links[i];
        const Entry& b = *links[i + 1];
        if (a.segment.type == 2 && b.segment.type == 2) {
            chebyshev_record_pair(record_at(a, et), a.records.coefficients, et, record_at(b, et),
                                  b.records.coefficients, et, positions + i, WithVelocity ? velocities + i : nullptr);
        } else {
            evaluate<WithVelocity>(a, et, positions[i], velocities[i]);
            evaluate<WithVelocity>(b, et, positions[i + 1], velocities[i + 1]);
        }
    }
    if (i < n) evaluate<WithVelocity>(*links[i], et, positions[i], velocities[i]);
}

// Sum of states[0..n-1], first first.
template <bool WithVelocity>
void chain_sum(const Vec3* positions, const Vec3* velocities, int n, Vec3& position, Vec3& velocity) {
    position = {0.0, 0.0, 0.0};
    velocity = {0.0, 0.0, 0.0};
    if (n == 0) return;
    position = positions[0];
    if constexpr (WithVelocity) velocity = velocities[0];
    for (int i = 1; i < n; ++i) {
        position = position + positions[i];
        if constexpr (WithVelocity) velocity = velocity + velocities[i];
    }
}

[[noreturn]] void too_many_links(int body, double et) {
    Trace here("spk_chain");
    fail("SPICE(TOOMANYHOPS)", "The SPK segments covering " + tdb_calendar(et) + " do not lead from " +
                                   body_label(body) + " to the solar system barycentre within " +
                                   std::to_string(longest_chain) + " links; the centres of the loaded segments "
                                   "form a loop.");
}

// The chain from the target stopped at target_end, which is not on the observer's chain; that one ends at
// observer_end. The barycentre has no segment, so a target chain ending there points at the observer's.
[[noreturn]] void insufficient_data(int target, int observer, double et, int target_end, int observer_end) {
    Trace here("spk_chain");
    const int missing = target_end == solar_system_barycentre ? observer_end : target_end;
    fail("SPICE(SPKINSUFFDATA)", "The loaded SPK files do not hold enough ephemeris data to compute the state of " +
                                     body_label(target) + " relative to " + body_label(observer) +
                                     " at the ephemeris epoch " + tdb_calendar(et) +
                                     ": no loaded segment covering that epoch gives the state of " +
                                     body_label(missing) + ".");
}

// Target relative to observer: the observer's chain as far as the data go, the target's chain up to the
// first node on it, then (target to node) - (observer to node).
template <bool WithVelocity>
void geometric(int target, double et, int observer, Vec3& position, Vec3& velocity) {
    SpkIndex& index = current_index();

    const Entry* observer_links[longest_chain];
    int observer_nodes[longest_chain + 1];
    int on = 0;
    observer_nodes[0] = observer;
    while (observer_nodes[on] != solar_system_barycentre) {
        const Entry* e = find(index, observer_nodes[on], et);
        if (e == nullptr) break;
        if (on == longest_chain) too_many_links(observer, et);
        observer_links[on] = e;
        observer_nodes[++on] = e->segment.centre;
    }

    // The target's links, then the observer's up to the common node.
    const Entry* links[2 * longest_chain];
    int tn = 0;
    int body = target;
    int common = -1;
    for (;;) {
        for (int k = 0; k <= on; ++k)
            if (observer_nodes[k] == body) {
                common = k;
                break;
            }
        if (common >= 0) break;
        if (tn == longest_chain) too_many_links(target, et);
        const Entry* e = find(index, body, et);
        if (e == nullptr) insufficient_data(target, observer, et, body, observer_nodes[on]);
        links[tn++] = e;
        body = e->segment.centre;
    }

    for (int k = 0; k < common; ++k) links[tn + k] = observer_links[k];
    Vec3 positions[2 * longest_chain], velocities[2 * longest_chain];
    evaluate_links<WithVelocity>(links, tn + common, et, positions, velocities);
    Vec3 tp, tv, op, ov;
    chain_sum<WithVelocity>(positions, velocities, tn, tp, tv);
    chain_sum<WithVelocity>(positions + tn, velocities + tn, common, op, ov);
    position = tp - op;
    if constexpr (WithVelocity) velocity = tv - ov;
}

}  // namespace

State segment_state(const SpkSegment& segment, double et) {
    const int type = segment.type;
    const std::int64_t size = segment.record_size;
    const int sets = coefficient_sets(type);
    if ((type != 2 && type != 3) || segment.file == nullptr || size < 2 + sets || (size - 2) % sets != 0 ||
        segment.record_count < 1 || size * segment.record_count + 4 != segment.end - segment.begin + 1) {
        Trace here("spk_segment");
        fail("SPICE(BADSEGMENT)", "The " + describe(segment) + " is not a type 2 or 3 segment with a usable directory.");
    }
    ChebyshevRecords r;
    r.init = segment.init;
    r.interval = segment.interval;
    r.record_size = size;
    r.record_count = segment.record_count;
    r.coefficients = static_cast<int>((size - 2) / sets);
    const std::int64_t first = segment.begin + chebyshev_record_index(r, et) * size;
    const double* record = segment.file->words(first, first + size - 1);
    State out;
    evaluate_record<true>(type, record, r.coefficients, et, out.position, out.velocity);
    return out;
}

const SpkSegment* find_segment(int body, double et) {
    const Entry* e = find(current_index(), body, et);
    return e ? &e->segment : nullptr;
}

State geometric_state(int target, double et, int observer) {
    State out;
    geometric<true>(target, et, observer, out.position, out.velocity);
    return out;
}

State barycentric_state(int body, double et) { return geometric_state(body, et, solar_system_barycentre); }

Vec3 geometric_position(int target, double et, int observer) {
    Vec3 position, unused;
    geometric<false>(target, et, observer, position, unused);
    return position;
}

Vec3 barycentric_position(int body, double et) { return geometric_position(body, et, solar_system_barycentre); }

}  // namespace toolkit
