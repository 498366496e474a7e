/*
 * Builds failure values whose detail is strerror's text for an error number, and the message for
 * an input that could not be read.
 */
#include "engine/io/problem.h"

#include <cerrno>
#include <cstring>

namespace omvik {

// errno is read here, so call this before anything else can change it.
Problem Problem::from_errno(std::string reason) { return from_error(errno, std::move(reason)); }

Problem Problem::from_error(int error, std::string reason) { return {std::move(reason), std::strerror(error)}; }

std::string reading_error(const std::string& role, const std::string& path, const std::string& what) {
    return "Error reading " + role + " '" + path + "': " + what;
}

}  // namespace omvik
