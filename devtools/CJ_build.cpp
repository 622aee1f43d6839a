/*
 * Fills a rectangle around the world origin with randomly picked, sized and placed copies of prop
 * templates. Start must set both half extents before the first Scatter call, which draws its
 * positions from them.
 */
#include "devtools/CJ_build.h"

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace {
// Each prop's size is this step times a whole number.
constexpr float kSizeStep = 0.3f;
}  // namespace

void CJ_build::Start() {
    w = node()->localScale().x * 0.5f;
    l = node()->localScale().y * 0.5f;
    Scatter(tree, tree_q, Turn::Random, 2, 4);
    Scatter(gress, gress_q, Turn::Random, 1, 2);
    Scatter(stone, stone_q, Turn::FirstTemplate, 1, 3);
    Scatter(mg, mg_q, Turn::FirstTemplate, 1, 2);
}

// The integer Range excludes its upper bound, hence the + 1: sizes 2 to 4 give scales of about
// 0.6, 0.9 or 1.2.
void CJ_build::Scatter(const std::vector<engine::Node*>& templates, int count, Turn turn, int minSize, int maxSize) {
    // The first template must exist because its rotation may be read below; a later null one only
    // skips its copy, leaving fewer than `count`.
    if (templates.empty() || !templates.front()) return;
    engine::World& scene = *world();
    engine::Random& random = world()->random();
    for (int i = 0; i < count; ++i) {
        engine::Node* original =
            templates[static_cast<std::size_t>(random.Range(0, static_cast<int>(templates.size())))];
        if (!original) continue;
        const engine::Vector3 position(random.Range(-w, w), 0, random.Range(-l, l));
        const engine::Quaternion rotation =
            turn == Turn::Random ? engine::QuaternionFromEuler(engine::Vector3(-90, 0, random.Range(0, 180)))
                                 : templates.front()->rotation();
        const float size = kSizeStep * static_cast<float>(random.Range(minSize, maxSize + 1));
        engine::Node* prop = scene.Instantiate(*original, position, rotation, nullptr);
        prop->SetLocalScale(engine::Vector3(size, size, size));
        prop->SetParent(node(), true);
    }
}
