#pragma once

#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"
#include "foundation/DataPacks.h"
#include "foundation/Events.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
class RigidBody;
}  // namespace engine

// How a plate shows its visual states.
enum class PlateType : std::int32_t {
    // Built of fragment pieces; breaking a state turns that state's pieces into free rigid bodies.
    BrokenFrahemnt = 0,
    // A set of whole objects, one per state; breaking shows another object instead of launching pieces.
    ChangeObject = 1,
};

// How the creating mode arranges a round's plates on their platform.
enum class PlateSate : std::int32_t {
    // As authored, stacked upwards one stacking step (`place` minus `bottom`) apart.
    Horizontal = 0,
    // Turned 90 degrees about z and placed by the `left` point beside the platform; stacked as Horizontal when
    // the plate has no `left` point.
    Vertical = 1,
};

// One remembered piece of a state: the piece and its local pose at rest.
struct FragmentPack {
    engine::Node* fragment = nullptr;
    engine::Vector3 pos{0, 0, 0};
    engine::Vector3 euler{0, 0, 0};

    FragmentPack() = default;
    FragmentPack(engine::Node* piece, const engine::Vector3& position, const engine::Vector3& eulerAngles)
        : fragment(piece), pos(position), euler(eulerAngles) {}

    template <class V>
    void Fields(V& v) {
        v("fragment", fragment);
        v("pos", pos);
        v("euler", euler);
    }
};

// The pieces of one state, in child order.
struct FragmentGroup {
    std::vector<FragmentPack> Fragments;

    // True when a pack refers to that very node.
    bool Contains(const engine::Node* fragment) const;

    template <class V>
    void Fields(V& v) {
        v("Fragments", Fragments);
    }
};

// A breakable plate of a round: a board, brick, tile or box that the fighter strikes. It owns the plate's hit
// points, splits its life into a fixed number of visual states (one per entry of `fragmentParents`) and turns a
// strike into a tiny hit, a break into a later state, or the final break.
//
// Life: taken from the pool, Init, ResetFragmentsPos, then any number of strikes; `stateIndex` only rises and
// `hp` only falls until the next Init. Plate objects are reused, so everything a strike changes can be put back
// (Init for the numbers, ResetFragmentsPos for the pieces).
//
// The creating mode binds the three events; the plate only raises them. Launched pieces that do not stay as
// debris are hidden by an unnamed 3.2 s task of Public_Ctrl, unless ResetFragmentsPos put them back first.
// Random draws (launch speeds, nudges, sound variants) come from the world's generator.
class Plate_Ctrl : public engine::Component {
public:
    // One visual state, authored in the editor.
    struct DoubleTransform {
        // BrokenFrahemnt: the container whose direct children are the pieces that fly off when this state
        // breaks. ChangeObject: the whole object shown for this state.
        engine::Node* parent = nullptr;
        // Top of the plate while this state is current: where the next strike lands.
        engine::Node* topPoint = nullptr;
        // Pieces a tiny hit nudges down, to +x and to -x.
        std::vector<engine::Node*> downFlagments;
        std::vector<engine::Node*> rightFlagments;
        std::vector<engine::Node*> leftFlagments;

        // 0: `parent`, 1: `topPoint`, anything else: nullptr.
        engine::Node* operator[](int index) const;

        template <class V>
        void Fields(V& v) {
            v("parent", parent);
            v("topPoint", topPoint);
            v("downFlagments", downFlagments);
            v("rightFlagments", rightFlagments);
            v("leftFlagments", leftFlagments);
        }
    };

    PlateType plateType = PlateType::BrokenFrahemnt;
    // A free label of the template.
    std::string type;
    // The round the plate belongs to; written by the creating mode.
    int round = 0;
    int fullHp = 1;
    // May go to 0 or below on the final break.
    int hp = 1;
    // 0 = intact; at most the state count minus 1.
    int stateIndex = 0;
    // True while strikes can change the plate.
    bool active = false;
    // Decorations shown while the plate stands and hidden at the final break.
    std::vector<engine::Node*> syncItems;
    engine::MaterialRef mainMaterial;
    // Lowest point: the plate rests with it on what lies below.
    engine::Node* bottom = nullptr;
    // May be absent; the reference point of the Vertical arrangement.
    engine::Node* left = nullptr;
    // Where the next plate above rests; `place` minus `bottom` is the stacking step.
    engine::Node* place = nullptr;
    // One entry per visual state, in the order of breaking.
    std::vector<DoubleTransform> fragmentParents;
    float dampingCameraDistanceByHeight = 0;
    // Depth distance of the camera from the break point when the tower-fall modes frame a break.
    float brokenCameraDistance = 0;
    // Rest poses of the pieces, one group per state; built by the first Init.
    std::vector<FragmentGroup> fragmentGroups;
    // The three effects are named in group "Prefab" of the game manager's object table (empty: none); each size
    // scales its effect's particle systems.
    float brokenSize = 10;
    std::string brokenName;
    // Raised when the plate reaches a new state, the final break included.
    VoidEvent brokenEvent;
    float tinyBrokenSize = 1;
    std::string tinyBrokenName;
    // Raised when a strike reaches no new state.
    VoidEvent tinyBrokenEvent;
    float finishBrokenSize = 10;
    std::string finishBrokenName;
    // Raised once at the final break, after brokenEvent.
    VoidEvent finishBrokenEvent;
    // Candidate sounds; names are items of the voice groups "knock" and "broken".
    VoiceDataGroup knockVoiceDatas;
    VoiceDataGroup brokenVoiceDatas;

    int stateCount() const { return static_cast<int>(fragmentParents.size()); }

    // `topPoint` of the current state; nullptr when `stateIndex` names no state (a plate without states).
    engine::Node* top() const { return GetTop(stateIndex); }
    // `topPoint` of state `index`; nullptr when there is no such state.
    engine::Node* GetTop(int index) const;
    // `topPoint` of the state a plate with `hp` hit points is in (the state target below). Callers pass
    // 0 < hp <= fullHp; other values may give nullptr.
    engine::Node* GetTopByHp(int hp) const;

    // Prepares a freshly created or reused plate: full hit points, state 0, active. The first Init of a
    // BrokenFrahemnt plate remembers every piece's rest pose and gives each a kinematic rigid body and a
    // disabled convex collider; later ones change no piece. A ChangeObject plate shows state 0's object only.
    void Init();
    // Puts every remembered piece back under its state container in its rest pose, kinematic and without
    // collision, and shows the decorations. Changes neither hp, stateIndex nor active.
    void ResetFragmentsPos();
    // One strike. Returns true when the plate reached a new state or broke for good, false for a tiny hit
    // (which an inactive plate always takes). `force` sets the launch speed of freed pieces, `flagmentRate` the
    // share of them that stays as colliding debris, `parent` where freed pieces go (nullptr: the scene root),
    // `flagementMoveMultiple` the size of a tiny hit's nudge.
    bool JudgeAttack(int damage, float force, float flagmentRate, engine::Node* parent, float flagementMoveMultiple);
    // Frees the pieces of state `index`: the first (1 - flagmentRate) share of them loses its collider and is
    // hidden 3.2 s later, the rest keeps colliding. Returns the freed bodies in piece order (none for an index
    // that names no state).
    std::vector<engine::RigidBody*> PhysicsFragments(int index, float flagmentRate, engine::Node* parent);

    // The knock of a strike landing on `plate` (may be absent): a random entry of its knockVoiceDatas, else
    // "wood_Common_Knock" at volume 1 and pitch 1, from voice group "knock", on channel "plateKnock".
    static void PlayKnockVoice(Plate_Ctrl* plate);
    // The sound of a state breaking: a random entry of brokenVoiceDatas, else "wood_Thin_Broken" at volume 0.2
    // and pitch 0.32, from voice group "broken", on channel "plateBroken".
    void PlayBrokenVoice();

    // First run: full hit points and state 0. Done on waking rather than before the first update, so that a
    // strike landing in the frame the plate was made is never undone.
    void Awake() override;

    template <class V>
    void Fields(V& v) {
        v("plateType", plateType);
        v("type", type);
        v("round", round);
        v("fullHp", fullHp);
        v("hp", hp);
        v("stateIndex", stateIndex);
        v("active", active);
        v("syncItems", syncItems);
        v("mainMaterial", mainMaterial);
        v("bottom", bottom);
        v("left", left);
        v("place", place);
        v("fragmentParents", fragmentParents);
        v("dampingCameraDistanceByHeight", dampingCameraDistanceByHeight);
        v("brokenCameraDistance", brokenCameraDistance);
        v("fragmentGroups", fragmentGroups);
        v("brokenSize", brokenSize);
        v("brokenName", brokenName);
        v("tinyBrokenSize", tinyBrokenSize);
        v("tinyBrokenName", tinyBrokenName);
        v("finishBrokenSize", finishBrokenSize);
        v("finishBrokenName", finishBrokenName);
        v("knockVoiceDatas", knockVoiceDatas);
        v("brokenVoiceDatas", brokenVoiceDatas);
    }

private:
    // A handle that delayed work holds weakly. A copied plate starts with a token of its own.
    struct LaunchToken {
        std::shared_ptr<const char> value = std::make_shared<const char>('\0');
        LaunchToken() = default;
        LaunchToken(const LaunchToken&) : LaunchToken() {}
        LaunchToken& operator=(const LaunchToken&) = delete;
        void Renew() { value = std::make_shared<const char>('\0'); }
    };

    // The state a plate with `hp` > 0 hit points is in: the whole part of (fullHp - hp) / (fullHp / N) in single
    // precision, the share fullHp / N computed first.
    int StateTarget(int hp) const;
    // Sets every launched body flying at `force` and spinning about z.
    void Launch(const std::vector<engine::RigidBody*>& bodies, float force);
    void LaunchState(int index, float force, float flagmentRate, engine::Node* parent);
    void ShowChangeObject(int index, bool show) const;
    void TinyHit(float flagementMoveMultiple);
    void SetSyncItemsActive(bool show) const;

    // Renewed by every ResetFragmentsPos and gone with the plate: the delayed hiding of a launched piece holds
    // it weakly, so it never hides a piece that was put back since, nor touches a destroyed one.
    LaunchToken launchToken;
};
