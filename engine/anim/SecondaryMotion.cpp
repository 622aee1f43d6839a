#include "engine/anim/SecondaryMotion.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Longest integration step, and the most steps one frame may take.
constexpr float kMaxStep = 1.0f / 120.0f;
constexpr int kMaxSteps = 64;

// The shortest rotation taking direction `from` onto direction `to`.
Quaternion RotationBetween(const Vector3& from, const Vector3& to) {
    const float fromLength = glm::length(from);
    const float toLength = glm::length(to);
    if (fromLength < 1e-6f || toLength < 1e-6f) return {1, 0, 0, 0};
    const Vector3 a = from / fromLength;
    const Vector3 b = to / toLength;
    const float cosine = glm::dot(a, b);
    if (cosine > 0.999999f) return {1, 0, 0, 0};
    if (cosine < -0.999999f) {
        // Half a turn about any axis across `a`.
        Vector3 axis = glm::cross(a, Vector3(1, 0, 0));
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(a, Vector3(0, 1, 0));
        return glm::angleAxis(3.14159265f, glm::normalize(axis));
    }
    return glm::angleAxis(std::acos(std::clamp(cosine, -1.0f, 1.0f)), glm::normalize(glm::cross(a, b)));
}

}  // namespace

SecondaryMotion::SecondaryMotion(const SecondaryMotion& other)
    : Component(other), root(other.root), stiffness(other.stiffness), damping(other.damping) {}

void SecondaryMotion::OnEnable() {
    BuildChain();
    settled = false;
}

void SecondaryMotion::OnDisable() {
    RestorePose();
    settled = false;
}

void SecondaryMotion::BuildChain() {
    links.clear();
    Node* bone = root ? root : node();
    while (bone && bone->childCount() > 0) {
        Link link;
        link.bone = bone;
        link.tip = bone->GetChild(0);
        links.push_back(link);
        bone = link.tip;
    }
}

void SecondaryMotion::RestorePose() {
    for (Link& link : links) {
        if (link.hasWritten && link.bone->localRotation() == link.written) link.bone->SetLocalRotation(link.posed);
        link.hasWritten = false;
    }
}

void SecondaryMotion::LateUpdate() {
    const float deltaTime = world()->time().deltaTime;
    const float k = std::max(0.0f, stiffness);
    const float c = std::max(0.0f, damping);
    // Steps short enough for the spring and the damper to stay stable whatever values were authored.
    float stepLimit = kMaxStep;
    if (k > 0) stepLimit = std::min(stepLimit, 0.5f / std::sqrt(k));
    if (c > 0) stepLimit = std::min(stepLimit, 0.5f / c);
    const int steps = std::clamp(static_cast<int>(std::ceil(deltaTime / stepLimit)), 1, kMaxSteps);
    const float h = deltaTime / static_cast<float>(steps);

    // Top down, so that each bone follows its already turned parent.
    for (Link& link : links) {
        const Quaternion current = link.bone->localRotation();
        if (!link.hasWritten || current != link.written) link.posed = current;
        link.bone->SetLocalRotation(link.posed);

        const Vector3 pivot = link.bone->position();
        const Vector3 target = link.tip->position();
        if (!settled) {
            link.position = target;
            link.velocity = Vector3(0, 0, 0);
        }
        for (int i = 0; i < steps && deltaTime > 0; ++i) {
            link.velocity += (k * (target - link.position) - c * link.velocity) * h;
            link.position += link.velocity * h;
        }

        // Turn the bone so that its tip points at the simulated point; the bone keeps its length.
        const Quaternion turn = RotationBetween(target - pivot, link.position - pivot);
        link.bone->SetRotation(glm::normalize(turn * link.bone->rotation()));
        link.written = link.bone->localRotation();
        link.hasWritten = true;
    }
    settled = true;
}

}  // namespace engine
