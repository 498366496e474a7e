/*
 * Collects a command's query graphs, deciding for each file whether it is read directly or first
 * turned into text-format bytes. Chemistry formats are converted by run_chem_request(), other
 * files that need it by convert_graph_file(), and both results go through read_query_text().
 * Graphs given as SMILES follow those of the files. Label patterns are added right after a
 * chemistry input is read, while the new graphs can still be told from the older ones by their
 * position.
 */
#include "omvik/query/query_inputs.h"

#include "formats/element_projection.h"
#include "formats/file_format.h"
#include "omvik/convert/chem_helper.h"
#include "omvik/convert/graph_file_conversion.h"

namespace omvik {

void accept_any_charge(const QueryOptions& options, int node, const std::string& label, QueryGraph& query) {
    // A label equal to its own element has no charge in it: "N" gets a pattern accepting the
    // element N, while a label with a charge differs from its element and goes on matching only
    // itself.
    if (options.source.chemistry.atom_label == AtomLabel::element_charge && element_of(label) == label)
        query.label_patterns.push_back({node, {label}});
}

namespace {

// Gathers what an OutputBuffer hands on.
class TextTarget final : public ByteTarget {
public:
    bool write_bytes(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
    std::string text;
};

// Each atom of queries[from...], labelled with the ids of `labels`.
void accept_any_charge(const QueryOptions& options, const LabelMap& labels, std::vector<QueryGraph>& queries,
                       std::size_t from) {
    // Nodes hold only label ids, so the dictionary is turned round to find their texts. This has
    // to come after the queries are read, so that the ids they use are in it.
    const std::vector<const std::string*> texts = texts_by_id(labels);
    // Starting at `from` keeps atoms of earlier inputs from getting a pattern they should not
    // have, or a second one. Nodes with a negative label are passed over, as it cannot index
    // `texts`.
    for (std::size_t q = from; q < queries.size(); ++q)
        for (const auto& [number, node] : queries[q].graph->nodes)
            if (node.label >= 0) accept_any_charge(options, number, *texts[static_cast<std::size_t>(node.label)], queries[q]);
}

// Holds what file and SMILES requests have in common; the caller still has to set either the input
// and its format, or the SMILES.
ChemRequest query_request(const QueryOptions& options) {
    ChemRequest request;
    request.output = "-";
    request.settings = options.source.chemistry;
    request.threads = options.threads;
    request.bad_records = BadRecordRule::fail_queries;
    request.seconds = options.timeout;  // a helper that hangs must not outlast the queries' own bound
    return request;
}

// The text-format bytes of the query file `file` of format `format`.
bool converted_text(const QueryOptions& options, const std::string& file, GraphFormat format, const Reporter& report,
                    std::string& text) {
    if (is_chemistry(format)) {
        ChemRequest request = query_request(options);
        request.input = file;
        request.from = format;
        return run_chem_request(request, file, report, &text);
    }
    TextTarget target;
    ConversionCounts counts;
    {
        // The buffer writes into `target`, so this block ends its life before the text is moved
        // out.
        OutputBuffer out(target);
        if (!convert_graph_file({file, format, GraphFormat::text, BadRecordRule::fail_queries}, out, report, counts))
            return false;
    }
    text = std::move(target.text);
    return true;
}

bool read_one_input(const QueryOptions& options, const std::string& file, LabelMap& labels, const Reporter& report,
                    std::vector<QueryGraph>& queries) {
    const std::optional<GraphFormat> named =
        options.query_from.empty() ? std::nullopt : format_named(options.query_from);
    // The order matters: standard input is text even when a format was named, a named format goes
    // before the file's own, and a file of no known format is taken as text.
    const GraphFormat format = file == kStandardInput ? GraphFormat::text
                               : named                ? *named
                                                      : format_of_file(file).value_or(GraphFormat::text);
    // A text file with a gzip name is not read directly but goes through a text-to-text conversion
    // below.
    if (format == GraphFormat::text && !gzip_named(file))
        return read_query_files({file}, labels, options.strict, report, queries);
    std::string text;
    const std::size_t from = queries.size();
    if (!converted_text(options, file, format, report, text) ||
        !read_query_text(text, file, labels, options.strict, report, queries))
        return false;
    if (is_chemistry(format)) accept_any_charge(options, labels, queries, from);
    return true;
}

}  // namespace

namespace {

bool read_every_input(const QueryOptions& options, LabelMap& labels, const Reporter& report,
                      std::vector<QueryGraph>& queries) {
    bool all = true;
    // One failed file stops neither the files after it nor the SMILES from being read; the failure
    // is carried in `all` to the end.
    for (const std::string& file : options.query_files)
        all = read_one_input(options, file, labels, report, queries) && all;
    if (options.smiles.empty()) return all;
    ChemRequest request = query_request(options);
    request.smiles = options.smiles;
    request.threads = 1;  // a few molecules: threads would cost more than they save
    std::string text;
    const std::size_t from = queries.size();
    if (!run_chem_request(request, "--smiles", report, &text) ||
        !read_query_text(text, "--smiles", labels, options.strict, report, queries))
        return false;
    accept_any_charge(options, labels, queries, from);
    return all;
}

}  // namespace

bool read_query_inputs(const QueryOptions& options, LabelMap& labels, const Reporter& report,
                       std::vector<QueryGraph>& queries) {
    const bool read = read_every_input(options, labels, report, queries);
    // Unlabelled queries match every edge: the search as it was before labels.
    if (options.edge_labels == EdgeLabelRule::ignore)
        for (QueryGraph& query : queries) query.edge_labels.clear();
    return read;
}

}  // namespace omvik
