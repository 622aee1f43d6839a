#include "actors/Flys_Ctrl.h"

#include "actors/Fly_Ctrl.h"
#include "engine/core/Debug.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "foundation/Public_Ctrl.h"

namespace {

// The flies stay within this much of the centre on every axis.
constexpr float kSpread = 0.64f;
// The centre of the swarm over its anchor.
const engine::Vector3 kCentre{0, 0.5f, 0};
constexpr float kFlySize = 0.08f;
constexpr float kSlowestLeg = 0.32f;
constexpr float kFastestLeg = 0.42f;
// Up to this many flies are shown (the draw excludes the upper end).
constexpr int kMostFliesPlusOne = 4;

}  // namespace

void Flys_Ctrl::OnEnable() { StartUp(); }

void Flys_Ctrl::Update() {
    for (Fly_Ctrl* fly : Flys) {
        if (fly->node()->activeSelf()) fly->Life();
    }
}

engine::Vector3 Flys_Ctrl::RandomPointNearAnchor() {
    engine::Random& random = world()->random();
    const float x = random.Range(-kSpread, kSpread);
    const float y = random.Range(-kSpread, kSpread);
    const float z = random.Range(-kSpread, kSpread);
    return kCentre + engine::Vector3(x, y, z);
}

engine::Vector3 Flys_Ctrl::Handle(const engine::Vector3& start, const engine::Vector3& end) {
    const engine::Vector3 foot = Public_Ctrl::GetPoont(engine::Vector3(0, 0, 0), start, end);
    return (start + end) * 0.5f - 2.0f * foot;
}

float Flys_Ctrl::LegSpeed() { return world()->random().Range(kSlowestLeg, kFastestLeg); }

Fly_Ctrl* Flys_Ctrl::MakeFly() {
    engine::Node* copy = world()->Instantiate(*fly_prefab->node(), node());
    Fly_Ctrl* fly = copy ? copy->GetComponent<Fly_Ctrl>() : nullptr;
    if (fly) Flys.push_back(fly);
    return fly;
}

void Flys_Ctrl::StartUp() {
    for (Fly_Ctrl* fly : Flys) fly->node()->SetActive(false);
    const int count = world()->random().Range(0, kMostFliesPlusOne);
    if (count > 0 && !fly_prefab) {
        engine::Debug::LogWarning("Flys_Ctrl on \"{}\" has no fly template; it shows no flies", node()->name());
        return;
    }
    for (int j = 0; j < count; ++j) {
        const float mirror = world()->random().Range(-1.0f, 1.0f) > 0 ? kFlySize : -kFlySize;
        fly_prefab->node()->SetLocalScale(engine::Vector3(mirror, kFlySize, kFlySize));
        // As the swarm always did: a fly is reused only below the last one of the list, so the list grows by
        // one fly more than it needs once, then stays.
        Fly_Ctrl* fly = j < static_cast<int>(Flys.size()) - 1 ? Flys[static_cast<std::size_t>(j)] : MakeFly();
        if (!fly) return;
        fly->node()->SetActive(true);
        const engine::Vector3 start = RandomPointNearAnchor();
        const engine::Vector3 end = RandomPointNearAnchor();
        fly->startPoint = start;
        fly->endPoint = end;
        fly->handlePoint = Handle(start, end);
        fly->speed = LegSpeed();
        fly->finishEvent = [this, fly] { NewLeg(*fly); };
    }
}

void Flys_Ctrl::NewLeg(Fly_Ctrl& fly) {
    fly.startPoint = fly.endPoint;
    fly.endPoint = RandomPointNearAnchor();
    fly.handlePoint = Handle(fly.startPoint, fly.endPoint);
    fly.speed = LegSpeed();
    fly.t = 0;
}
