#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/audio/MixLimiter.h"
#include "platform/headless/HeadlessAudio.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {
class World;
}

namespace platform {

// Sound through the page's Web Audio context: each clip's WAV samples go to the page once, as an audio buffer,
// and each voice is a buffer source with its own gain, at its pitch as playback rate, into one master gain that
// is the listener volume. The master gain also takes the mix the game's headroom down, and the page hands the
// mixed output to `LimitMix` before it is heard: the same limiter as on the desktop (engine::MixLimiter) holds
// its peaks under the same ceiling.
//
// When a voice is playing is decided as in the headless back end (the clip's length divided by its pitch, on
// the world's unscaled clock), so channel gates and pooled players behave the same on every device, including
// a page whose sound has not started yet or that is hidden. Browsers start sound only after a first touch,
// click or key: until then nothing is heard but nothing is lost either, since on unlocking every voice that is
// still playing starts where it would be by then, and the listener volume set meanwhile applies.
//
// While alive it is the world's AudioBackend; the world must outlive it. Main thread only.
class WebAudio final : public engine::AudioBackend {
public:
    explicit WebAudio(engine::World& world);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    bool hasOutput() const { return output; }

    void Stop(Voice voice) override;
    bool IsPlaying(Voice voice) const override;
    void SetVolume(Voice voice, float volume) override;
    void SetPitch(Voice voice, float pitch) override;
    void SetListenerVolume(float volume) override;
    float ListenerVolume() const override { return timing.ListenerVolume(); }

    // The page's sound has started: voices still playing start where they are by now.
    void Unlocked();
    // A hidden page holds its sound and the game's clock with it.
    void SetPaused(bool paused);

    std::int64_t playsStarted() const { return timing.startedCount(); }

    // The page's mixed output, `frames` interleaved stereo frames as floats: the page writes them into the
    // buffer MixBuffer returns, LimitMix limits them in place.
    float* MixBuffer(int frames);
    void LimitMix(int frames);
    // The loudest sample the page has played so far (a fraction of full scale) and the frames it has mixed.
    float outputPeak() const { return peak; }
    std::int64_t framesMixed() const { return mixedFrames; }

private:
    struct Live {
        int clip;
        float started;  // unscaled world time of the play
        float volume;
        float pitch;
        bool looping;
        float length;  // the clip's seconds at pitch 1
    };

    static constexpr int kMixChannels = 2;

    // The page's id of the clip's samples, uploading them on first use; -1 for a clip with nothing to play.
    int Upload(const engine::AudioClip& clip);
    Voice StartVoice(const engine::AudioClipRef& clip, float volume, float pitch, bool looping) override;
    // Where a voice started at `started` stands in its clip at `now`: past its end for a single play, once
    // round again for a loop.
    static double Offset(const Live& state, float now);
    void SendVolume() const;

    engine::World& world;
    HeadlessAudio timing;
    bool output = false;
    std::unordered_map<std::string, int> clipIds;
    std::unordered_map<Voice, Live> live;
    std::unique_ptr<engine::MixLimiter> limiter;
    std::vector<float> mix;
    float peak = 0;
    std::int64_t mixedFrames = 0;
};

}  // namespace platform
