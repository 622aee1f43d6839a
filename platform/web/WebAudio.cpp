/*
 * Plays the world's sounds through the page while `timing` hands out the voices and decides when
 * each has ended, with or without audible output. `live` keeps, for voices whose clip reached the
 * page, what is needed to start them again, and Unlocked replays that table once sound is allowed.
 * The mixed output takes a separate path: MixBuffer lends the page a buffer to fill, and LimitMix
 * then works on that same buffer.
 */
#include "platform/web/WebAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavFormat.h"
#include "engine/core/Debug.h"
#include "engine/scene/World.h"
#include "platform/web/BrowserApi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace platform {

namespace {

// Scales one little-endian integer sample to the range from -1 to just under 1. Eight-bit samples
// are unsigned with silence at 128, so 0 gives -1 and 255 about 0.992; the wider ones are signed.
// memcpy is used because the bytes may not be aligned.
float Sample(const unsigned char* at, int bits) {
    switch (bits) {
        case 8: return (static_cast<float>(at[0]) - 128.0f) / 128.0f;
        case 16: {
            std::int16_t value;
            std::memcpy(&value, at, 2);
            return static_cast<float>(value) / 32768.0f;
        }
        case 24: {
            // The three bytes fill the top of the word so that the shift back down carries the
            // sign: FF FF FF becomes FFFFFF00, then -1.
            const std::int32_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) << 8 |
                                                                 static_cast<std::uint32_t>(at[1]) << 16 |
                                                                 static_cast<std::uint32_t>(at[2]) << 24) >>
                                       8;
            return static_cast<float>(value) / 8388608.0f;
        }
        default: {
            std::int32_t value;
            std::memcpy(&value, at, 4);
            return static_cast<float>(value) / 2147483648.0f;
        }
    }
}

}  // namespace

WebAudio::WebAudio(engine::World& owner) : world(owner), timing(owner) {
    output = bs_audio_open() != 0;
    // Without output the limiter stays null, which LimitMix checks, and the service is still
    // installed so that voices keep their timing.
    if (!output) engine::Debug::LogError("this browser has no Web Audio: the game plays without sound");
    else limiter = std::make_unique<engine::MixLimiter>(bs_audio_rate());
    SendVolume();
    world.SetService<engine::AudioBackend>(this);
}

WebAudio::~WebAudio() {
    for (const auto& [voice, state] : live) bs_audio_stop(static_cast<int>(voice));
    // A backend installed since then is left in place.
    if (world.GetService<engine::AudioBackend>() == this) world.SetService<engine::AudioBackend>(nullptr);
}

int WebAudio::Upload(const engine::AudioClip& clip) {
    if (clip.file.empty()) return -1;
    const std::string key = clip.file.string();
    if (auto it = clipIds.find(key); it != clipIds.end()) return it->second;
    // The entry is stored as -1 before the file is read, so a clip that fails is logged once and
    // not read again.
    int& id = clipIds[key];
    id = -1;
    std::ifstream in(clip.file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string problem;
    const std::optional<engine::WavFormat> format = engine::ReadWavFormat(bytes, problem);
    if (!format || format->BytesPerFrame() <= 0) {
        engine::Debug::LogError("sound {} cannot be played: {}", key, format ? "it has no samples" : problem);
        return id;
    }
    // The division drops an incomplete last frame: 1003 bytes at 4 per frame give 250 frames.
    const int frames = static_cast<int>(format->dataBytes / static_cast<std::uint64_t>(format->BytesPerFrame()));
    const int bytesPerSample = format->bitsPerSample / 8;
    std::vector<float> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(format->channels));
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + format->dataOffset);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = Sample(data + i * bytesPerSample, format->bitsPerSample);
    // The size already counts this entry, so ids start at 1. Failed clips count too: if the second
    // fails, the third still gets 3, and no id is used twice.
    id = static_cast<int>(clipIds.size());
    bs_audio_clip(id, samples.data(), frames, format->channels, format->sampleRate);
    return id;
}

engine::AudioBackend::Voice WebAudio::StartVoice(const engine::AudioClipRef& clip, float volume, float pitch,
                                                 bool looping) {
    const Voice voice = looping ? timing.PlayLooping(clip, volume, pitch) : timing.Play(clip, volume, pitch);
    if (voice == kNoVoice || !output) return voice;
    // Voices that ended are forgotten here, so the table holds only those that could still be unlocked.
    for (auto it = live.begin(); it != live.end();) it = timing.IsPlaying(it->first) ? std::next(it) : live.erase(it);
    const int id = Upload(*clip);
    if (id < 0) return voice;
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    // Recorded even if the page is not running sound yet and ignores the play below; Unlocked
    // starts the voice from this entry.
    live[voice] = Live{id, world.time().unscaledTime, volume, pitch, looping, clip->length};
    bs_audio_play(static_cast<int>(voice), id, 0.0, volume, pitch, looping ? 1 : 0);
    return voice;
}

void WebAudio::Stop(Voice voice) {
    timing.Stop(voice);
    live.erase(voice);
    bs_audio_stop(static_cast<int>(voice));
}

bool WebAudio::IsPlaying(Voice voice) const { return timing.IsPlaying(voice); }

void WebAudio::SetVolume(Voice voice, float volume) {
    timing.SetVolume(voice, volume);
    auto it = live.find(voice);
    if (it == live.end()) return;
    // The new value is kept for a later Unlocked. The page call sets volume and pitch together, so
    // the stored pitch is sent along unchanged.
    it->second.volume = volume;
    bs_audio_voice(static_cast<int>(voice), volume, it->second.pitch);
}

void WebAudio::SetPitch(Voice voice, float pitch) {
    timing.SetPitch(voice, pitch);
    auto it = live.find(voice);
    if (it == live.end()) return;
    it->second.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    bs_audio_voice(static_cast<int>(voice), it->second.volume, it->second.pitch);
}

void WebAudio::SetListenerVolume(float volume) {
    timing.SetListenerVolume(volume);
    SendVolume();
}

void WebAudio::SendVolume() const {
    if (output) bs_audio_volume(timing.ListenerVolume() * engine::MixLimiter::kHeadroom);
}

// A voice started at 10 with pitch 1.5 has played 4.5 seconds of its clip at 13; looping over a
// 2-second clip, it stands at 0.5. The length check avoids fmod by zero.
double WebAudio::Offset(const Live& state, float now) {
    const double played = static_cast<double>((now - state.started) * state.pitch);
    return state.looping && state.length > 0 ? std::fmod(played, static_cast<double>(state.length)) : played;
}

void WebAudio::Unlocked() {
    const float now = world.time().unscaledTime;
    for (auto it = live.begin(); it != live.end();) {
        // Voices that ended while sound was locked are dropped, not played late.
        if (!timing.IsPlaying(it->first)) {
            it = live.erase(it);
            continue;
        }
        const Live& state = it->second;
        bs_audio_play(static_cast<int>(it->first), state.clip, Offset(state, now), state.volume, state.pitch,
                      state.looping ? 1 : 0);
        ++it;
    }
    SendVolume();
}

void WebAudio::SetPaused(bool paused) { bs_audio_pause(paused ? 1 : 0); }

// The pointer holds only until a larger block makes the buffer grow, so it has to be fetched again
// for each block. A negative count is treated as zero.
float* WebAudio::MixBuffer(int frames) {
    const auto needed = static_cast<std::size_t>(std::max(frames, 0)) * kMixChannels;
    // Grows to the page's block size once and is reused for every block after.
    if (mix.size() < needed) mix.resize(needed);
    return mix.data();
}

void WebAudio::LimitMix(int frames) {
    if (!limiter || frames <= 0) return;
    // Capped to what the buffer holds, so a count larger than MixBuffer was asked for cannot run
    // past its end.
    const auto count = std::min(static_cast<std::size_t>(frames), mix.size() / kMixChannels);
    limiter->Process(mix.data(), count, kMixChannels);
    // Measured after limiting, so the peak is that of the limited output.
    for (std::size_t i = 0; i < count * kMixChannels; ++i) peak = std::max(peak, std::abs(mix[i]));
    mixedFrames += static_cast<std::int64_t>(count);
}

}  // namespace platform
