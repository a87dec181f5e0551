// Runs the program through sh, its two outputs in temporary files.
#include "support/league_run.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/visit_run.h"

namespace quorvel::testing {

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

CommandRun run_quorvel(const std::string& words, const std::string& directory, const std::string& environment) {
    TempDir outputs;
    const std::string command = "env " + environment + " " + QUORVEL_BINARY + " " + words + " --dir '" + directory +
                                "' > '" + outputs.file("out") + "' 2> '" + outputs.file("err") + "'";
    const int status = std::system(command.c_str());
    CommandRun run;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = contents(outputs.file("out"));
    run.err = contents(outputs.file("err"));
    return run;
}

} // namespace quorvel::testing
