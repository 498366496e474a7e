// omvik-chem: SMILES and SD files converted to omvik's graph formats with
// RDKit, for omvik to run (omvik itself links no RDKit).

#include <RDGeneral/versions.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "chem/chem_conversion.h"
#include "engine/io/standard_streams.h"
#include "formats/helper_report.h"

namespace {

// The same status as a failed job, so a caller tells only 0 from 2 and reads standard error for
// the reason.
constexpr int kUsageError = 2;

}  // namespace

// Options that map straight onto a field are parsed into `job`; those naming an enum go through
// local strings and are turned into values once the checks have passed. Nothing is read or written
// for the job before run_chem_job, whose status becomes the process's.
int main(int argc, char** argv) {
    omvik::prepare_standard_streams();

    CLI::App app{"omvik-chem: SMILES and SD files as graphs, for omvik"};
    app.name("omvik-chem");
    omvik::ChemJob job;
    // omvik's side of running the helper: where the report goes, and the
    // process it must not outlive. Declared before --version, so that the
    // version's answer is reported too.
    pid_t parent = 0;
    app.add_option("--report-fd", job.report_fd)->group("")->check(CLI::NonNegativeNumber);
    app.add_option("--parent-pid", parent)->group("")->check(CLI::PositiveNumber);
    app.set_version_flag("--version", std::string("omvik-chem ") + OMVIK_VERSION + ", RDKit " + RDKit::rdkitVersion,
                         "Print omvik-chem's version and the RDKit version it reads molecules with, and exit");
    // The defaults do not go through the IsMember checks below, so each must itself be one of the
    // names listed there.
    std::string from = "smiles", to = "text", atom_label = "element+charge";
    app.add_option("IN", job.input, "A SMILES or SD file (.gz: read through gzip)");
    // One value per --smiles, so the option is repeated for more: `--smiles CCO --smiles CCN`
    // gives two graphs. A bare word after the value is taken as IN instead of as another SMILES,
    // and is then refused below, since both inputs are given.
    app.add_option("--smiles", job.smiles, "Convert these SMILES instead of a file, each named by its text")
        ->allow_extra_args(false);
    app.add_option("-o,--output", job.output, "The file to write; - is standard output")->required();
    app.add_option("--ranges", job.ranges, "Also write where each graph's record lies in IN to this file");
    app.add_option("--from", from, "smiles or sdf")->check(CLI::IsMember({"smiles", "sdf"}));
    app.add_option("--to", to, "text or gspan")->check(CLI::IsMember({"text", "gspan"}));
    app.add_option("--atom-label", atom_label, "element+charge (the default), element or element+aromatic")
        ->check(CLI::IsMember({"element", "element+charge", "element+aromatic"}));
    app.add_flag("--keep-hydrogens", job.settings.keep_hydrogens, "Hydrogens the record holds become nodes");
    std::string bond_label = "type";
    app.add_option("--bond-label", bond_label, "type or none")->check(CLI::IsMember({"type", "none"}));
    app.add_option("--name-field", job.settings.name_field, "SD files: the data field that names a record");
    app.add_option("--smiles-column", job.settings.smiles_column, "SMILES files: the column of the SMILES")
        ->check(CLI::PositiveNumber);
    app.add_option("--name-column", job.settings.name_column, "SMILES files: the column of the name")
        ->check(CLI::PositiveNumber);
    // Zero is refused here, so a job has at least one thread.
    app.add_option("-j,--jobs", job.threads, "Threads to parse with")->check(CLI::PositiveNumber);
    bool strict = false, queries = false;
    app.add_flag("--strict", strict, "Fail at the first record that gives no graph, writing nothing");
    app.add_flag("--queries", queries, "Query graphs for omvik query: fail at the first such record");
    app.add_flag("-q,--quiet", job.quiet, "No summary");
    // CallForHelp and CallForVersion derive from CLI::ParseError, so their handlers must stand
    // before its own; after it, asking for help would end as a usage error.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion& version) {
        // Flushed by std::endl, so the version text is out before the report is written.
        std::cout << version.what() << std::endl;
        if (job.report_fd >= 0) omvik::write_helper_report(job.report_fd, {true, 0});
        return 0;
    } catch (const CLI::ParseError& error) {
        std::cerr << "omvik-chem: " << error.what() << "\n" << app.help();
        return kUsageError;
    }
    // The macro is fixed when omvik-chem is built, while rdkitVersion comes from the RDKit library
    // in use. The comparison comes after parsing, so --help and --version still answer when the
    // two differ.
    if (std::string(RDKit::rdkitVersion) != OMVIK_RDKIT_VERSION) {
        std::cerr << "omvik: omvik-chem was built with RDKit " << OMVIK_RDKIT_VERSION << " but runs with RDKit "
                  << RDKit::rdkitVersion << ": rebuild omvik\n";
        if (job.report_fd >= 0) omvik::write_helper_report(job.report_fd, {});
        return kUsageError;
    }
    // Equal emptiness means both inputs are missing or both are given; exactly one must be
    // present.
    if (job.input.empty() == job.smiles.empty()) {
        std::cerr << "omvik-chem: give either IN or --smiles\n" << app.help();
        return kUsageError;
    }
    // Without --parent-pid `parent` stays 0, and the process is not tied to the one that started
    // it.
    if (parent > 0) {
        // Killed with omvik, so that it renames no output after omvik is
        // gone; omvik may have died before this line.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Asked after prctl: a parent that died earlier sends no signal, but shows here as a
        // different parent pid.
        if (::getppid() != parent) return kUsageError;
    }
    // --queries wins when --strict is given too.
    job.bad_records = queries  ? omvik::BadRecordRule::fail_queries
                      : strict ? omvik::BadRecordRule::fail
                               : omvik::BadRecordRule::skip;
    // These results are dereferenced unchecked: the IsMember lists keep other names out, so a name
    // added to a list must also be known to its lookup function.
    job.from = *omvik::format_named(from);
    job.to = *omvik::format_named(to);
    job.settings.atom_label = *omvik::atom_label_named(atom_label);
    job.settings.bond_labels = bond_label == "type";
    return omvik::run_chem_job(job);
}
