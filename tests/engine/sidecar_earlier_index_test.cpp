// A rebuild's sidecar names the index it replaces as its earlier index only
// when the two hold the same bytes, wherever in the file they differ.

#include <gtest/gtest.h>

#include <string>

#include "engine/io/file_descriptor.h"
#include "engine/io/input_file.h"
#include "engine/query/index_sidecar.h"
#include "tests/support/test_support.h"

using namespace testing_support;

namespace {

TEST(RebuiltSidecar, NamesTheReplacedIndexOnlyWhenItsBytesAreTheNewOnes) {
    // Over two whole blocks of the comparison and part of a third.
    const std::string bytes(5 * 512 * 1024 + 3, 'x');
    struct Case {
        const char* what;
        long changed_at;  // in the standing index; -1: none
        bool earlier;
    };
    const Case cases[] = {
        {"the same bytes", -1, true},
        {"the first byte differs", 0, false},
        {"a byte of the second block differs", 1024 * 1024 + 7, false},
        {"the last byte differs", static_cast<long>(bytes.size()) - 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string standing = bytes;
        if (c.changed_at >= 0) standing[static_cast<std::size_t>(c.changed_at)] = 'y';
        write_file(dir.file("db.txt.index"), standing);
        write_file(dir.file("new.index"), bytes);
        omvik::InputFailure failure;
        const omvik::FileDescriptor index(omvik::open_regular_file(dir.file("new.index"), failure));
        ASSERT_FALSE(omvik::write_index_sidecar(dir.file("db.txt"), omvik::IndexSidecar(), index.get()));
        omvik::IndexSidecar written;
        ASSERT_EQ(omvik::read_index_sidecar(omvik::sidecar_file(dir.file("db.txt")), written).outcome,
                  omvik::SidecarOutcome::loaded);
        EXPECT_EQ(written.earlier_index.size, c.earlier ? bytes.size() : 0u);
    }
}

}  // namespace
