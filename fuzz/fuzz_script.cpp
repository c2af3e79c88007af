// The input-script parser on arbitrary text.
#include "platform/input.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sm::Input input;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (input.parseScript(text, "fuzz.script", error)) {
        // Every event a parsed script holds must apply cleanly, frame after frame.
        input.setScreenSize(720, 1280);
        const double end = input.scriptEnd();
        for (double t = 0; t <= end && t <= 5; t += 1.0 / 60)
            input.beginFrame(t);
    }
    return 0;
}
