// The remote configuration file on arbitrary bytes.
#include "services/local_game_analytics.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built once per process; the process id keeps fuzzers running side by side off each other's
    // file.
    static const std::string path = "/tmp/sketchmobile_fuzz_remote_" + std::to_string(::getpid()) + ".json";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes, so the reader, which opens by path, sees the whole
    // input.
    std::fclose(file);
    std::map<std::string, std::string> values;
    bool found = false;
    std::string error;
    sm::services::readRemoteValues(path, values, found, error);
    return 0;
}
