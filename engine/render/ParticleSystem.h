#pragma once

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "engine/scene/Fields.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class Node;

// A value drawn uniformly from [min, max] for each new particle. Scene files give a number (both ends) or
// [min, max].
struct FloatRange {
    float min = 0;
    float max = 0;
    float Pick(Random& random) const { return random.Range(min, max); }
};
void ReadJson(const nlohmann::json& value, FloatRange& range, LoadContext& context);

// A colour blended at random between two for each new particle. Scene files give one colour (both ends) or
// {"min": colour, "max": colour}.
struct ColorRange {
    Color min = Color::White();
    Color max = Color::White();
    Color Pick(Random& random) const { return Lerp(min, max, random.Value()); }
};
void ReadJson(const nlohmann::json& value, ColorRange& range, LoadContext& context);

// `count` particles at `time` seconds into each cycle, and again every `interval` seconds until it has fired
// `cycles` times in that cycle.
struct ParticleBurst {
    float time = 0;
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;

    template <class V>
    void Fields(V& v) {
        v("time", time);
        v("count", count);
        v("cycles", cycles);
        v("interval", interval);
    }
};

enum class ParticleShapeType {
    Sphere = 0,  // anywhere inside the ball of `radius`, flying outwards
    Cone = 1,    // from the disc of `radius` across the node's x-y plane, flying along +z and spreading
                 // outwards up to `angle` degrees at the rim
    Box = 2,     // anywhere inside the box of `boxSize`, flying along +z
};

struct ParticleShape {
    ParticleShapeType type = ParticleShapeType::Cone;
    float radius = 1;
    float angle = 25;
    Vector3 boxSize{1, 1, 1};

    template <class V>
    void Fields(V& v) {
        v("type", type);
        v("radius", radius);
        v("angle", angle);
        v("boxSize", boxSize);
    }
};

// Planes that particles bounce off: each plane node's position and up direction; particles stay on its upper
// side. On a hit the speed across the plane is reflected and scaled by `bounce`, the whole speed then loses
// the share `dampen`, and the particle loses the share `lifetimeLoss` of its lifetime.
struct ParticleCollision {
    bool enabled = false;
    std::vector<Node*> planes;
    float bounce = 1;
    float dampen = 0;
    float lifetimeLoss = 0;

    template <class V>
    void Fields(V& v) {
        v("enabled", enabled);
        v("planes", planes);
        v("bounce", bounce);
        v("dampen", dampen);
        v("lifetimeLoss", lifetimeLoss);
    }
};

struct Particle {
    Vector3 position;  // world space
    Vector3 velocity;  // world units per second
    Color color;
    float size;
    float lifetime;           // seconds it was given at birth
    float remainingLifetime;  // seconds left; it dies when this reaches 0
    float rotation;           // degrees about the axis it is seen along
    float angularVelocity;    // degrees per second
};

// Render data and a small deterministic simulation of particles (bursts on breaks, sparkles on counters); the
// back end draws `particles()` as camera-facing squares with `material`.
//
// Cycle: Play starts a cycle of `duration` seconds during which particles are emitted at `rateOverTime` per
// second and in `bursts`; a looping system starts the next cycle at once, any other stops emitting and plays
// until its last particle dies. Particles are born at the node's shape (scaled by the node's largest scale,
// which also scales their speed and size), then fly in world space under `gravityModifier` times the world's
// gravity, bouncing off the collision planes.
//
// Turning and fading: a particle is born turned by `startRotation` degrees and turns at `rotationSpeed` degrees
// per second; `drag` takes that share of its speed away each second (confetti drifting in the air), and ColorOf
// fades it out over the last `fadeOut` share of its life. Systems that leave these at 0 draw no more random
// numbers than they would without them. The interface draws the turn and the fade (engine/ui/UiParticles.h);
// the scene's renderer draws upright squares of the particles' own colour.
//
// Time: LateUpdate advances it by the frame's game time (real time with `useUnscaledTime`) times
// `simulationSpeed`; Simulate advances it by hand. Particles born in a step are first moved by the next step.
//
// Memory: the particles live in a pool of `maxParticles` made when Play starts a cycle; emission past it is
// dropped, and stepping allocates nothing.
//
// Randomness comes from a generator seeded with `randomSeed` whenever a cycle starts from rest, so a run is the
// same every time.
class ParticleSystem : public Component {
public:
    static constexpr float kGravity = 9.81f;
    static constexpr float kMinimumDuration = 0.05f;
    static constexpr int kMaximumParticles = 100000;

    // Authored.
    float duration = 5;  // seconds; below kMinimumDuration counts as that
    bool looping = true;
    bool playOnAwake = true;  // plays each time the component becomes enabled and active
    float simulationSpeed = 1;
    bool useUnscaledTime = false;
    FloatRange startLifetime{5, 5};
    FloatRange startSpeed{5, 5};
    FloatRange startSize{1, 1};
    ColorRange startColor;
    float gravityModifier = 0;
    // Gravity scaled by the node's largest scale, as speeds and sizes are: for systems of the interface, whose
    // units are their canvas's, so that they fall alike on every screen.
    bool scaleGravity = false;
    FloatRange startRotation{0, 0};
    FloatRange rotationSpeed{0, 0};
    float drag = 0;
    float fadeOut = 0;
    int maxParticles = 1000;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    ParticleShape shape;
    ParticleCollision collision;
    MaterialRef material;
    std::uint32_t randomSeed = 0;

    // Starts a cycle; a system that is playing goes on undisturbed.
    void Play();
    // Stops emitting; the particles alive play out. isPlaying is false from here on.
    void Stop();
    // Removes every particle at once.
    void Clear();
    // Emits `count` particles now, playing or not (up to the pool's room).
    void Emit(int count);
    void Simulate(float deltaTime);
    // Makes `plane` collision plane `index` of the collision module; an index past the end appends.
    void SetCollisionPlane(int index, Node* plane);

    // Emitting, or a finished cycle whose particles still live.
    bool isPlaying() const { return run.phase == Phase::Playing || run.phase == Phase::Finishing; }
    bool isEmitting() const { return run.phase == Phase::Playing; }
    // Nothing playing and nothing alive.
    bool isStopped() const { return run.phase == Phase::Stopped; }
    int particleCount() const { return run.alive; }
    std::span<const Particle> particles() const { return {run.pool.data(), static_cast<std::size_t>(run.alive)}; }
    // Seconds into the current cycle.
    float time() const { return run.cycleTime; }
    // The particle's colour as drawn: its own, faded out over the last `fadeOut` share of its life.
    Color ColorOf(const Particle& particle) const;
    // The pool's size, for the check that nothing grows while playing.
    std::size_t poolCapacity() const { return run.pool.capacity(); }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    template <class V>
    void Fields(V& v) {
        v("duration", duration);
        v("looping", looping);
        v("playOnAwake", playOnAwake);
        v("simulationSpeed", simulationSpeed);
        v("useUnscaledTime", useUnscaledTime);
        v("startLifetime", startLifetime);
        v("startSpeed", startSpeed);
        v("startSize", startSize);
        v("startColor", startColor);
        v("gravityModifier", gravityModifier);
        v("scaleGravity", scaleGravity);
        v("startRotation", startRotation);
        v("rotationSpeed", rotationSpeed);
        v("drag", drag);
        v("fadeOut", fadeOut);
        v("maxParticles", maxParticles);
        v("rateOverTime", rateOverTime);
        v("bursts", bursts);
        v("shape", shape);
        v("collision", collision);
        v("material", material);
        v("randomSeed", randomSeed);
    }

private:
    enum class Phase {
        Stopped,    // nothing alive, nothing emitted
        Playing,    // in a cycle, emitting
        Finishing,  // a cycle that is not looping ended; the last particles play out
        Stopping,   // stopped by Stop; the last particles play out
    };

    // Makes the pool and seeds the generator when starting from rest.
    void Prepare();
    void EmitNow(int count);
    // Fires every burst repeat of this cycle that is due before `to` seconds into it.
    void EmitBursts(float to);
    void Spawn(Particle& particle);
    void Collide(Particle& particle) const;
    float CycleLength() const;

    // What a running system changes; a copy of the system starts at rest with nothing alive.
    struct RunState {
        RunState() = default;
        RunState(const RunState&) : RunState() {}
        RunState& operator=(const RunState&) = delete;

        Phase phase = Phase::Stopped;
        std::vector<Particle> pool;
        int alive = 0;
        float cycleTime = 0;
        float emissionCarry = 0;      // the share of a particle the rate has owed since the last emission
        std::vector<int> burstFired;  // per burst, how often it fired in this cycle
        Random random;
    };
    RunState run;
};

}  // namespace engine
