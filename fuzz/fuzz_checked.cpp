// The record of checked content on an arbitrary file: what it accepts can be looked up by stamp
// and its scene names read without a type error.
#include "platform/content.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sm::Json list;
    std::string problem;
    if (!sm::Content::parseCheckedRecord(text, list, problem)) {
        if (problem.empty()) std::abort();
        return 0;
    }
    // Read as the launch reads it: a stamp and scene names, all strings.
    std::size_t bytes = 0;
    try {
        for (const sm::Json& e : list) {
            bytes += e["stamp"].get<std::string>().size();
            for (const sm::Json& name : e["scenes"]) bytes += name.get<std::string>().size();
        }
    } catch (const std::exception&) {
        std::abort();
    }
    if (bytes > size) std::abort();
    return 0;
}
