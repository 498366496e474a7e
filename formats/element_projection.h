#pragma once
// The element of an atom's label: what a label written by the conversion
// (chem/molecule_graph.h) says of the atom once its charge is set aside.

#include <string_view>

namespace omvik {

// `label` without the charge the element+charge labels end with ("N+" ->
// "N", "Fe+3" -> "Fe", "O-2" -> "O"); a label without one is its own
// element ("C", "c", "*"), as is a label that is nothing but a sign.
std::string_view element_of(std::string_view label);

}  // namespace omvik
