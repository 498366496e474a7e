// SD records read against independent readings: a V2000 reader of the
// test's own for atoms, charges and bonds; V3000 records RDKit writes of
// the same molecules; and the same molecules as SMILES, equal up to node
// order.

#include <gtest/gtest.h>

#include <GraphMol/FileParsers/FileParsers.h>
#include <GraphMol/ROMol.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/isomorphism.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "chem/rdkit_log_capture.h"
#include "chem/record_conversion.h"
#include "formats/sd_records.h"
#include "formats/smiles_line.h"
#include "tests/chem/chem_test_data.h"

namespace {

using omvik::AtomLabel;
using omvik::ChemistrySettings;
using omvik::GraphRecord;
using Edges = std::vector<std::pair<uint32_t, uint32_t>>;

// Reads the atom block's symbols and charges (the charge column, then any
// "M  CHG" line, which replaces them all) and the bond block of a V2000
// record, by the fixed columns of the format.
struct V2000Molecule {
    // Parallel to charges: index i in both is atom i + 1 of the file.
    std::vector<std::string> symbols;
    std::vector<int> charges;
    // Zero-based atom indexes, in the order and direction of the file.
    Edges bonds;
};

V2000Molecule read_v2000(const std::string& record) {
    std::vector<std::string> lines;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    V2000Molecule molecule;
    // Columns are cut by width, not at spaces, because three-digit counts touch: "100103" means
    // 100 atoms and 103 bonds.
    const std::size_t atoms = std::stoul(lines.at(3).substr(0, 3)), bonds = std::stoul(lines.at(3).substr(3, 3));
    for (std::size_t i = 0; i < atoms; ++i) {
        const std::string& line = lines.at(4 + i);
        // The symbol is padded to three columns, so "C  " has to lose its spaces to equal a label.
        std::string symbol = line.substr(31, 3);
        symbol.erase(std::remove(symbol.begin(), symbol.end(), ' '), symbol.end());
        molecule.symbols.push_back(symbol);
        // The column holds a code, not the charge: 1 gives 4 - 1 = +3, 3 gives +1, 5 gives -1 and
        // 7 gives -3. Zero means uncharged and must be kept out of the formula, which would make
        // it +4.
        const int code = std::stoi(line.substr(36, 3));
        molecule.charges.push_back(code == 0 ? 0 : 4 - code);
    }
    for (std::size_t j = 0; j < bonds; ++j) {
        const std::string& line = lines.at(4 + atoms + j);
        // The file numbers atoms from 1, the vectors from 0.
        const auto a = static_cast<uint32_t>(std::stoul(line.substr(0, 3)) - 1),
                   b = static_cast<uint32_t>(std::stoul(line.substr(3, 3)) - 1);
        molecule.bonds.emplace_back(a, b);
    }
    bool charges_listed = false;
    // Stops at "M  END" so that the data fields after the molecule are not taken for properties.
    for (std::size_t k = 4 + atoms + bonds; k < lines.size() && lines[k].rfind("M  END", 0) != 0; ++k) {
        if (lines[k].rfind("M  CHG", 0) != 0) continue;
        // Only the first charge line clears the column's charges. A molecule may need several such
        // lines, and clearing at each would lose the entries of those before.
        if (!charges_listed) std::fill(molecule.charges.begin(), molecule.charges.end(), 0);
        charges_listed = true;
        const int entries = std::stoi(lines[k].substr(6, 3));
        // Entries are 8 columns wide, atom number at 10 and charge at 14, so the second has them
        // at 18 and 22. "M  CHG  1   5  -1" sets charges[4] to -1.
        for (int e = 0; e < entries; ++e)
            molecule.charges.at(std::stoul(lines[k].substr(10 + 8 * static_cast<std::size_t>(e), 3)) - 1) =
                std::stoi(lines[k].substr(14 + 8 * static_cast<std::size_t>(e), 3));
    }
    return molecule;
}

// The graph omvik should make of it: heavy atoms (or all) in order, the
// bonds between them.
GraphRecord expected_graph(const V2000Molecule& molecule, bool hydrogens, bool charges) {
    GraphRecord graph;
    // Maps each atom to its node, or to -1 if it is left out. Atoms C, H, O without hydrogens give
    // 0, -1, 1.
    std::vector<int> node(molecule.symbols.size(), -1);
    for (std::size_t i = 0; i < molecule.symbols.size(); ++i) {
        if (molecule.symbols[i] == "H" && !hydrogens) continue;
        node[i] = static_cast<int>(graph.labels.size());
        std::string label = molecule.symbols[i];
        const int charge = molecule.charges[i];
        // The number is written only above one: -1 gives "O-", +3 gives "Fe+3".
        if (charges && charge != 0)
            label += (charge > 0 ? "+" : "-") + (std::abs(charge) > 1 ? std::to_string(std::abs(charge)) : "");
        graph.labels.push_back(label);
    }
    // A bond with a dropped end disappears. The others are stored lower node first: in C, H, O
    // without hydrogens, a bond from atom 3 to atom 1 becomes {0, 1}.
    for (auto [a, b] : molecule.bonds)
        if (node[a] >= 0 && node[b] >= 0)
            graph.edges.emplace_back(static_cast<uint32_t>(std::min(node[a], node[b])),
                                     static_cast<uint32_t>(std::max(node[a], node[b])));
    return graph;
}

// Works on its own copy, so callers can pass a graph's edges without changing them. Only the order
// of the list is levelled; the two ends inside an edge still have to match in order.
Edges sorted(Edges edges) {
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A file that fails to
// open is thus reported while reading goes on, and callers have to check how many records they
// got.
std::vector<omvik::SdRecord> cdk2_records() {
    omvik::ByteInput input;
    EXPECT_TRUE(input.open(kCdk2Sdf));
    omvik::FileLines lines(input);
    omvik::SdRecordReader reader(lines);
    std::vector<omvik::SdRecord> records;
    for (omvik::SdRecord record; reader.next(record);) records.push_back(record);
    return records;
}

// Reports a failed conversion with its problem text but still returns the graph, for the same
// reason, so a comparison in the caller may fail as well.
GraphRecord converted(const std::string& text, const ChemistrySettings& settings) {
    omvik::ChemRecord record;
    record.number = 1;
    record.text = text;
    omvik::ConvertedRecord result = omvik::convert_sd_record(record, settings);
    EXPECT_TRUE(result.converted) << result.problem.what;
    return result.graph;
}

ChemistrySettings settings_of(AtomLabel label, bool hydrogens) {
    ChemistrySettings settings;
    settings.atom_label = label;
    settings.keep_hydrogens = hydrogens;
    return settings;
}

class SdReading : public testing::Test {
protected:
    static void SetUpTestSuite() { omvik::capture_rdkit_logs(); }
};

// Each record is converted four times, with and without hydrogens and with and without charges.
// Aromatic labels are left out because read_v2000 does not work out aromaticity. Labels are
// compared in order, which requires nodes to keep the order of the atoms in the file; edges may
// come in any order.
TEST_F(SdReading, GivesTheAtomsAndBondsOfAnIndependentV2000Reading) {
    SKIP_WITHOUT_RDKIT_DATA();
    const std::vector<omvik::SdRecord> records = cdk2_records();
    // Stops the test if records were lost, split or joined; without it an empty list would pass
    // the loop unchecked.
    ASSERT_EQ(records.size(), 47u);
    for (const omvik::SdRecord& record : records) {
        const V2000Molecule molecule = read_v2000(record.text);
        for (bool hydrogens : {false, true}) {
            for (AtomLabel label : {AtomLabel::element, AtomLabel::element_charge}) {
                const GraphRecord expected = expected_graph(molecule, hydrogens, label == AtomLabel::element_charge);
                const GraphRecord graph = converted(record.text, settings_of(label, hydrogens));
                EXPECT_EQ(graph.labels, expected.labels) << "line " << record.first_line;
                EXPECT_EQ(sorted(graph.edges), sorted(expected.edges)) << "line " << record.first_line;
            }
        }
        EXPECT_EQ(converted(record.text, {}).name, omvik::sd_title(record.text));
    }
}

// Both sides go through RDKit here, so aromatic labels can be compared too.
TEST_F(SdReading, ReadsV3000RecordsAsTheV2000OnesOfTheSameMolecules) {
    SKIP_WITHOUT_RDKIT_DATA();
    for (const omvik::SdRecord& record : cdk2_records()) {
        // The last argument, false, keeps the explicit hydrogens. RDKit would otherwise strip
        // them, and the V3000 text would have none to compare in the pass that keeps them. The
        // caller owns the returned molecule, hence the unique_ptr.
        std::unique_ptr<RDKit::RWMol> molecule(RDKit::MolBlockToMol(record.text, true, false));
        ASSERT_TRUE(molecule);
        const std::string v3000 = RDKit::MolToV3KMolBlock(*molecule);
        // Makes sure the writer changed the format; otherwise the loop would compare two V2000
        // readings.
        ASSERT_NE(v3000.find("V3000"), std::string::npos);
        for (bool hydrogens : {false, true}) {
            for (AtomLabel label : {AtomLabel::element, AtomLabel::element_charge, AtomLabel::element_aromatic}) {
                const GraphRecord from_v2000 = converted(record.text, settings_of(label, hydrogens));
                const GraphRecord from_v3000 = converted(v3000, settings_of(label, hydrogens));
                EXPECT_EQ(from_v3000.name, from_v2000.name);
                EXPECT_EQ(from_v3000.labels, from_v2000.labels) << from_v2000.name;
                EXPECT_EQ(sorted(from_v3000.edges), sorted(from_v2000.edges)) << from_v2000.name;
            }
        }
    }
}

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;

// A node's label and degree as one number, so that the search pairs only
// like nodes.
struct LabelAndDegree {
    using result_type = std::size_t;
    using argument_type = std::size_t;
    // Not owned: the graph must outlive the search that uses this object.
    const Graph* graph;
    std::vector<std::size_t> label_ids;
    // The number of distinct labels, and a bound that each node's degree must stay below.
    std::size_t labels, degrees;
    std::size_t operator()(std::size_t node) const {
        // Different pairs get different numbers as long as the degree is below degrees. With
        // degrees 4, label 1 of degree 2 gives 6 and label 2 of degree 0 gives 8.
        return label_ids[node] * degrees + boost::out_degree(node, *graph);
    }
    // One past the largest value: (labels - 1) * degrees + (degrees - 1) is labels * degrees - 1.
    // Boost needs this bound for the values it counts.
    std::size_t max() const { return labels * degrees; }
};

// Whether the two graphs are the same up to node order, labels included.
bool isomorphic(const GraphRecord& a, const GraphRecord& b) {
    if (a.labels.size() != b.labels.size() || a.edges.size() != b.edges.size()) return false;
    std::map<std::string, std::size_t> ids;
    // Numbers labels by first appearance; emplace ignores repeats. C, N, C, O gives C 0, N 1, O 2.
    for (const std::string& label : a.labels) ids.emplace(label, ids.size());
    Graph ga(a.labels.size()), gb(b.labels.size());
    for (auto [u, v] : a.edges) boost::add_edge(u, v, ga);
    for (auto [u, v] : b.edges) boost::add_edge(u, v, gb);
    // Both sides must share ids and factors, or equal nodes would get different numbers. With n
    // nodes and no repeated edges a degree is at most n - 1, so n + 1 leaves room.
    LabelAndDegree first{&ga, {}, ids.size(), a.labels.size() + 1}, second{&gb, {}, ids.size(), a.labels.size() + 1};
    for (const std::string& label : a.labels) first.label_ids.push_back(ids.at(label));
    for (const std::string& label : b.labels) {
        // A label that a lacks rules out a match and has no id to look up; at() would throw for
        // it.
        if (!ids.count(label)) return false;
        second.label_ids.push_back(ids.at(label));
    }
    // Room for the pairing that Boost fills in; only the yes or no is used.
    std::vector<std::size_t> mapping(a.labels.size());
    return boost::isomorphism(
        ga, gb,
        boost::isomorphism_map(boost::make_iterator_property_map(mapping.begin(), boost::get(boost::vertex_index, ga)))
            .vertex_invariant1(first)
            .vertex_invariant2(second));
}

TEST_F(SdReading, GivesTheGraphsTheSameMoleculesGiveAsSmiles) {
    SKIP_WITHOUT_RDKIT_DATA();
    // Keyed by graph name, so the two files may list the molecules in different orders.
    std::map<std::string, GraphRecord> from_sd;
    for (const omvik::SdRecord& record : cdk2_records()) {
        GraphRecord graph = converted(record.text, {});
        from_sd.emplace(graph.name, graph);
    }
    omvik::ByteInput input;
    ASSERT_TRUE(input.open(kConvertedSmi));
    omvik::FileLines lines(input);
    std::size_t compared = 0;
    for (std::string_view line; lines.next(line);) {
        const omvik::SmilesLine split = omvik::split_smiles_line(line, lines.line_number(), 1, 2);
        if (split.kind != omvik::SmilesLine::Kind::record) continue;
        omvik::ChemRecord record;
        record.text = split.smiles;
        record.name = split.name;
        const omvik::ConvertedRecord smiles = omvik::convert_smiles_record(record, {});
        ASSERT_TRUE(smiles.converted) << smiles.problem.what;
        // Checked before at(), which would throw on a name the SD file does not have.
        ASSERT_TRUE(from_sd.count(smiles.graph.name)) << smiles.graph.name;
        EXPECT_TRUE(isomorphic(smiles.graph, from_sd.at(smiles.graph.name))) << smiles.graph.name;
        ++compared;
    }
    // Catches lines that were passed over as not being records, which the loop itself lets
    // through.
    EXPECT_EQ(compared, 47u);
}

}  // namespace
