#pragma once
// Running the omvik a test was built against, as a user would from a
// folder. OMVIK, that program's path, is defined by each test target that
// includes this (its CMakeLists.txt).

#include <string>

#include "tests/support/test_support.h"

namespace testing_support {

// `omvik ARGS`, run through the shell in `dir`.
inline RunResult omvik_in(const TempDir& dir, const std::string& args) {
    return run_in(dir.path(), std::string(OMVIK) + " " + args);
}

}  // namespace testing_support
