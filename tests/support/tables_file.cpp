/*
 * Has the engine write its endgame tables once per process in a temporary directory, and hands the
 * cached bytes to any test directory that needs them.
 */
#include "support/tables_file.h"

#include "engine/endgame.h"
#include "house/reply.h"

namespace quorvel::testing {

const std::string& tables_file_bytes() {
    static const std::string bytes = [] {
        const TempDir dir;
        engine::prepare_endgame_tables(dir.file(house::k_tables_file_name));
        return dir.read(house::k_tables_file_name);
    }();
    return bytes;
}

void add_tables_file(const TempDir& dir) { dir.write(house::k_tables_file_name, tables_file_bytes()); }

} // namespace quorvel::testing
