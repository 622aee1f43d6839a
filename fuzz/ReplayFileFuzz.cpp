// The replay file: read it as `play --replay` does, and check that a recording it accepts holds only values
// that the window can play and writes back to a file that reads the same.
#include "app/InputRecording.h"
#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {
// At namespace scope because the exit handler is a plain function pointer, whose lambda cannot
// capture the path.
std::filesystem::path copy;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    // The process id keeps fuzzers running side by side from writing over each other's file.
    copy = std::filesystem::temp_directory_path() / ("breakstack-fuzz-replay-" + std::to_string(::getpid()) + ".rec");
    std::atexit([] {
        // With an error code the removal does not throw on failure; an exception leaving an exit
        // handler would end the process through std::terminate.
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in{std::string(fuzz::Text(data, size))};
    const Result<InputRecording> recording = InputRecording::Read(in, "fuzz.replay");
    fuzz::Require(static_cast<bool>(recording) == recording.error().empty(), "a recording or a reason, never both");
    // Refusing the input is a valid outcome; the checks below need a recording to look into.
    if (!recording) return 0;
    fuzz::Require(recording->width > 0 && recording->height > 0, "the window size is above 0");
    fuzz::Require(recording->frameSeconds > 0, "the frame time is above 0");
    fuzz::Require(recording->frames >= 0, "the frame count is 0 or more");
    // Starting from 0 also rules out a negative first frame. Events may share a frame: 0, 3, 3
    // passes, while 3, 2 does not.
    std::int64_t previous = 0;
    for (const InputRecording::Event& stamped : recording->events) {
        fuzz::Require(stamped.frame >= previous, "events never go back in time");
        previous = stamped.frame;
    }
    fuzz::Require(static_cast<bool>(recording->Save(copy)), "an accepted recording can be written");
    const Result<InputRecording> again = InputRecording::Load(copy);
    fuzz::Require(static_cast<bool>(again), "the written recording reads back");
    fuzz::Require(again->seed == recording->seed && again->frames == recording->frames &&
                      again->profile == recording->profile && again->events.size() == recording->events.size(),
                  "the written recording reads back the same");
    return 0;
}
