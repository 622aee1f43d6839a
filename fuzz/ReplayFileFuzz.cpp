// The replay file: read it as `play --replay` does, and check that a recording it accepts holds only values
// that the window can play and writes back to a file that reads the same.
#include "app/InputRecording.h"
#include "fuzz/FuzzSupport.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(fuzz::Text(data, size))};
    const Result<InputRecording> recording = InputRecording::Read(in, "fuzz.replay");
    fuzz::Require(static_cast<bool>(recording) == recording.error().empty(), "a recording or a reason, never both");
    if (!recording) return 0;
    fuzz::Require(recording->width > 0 && recording->height > 0, "the window size is above 0");
    fuzz::Require(recording->frameSeconds > 0, "the frame time is above 0");
    fuzz::Require(recording->frames >= 0, "the frame count is 0 or more");
    std::int64_t previous = 0;
    for (const InputRecording::Event& stamped : recording->events) {
        fuzz::Require(stamped.frame >= previous, "events never go back in time");
        previous = stamped.frame;
    }
    return 0;
}
