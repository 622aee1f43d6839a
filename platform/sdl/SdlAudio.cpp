/*
 * Plays the world's sounds through SDL_mixer, one mixer channel per voice. StartVoice loads the
 * clip or finds it in the cache, picks a free channel and lets Start play the clip's own chunk or
 * a resampled copy. Volume does not go through the mixer: ApplyVolume stores a gain per channel,
 * ScaleVoice applies it on the audio thread, and LimitMix then runs the limiter over the finished
 * mix. The gains and the count of mixed frames are atomics because both threads use them. A voice
 * number is matched against the channels on each call, so a number whose channel was reused finds
 * nothing.
 */
#include "platform/sdl/SdlAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Debug.h"
#include "engine/scene/World.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

bool OpenMixer() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(SdlAudio::kFrequency, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        // Undoes the init above, so that a second attempt starts the audio subsystem afresh and
        // picks up a changed driver hint.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

void SdlAudio::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

SdlAudio::SdlAudio(engine::World& owner) : world(owner) {
    open = OpenMixer();
    // The first error is copied before the retry, which can overwrite SDL's error text.
    if (!open) {
        // No sound card (a server, a container): the dummy driver keeps real timing, silently.
        const std::string reason = SDL_GetError();
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        open = OpenMixer();
        if (open) engine::Debug::Log("no sound device ({}); sounds play silently on the dummy driver", reason);
        else engine::Debug::LogError("sound is off: the audio output cannot be opened ({})", SDL_GetError());
    }
    if (open) {
        Uint16 format = 0;
        // The values really in use are read back, since silence lengths, resampling and the
        // limiter are worked out from them.
        Mix_QuerySpec(&frequency, &format, &outputChannels);
        if (const char* name = SDL_GetCurrentAudioDriver()) driverName = name;
        channels.resize(static_cast<std::size_t>(Mix_AllocateChannels(kStartChannels)));
        // Made before the post-mix callback is set, because LimitMix uses it from the audio thread
        // as soon as it runs.
        limiter = std::make_unique<engine::MixLimiter>(frequency);
        Mix_SetPostMix(&SdlAudio::LimitMix, this);
        const char* capture = std::getenv("SDL_DISKAUDIOFILE");
        if (driverName == "disk" && capture && *capture) soundNotes.open(std::string(capture) + ".sounds");
    }
    world.SetService<engine::AudioBackend>(this);
}

SdlAudio::~SdlAudio() {
    // Cleared only if it is still this object; a backend installed later keeps its place.
    if (world.GetService<engine::AudioBackend>() == this) world.SetService<engine::AudioBackend>(nullptr);
    if (!open) return;
    // Playback and the callback stop first, then the chunks the mixer was reading are freed, and
    // the device closes last.
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    channels.clear();
    clips.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudio::Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

const SdlAudio::Loaded* SdlAudio::Load(const engine::AudioClipRef& clip) {
    // Clips with a file share its samples; a clip without one is silence of its own length.
    const std::string key = clip->file.empty() ? fmt::format("#{}", clip->instanceId) : clip->file.string();
    if (auto it = clips.find(key); it != clips.end()) return it->second.chunk ? &it->second : nullptr;
    // The entry is made before loading and stays when loading fails. Its null chunk makes later
    // calls return null at once, so a broken file is tried and logged a single time.
    Loaded& loaded = clips[key];
    if (clip->file.empty()) {
        // Rounded up, so that even the shortest positive length gives a frame. Half a second at
        // 44100 Hz is 22050 frames, or 44100 samples in stereo.
        const auto frames = static_cast<std::size_t>(std::ceil(clip->length * static_cast<float>(frequency)));
        loaded.samples.assign(frames * static_cast<std::size_t>(outputChannels), 0);
        // Mix_QuickLoad_RAW does not copy the samples; the chunk points into `samples`, which must
        // stay unchanged as long as the chunk lives.
        loaded.chunk.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(loaded.samples.data()),
                                             static_cast<Uint32>(loaded.samples.size() * sizeof(std::int16_t))));
    } else {
        loaded.chunk.reset(Mix_LoadWAV(clip->file.string().c_str()));
        if (!loaded.chunk) {
            engine::Debug::LogError("sound \"{}\" cannot be played: {}", clip->name, Mix_GetError());
            return nullptr;
        }
    }
    return loaded.chunk ? &loaded : nullptr;
}

// Returns an idle channel, cleared for use, or -1 when all are busy and no more can be had. A
// voice that ran to its end keeps its record until its channel is picked here. With 8 busy
// channels the mixer is asked for 16 and index 8 is returned. Growing can move the Channel
// records, so a reference to one must not be held across this call.
int SdlAudio::FreeChannel() {
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (!Mix_Playing(static_cast<int>(i))) {
            Release(channels[i]);
            return static_cast<int>(i);
        }
    }
    if (channels.size() >= static_cast<std::size_t>(kMaxChannels)) return -1;
    const auto before = channels.size();
    const int now =
        Mix_AllocateChannels(static_cast<int>(std::min(before * 2, static_cast<std::size_t>(kMaxChannels))));
    channels.resize(static_cast<std::size_t>(now));
    return now > static_cast<int>(before) ? static_cast<int>(before) : -1;
}

void SdlAudio::Release(Channel& channel) {
    channel.voice = kNoVoice;
    channel.source = nullptr;
    channel.looping = false;
    // The chunk goes before the buffer it points into. The channel must already have stopped.
    channel.copy.reset();
    channel.resampled.clear();
}

// Plays `source` on a stopped channel from `fromSeconds` into the clip. `looping` and `volume`
// must be set in the channel beforehand, since they are read here. False means that nothing is
// playing, and the caller then has to release the channel.
bool SdlAudio::Start(int index, const Loaded& source, double fromSeconds, float pitch) {
    Channel& channel = channels[static_cast<std::size_t>(index)];
    channel.copy.reset();
    const Mix_Chunk& chunk = *source.chunk;
    Mix_Chunk* playing = source.chunk.get();
    // At normal speed from the beginning the cached chunk is played as it is, shared by all such
    // voices.
    if (pitch != 1.0f || fromSeconds > 0) {
        // The copy runs through the clip `pitch` frames per output frame, blending neighbouring frames.
        const auto width = static_cast<std::size_t>(outputChannels);
        const std::size_t frames = chunk.alen / (sizeof(std::int16_t) * width);
        if (frames == 0) return false;
        const double length = static_cast<double>(frames);
        // A loop goes once round from where it is, wrapping past its end; a single play runs to the clip's end.
        const double start = channel.looping ? std::fmod(fromSeconds * frequency, length) : fromSeconds * frequency;
        // For a clip of 1000 frames at pitch 2, a loop gives 500 output frames from any starting
        // point. A single play from frame 400 gives (1000 - 400) / 2 = 300, and one starting at or
        // past the end gives none.
        const auto outFrames =
            static_cast<std::size_t>(std::max(0.0, (channel.looping ? length : length - start) / pitch));
        if (outFrames == 0) return false;
        channel.resampled.resize(outFrames * width);
        const auto* in = reinterpret_cast<const std::int16_t*>(chunk.abuf);
        for (std::size_t i = 0; i < outFrames; ++i) {
            double at = start + static_cast<double>(i) * pitch;
            if (channel.looping) at = std::fmod(at, length);
            // The neighbour after the last frame is the first one in a loop, which joins the ends,
            // and the last frame itself in a single play. At position 2.25, frame 2 counts for
            // 0.75 and frame 3 for 0.25.
            const auto left = std::min(static_cast<std::size_t>(at), frames - 1);
            const std::size_t right = channel.looping ? (left + 1) % frames : std::min(left + 1, frames - 1);
            const double share = at - static_cast<double>(left);
            for (std::size_t c = 0; c < width; ++c) {
                const double value = in[left * width + c] * (1 - share) + in[right * width + c] * share;
                channel.resampled[i * width + c] = static_cast<std::int16_t>(std::lround(value));
            }
        }
        channel.copy.reset(Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(channel.resampled.data()),
                                             static_cast<Uint32>(channel.resampled.size() * sizeof(std::int16_t))));
        if (!channel.copy) return false;
        playing = channel.copy.get();
    }
    // A channel drops its effects when it stops, so each start scales its voice anew.
    Mix_RegisterEffect(index, &SdlAudio::ScaleVoice, nullptr, this);
    if (Mix_PlayChannel(index, playing, channel.looping ? -1 : 0) != index) return false;
    channel.source = &source;
    channel.pitch = pitch;
    // These two fields tie a moment on the clock to a place in the clip; SetPitch works out the
    // current position from them.
    channel.segmentStart = Now();
    channel.segmentFrom = fromSeconds;
    ApplyVolume(index);
    return true;
}

engine::AudioBackend::Voice SdlAudio::StartVoice(const engine::AudioClipRef& clip, float volume, float pitch,
                                                 bool looping) {
    // Written as a negation so that a NaN length is turned away as well as zero and negative ones.
    if (!open || !clip || !(clip->length > 0)) return kNoVoice;
    const Loaded* source = Load(clip);
    if (!source) return kNoVoice;
    const int index = FreeChannel();
    if (index < 0) {
        // Logged once for the life of this object, not for each dropped sound.
        if (!warnedFull)
            engine::Debug::LogWarning("all {} sound channels are busy; new sounds are dropped", kMaxChannels);
        warnedFull = true;
        return kNoVoice;
    }
    Channel& channel = channels[static_cast<std::size_t>(index)];
    channel.volume = std::clamp(volume, 0.0f, 1.0f);
    channel.looping = looping;
    if (!Start(index, *source, 0, std::clamp(pitch, kMinPitch, kMaxPitch))) {
        Release(channel);
        return kNoVoice;
    }
    // The number is given only after a successful start, so a failed one leaves no voice behind.
    channel.voice = ++lastVoice;
    NoteStart(*clip);
    return channel.voice;
}

const SdlAudio::Channel* SdlAudio::Find(Voice voice) const {
    // Idle channels carry kNoVoice too, so without this check it would match one of them.
    if (voice == kNoVoice) return nullptr;
    for (const Channel& channel : channels) {
        if (channel.voice == voice) return &channel;
    }
    return nullptr;
}

SdlAudio::Channel* SdlAudio::Find(Voice voice) {
    return const_cast<Channel*>(static_cast<const SdlAudio*>(this)->Find(voice));
}

void SdlAudio::Stop(Voice voice) {
    Channel* channel = Find(voice);
    if (!channel) return;
    Mix_HaltChannel(static_cast<int>(channel - channels.data()));
    Release(*channel);
}

bool SdlAudio::IsPlaying(Voice voice) const {
    const Channel* channel = Find(voice);
    // The record alone is not enough: a voice that has finished stays in its channel until that is
    // reused.
    return channel && Mix_Playing(static_cast<int>(channel - channels.data())) != 0;
}

void SdlAudio::SetVolume(Voice voice, float volume) {
    Channel* channel = Find(voice);
    if (!channel) return;
    channel->volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume(static_cast<int>(channel - channels.data()));
}

void SdlAudio::SetPitch(Voice voice, float pitch) {
    Channel* channel = Find(voice);
    const int index = channel ? static_cast<int>(channel - channels.data()) : -1;
    if (!channel || !Mix_Playing(index)) return;
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (pitch == channel->pitch) return;
    // Go on from the point reached at the old speed.
    const double played = channel->segmentFrom + (Now() - channel->segmentStart) * channel->pitch;
    const Loaded& source = *channel->source;
    // Start frees the old copy and may refill its buffer, so the mixer has to stop reading them
    // first.
    Mix_HaltChannel(index);
    if (!Start(index, source, played, pitch)) Release(*channel);
}

void SdlAudio::SetListenerVolume(float volume) {
    listenerVolume = std::clamp(volume, 0.0f, 1.0f);
    for (std::size_t i = 0; i < channels.size(); ++i) {
        if (channels[i].voice != kNoVoice) ApplyVolume(static_cast<int>(i));
    }
}

void SdlAudio::ApplyVolume(int index) {
    const float level = channels[static_cast<std::size_t>(index)].volume * listenerVolume;
    gains[static_cast<std::size_t>(index)].store(level * engine::MixLimiter::kHeadroom, std::memory_order_relaxed);
    // The mixer's own volume stays at full, so that the level is applied just once, in ScaleVoice.
    Mix_Volume(index, MIX_MAX_VOLUME);
}

// Runs on the audio thread for each block of a playing channel and scales it in place. `length` is
// in bytes. Relaxed order is enough, because the gain is a single value that no other data depends
// on.
void SdlAudio::ScaleVoice(int channel, void* stream, int length, void* self) {
    const float gain =
        static_cast<SdlAudio*>(self)->gains[static_cast<std::size_t>(channel)].load(std::memory_order_relaxed);
    auto* samples = static_cast<std::int16_t*>(stream);
    const auto count = static_cast<std::size_t>(length) / sizeof(std::int16_t);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(static_cast<float>(samples[i]) * gain));
}

void SdlAudio::LimitMix(void* self, Uint8* stream, int length) {
    auto& audio = *static_cast<SdlAudio*>(self);
    const auto width = static_cast<std::size_t>(std::max(audio.outputChannels, 1));
    // Bytes to frames: 4096 bytes of 16-bit stereo are 1024 frames.
    const std::size_t frames = static_cast<std::size_t>(length) / (sizeof(std::int16_t) * width);
    audio.limiter->Process(reinterpret_cast<std::int16_t*>(stream), frames, audio.outputChannels);
    audio.framesMixed.fetch_add(frames, std::memory_order_relaxed);
}

void SdlAudio::NoteStart(const engine::AudioClip& clip) {
    if (!soundNotes) return;
    // Pairs the clip's name with the number of output frames mixed so far, which places the start
    // within the output. The count advances a whole block at a time.
    soundNotes << clip.name << ' ' << framesMixed.load(std::memory_order_relaxed) << '\n' << std::flush;
}

int SdlAudio::playingCount() const {
    int count = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        // Both tests are needed: finished voices still hold their number, and released channels
        // have none.
        if (channels[i].voice != kNoVoice && Mix_Playing(static_cast<int>(i))) ++count;
    }
    return count;
}

}  // namespace platform
