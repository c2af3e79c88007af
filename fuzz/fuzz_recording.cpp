// Recordings: a script the parser accepts, played frame by frame with the recorder writing the
// session, must give a recording that the parser accepts again with the same events.
#include "app/recorder.h"
#include "platform/input.h"
#include "platform/log.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

const std::string& scratchPath() {
    static const std::string path = "/tmp/sketchmobile_fuzz_recording_" + std::to_string(::getpid()) + ".script";
    return path;
}

// Plays the first five seconds of a parsed script with the recorder on; false when the recorder
// could not write.
bool replay(sm::Input& input, std::string& recording) {
    app::ScriptRecorder recorder;
    std::string error;
    if (!recorder.open(scratchPath(), error)) return false;
    recorder.writeHeader(7, 3, "0123456789abcdef", 720, 1280);
    input.setScreenSize(720, 1280);
    input.setRecorder(&recorder);
    const double end = std::min(input.scriptEnd(), 5.0);
    double t = 0;
    while (t <= end) {
        const double delta = input.scriptedDelta(t).value_or(1.0 / 60);
        input.noteFrame(t, delta);
        input.beginFrame(t);
        t += delta > 0 ? delta : 1.0 / 60;
    }
    input.setRecorder(nullptr);
    std::ifstream in(scratchPath());
    std::stringstream ss;
    ss << in.rdbuf();
    recording = ss.str();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sm::log::setQuiet(true); // shots are skipped with an info line each
    const std::string text(reinterpret_cast<const char*>(data), size);
    sm::Input first;
    std::string error;
    if (!first.parseScript(text, "fuzz.script", error)) return 0;
    std::string recording;
    if (!replay(first, recording)) return 0;
    sm::Input second;
    if (!second.parseScript(recording, "recording.script", error)) {
        std::fprintf(stderr, "the recording does not read back: %s\n%s\n", error.c_str(), recording.c_str());
        std::abort();
    }
    if (!second.scriptHeader().seed || *second.scriptHeader().seed != 7 || second.scriptHeader().level != 3)
        std::abort();
    // Played again, it records the same session.
    std::string again;
    if (replay(second, again) && again != recording) {
        std::fprintf(stderr, "the replay records another session:\n%s\n---\n%s\n", recording.c_str(), again.c_str());
        std::abort();
    }
    return 0;
}
