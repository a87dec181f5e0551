// Work spread over threads: one job run for every index of a range, from a
// few threads at once, for the tools that write many files.
#pragma once

#include <cstddef>
#include <functional>

namespace quorvel::platform {

// The processors this process may run on, at least 1.
std::size_t processor_count();

// Runs job(i) once for each i below `count`, from up to `threads` threads,
// the caller's among them, and returns when all have ended. Each thread
// takes the next index not yet taken. Once a job returns false no more
// indices are handed out (those running finish) and the result is false.
// A job that throws stops them as a false does, and once all threads have
// ended the exception goes on from the caller's thread. A thread that cannot
// be started leaves its share to the others.
bool run_on_threads(std::size_t count, std::size_t threads, const std::function<bool(std::size_t)>& job);

} // namespace quorvel::platform
