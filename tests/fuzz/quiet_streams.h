#pragma once
// Quiet standard streams for fuzz targets that run code which talks: its
// lines would bury the fuzzer's own log.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

// Present when a sanitizer is linked in.
extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

// Standard output and error sent to /dev/null while it lives. A sanitizer
// report still reaches the real standard error.
class QuietStandardStreams {
public:
    QuietStandardStreams() {
        ::dup2(descriptors().quiet, STDOUT_FILENO);
        ::dup2(descriptors().quiet, STDERR_FILENO);
    }
    ~QuietStandardStreams() {
        // Whatever the streams still buffer belongs to the quiet side.
        std::cout.flush();
        std::fflush(stdout);
        ::dup2(descriptors().out, STDOUT_FILENO);
        ::dup2(descriptors().err, STDERR_FILENO);
    }

private:
    struct Descriptors {
        int out = -1;
        int err = -1;
        int quiet = -1;
    };
    static const Descriptors& descriptors() {
        static const Descriptors kept = [] {
            Descriptors d;
            d.out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
            d.err = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
            d.quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (d.out < 0 || d.err < 0 || d.quiet < 0) std::abort();
            if (__sanitizer_set_report_fd)
                __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(d.err)));
            return d;
        }();
        return kept;
    }
};
