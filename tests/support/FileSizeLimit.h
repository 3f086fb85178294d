// Runs a piece of work while the process may write files of at most a given size, so that a
// write fails half-way as on a full disk. The limit and the SIGXFSZ handling are put back
// afterwards; a limit that cannot be set fails the test.
#pragma once

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <functional>

namespace vt {

inline void WithFileSizeLimit(rlim_t bytes, const std::function<void()>& work) {
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The write then answers EFBIG instead of the signal ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    work();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
}

}  // namespace vt
