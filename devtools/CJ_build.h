#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <vector>

// Dresses a scene when it starts: scatters copies of prop templates (trees, grass, stones and the rest) over an
// area whose size is this object's local scale, and keeps them as its children.
class CJ_build : public engine::Component {
public:
    std::vector<engine::Node*> tree;
    std::vector<engine::Node*> gress;
    std::vector<engine::Node*> stone;
    std::vector<engine::Node*> mg;
    int tree_q = 60;
    int gress_q = 150;
    int stone_q = 25;
    int mg_q = 30;
    // Half extents of the area along world x and z, from the local scale x and y.
    float w = 0;
    float l = 0;

    // The area is centred on the world origin, not on this object. A kind without templates adds nothing.
    void Start() override;

    template <class V>
    void Fields(V& v) {
        v("tree", tree);
        v("gress", gress);
        v("stone", stone);
        v("mg", mg);
        v("tree_q", tree_q);
        v("gress_q", gress_q);
        v("stone_q", stone_q);
        v("mg_q", mg_q);
    }

private:
    // Trees and grass lie at a random turn about their own axis; stones and the rest keep their first
    // template's rotation.
    enum class Turn { Random, FirstTemplate };
    void Scatter(const std::vector<engine::Node*>& templates, int count, Turn turn, int minSize, int maxSize);
};
