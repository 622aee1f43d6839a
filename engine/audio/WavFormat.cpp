/*
 * Finds the sample layout of a PCM WAV file by walking its chunks. ReadWavFormat checks the RIFF
 * signature, then steps from chunk to chunk until it has both a format and a data chunk, handing
 * the format body to ReadFormatChunk for checking. The first problem met ends the walk with a
 * reason phrased to follow a file name. The sample data is only located, not read.
 */
#include "engine/audio/WavFormat.h"

#include <fmt/format.h>

namespace engine {

namespace {

constexpr int kPcm = 1;
constexpr int kExtensible = 0xFFFE;

// Assembles the value byte by byte, low byte first, so the result does not depend on the machine's
// byte order. There is no bounds check here: the caller must know that the bytes exist.
std::uint32_t Read16(std::string_view bytes, std::uint64_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8;
}

// The low half comes first: bytes 44 AC 00 00 in hex give 0xAC44, which is 44100.
std::uint32_t Read32(std::string_view bytes, std::uint64_t at) {
    return Read16(bytes, at) | Read16(bytes, at + 2) << 16;
}

// Fills the format fields from a "fmt " chunk body of `size` bytes at `at`; false with `problem` set otherwise.
bool ReadFormatChunk(std::string_view bytes, std::uint64_t at, std::uint64_t size, WavFormat& format,
                     std::string& problem) {
    // The fields read below end at byte 16 of the body, so this check covers them all except the
    // sub-format, which has its own.
    if (size < 16) {
        problem = fmt::format("has a format chunk of {} bytes, fewer than 16", size);
        return false;
    }
    int code = static_cast<int>(Read16(bytes, at));
    // An extensible header names the real sample format in the first two bytes of its sub-format.
    if (code == kExtensible) {
        if (size < 40) {
            problem = "has an extensible format chunk without its sub-format";
            return false;
        }
        code = static_cast<int>(Read16(bytes, at + 24));
    }
    if (code != kPcm) {
        problem = fmt::format("holds sample format {}, not PCM", code);
        return false;
    }
    format.channels = static_cast<int>(Read16(bytes, at + 2));
    const std::uint32_t rate = Read32(bytes, at + 4);
    format.bitsPerSample = static_cast<int>(Read16(bytes, at + 14));
    if (format.channels == 0) {
        problem = "has 0 channels";
        return false;
    }
    if (rate == 0) {
        problem = "has a sample rate of 0";
        return false;
    }
    if (rate > 1'000'000) {
        problem = fmt::format("has an implausible sample rate of {}", rate);
        return false;
    }
    format.sampleRate = static_cast<int>(rate);
    const int bits = format.bitsPerSample;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        problem = fmt::format("has {} bits per sample", bits);
        return false;
    }
    return true;
}

}  // namespace

double WavFormat::Seconds() const {
    if (sampleRate <= 0 || BytesPerFrame() <= 0) return 0;
    // Whole-number division drops an incomplete last frame: 10 bytes of 16-bit stereo, at 4 bytes
    // a frame, count as 2 frames.
    const std::uint64_t frames = dataBytes / static_cast<std::uint64_t>(BytesPerFrame());
    return static_cast<double>(frames) / sampleRate;
}

std::optional<WavFormat> ReadWavFormat(std::string_view bytes, std::string& problem) {
    // The length is tested first because substr throws when its start lies beyond the end.
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        problem = "is not a RIFF WAVE file";
        return std::nullopt;
    }
    const std::uint64_t total = bytes.size();
    WavFormat format;
    bool haveFormat = false;
    bool haveData = false;
    // Walk the chunks: an 8-byte header (id, little-endian size), then the body padded to an even length.
    std::uint64_t at = 12;
    while (at + 8 <= total && !(haveFormat && haveData)) {
        const std::string_view id = bytes.substr(static_cast<std::size_t>(at), 4);
        // Held in 64 bits so that adding a 32-bit size close to its maximum to the body offset
        // cannot wrap round and slip past the checks below.
        const std::uint64_t size = Read32(bytes, at + 4);
        const std::uint64_t body = at + 8;
        if (id == "data") {
            if (body + size > total) {
                problem =
                    fmt::format("is truncated: its data chunk claims {} bytes but {} are left", size, total - body);
                return std::nullopt;
            }
            format.dataOffset = body;
            format.dataBytes = size;
            haveData = true;
        } else if (id == "fmt ") {
            if (body + size > total) {
                problem = "is truncated inside its format chunk";
                return std::nullopt;
            }
            if (!ReadFormatChunk(bytes, body, size, format, problem)) return std::nullopt;
            haveFormat = true;
        }
        // An odd size is followed by one pad byte: a 5-byte body at 20 puts the next header at 26.
        // A skipped chunk that claims more than the file holds moves past the end and stops the
        // loop, so the missing chunk is what gets reported.
        at = body + size + (size & 1);
    }
    if (!haveFormat) {
        problem = "has no format chunk";
        return std::nullopt;
    }
    if (!haveData) {
        problem = "has no data chunk";
        return std::nullopt;
    }
    return format;
}

}  // namespace engine
