/*
 * Keeps one GPU copy per mesh, found by the mesh's address and guarded by a weak reference. Get
 * uploads a mesh at its first request and hands out the stored copy afterwards. Sweep and the
 * destructor give copies back through Release, so the GL context must still be current when the
 * cache is destroyed.
 */
#include "platform/gl/GlMeshCache.h"

#include "platform/gl/GlShaders.h"

namespace platform {

namespace {

// Three floats of position, three of normal, two of uv. The insert in Upload and the attribute
// offsets 0, 3 and 6 must change together with this.
constexpr int kFloatsPerVertex = 8;

const void* ByteOffset(std::size_t floats) {
    return reinterpret_cast<const void*>(floats * sizeof(float));
}

}  // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [key, entry] : entries) Release(entry.gpu);
}

// The pointer returned aims into the map's own node. It survives later insertions, but not the
// erasure of its entry by Sweep or by a Get that finds the address reused.
const GlMesh* GlMeshCache::Get(const engine::MeshRef& mesh) {
    if (!mesh || mesh->triangles.empty() || mesh->vertices.empty()) return nullptr;
    auto it = entries.find(mesh.get());
    // A freed mesh's address may be taken by a new one: the expired reference tells them apart.
    if (it != entries.end() && it->second.mesh.expired()) {
        Release(it->second.gpu);
        entries.erase(it);
        it = entries.end();
    }
    if (it == entries.end()) {
        Entry entry;
        entry.mesh = mesh;
        Upload(*mesh, entry.gpu);
        // The entry is copied together with its GL names. GlMesh has no destructor, so the local
        // one going out of scope deletes nothing.
        it = entries.emplace(mesh.get(), entry).first;
    }
    return &it->second.gpu;
}

void GlMeshCache::Sweep() {
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.mesh.expired()) {
            Release(it->second.gpu);
            // erase returns the following entry, so this branch must not advance the iterator
            // again.
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void GlMeshCache::Upload(const engine::Mesh& mesh, GlMesh& gpu) {
    // Meshes with missing normals or uvs still draw: the gaps get an upward normal and uv 0.
    std::vector<float> data;
    data.reserve(mesh.vertices.size() * kFloatsPerVertex);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const engine::Vector3& p = mesh.vertices[i];
        const engine::Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : engine::Vector3(0, 1, 0);
        const engine::Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : engine::Vector2(0, 0);
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glGenVertexArrays(1, &gpu.vertexArray);
    glGenBuffers(1, &gpu.vertexBuffer);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it has to happen while that array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(std::uint32_t)),
                 mesh.triangles.data(), GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    glEnableVertexAttribArray(attribute::kPosition);
    glVertexAttribPointer(attribute::kPosition, 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(0));
    glEnableVertexAttribArray(attribute::kNormal);
    glVertexAttribPointer(attribute::kNormal, 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(3));
    glEnableVertexAttribArray(attribute::kUv);
    glVertexAttribPointer(attribute::kUv, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(6));
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.triangles.size());
}

void GlMeshCache::Release(GlMesh& gpu) {
    if (gpu.vertexArray) glDeleteVertexArrays(1, &gpu.vertexArray);
    if (gpu.vertexBuffer) glDeleteBuffers(1, &gpu.vertexBuffer);
    if (gpu.indexBuffer) glDeleteBuffers(1, &gpu.indexBuffer);
    // Zeroed names turn a second Release of the same mesh into a no-op.
    gpu = GlMesh{};
}

}  // namespace platform
