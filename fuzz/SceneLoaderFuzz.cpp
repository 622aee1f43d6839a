// The scene and prefab loader: build the text as a scene file among the templates (so no component wakes and
// the loader alone is tried), with every game component known and the shipped prefabs at hand.
#include "app/RegisterGameComponents.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/World.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    RegisterGameComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::World world;
    engine::SceneLoader loader(world);
    engine::Node* loaded = loader.LoadFromText(fuzz::Text(data, size), "fuzz.json", world.templates());
    if (loaded) fuzz::Require(loaded->parent() == world.templates(), "a loaded file hangs under its parent");
    return 0;
}
