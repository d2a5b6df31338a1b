// Values computed at exact epochs, kept in a small direct-mapped table. The light-time searches of a
// sweep's points reach the same few dozen epoch doubles over and over (at 8e8 s an epoch double is
// 0.12 microseconds wide), so most evaluations are found here instead of being made again.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace toolkit {

template <class Value, std::size_t Slots = 256>
class EpochMemo {
    static_assert((Slots & (Slots - 1)) == 0, "a power of two");

public:
    // The value at epoch t: computed by compute(t) unless the table holds it for exactly this epoch.
    template <class Compute>
    const Value& at(double t, Compute&& compute) {
        Slot& slot = slots_[slot_of(t)];
        if (!slot.valid || slot.epoch != t) {
            slot.value = compute(t);
            slot.epoch = t;
            slot.valid = true;
        }
        return slot.value;
    }

private:
    struct Slot {
        double epoch = 0;
        bool valid = false;
        Value value{};
    };

    // Nearby epochs differ in the low bits of their mantissas.
    static std::size_t slot_of(double t) {
        std::uint64_t bits;
        std::memcpy(&bits, &t, sizeof bits);
        return static_cast<std::size_t>((bits ^ (bits >> 23)) & (Slots - 1));
    }

    std::array<Slot, Slots> slots_{};
};

}  // namespace toolkit
