#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MixLimiter.h"

#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <fstream>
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
// faster and higher; changing the pitch of a playing voice goes on from where it is at the new speed. A looping
// voice's pitched copy runs once round the clip from where it is, so that it loops without a seam too. A clip
// made without a file plays silence for its length, so it ends when it would on a device.
//
// With no sound device it falls back to SDL's dummy driver (one log line), which keeps real timing: voices
// report playing for their clip's length divided by their pitch and then end. Only when even that fails is the
// output closed: plays return kNoVoice.
//
// The voices are mixed the game's headroom below their level and the mix is brought back up through the game's
// limiter (engine::MixLimiter), which holds its peaks under about -1.5 dBFS: loud moments are held down, quiet
// ones keep their level.
//
// With SDL's disk driver (SDL_AUDIODRIVER=disk writes the output to SDL_DISKAUDIOFILE) each voice's start is
// noted in a text file beside the capture (its name + ".sounds"): the clip's name and the output frame from
// which it plays, so that a capture can be read sound by sound.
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
        bool looping = false;
        std::vector<std::int16_t> resampled;  // the pitched copy; unused at pitch 1 from the start
        ChunkPtr copy;
        double segmentStart = 0;  // real seconds when the current speed began
        double segmentFrom = 0;   // clip seconds played by then
    };

    Voice StartVoice(const engine::AudioClipRef& clip, float volume, float pitch, bool looping) override;
    const Loaded* Load(const engine::AudioClipRef& clip);
    int FreeChannel();
    const Channel* Find(Voice voice) const;
    Channel* Find(Voice voice);
    // Starts `source` on `channel` from `fromSeconds` of the clip at `pitch`, once or over and over as the
    // channel's `looping` says; false when nothing is left to play.
    bool Start(int channel, const Loaded& source, double fromSeconds, float pitch);
    void Release(Channel& channel);
    void ApplyVolume(int channel);
    double Now() const;
    // Audio thread: each voice at its level times the limiter's headroom, then the whole mix through it.
    static void ScaleVoice(int channel, void* stream, int length, void* self);
    static void LimitMix(void* self, Uint8* stream, int length);
    void NoteStart(const engine::AudioClip& clip);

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
    // Written on the main thread, read on the audio thread.
    std::array<std::atomic<float>, kMaxChannels> gains{};
    std::unique_ptr<engine::MixLimiter> limiter;
    std::atomic<std::uint64_t> framesMixed{0};
    std::ofstream soundNotes;
};

}  // namespace platform
