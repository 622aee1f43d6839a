/*
 * Emits and moves particles in a fixed-size pool whose first run.alive slots hold the living ones.
 * LateUpdate passes the frame time to Simulate, which ages, moves and collides the particles, then
 * emits by rate and by burst for the current cycle. Play starts the cycle, while Emit adds
 * particles in any phase; both need Prepare to have sized the pool. After the cycle ends
 * (Finishing) or Stop is called (Stopping), the remaining particles fly on, and the phase becomes
 * Stopped when none are left.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;

bool IsColorValue(const nlohmann::json& value) {
    if (value.is_string()) return true;
    return value.is_array() && (value.size() == 3 || value.size() == 4) && value[0].is_number();
}

// Lets Spawn skip Pick for an unused range and leave the random generator alone.
bool IsNone(const FloatRange& range) { return range.min == 0 && range.max == 0; }

}  // namespace

void ReadJson(const nlohmann::json& value, FloatRange& range, LoadContext& context) {
    if (value.is_number()) {
        range.min = range.max = value.get<float>();
    } else if (value.is_array() && value.size() == 2 && value[0].is_number() && value[1].is_number()) {
        range.min = value[0].get<float>();
        range.max = value[1].get<float>();
    } else {
        context.Warn("range", "expects a number or [min, max]");
    }
}

void ReadJson(const nlohmann::json& value, ColorRange& range, LoadContext& context) {
    if (IsColorValue(value)) {
        ReadFieldValue(value, range.min, context, "color");
        range.max = range.min;
    } else if (value.is_object()) {
        JsonFieldReader reader(value, context);
        reader("min", range.min);
        reader("max", range.max);
    } else {
        context.Warn("color", "expects a colour or {\"min\": colour, \"max\": colour}");
    }
}

float ParticleSystem::CycleLength() const { return std::max(duration, kMinimumDuration); }

void ParticleSystem::Play() {
    if (run.phase == Phase::Playing) return;
    Prepare();
    // One counter per burst, telling how many of its repeats have fired in this cycle. Particles
    // still flying from an earlier run are kept.
    run.burstFired.assign(bursts.size(), 0);
    run.cycleTime = 0;
    run.emissionCarry = 0;
    run.phase = Phase::Playing;
}

void ParticleSystem::Prepare() {
    // A system started from rest replays the same particles; one restarted while the last still fly goes on
    // drawing from where it was.
    if (run.alive == 0) run.random.Seed(randomSeed);
    // Read here and not during simulation, so a change to maxParticles takes effect when Prepare
    // next runs.
    const auto capacity = static_cast<std::size_t>(std::clamp(maxParticles, 0, kMaximumParticles));
    if (run.pool.size() != capacity) {
        run.pool.assign(capacity, Particle{});
        run.pool.shrink_to_fit();
        run.alive = std::min(run.alive, static_cast<int>(capacity));
    }
}

void ParticleSystem::Stop() {
    if (run.phase == Phase::Playing || run.phase == Phase::Finishing)
        run.phase = run.alive > 0 ? Phase::Stopping : Phase::Stopped;
}

void ParticleSystem::Clear() {
    run.alive = 0;
    // While Playing, the phase stays as it is and emission goes on from an empty pool.
    if (run.phase == Phase::Finishing || run.phase == Phase::Stopping) run.phase = Phase::Stopped;
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    // Stopping lets Simulate move the new particles without starting the cycle's own emission. If
    // the pool has no room at all, the last line returns the phase to Stopped.
    if (run.phase == Phase::Stopped) {
        Prepare();
        run.phase = Phase::Stopping;
    }
    EmitNow(count);
    if (run.phase == Phase::Stopping && run.alive == 0) run.phase = Phase::Stopped;
}

// Particles that find no free slot are dropped, not postponed: with 95 of 100 alive, a count of 10
// adds 5. A slot may hold a dead particle's data, so Spawn has to set every field that matters.
void ParticleSystem::EmitNow(int count) {
    for (int i = 0; i < count && run.alive < static_cast<int>(run.pool.size()); ++i) {
        Spawn(run.pool[static_cast<std::size_t>(run.alive)]);
        ++run.alive;
    }
}

void ParticleSystem::SetCollisionPlane(int index, Node* plane) {
    if (index < 0) return;
    const auto slot = static_cast<std::size_t>(index);
    // An index past the end appends, so index 5 with two planes lands in slot 2.
    if (slot < collision.planes.size()) collision.planes[slot] = plane;
    else collision.planes.push_back(plane);
}

void ParticleSystem::Spawn(Particle& particle) {
    // Where on the shape, and which way, in the node's own space.
    Vector3 point(0, 0, 0);
    Vector3 direction(0, 0, 1);
    switch (shape.type) {
        case ParticleShapeType::Sphere: {
            point = run.random.InsideUnitSphere() * shape.radius;
            const float length = glm::length(point);
            direction = length > 1e-6f ? point / length : run.random.OnUnitSphere();
            break;
        }
        case ParticleShapeType::Cone: {
            // The square root spreads points evenly over the disc: a value of 0.25 gives a share
            // of 0.5, so a quarter of them fall within half the radius, which is a quarter of the
            // area.
            const float share = std::sqrt(run.random.Value());
            const float around = run.random.Value() * 2 * kPi;
            // Tilt follows the distance from the centre: at 30 degrees, a share of 0.5 leaves at
            // 15. With no radius there is no such distance, so a second value is drawn.
            const float tilt = shape.angle * kDeg2Rad * (shape.radius > 0 ? share : std::sqrt(run.random.Value()));
            point = Vector3(std::cos(around), std::sin(around), 0) * (share * shape.radius);
            direction = Vector3(std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), std::cos(tilt));
            break;
        }
        case ParticleShapeType::Box: {
            const Vector3 unit(run.random.Value() - 0.5f, run.random.Value() - 0.5f, run.random.Value() - 0.5f);
            point = unit * shape.boxSize;
            break;
        }
    }
    const Vector3 scale = glm::abs(node()->lossyScale());
    const float sizeScale = std::max({scale.x, scale.y, scale.z});
    // The node's transform is applied once, here; Simulate then moves the particle without it, so
    // moving the node does not carry along particles in flight.
    particle.position = node()->TransformPoint(point);
    particle.velocity = node()->TransformDirection(direction) * (startSpeed.Pick(run.random) * sizeScale);
    particle.size = startSize.Pick(run.random) * sizeScale;
    particle.color = startColor.Pick(run.random);
    particle.lifetime = std::max(startLifetime.Pick(run.random), 0.0f);
    particle.remainingLifetime = particle.lifetime;
    particle.rotation = IsNone(startRotation) ? 0 : startRotation.Pick(run.random);
    particle.angularVelocity = IsNone(rotationSpeed) ? 0 : rotationSpeed.Pick(run.random);
}

Color ParticleSystem::ColorOf(const Particle& particle) const {
    Color color = particle.color;
    // fadeOut is a share of the lifetime: 0.25 of 4 seconds fades over the last second, and with
    // 0.5 left the alpha is halved.
    const float fading = fadeOut * particle.lifetime;
    if (fading > 0 && particle.remainingLifetime < fading)
        color.a *= std::max(particle.remainingLifetime, 0.0f) / fading;
    return color;
}

void ParticleSystem::Collide(Particle& particle) const {
    for (const Node* plane : collision.planes) {
        if (!plane) continue;
        const Vector3 normal = plane->up();
        const float depth = glm::dot(particle.position - plane->position(), normal);
        if (depth >= 0) continue;
        // The depth is negative behind the plane, so subtracting it moves the particle back to the
        // surface.
        particle.position -= normal * depth;
        const float across = glm::dot(particle.velocity, normal);
        // An approach speed of -4 with a bounce of 0.5 gets 6 added along the normal and leaves at
        // 2. A particle already moving away is not reflected again.
        if (across < 0) particle.velocity -= normal * ((1 + collision.bounce) * across);
        particle.velocity *= 1 - collision.dampen;
        particle.remainingLifetime -= particle.lifetime * collision.lifetimeLoss;
    }
}

void ParticleSystem::EmitBursts(float to) {
    for (std::size_t k = 0; k < bursts.size() && k < run.burstFired.size(); ++k) {
        const ParticleBurst& burst = bursts[k];
        int& fired = run.burstFired[k];
        while (fired < burst.cycles) {
            const float at = burst.time + static_cast<float>(fired) * std::max(burst.interval, 0.0f);
            // A repeat due exactly at `to` waits for the next window. With time 0.5, interval 0.25
            // and 3 cycles, the one at 1.0 does not fire in a cycle of length 1.
            if (at >= to) break;
            // The windows of one cycle follow each other without gaps, so everything due before `to` fires now.
            EmitNow(burst.count);
            ++fired;
        }
    }
}

void ParticleSystem::Simulate(float deltaTime) {
    if (run.phase == Phase::Stopped) return;
    const float step = deltaTime * simulationSpeed;
    if (step <= 0) return;

    // Age, move and bounce the living; the dead swap places with the last living one.
    float gravityScale = 1;
    if (scaleGravity) {
        const Vector3 scale = glm::abs(node()->lossyScale());
        gravityScale = std::max({scale.x, scale.y, scale.z});
    }
    const Vector3 gravity(0, -kGravity * gravityModifier * gravityScale, 0);
    // Held at 0 so that strong drag stops a particle instead of reversing it: drag 5 over a step
    // of 0.3 would give -0.5.
    const float kept = std::max(1 - drag * step, 0.0f);
    for (int i = 0; i < run.alive;) {
        Particle& particle = run.pool[static_cast<std::size_t>(i)];
        particle.remainingLifetime -= step;
        if (particle.remainingLifetime > 0) {
            particle.velocity += gravity * step;
            if (drag > 0) particle.velocity *= kept;
            particle.position += particle.velocity * step;
            particle.rotation += particle.angularVelocity * step;
            if (collision.enabled) Collide(particle);
        }
        // Tested again because Collide can use up the remaining lifetime. The particle copied into
        // the slot has not been aged in this step, so `i` stays where it is.
        if (particle.remainingLifetime <= 0) {
            particle = run.pool[static_cast<std::size_t>(run.alive - 1)];
            --run.alive;
            continue;
        }
        ++i;
    }

    // Emit for the part of this step that lies inside the cycle.
    if (run.phase == Phase::Playing) {
        const float length = CycleLength();
        const float start = run.cycleTime;
        const float end = start + step;
        // Without looping, the part past the end is cut off: from 4.9 with a step of 0.3 and a
        // length of 5, 0.1 counts.
        const float emitting = looping ? step : std::min(end, length) - start;
        run.emissionCarry += std::max(rateOverTime, 0.0f) * emitting;
        const auto due = static_cast<int>(std::min(run.emissionCarry, static_cast<float>(kMaximumParticles)));
        // The fraction is carried over, so low rates still emit: at 10 per second and steps of
        // 0.016, the seventh step reaches 1.12, emits one and keeps 0.12.
        run.emissionCarry -= static_cast<float>(due);
        EmitNow(due);
        if (end < length) {
            EmitBursts(end);
            run.cycleTime = end;
        } else {
            // Finishes the old cycle's bursts before the counters are reset; the call after the
            // reset then covers the start of the new cycle.
            EmitBursts(length);
            if (looping) {
                run.burstFired.assign(run.burstFired.size(), 0);
                run.cycleTime = std::fmod(end - length, length);
                EmitBursts(run.cycleTime);
            } else {
                run.cycleTime = length;
                run.phase = Phase::Finishing;
            }
        }
    }

    if ((run.phase == Phase::Finishing || run.phase == Phase::Stopping) && run.alive == 0) run.phase = Phase::Stopped;
}

void ParticleSystem::OnEnable() {
    if (!playOnAwake) return;
    // With none alive, Prepare seeds the generator again, so the system replays the same particles
    // when enabled again.
    Clear();
    Play();
}

void ParticleSystem::OnDisable() {
    Stop();
    Clear();
}

void ParticleSystem::LateUpdate() {
    const Time& clocks = world()->time();
    Simulate(useUnscaledTime ? clocks.unscaledDeltaTime : clocks.deltaTime);
}

}  // namespace engine
