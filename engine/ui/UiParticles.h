#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

class Canvas;
class ParticleSystem;

// A particle as the interface draws it: a square of `size` pixels about `center` (screen pixels), turned
// `rotation` degrees anticlockwise, in `color` (its material's tint and its fade included).
struct ScreenParticle {
    Vector2 center{0, 0};
    float size = 0;
    float rotation = 0;
    Color color;
};

// The matrix from world space to screen pixels for the elements of a root canvas: its own space, then its layout.
Matrix4 ScreenFromWorld(const Canvas& canvas);

// The living particles of a system inside the interface as the interface draws them, through `screenFromWorld`
// (ScreenFromWorld of its canvas), appended to `out`; particles faded to nothing or of no size are left out.
void PlaceParticlesOnScreen(const ParticleSystem& system, const Matrix4& screenFromWorld,
                            std::vector<ScreenParticle>& out);

}  // namespace engine
