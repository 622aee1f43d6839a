/*
 * Turns asset paths and scene JSON into shared clips. Load resolves a path, looks the file up in a
 * cache kept for the whole process and, on a miss, fills a new clip's length, sample rate and
 * channel count from its WAV header; the samples themselves are not kept. ReadJson sends a string
 * through Load, while an object makes a fresh clip that bypasses the cache.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/WavFormat.h"
#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"

#include <fstream>
#include <map>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

// Larger files are refused rather than read into memory to find their header.
constexpr std::uintmax_t kMaxClipBytes = std::uintmax_t{64} * 1024 * 1024;

// Clips by the file they were read from; they stay for the rest of the program.
std::map<std::string, AudioClipRef, std::less<>>& Cache() {
    static std::map<std::string, AudioClipRef, std::less<>> clips;
    return clips;
}

// The canonical form resolves links and dot segments, so two spellings of one file share a cache
// entry. If the file system cannot provide it, the key falls back to tidying the path as text,
// without looking at the disk.
std::string CacheKey(const fs::path& file) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(file, error);
    return (error ? file.lexically_normal() : canonical).string();
}

// The header's length, or 0 with one log line when the file cannot be used.
void ReadHeader(AudioClip& clip) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(clip.file, error);
    if (error) {
        Debug::LogError("AudioClip: cannot read {} ({}); it plays as silence", clip.file.string(), error.message());
        return;
    }
    if (size > kMaxClipBytes) {
        Debug::LogError("AudioClip: {} is {} bytes, more than the {} a clip may have; it plays as silence",
                        clip.file.string(), size, kMaxClipBytes);
        return;
    }
    std::ifstream stream(clip.file, std::ios::binary);
    if (!stream.is_open()) {
        Debug::LogError("AudioClip: cannot open {}; it plays as silence", clip.file.string());
        return;
    }
    // A file that shrank since its size was taken reads shorter and so counts as truncated.
    std::string bytes(static_cast<std::size_t>(size), '\0');
    stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(stream.gcount()));

    std::string problem;
    const std::optional<WavFormat> format = ReadWavFormat(bytes, problem);
    if (!format) {
        Debug::LogError("AudioClip: {} {}; it plays as silence", clip.file.string(), problem);
        return;
    }
    // Each early return above leaves these three at 0, which is how a refused file ends up with
    // length 0.
    clip.length = static_cast<float>(format->Seconds());
    clip.frequency = format->sampleRate;
    clip.channels = format->channels;
}

}  // namespace

int AudioClip::NextInstanceId() {
    static int next = 1;
    return next++;
}

AudioClipRef AudioClip::Load(std::string_view path) {
    const std::optional<fs::path> file = Resources::Resolve(path, {".wav"});
    // A path that does not resolve is not remembered, so a later call tries it again.
    if (!file) return nullptr;
    const std::string key = CacheKey(*file);
    auto& clips = Cache();
    if (auto it = clips.find(key); it != clips.end()) return it->second;

    auto clip = std::make_shared<AudioClip>();
    clip->name = file->stem().string();
    clip->path = std::string(path);
    clip->file = *file;
    ReadHeader(*clip);
    // The clip is stored even when its header was refused, so later loads of that file neither
    // read it nor log again.
    clips.emplace(key, clip);
    return clip;
}

void ReadJson(const nlohmann::json& value, AudioClipRef& clip, LoadContext& context) {
    if (value.is_null()) {
        clip = nullptr;
    } else if (value.is_string()) {
        const std::string path = value.get<std::string>();
        clip = path.empty() ? nullptr : AudioClip::Load(path);
    } else if (value.is_object()) {
        auto made = std::make_shared<AudioClip>();
        JsonFieldReader reader(value, context);
        reader("name", made->name);
        reader("length", made->length);
        // Written as a negated comparison so that NaN, which fails every comparison, is caught
        // along with negative lengths.
        if (!(made->length >= 0)) {
            context.Warn("length", "must be a number of seconds, 0 or more");
            made->length = 0;
        }
        clip = std::move(made);
    } else {
        context.Warn("clip", "expects an asset path, {\"name\": ..., \"length\": seconds} or null");
    }
}

}  // namespace engine
