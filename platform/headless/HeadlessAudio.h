#pragma once

#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class World;
}

namespace platform {

// Silent sound output with real clip timing: a voice is playing for its clip's length divided by its pitch (a
// looping one until it is stopped),
// measured on the world's unscaled clock (the simulated time the frames advance, never the wall clock), so
// the game sees sounds end exactly as they would on a device whatever the time scale.
//
// Installs itself as the world's AudioBackend when made and removes itself when destroyed; the world must
// outlive it.
class HeadlessAudio final : public engine::AudioBackend {
public:
    // One Play, as the game asked for it.
    struct Started {
        std::int64_t frame;  // the world's frame count at the call
        std::string clip;    // the clip's name
        float volume;
        float pitch;
        bool looping;
    };
    // The newest plays are kept, up to this many.
    static constexpr std::size_t kMaxStarted = 4096;

    explicit HeadlessAudio(engine::World& world);
    ~HeadlessAudio() override;
    HeadlessAudio(const HeadlessAudio&) = delete;
    HeadlessAudio& operator=(const HeadlessAudio&) = delete;

    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void SetPitch(Voice voice, float pitch) override;
    void SetListenerVolume(float volume) override;
    float ListenerVolume() const override { return listenerVolume; }

    // A voice still playing, with its own volume (before the listener volume) and pitch as they are now.
    struct Playing {
        Voice voice;
        std::string clip;
        float volume;
        float pitch;
    };

    // Plays in the order they were asked for, oldest first.
    const std::deque<Started>& started() const { return startedPlays; }
    std::int64_t startedCount() const { return startedTotal; }
    // The voices playing now, oldest first.
    std::vector<Playing> PlayingVoices() const;

private:
    struct VoiceState {
        engine::AudioClipRef clip;
        float volume;
        float pitch;
        float segmentStart;   // unscaled time at which `pitch` took effect
        float remainingClip;  // seconds of the clip still to play at that moment, at pitch 1
        bool looping;
        float EndTime() const;
    };

    Voice StartVoice(const engine::AudioClipRef& clip, float volume, float pitch, bool looping) override;
    float Now() const;
    const VoiceState* Find(Voice voice) const;
    void ForgetEnded();

    engine::World& world;
    std::unordered_map<Voice, VoiceState> voices;
    Voice lastVoice = kNoVoice;
    float listenerVolume = 1;
    std::deque<Started> startedPlays;
    std::int64_t startedTotal = 0;
};

}  // namespace platform
