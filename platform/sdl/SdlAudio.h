#pragma once

#include "engine/audio/AudioBackend.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace platform {

// Sound output through SDL2_mixer: one mixer channel per voice, clips read from their WAV files on first play
// and kept. A pitch other than 1 plays a resampled copy of the clip (linear interpolation), so it is both
// faster and higher; changing the pitch of a playing voice goes on from where it is at the new speed. A clip
// made without a file plays silence for its length, so it ends when it would on a device.
//
// With no sound device it falls back to SDL's dummy driver (one log line), which keeps real timing: voices
// report playing for their clip's length divided by their pitch and then end. Only when even that fails is the
// output closed: plays return kNoVoice.
//
// Opens the audio subsystem when made and closes it when destroyed; while alive it is the world's
// AudioBackend, and the world must outlive it. Main thread only.
class SdlAudio final : public engine::AudioBackend {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kStartChannels = 32;
    static constexpr int kMaxChannels = 256;

    explicit SdlAudio(engine::World& world);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool isOpen() const { return open; }
    // The SDL audio driver in use ("pulseaudio", "dummy", ...); empty when closed.
    const std::string& driver() const { return driverName; }

    Voice Play(const engine::AudioClipRef& clip, float volume, float pitch) override;
    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void SetPitch(Voice voice, float pitch) override;
    void SetListenerVolume(float volume) override;
    float ListenerVolume() const override { return listenerVolume; }

    // Voices playing now.
    int playingCount() const;

private:
    struct ChunkDeleter {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

    // A clip's samples in the output's format; chunk is null for a clip that cannot be read.
    struct Loaded {
        ChunkPtr chunk;
        std::vector<std::int16_t> samples;  // owned samples, for made-up silence
    };
    struct Channel {
        Voice voice = kNoVoice;
        const Loaded* source = nullptr;
        float volume = 1;
        float pitch = 1;
        std::vector<std::int16_t> resampled;  // the pitched copy; unused at pitch 1 from the start
        ChunkPtr copy;
        double segmentStart = 0;  // real seconds when the current speed began
        double segmentFrom = 0;   // clip seconds played by then
    };

    const Loaded* Load(const engine::AudioClipRef& clip);
    int FreeChannel();
    const Channel* Find(Voice voice) const;
    Channel* Find(Voice voice);
    // Starts `source` on `channel` from `fromSeconds` of the clip at `pitch`; false when nothing is left to play.
    bool Start(int channel, const Loaded& source, double fromSeconds, float pitch);
    void Release(Channel& channel);
    void ApplyVolume(int channel);
    double Now() const;

    engine::World& world;
    bool open = false;
    std::string driverName;
    int frequency = 0;
    int outputChannels = 0;
    std::map<std::string, Loaded> clips;
    std::vector<Channel> channels;
    Voice lastVoice = kNoVoice;
    float listenerVolume = 1;
    bool warnedFull = false;
};

}  // namespace platform
