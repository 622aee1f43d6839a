#pragma once

namespace engine {

// Where the ambient light of a scene comes from. Stored in scene files as the number.
enum class AmbientMode {
    Skybox = 0,    // from the sky material, scaled by the ambient intensity
    Gradient = 1,  // three colours: sky, equator and ground
    Flat = 2,      // the sky colour alone
    Custom = 3,    // supplied by the renderer's own probe
};

}  // namespace engine
