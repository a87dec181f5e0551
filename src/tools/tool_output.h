// Where a sysop's command puts what it prints. A command that prints much
// (dump, export) hands its text over piece by piece: with a sink, as on
// the command line, what has gathered goes to it once it is large, so the
// whole text is never held; without one, as in the tests, it all stays in
// `out`.
#pragma once

#include <functional>
#include <string>

namespace quorvel::tools {

struct ToolOutput {
    std::string out; // standard output
    std::string err; // standard error
    std::function<void(const std::string&)> sink;

    // Appends to `out`, and hands `out` to the sink once it holds 64 KiB.
    void put(const std::string& text) {
        out += text;
        appended();
    }
    // After a command has appended to `out` itself: the same hand-over.
    void appended() {
        if (sink && out.size() >= k_chunk) flush();
    }
    // Hands what `out` holds to the sink, if there is one.
    void flush() {
        if (!sink) return;
        sink(out);
        out.clear();
    }

private:
    static constexpr std::size_t k_chunk = 64 * 1024;
};

} // namespace quorvel::tools
