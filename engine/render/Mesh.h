#pragma once

#include "engine/core/Bounds.h"
#include "engine/core/Math.h"
#include "engine/scene/Fields.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Mesh;
using MeshRef = std::shared_ptr<const Mesh>;

// The shapes built in code, in the sizes of a unit object: a cube of side 1, a sphere of diameter 1, a cylinder
// and a capsule of diameter 1 and height 2 along y, a plane of 10 x 10 facing up and a quad of 1 x 1 facing -z
// (towards a camera that looks along +z). All are centred on the origin.
enum class PrimitiveType { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };

// Render data of a shape: vertices with normals and texture coordinates, and triangles as index triples.
// A triangle (a, b, c) is a front face when cross(b - a, c - a) points along its outward normal, which in this
// left-handed world means clockwise as seen by the camera. Shared and read-only once built: renderers and
// colliders hold it through MeshRef.
//
// Mesh files (under the asset folder, for authored shapes such as plate fragments) are JSON,
//     { "vertices": [[x, y, z], ...], "triangles": [0, 1, 2, ...], "normals": [[x, y, z], ...], "uv": [[u, v], ...] }
// with normals and uv optional, or Wavefront OBJ text (v, vt, vn and f with any of the i, i/j, i//k, i/j/k
// corner forms, polygons fanned into triangles). Coordinates are taken as they stand; missing normals are
// computed from the faces.
class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;  // one per vertex, unit length
    std::vector<Vector2> uv;       // one per vertex
    std::vector<std::uint32_t> triangles;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
    // The box around every vertex, as of the last RecalculateBounds.
    const Bounds& bounds() const { return box; }
    void RecalculateBounds();
    // Smooth normals: at each vertex the area-weighted sum of its faces' normals.
    void RecalculateNormals();
    // Nullopt when the mesh is consistent; otherwise what is wrong with it.
    std::optional<std::string> Problem() const;

    // Built on first use and shared from then on.
    static MeshRef Primitive(PrimitiveType type);
    static Mesh CreatePrimitive(PrimitiveType type);
    // "Cube", "Sphere", ... for the primitive of that name.
    static std::optional<PrimitiveType> PrimitiveFromName(std::string_view name);

    // The mesh file at `path` relative to the asset folder ("meshes/Fragment_0"), tried as given, then with
    // ".json" and ".obj". Loaded once and shared; nullptr, with one log line, when it is missing or broken.
    static MeshRef Load(std::string_view path);
    static void UnloadAll();
    // Parse the two file formats; nullopt with the reason in `problem` for text that is not a consistent mesh.
    static std::optional<Mesh> ParseJson(std::string_view text, std::string_view meshName, std::string& problem);
    static std::optional<Mesh> ParseObj(std::string_view text, std::string_view meshName, std::string& problem);

private:
    Bounds box;
};

// Scene files give a mesh as a primitive's name ("Cube"), as a mesh file path ("meshes/Fragment_0"), or as null.
void ReadJson(const nlohmann::json& value, MeshRef& mesh, LoadContext& context);

}  // namespace engine
