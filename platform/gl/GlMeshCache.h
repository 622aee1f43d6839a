#pragma once

#include "engine/render/Mesh.h"

#include "platform/gl/GlApi.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace platform {

// A mesh as the GPU holds it: interleaved position, normal and uv, and 32-bit triangle indices.
struct GlMesh {
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

// Uploads each mesh the first time it is drawn. Meshes are read-only once built, so an upload stays valid for
// the mesh's life; the cache watches each mesh through a weak reference and frees the GPU copy of meshes that
// are gone when Sweep runs. Needs a current GL context for its whole life.
class GlMeshCache {
public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    // nullptr for a mesh without triangles.
    const GlMesh* Get(const engine::MeshRef& mesh);
    // Frees the uploads of meshes nobody holds any more.
    void Sweep();

private:
    struct Entry {
        std::weak_ptr<const engine::Mesh> mesh;
        GlMesh gpu;
    };
    static void Upload(const engine::Mesh& mesh, GlMesh& gpu);
    static void Release(GlMesh& gpu);

    std::unordered_map<const engine::Mesh*, Entry> entries;
};

}  // namespace platform
