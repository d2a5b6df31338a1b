// The segment search the SPK and binary PCK readers share, with a per-body memory of its last answer.
//
// Entries are listed in search order (newest file first, last segment of a file first); the answer for
// (id, et) is the first entry with that id whose start <= et <= stop. Each id remembers the entry it got
// and the epochs around et over which no earlier-listed entry of the same id takes over, so a lookup at a
// nearby epoch is a range check.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace toolkit {

struct SegmentKey {
    int id = 0;                   // SPK target, or PCK frame class id
    double start = 0, stop = 0;   // coverage, both ends inclusive
};

// Entry: a struct with members `SegmentKey key` and `bool checked`.
template <class Entry, std::size_t SlotCount = 64>
class SegmentSearch {
public:
    void forget() { slots_.fill(Slot{}); }

    // check(entry) runs the first time an entry is chosen and fails through fail() when it is unusable.
    template <class Check>
    Entry* find(std::vector<Entry>& entries, int id, double et, Check&& check) {
        const Slot& slot = slots_[slot_of(id)];
        if (slot.id == id && slot.low <= et && et <= slot.high) [[likely]]
            return slot.entry;
        return search(entries, id, et, check);
    }

private:
    struct Slot {
        int id = 0;
        double low = 1.0, high = 0.0;  // empty
        Entry* entry = nullptr;
    };

    static std::size_t slot_of(int id) { return static_cast<unsigned>(id) % SlotCount; }

    template <class Check>
    [[gnu::noinline]] Entry* search(std::vector<Entry>& entries, int id, double et, Check& check) {
        constexpr double infinity = std::numeric_limits<double>::infinity();
        double low = -infinity, high = infinity;
        for (Entry& e : entries) {
            const SegmentKey& k = e.key;
            if (k.id != id) continue;
            if (k.start <= et && et <= k.stop) {
                if (!e.checked) {
                    check(e);
                    e.checked = true;
                }
                slots_[slot_of(id)] = {id, std::fmax(low, k.start), std::fmin(high, k.stop), &e};
                return &e;
            }
            // An entry listed earlier that does not cover et bounds the epochs the answer holds for.
            if (k.stop < et) low = std::fmax(low, std::nextafter(k.stop, infinity));
            if (k.start > et) high = std::fmin(high, std::nextafter(k.start, -infinity));
        }
        return nullptr;
    }

    std::array<Slot, SlotCount> slots_{};
};

}  // namespace toolkit
