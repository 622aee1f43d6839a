#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The layout of the samples of a PCM WAV file, as its header states it.
struct WavFormat {
    int channels = 0;
    int sampleRate = 0;            // frames per second
    int bitsPerSample = 0;         // 8, 16, 24 or 32
    std::uint64_t dataOffset = 0;  // where the first sample starts in the file
    std::uint64_t dataBytes = 0;   // bytes of sample data

    int BytesPerFrame() const { return channels * bitsPerSample / 8; }
    // Seconds of sound at normal speed.
    double Seconds() const;
};

// Reads the header of a whole PCM WAV file held in `bytes`. The chunks are walked in order, so the format and
// data chunks may come after others ("LIST", "fact", ...). Nullopt, with `problem` set to a short reason
// ("is not a RIFF WAVE file", "is truncated: ...", "has a sample rate of 0", ...), when the file is not a
// plain or extensible PCM WAV whose data lies wholly inside `bytes`. Never reads outside `bytes`.
std::optional<WavFormat> ReadWavFormat(std::string_view bytes, std::string& problem);

}  // namespace engine
