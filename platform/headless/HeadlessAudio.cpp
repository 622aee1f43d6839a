/*
 * Keeps the time of sounds without playing them. StartVoice logs the request and opens a voice,
 * whose end is worked out from the world's clock whenever someone asks, so nothing has to tick. An
 * ended voice stays in the map until a later StartVoice sweeps it out, which is why queries
 * compare the time and do not rely on its presence.
 */
#include "platform/headless/HeadlessAudio.h"

#include "engine/scene/World.h"

#include <algorithm>
#include <limits>

namespace platform {

HeadlessAudio::HeadlessAudio(engine::World& owner) : world(owner) { world.SetService<engine::AudioBackend>(this); }

HeadlessAudio::~HeadlessAudio() {
    // Another backend may have taken the place since, and that one must stay.
    if (world.GetService<engine::AudioBackend>() == this) world.SetService<engine::AudioBackend>(nullptr);
}

float HeadlessAudio::VoiceState::EndTime() const {
    // With 3 seconds of clip left at pitch 1.5, the end is 2 seconds after segmentStart.
    return looping ? std::numeric_limits<float>::infinity() : segmentStart + remainingClip / pitch;
}

float HeadlessAudio::Now() const { return world.time().unscaledTime; }

const HeadlessAudio::VoiceState* HeadlessAudio::Find(Voice voice) const {
    auto it = voices.find(voice);
    return it == voices.end() ? nullptr : &it->second;
}

void HeadlessAudio::ForgetEnded() {
    const float now = Now();
    for (auto it = voices.begin(); it != voices.end();) {
        it = now < it->second.EndTime() ? std::next(it) : voices.erase(it);
    }
}

engine::AudioBackend::Voice HeadlessAudio::StartVoice(const engine::AudioClipRef& clip, float volume, float pitch,
                                                      bool looping) {
    if (!clip) return kNoVoice;
    // Logged before the pitch is clamped and before the length is checked, so the log shows what
    // was asked for even when no voice results.
    startedPlays.push_back({world.time().frameCount, clip->name, volume, pitch, looping});
    if (startedPlays.size() > kMaxStarted) startedPlays.pop_front();
    ++startedTotal;
    // Written as a negation so that a NaN length is turned away too.
    if (!(clip->length > 0)) return kNoVoice;
    // Ended voices are dropped here, so a long run keeps only the ones that could still be asked about.
    ForgetEnded();
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    // Ids count up, so a handle to an erased voice finds nothing, and sorting by id gives the
    // order of starting.
    const Voice voice = ++lastVoice;
    voices.emplace(voice, VoiceState{clip, volume, pitch, Now(), clip->length, looping});
    return voice;
}

void HeadlessAudio::Stop(Voice voice) { voices.erase(voice); }

bool HeadlessAudio::IsPlaying(Voice voice) const {
    const VoiceState* state = Find(voice);
    return state && Now() < state->EndTime();
}

void HeadlessAudio::SetVolume(Voice voice, float volume) {
    auto it = voices.find(voice);
    if (it != voices.end()) it->second.volume = volume;
}

void HeadlessAudio::SetPitch(Voice voice, float pitch) {
    auto it = voices.find(voice);
    if (it == voices.end()) return;
    VoiceState& state = it->second;
    const float now = Now();
    // Settles what was used at the old pitch before the new one applies. After 4 seconds at pitch
    // 1.5, a 10-second clip has 4 left, which pitch 2 plays in 2 seconds. The floor of 0 is for
    // voices that ended but are not swept yet.
    state.remainingClip = std::max(0.0f, state.remainingClip - (now - state.segmentStart) * state.pitch);
    state.segmentStart = now;
    state.pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
}

void HeadlessAudio::SetListenerVolume(float volume) { listenerVolume = std::clamp(volume, 0.0f, 1.0f); }

std::vector<HeadlessAudio::Playing> HeadlessAudio::PlayingVoices() const {
    const float now = Now();
    std::vector<Playing> playing;
    for (const auto& [voice, state] : voices) {
        if (now < state.EndTime()) playing.push_back({voice, state.clip->name, state.volume, state.pitch});
    }
    // The map has no order of its own.
    std::sort(playing.begin(), playing.end(), [](const Playing& a, const Playing& b) { return a.voice < b.voice; });
    return playing;
}

}  // namespace platform
