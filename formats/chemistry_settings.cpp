/*
 * Maps atom label choices to words and back, the reverse lookup comparing with the forward one's
 * words so that the spellings stand in one place.
 */
#include "formats/chemistry_settings.h"

namespace omvik {

const char* atom_label_name(AtomLabel label) {
    switch (label) {
        case AtomLabel::element: return "element";
        case AtomLabel::element_charge: return "element+charge";
        case AtomLabel::element_aromatic: return "element+aromatic";
    }
    return "element";
}

std::optional<AtomLabel> atom_label_named(std::string_view word) {
    // A new choice must join this list, or its word goes unrecognised.
    for (AtomLabel label : {AtomLabel::element, AtomLabel::element_charge, AtomLabel::element_aromatic})
        if (word == atom_label_name(label)) return label;
    return std::nullopt;
}

}  // namespace omvik
