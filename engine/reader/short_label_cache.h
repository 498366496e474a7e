#pragma once
// Label ids of short label texts a reader has met, so that most nodes skip
// the dictionary's ordered lookup: a text of up to eight bytes is its own
// key. Direct-mapped: a clash only sends the text to the dictionary again.
// An id stays right while the dictionary only grows; one found smaller than
// before was cleared (as a conversion does per graph), and nothing is kept.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/reader/label_map.h"

namespace omvik {

class ShortLabelCache {
public:
    // The id of `text` in `labels`, which learns it if new.
    int id_of(std::string_view text, LabelMap& labels) {
        if (labels.ids.size() < known_) slots_.fill(Slot{});
        known_ = labels.ids.size();
        if (text.empty() || text.size() > sizeof(uint64_t)) return labels.getLabel(text);
        // Byte by byte: labels are mostly one or two bytes, which a call
        // of memcpy for a length known only now costs more than.
        uint64_t key = 0;
        for (std::size_t i = 0; i < text.size(); ++i)
            key |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
        Slot& slot = slots_[(key * 0x9e3779b97f4a7c15u) >> (64 - kSlotBits)];
        if (slot.length != text.size() || slot.key != key) {
            slot = {key, text.size(), labels.getLabel(text)};
            known_ = labels.ids.size();
        }
        return slot.id;
    }

private:
    static constexpr unsigned kSlotBits = 8;
    struct Slot {
        uint64_t key = 0;
        std::size_t length = 0;  // 0: empty
        int id = 0;
    };
    std::array<Slot, std::size_t{1} << kSlotBits> slots_{};
    std::size_t known_ = 0;  // the dictionary's size when last looked at
};

}  // namespace omvik
