/*
 * Hits lower a plate's `hp`, and the share of hit points lost decides which of its states are
 * broken. Init prepares the pieces or stage objects, JudgeAttack takes each hit, and
 * ResetFragmentsPos puts broken pieces back for reuse. Freed pieces pass through PhysicsFragments,
 * which hands them to physics, and then Launch, which throws them. `stateIndex` is the first state
 * not yet broken, and `fragmentGroups` runs parallel to `fragmentParents`, so one index names the
 * same state in both.
 */
#include "actors/Plate_Ctrl.h"

#include "actors/PlateStage.h"
#include "audio/AudioManager.h"
#include "engine/core/Require.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "foundation/Public_Ctrl.h"
#include "foundation/WholePart.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// Pieces that fall through everything are hidden this long after their launch.
constexpr float kVanishSeconds = 3.2f;
// Launched pieces always rise at this speed; `force` only spreads them sideways and spins them.
constexpr float kLaunchRise = 4;
// The largest nudge of a tiny hit before `flagementMoveMultiple`.
constexpr float kNudge = 0.01f;

// The clip name is a view: it must point to a literal or to a table entry that outlives the call.
struct Voice {
    std::string_view name;
    float volume;
    float pitch;
};

// The voice table's clip `name` of `group` on `channel`, closed for `gap` seconds afterwards. Without a stage
// there is no voice table, and a missing clip plays silence.
void PlayPlateVoice(std::string_view group, const Voice& voice, std::string_view channel, float gap) {
    AudioManager* audio = AudioManager::instance;
    REQUIRE_OR_RETURN(audio);
    const PlateStage* stage = PlateStage::instance;
    const engine::AudioClipRef clip = stage ? stage->PlateVoice(group, voice.name) : nullptr;
    audio->PlayVoice(channel, gap, true, clip, voice.volume, voice.pitch);
}

// A random entry of `datas`, else the fallback.
Voice PickVoice(const VoiceDataGroup& datas, engine::Random& random, const Voice& fallback) {
    // An empty table returns before the generator is used, so such a plate takes no draw from the
    // shared sequence.
    if (datas.Count() == 0) return fallback;
    // The upper end of the draw is excluded, so the index stays within the table.
    const VoiceDataPack& pack = datas[random.Range(0, datas.Count())];
    return {pack.name, pack.volume, pack.pitch};
}

}  // namespace

bool FragmentGroup::Contains(const engine::Node* fragment) const {
    return std::any_of(Fragments.begin(), Fragments.end(),
                       [fragment](const FragmentPack& pack) { return pack.fragment == fragment; });
}

// Lets the pair be read by number, 0 for the parent and 1 for the top point; other numbers give
// nullptr.
engine::Node* Plate_Ctrl::DoubleTransform::operator[](int index) const {
    if (index == 0) return parent;
    if (index == 1) return topPoint;
    return nullptr;
}

void Plate_Ctrl::Awake() {
    hp = fullHp;
    stateIndex = 0;
}

// ---- Tops ----

engine::Node* Plate_Ctrl::GetTop(int index) const {
    // Callers may pass a computed index: one before the first or past the last state gives nullptr
    // instead of reading outside the list.
    if (index < 0 || index >= stateCount()) return nullptr;
    return fragmentParents[static_cast<std::size_t>(index)].topPoint;
}

// Splits the full hit points evenly among the states and counts the whole shares lost. With
// `fullHp` 100 and 4 states a share is 25, so at 60 hit points 40 / 25 = 1.6 gives state 1.
int Plate_Ctrl::StateTarget(int hitPoints) const {
    const float share = static_cast<float>(fullHp) / static_cast<float>(stateCount());
    // The subtraction is done in 64 bits, so a strongly negative `hitPoints` cannot overflow it.
    return WholePart(static_cast<float>(std::int64_t{fullHp} - hitPoints) / share);
}

// At 0 hit points the target equals the number of states, one past the last, so the result is
// nullptr.
engine::Node* Plate_Ctrl::GetTopByHp(int hitPoints) const { return GetTop(StateTarget(hitPoints)); }

// ---- Preparing and resetting ----

void Plate_Ctrl::Init() {
    // Init renews the hit points and the state but does not move pieces that were already
    // launched; ResetFragmentsPos does that, and it needs the groups that the first Init builds.
    active = true;
    hp = fullHp;
    stateIndex = 0;
    const int count = stateCount();
    if (count == 0) return;

    if (plateType == PlateType::BrokenFrahemnt) {
        // Only the first Init of a plate object finds fewer groups than states; a pooled plate keeps its pieces.
        for (int i = 0; i < count && static_cast<int>(fragmentGroups.size()) < count; ++i) {
            // The group is added before the container is checked, so a state without a container
            // still gets an empty group and later indices keep matching.
            FragmentGroup& group = fragmentGroups.emplace_back();
            engine::Node* container = fragmentParents[static_cast<std::size_t>(i)].parent;
            if (!container) continue;
            for (int c = 0; c < container->childCount(); ++c) {
                engine::Node* piece = container->GetChild(c);
                if (!(piece->GetComponent<engine::MeshRenderer>() != nullptr)) continue;
                if (!group.Contains(piece)) {
                    // The authored pose is recorded relative to the container, before anything can
                    // move the piece. ResetFragmentsPos restores exactly this pose.
                    group.Fragments.emplace_back(piece, piece->localPosition(), piece->localEulerAngles());
                    auto* body = piece->GetComponent<engine::RigidBody>();
                    if (!body) body = piece->AddComponent<engine::RigidBody>();
                    // A kinematic body is not moved by gravity or contacts, so the piece stays in
                    // place until its state breaks.
                    body->SetKinematic(true);
                    auto* collider = piece->GetComponent<engine::MeshCollider>();
                    if (!collider) {
                        collider = piece->AddComponent<engine::MeshCollider>();
                        // Colliders are boxes to the physics: this one is sized to the piece's mesh.
                        const auto* renderer = piece->GetComponent<engine::MeshRenderer>();
                        // Without a mesh the new collider keeps its default centre and size.
                        if (renderer->mesh) {
                            collider->SetCenter(renderer->mesh->bounds().center);
                            collider->SetSize(renderer->mesh->bounds().size());
                        }
                    }
                    collider->SetConvex(true);
                }
                // Colliders stay off while the plate is whole; PhysicsFragments switches on those
                // of the pieces that remain as debris.
                if (auto* collider = piece->GetComponent<engine::MeshCollider>()) collider->SetEnabled(false);
                if (auto* body = piece->GetComponent<engine::RigidBody>()) body->SetKinematic(true);
            }
        }
    } else if (plateType == PlateType::ChangeObject) {
        // Only the object of state 0 is shown at the start.
        for (int i = 0; i < count; ++i) ShowChangeObject(i, i == 0);
    }
}

void Plate_Ctrl::ResetFragmentsPos() {
    // Hides still pending for pieces launched earlier must not reach the pieces put back now.
    launchToken.Renew();
    // Before the first Init there are no groups, and the smaller count keeps both lists within
    // bounds.
    const int groups = std::min(static_cast<int>(fragmentGroups.size()), stateCount());
    for (int i = 0; i < groups; ++i) {
        engine::Node* container = fragmentParents[static_cast<std::size_t>(i)].parent;
        for (const FragmentPack& pack : fragmentGroups[static_cast<std::size_t>(i)].Fragments) {
            engine::Node* piece = pack.fragment;
            if (!piece) continue;
            // The parent comes first, because the recorded position and angles are relative to the
            // container.
            piece->SetParent(container, false);
            // Pieces that vanished after an earlier launch were hidden and have to be shown again.
            piece->SetActive(true);
            piece->SetLocalPosition(pack.pos);
            piece->SetLocalEulerAngles(pack.euler);
            // Stops the physics from moving the piece away from the pose just restored.
            if (auto* body = piece->GetComponent<engine::RigidBody>()) body->SetKinematic(true);
            if (auto* collider = piece->GetComponent<engine::MeshCollider>()) collider->SetEnabled(false);
        }
    }
    SetSyncItemsActive(true);
}

// ---- Breaking ----

std::vector<engine::RigidBody*> Plate_Ctrl::PhysicsFragments(int index, float flagmentRate, engine::Node* parent) {
    std::vector<engine::RigidBody*> freed;
    // The group list is tested as well, because it is filled only by Init and only for plates that
    // break into pieces.
    if (index < 0 || index >= stateCount() || index >= static_cast<int>(fragmentGroups.size())) return freed;
    const std::vector<FragmentPack>& packs = fragmentGroups[static_cast<std::size_t>(index)].Fragments;
    // With a rate of 0.75 and 8 pieces, 0.25 * 8 = 2, so the first two pieces of the list vanish.
    // A rate of 1 keeps them all.
    const int vanishing = WholePart((1 - flagmentRate) * static_cast<float>(packs.size()));

    const std::optional<bool> gravity = PlateStage::instance ? PlateStage::instance->DebrisGravity() : std::nullopt;
    Public_Ctrl* tasks = Public_Ctrl::Instance;
    for (int i = 0; i < static_cast<int>(packs.size()); ++i) {
        engine::Node* piece = packs[static_cast<std::size_t>(i)].fragment;
        if (!piece || !(piece->GetComponent<engine::MeshRenderer>() != nullptr)) continue;
        if (auto* collider = piece->GetComponent<engine::MeshCollider>()) {
            collider->SetEnabled(true);
            // The first pieces fall through everything and disappear; only the rest stays as debris.
            if (i < vanishing) {
                collider->SetEnabled(false);
                if (tasks) {
                    // The task holds the token weakly, so renewing it in ResetFragmentsPos turns
                    // the pending hide into a no-op.
                    std::weak_ptr<const char> launch = launchToken.value;
                    tasks->WaitTimeToDo(kVanishSeconds, TaskTime::Game, "", [piece, launch] {
                        if (!launch.expired()) piece->SetActive(false);
                    });
                }
            }
            // From here the piece is no longer a child of its container; the plate finds it again
            // only through `fragmentGroups`.
            piece->SetParent(parent, true);
        }
        if (auto* body = piece->GetComponent<engine::RigidBody>()) {
            // Without a scene record the body keeps the gravity it was authored with.
            if (gravity) body->SetUseGravity(*gravity);
            // The body has to leave the kinematic state before Launch gives it a velocity.
            body->SetKinematic(false);
            freed.push_back(body);
        }
    }
    return freed;
}

void Plate_Ctrl::Launch(const std::vector<engine::RigidBody*>& bodies, float force) {
    engine::Random& random = world()->random();
    // Each body takes three draws, x, z and spin, in list order. The velocities are set rather
    // than added, so earlier motion does not count. A `force` of 2 spreads a piece by up to 2
    // units per second each way along x and z.
    for (engine::RigidBody* body : bodies) {
        const float x = random.Range(-force, force);
        const float z = random.Range(-force, force);
        body->SetVelocity({x, kLaunchRise, z});
        const float w = random.Range(-force, force);
        body->SetAngularVelocity({0, 0, w});
    }
}

void Plate_Ctrl::LaunchState(int index, float force, float flagmentRate, engine::Node* parent) {
    Launch(PhysicsFragments(index, flagmentRate, parent), force);
}

void Plate_Ctrl::ShowChangeObject(int index, bool show) const {
    // The index is not checked here; callers pass one from 0 to the last state.
    if (engine::Node* object = fragmentParents[static_cast<std::size_t>(index)].parent) object->SetActive(show);
}

void Plate_Ctrl::SetSyncItemsActive(bool show) const {
    for (engine::Node* item : syncItems) {
        if (item) item->SetActive(show);
    }
}

// Takes one hit and returns true if it broke something: the whole plate at 0 hit points or less,
// or the states whose share is used up. A weaker hit, or a hit on a plate already broken, only
// nudges pieces, raises `tinyBrokenEvent` and returns false.
bool Plate_Ctrl::JudgeAttack(int damage, float force, float flagmentRate, engine::Node* parent,
                             float flagementMoveMultiple) {
    const int count = stateCount();
    if (active) {
        // Computed in 64 bits and then saturated, so extreme damage cannot wrap `hp` round to a
        // positive value.
        hp = SaturateToInt(std::int64_t{hp} - damage);
        if (hp <= 0) {
            // The final break: every state left goes at once.
            if (plateType == PlateType::BrokenFrahemnt) {
                // Starts at the current state, since earlier ones have already been launched.
                for (; stateIndex < count; ++stateIndex) LaunchState(stateIndex, force, flagmentRate, parent);
            } else if (plateType == PlateType::ChangeObject) {
                // The object of the last state stays visible as the broken plate.
                for (int i = 0; i < count; ++i) ShowChangeObject(i, i == count - 1);
            }
            // A plate without states stays on state 0 rather than naming none.
            stateIndex = std::max(count - 1, 0);
            // `stateIndex` is settled before the events run, so listeners that read it get the
            // last state.
            brokenEvent();
            finishBrokenEvent();
            active = false;
            SetSyncItemsActive(false);
            return true;
        }
        const int target = StateTarget(hp);
        if (target > stateIndex) {
            // The last state is kept for the final break: while hit points remain, the index goes
            // no further than count - 1, even if rounding makes the target larger.
            const int last = std::clamp(target, 0, std::max(count - 1, 0));
            // One strong hit can break several states. With 100 hit points and 4 states, a drop
            // from 100 to 40 gives target 2, so a plate of pieces launches states 0 and 1 and goes
            // on in state 2.
            for (; stateIndex < last; ++stateIndex) {
                if (plateType == PlateType::ChangeObject) ShowChangeObject(stateIndex, stateIndex == last - 1);
                else if (plateType == PlateType::BrokenFrahemnt) LaunchState(stateIndex, force, flagmentRate, parent);
            }
            brokenEvent();
            return true;
        }
    }
    TinyHit(flagementMoveMultiple);
    tinyBrokenEvent();
    return false;
}

void Plate_Ctrl::TinyHit(float flagementMoveMultiple) {
    // Also covers a plate without states, whose `stateIndex` 0 names no entry.
    if (stateIndex < 0 || stateIndex >= stateCount()) return;
    const DoubleTransform& state = fragmentParents[static_cast<std::size_t>(stateIndex)];
    engine::Random& random = world()->random();
    auto nudge = [&](const std::vector<engine::Node*>& pieces, const engine::Vector3& direction) {
        for (engine::Node* piece : pieces) {
            // The draw comes before the null test, so a missing piece does not shift the random
            // sequence for the others.
            const float r = random.Range(0.0f, kNudge);
            // Nudges add up from hit to hit. With a multiple of 5 a piece moves at most 0.05 units
            // per hit.
            if (piece) piece->Translate(direction * (r * flagementMoveMultiple));
        }
    };
    nudge(state.downFlagments, {0, -1, 0});
    nudge(state.rightFlagments, {1, 0, 0});
    nudge(state.leftFlagments, {-1, 0, 0});
}

// ---- Sounds ----

void Plate_Ctrl::PlayKnockVoice(Plate_Ctrl* plate) {
    constexpr Voice kDefault{"wood_Common_Knock", 1, 1};
    // Without a plate there is neither a table nor a world to draw from, so the default knock is
    // used.
    const Voice voice = plate ? PickVoice(plate->knockVoiceDatas, plate->world()->random(), kDefault) : kDefault;
    // The channel name is the same for all plates, so the 0.1 s gap counts across them, not per
    // plate.
    PlayPlateVoice("knock", voice, "plateKnock", 0.1f);
}

void Plate_Ctrl::PlayBrokenVoice() {
    // The fallback is quiet and low, volume 0.2 and pitch 0.32; entries of the plate's table bring
    // their own values.
    PlayPlateVoice("broken", PickVoice(brokenVoiceDatas, world()->random(), {"wood_Thin_Broken", 0.2f, 0.32f}),
                   "plateBroken", 0.16f);
}
