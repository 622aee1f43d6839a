#pragma once

#include "engine/scene/Fields.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

struct AudioClip;

// Tables and sources hold clips through this; nullptr means "no clip".
using AudioClipRef = std::shared_ptr<const AudioClip>;

// A sound asset, read-only once made. A clip read from a WAV file knows its length from the file's header; a
// file that cannot be read as PCM WAV gives a clip of length 0, which plays as silence.
struct AudioClip {
    // The file name without folder and extension ("wood_Common_Knock"), or the name a clip was made with.
    std::string name;
    // Seconds at pitch 1; a source plays the clip for length / pitch.
    float length = 0;
    // The asset path the clip was first loaded by ("sounds/wood_Common_Knock"); empty for a clip made in memory.
    std::string path;
    // The file on disk, for back ends that read the samples; empty for a clip made in memory.
    std::filesystem::path file;
    int frequency = 0;
    int channels = 0;
    // Unique for the life of the program and never reused; some channel names are built from it.
    int instanceId = NextInstanceId();

    // The clip of the WAV asset at `path` (".wav" may be left out), read on the first call and kept for the rest
    // of the program: every later call that names the same file returns the same clip. nullptr, with one log
    // line, when there is no such file or the path is refused (see Resources::Resolve); a file that is not a
    // readable PCM WAV gives a clip of length 0 and one log line on its first load.
    static AudioClipRef Load(std::string_view path);

    static int NextInstanceId();
};

// Scene files give a clip as its asset path ("sounds/focus_0"), as {"name": ..., "length": seconds} for a clip
// without a file (silent, of that length), or as null; an empty path is no clip.
void ReadJson(const nlohmann::json& value, AudioClipRef& clip, LoadContext& context);

}  // namespace engine
