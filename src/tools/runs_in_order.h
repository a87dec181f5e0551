// Text made a run of items at a time on a few threads and handed on in the
// items' order: each thread takes the next run and makes its text; the
// thread that finishes the run next in line hands it on, and every finished
// run after it, while the others go on making theirs (one thread at a time
// hands on, outside the lock, as handing on may write to a file). A run that
// ends before those ahead of it waits for them, so the text held at once
// stays near a run per thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "tools/tool_output.h"

namespace quorvel::tools {

// `append(text, i)` appends item i's text; items 0 .. count-1 reach `output`
// in order, `run_items` to a run.
void write_in_runs(std::size_t count, std::size_t run_items, ToolOutput& output,
                   const std::function<void(std::string& text, std::size_t item)>& append);

} // namespace quorvel::tools
