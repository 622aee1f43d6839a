/*
 * Builds, parses, checks and caches triangle meshes. Primitives go through MeshBuilder, which
 * appends vertices and index triples to one Mesh and settles the winding from the normals;
 * Mesh::Primitive then shares one copy per shape. Mesh files go through Mesh::Load, which resolves
 * the path, picks ParseObj or ParseJson by extension and stores the outcome in Cache. Both parsers
 * end in Finish, which fills in missing data before Mesh::Problem decides whether the mesh is
 * accepted. ReadJson joins the two routes for scene files.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kRoundSegments = 24;  // around the y axis of the sphere, capsule and cylinder
constexpr int kSphereRings = 16;    // from pole to pole; even, so that the capsule can split it at the equator

// Adds vertices and triangles, turning each triangle so that it faces the way its vertex normals point.
class MeshBuilder {
public:
    explicit MeshBuilder(Mesh& target) : mesh(target) {}

    // The three arrays grow together, so the returned index is valid in each of them. The normal
    // may have any length but zero, which cannot be normalised.
    std::uint32_t Vertex(const Vector3& position, const Vector3& normal, const Vector2& texture) {
        mesh.vertices.push_back(position);
        mesh.normals.push_back(glm::normalize(normal));
        mesh.uv.push_back(texture);
        return static_cast<std::uint32_t>(mesh.vertices.size() - 1);
    }

    // The vertices must already be in the mesh, because the winding is read from their positions
    // and normals. The quad's first triangle comes in as (0, 1, 3): its cross product points along
    // +z but its normals along -z, so the dot product is negative and it is stored as (0, 3, 1).
    // Callers can therefore list corners in either order.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const Vector3 facing = glm::cross(mesh.vertices[b] - mesh.vertices[a], mesh.vertices[c] - mesh.vertices[a]);
        const Vector3 outward = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (glm::dot(facing, outward) < 0) std::swap(b, c);
        mesh.triangles.insert(mesh.triangles.end(), {a, b, c});
    }

    // A flat patch from `corner` spanning `across` and `up`, cut into a grid of cells; texture u runs along
    // `across` and v along `up`.
    void Grid(const Vector3& corner, const Vector3& across, const Vector3& up, const Vector3& normal, int cellsAcross,
              int cellsUp) {
        // Taken before any vertex is added, so that the indices below stay right when the mesh
        // already holds other patches, as with the faces of the cube.
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        // Both loops include the end value, since n cells need n + 1 lines of vertices: the 10 x
        // 10 plane gets 121 vertices and 200 triangles. The cell counts are divisors here and must
        // be at least 1.
        for (int j = 0; j <= cellsUp; ++j) {
            for (int i = 0; i <= cellsAcross; ++i) {
                const float u = static_cast<float>(i) / static_cast<float>(cellsAcross);
                const float v = static_cast<float>(j) / static_cast<float>(cellsUp);
                Vertex(corner + across * u + up * v, normal, {u, v});
            }
        }
        const auto row = static_cast<std::uint32_t>(cellsAcross + 1);
        for (int j = 0; j < cellsUp; ++j) {
            for (int i = 0; i < cellsAcross; ++i) {
                // With 10 cells across, row is 11, so the cell at i = 2, j = 1 starts at first +
                // 13 and is split into 13, 14, 25 and 13, 25, 24.
                const std::uint32_t a = first + static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
                Triangle(a, a + 1, a + row + 1);
                Triangle(a, a + row + 1, a + row);
            }
        }
    }

    // A ring of vertices around the y axis at height y, the first and last at the same place so that texture u
    // can run from 0 to 1; each normal points outwards by normalShape.x and up by normalShape.y. Returns the first
    // index.
    std::uint32_t Ring(float y, float radius, const Vector3& normalShape, float v) {
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        // Adds kRoundSegments + 1 vertices whatever the radius. Band relies on that count, and a
        // pole needs it too: its vertices share one position but differ in u.
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float u = static_cast<float>(i) / kRoundSegments;
            const float angle = u * 2 * kPi;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            Vertex({c * radius, y, s * radius}, {c * normalShape.x, normalShape.y, s * normalShape.x}, {u, v});
        }
        return first;
    }

    // Closes the band between two rings; a ring of radius 0 (a pole) takes one triangle per segment.
    void Band(std::uint32_t upper, bool upperIsPole, std::uint32_t lower, bool lowerIsPole) {
        // Both rings must come from Ring, so that index i stands for the same angle in each and i
        // + 1 can reach the closing vertex.
        for (std::uint32_t i = 0; i < kRoundSegments; ++i) {
            // At a pole, upper + i and upper + i + 1 are the same point, so this triangle would
            // have no area. The next line does the same for a lower pole.
            if (!upperIsPole) Triangle(upper + i, upper + i + 1, lower + i + 1);
            if (!lowerIsPole) Triangle(upper + i, lower + i + 1, lower + i);
        }
    }

    // A disc at height y facing `normalY` (+1 up, -1 down), fanned from its centre.
    void Cap(float y, float radius, float normalY) {
        // The cap has its own vertices instead of sharing the side's ring, because the rim needs a
        // vertical normal here and a horizontal one on the side. Shared vertices would shade the
        // edge as if it were rounded.
        const std::uint32_t centre = Vertex({0, y, 0}, {0, normalY, 0}, {0.5f, 0.5f});
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int i = 0; i <= kRoundSegments; ++i) {
            const float angle = static_cast<float>(i) / kRoundSegments * 2 * kPi;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            Vertex({c * radius, y, s * radius}, {0, normalY, 0}, {0.5f + c * 0.5f, 0.5f + s * 0.5f});
        }
        for (std::uint32_t i = 0; i < kRoundSegments; ++i) Triangle(centre, first + i, first + i + 1);
    }

    // A sphere of `radius` whose upper half is lifted by `halfLength` and lower half lowered by it, joined by
    // a straight band: a sphere for 0, a capsule otherwise.
    void Rounded(float radius, float halfLength) {
        // Pole-to-pole height, used to run v from 0 to 1. For the capsule it is 2 * (0.5 + 0.5) =
        // 2, which puts v at 1 for the top pole, 0.75 for the upper equator and 0 for the bottom
        // pole.
        const float height = 2 * (radius + halfLength);
        std::vector<std::uint32_t> rings;
        std::vector<bool> poles;
        auto addRing = [&](int j, float offset) {
            // The angle runs from 0 at the top pole to pi at the bottom one. Its sine and cosine
            // give the ring's radius and height, and also the outward and upward parts of the
            // normal.
            const float theta = static_cast<float>(j) / kSphereRings * kPi;
            const float ringRadius = std::sin(theta) * radius;
            const float y = std::cos(theta) * radius + offset;
            // The sine of kPi is not exactly 0 in floating point, so a pole is recognised by its
            // index and its radius set to 0.
            const bool pole = j == 0 || j == kSphereRings;
            rings.push_back(
                Ring(y, pole ? 0.0f : ringRadius, {std::sin(theta), std::cos(theta), 0}, (y + height * 0.5f) / height));
            poles.push_back(pole);
        };
        const int equator = kSphereRings / 2;
        for (int j = 0; j <= equator; ++j) addRing(j, halfLength);
        // A capsule repeats the equator ring, once at +halfLength and once at -halfLength, and the
        // band between the two is its straight part. A sphere skips the repeat, which would give a
        // band of no height, so it has 17 rings against the capsule's 18.
        for (int j = halfLength > 0 ? equator : equator + 1; j <= kSphereRings; ++j) addRing(j, -halfLength);
        for (std::size_t k = 0; k + 1 < rings.size(); ++k) Band(rings[k], poles[k], rings[k + 1], poles[k + 1]);
    }

private:
    Mesh& mesh;
};

Mesh BuildPrimitive(PrimitiveType type) {
    Mesh mesh;
    MeshBuilder builder(mesh);
    switch (type) {
        case PrimitiveType::Cube: {
            struct Face {
                Vector3 normal, across, up;
            };
            // Texture u runs to the right of someone looking at the face from outside.
            const std::array<Face, 6> faces = {{{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                                                {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                                                {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                                {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                                                {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                                {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}}};
            // Faces share no vertices, since a corner needs a different normal on each of the
            // three faces that meet there: 24 vertices rather than 8.
            for (const Face& face : faces) {
                // Half a side out along the normal, then half a side back along both edges; the
                // first face starts at (-0.5, -0.5, -0.5).
                const Vector3 corner = face.normal * 0.5f - face.across * 0.5f - face.up * 0.5f;
                builder.Grid(corner, face.across, face.up, face.normal, 1, 1);
            }
            mesh.name = "Cube";
            break;
        }
        case PrimitiveType::Sphere:
            builder.Rounded(0.5f, 0);
            mesh.name = "Sphere";
            break;
        case PrimitiveType::Capsule:
            builder.Rounded(0.5f, 0.5f);
            mesh.name = "Capsule";
            break;
        case PrimitiveType::Cylinder: {
            const std::uint32_t top = builder.Ring(1, 0.5f, {1, 0, 0}, 1);
            const std::uint32_t bottom = builder.Ring(-1, 0.5f, {1, 0, 0}, 0);
            builder.Band(top, false, bottom, false);
            builder.Cap(1, 0.5f, 1);
            builder.Cap(-1, 0.5f, -1);
            mesh.name = "Cylinder";
            break;
        }
        case PrimitiveType::Plane:
            builder.Grid({-5, 0, -5}, {10, 0, 0}, {0, 0, 10}, {0, 1, 0}, 10, 10);
            mesh.name = "Plane";
            break;
        case PrimitiveType::Quad:
            builder.Grid({-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, 1, 1);
            mesh.name = "Quad";
            break;
    }
    // MeshBuilder does not touch the box, so it is computed once the last vertex is in.
    mesh.RecalculateBounds();
    return mesh;
}

// Text parsing helpers that accept nothing but the whole token.
bool ParseFloat(std::string_view token, float& out) {
    if (token.empty()) return false;
    // strtof needs a terminated string, which a view into the file text is not. It also stops
    // without complaint at the first character it cannot use, hence the check of `end`: "1.5x" is
    // refused, as are "inf", "nan" and numbers too large for a float.
    const std::string copy(token);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

bool ParseInt(std::string_view token, long& out) {
    const char* end = token.data() + token.size();
    // from_chars takes no leading plus sign, so "+3" is refused, and so is a number that does not
    // fit a long.
    auto [ptr, error] = std::from_chars(token.data(), end, out);
    return error == std::errc() && ptr == end;
}

// Without a separator, a run of spaces and tabs counts as one gap. With one, empty pieces are kept
// because their position carries meaning: "3//7" gives "3", "" and "7". The results are views into
// `line`, so its text must outlive them.
std::vector<std::string_view> Tokens(std::string_view line, char separator = 0) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    // The bound includes line.size() so that a trailing separator yields a last empty piece: "3/"
    // gives "3" and "".
    while (i <= line.size()) {
        if (separator) {
            const std::size_t next = std::min(line.find(separator, i), line.size());
            tokens.push_back(line.substr(i, next - i));
            i = next + 1;
            continue;
        }
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::size_t next = i;
        while (next < line.size() && line[next] != ' ' && line[next] != '\t') ++next;
        tokens.push_back(line.substr(i, next - i));
        i = next;
    }
    return tokens;
}

// One item of the wrong length or kind fails the whole read. `out` may then hold the items before
// it, so callers must drop it, as ParseJson does. An empty array succeeds.
template <int N>
bool ReadVectors(const nlohmann::json& list, std::vector<glm::vec<N, float>>& out) {
    if (!list.is_array()) return false;
    out.clear();
    out.reserve(list.size());
    for (const auto& item : list) {
        if (!item.is_array() || item.size() != N) return false;
        glm::vec<N, float> value;
        for (int i = 0; i < N; ++i) {
            const auto& number = item[static_cast<std::size_t>(i)];
            if (!number.is_number()) return false;
            value[i] = number.get<float>();
        }
        out.push_back(value);
    }
    return true;
}

// Completes a parsed mesh: normals where the file gave none, zero texture coordinates, bounds, and a last check.
std::optional<Mesh> Finish(Mesh mesh, bool hasNormals, std::string& problem) {
    if (mesh.uv.empty()) mesh.uv.assign(mesh.vertices.size(), Vector2(0, 0));
    if (!hasNormals) {
        mesh.normals.assign(mesh.vertices.size(), Vector3(0, 0, 0));
        // With an incomplete triple the normals stay zero but right in number, so that Problem
        // reports the triangle list and not the normals.
        if (mesh.triangles.size() % 3 == 0) mesh.RecalculateNormals();
    }
    // Normals from a file may have any length and are scaled to 1 here; a zero normal becomes up
    // instead of being divided by zero.
    for (Vector3& normal : mesh.normals) {
        const float length = glm::length(normal);
        normal = length > 0 ? normal / length : Vector3(0, 1, 0);
    }
    // Checked after the gaps are filled, so that left-out normals or uv do not count as a
    // mismatch, while a given list of the wrong length still does.
    if (auto fault = mesh.Problem()) {
        problem = *fault;
        return std::nullopt;
    }
    mesh.RecalculateBounds();
    return mesh;
}

// Created on the first call. std::less<> lets Load search with a string_view without building a
// string. A null value is a valid entry and stands for a load that failed.
std::map<std::string, MeshRef, std::less<>>& Cache() {
    static std::map<std::string, MeshRef, std::less<>> meshes;
    return meshes;
}

}  // namespace

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        box = {};
        return;
    }
    // Starting from a vertex instead of zero keeps the origin out of the box: x values from 3 to 5
    // give a box from 3 to 5.
    Vector3 low = vertices.front();
    Vector3 high = vertices.front();
    for (const Vector3& v : vertices) {
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    box = Bounds::FromMinMax(low, high);
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0, 0, 0));
    // Written as t + 2 < size because size - 2 would wrap around for a list shorter than two. It
    // also leaves out an incomplete last triple.
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        // Finish calls this before Problem has checked the indices, so a bad one must be passed
        // over here rather than read.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // The cross product is twice as long as the triangle's area, so adding it without
        // normalising is what gives larger faces more weight.
        const Vector3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& normal : normals) {
        const float length = glm::length(normal);
        normal = length > 0 ? normal / length : Vector3(0, 1, 0);
    }
}

std::optional<std::string> Mesh::Problem() const {
    if (normals.size() != vertices.size()) return "the number of normals differs from the number of vertices";
    if (uv.size() != vertices.size()) return "the number of texture coordinates differs from the number of vertices";
    if (triangles.size() % 3 != 0) return "the triangle list is not a whole number of index triples";
    for (std::uint32_t index : triangles) {
        if (index >= vertices.size())
            return fmt::format("triangle index {} is past the {} vertices", index, vertices.size());
    }
    return std::nullopt;
}

Mesh Mesh::CreatePrimitive(PrimitiveType type) { return BuildPrimitive(type); }

MeshRef Mesh::Primitive(PrimitiveType type) {
    static std::array<MeshRef, 6> built;
    // The enum value is the index, so a new shape needs a larger array as well. These copies are
    // held apart from Cache, and UnloadAll leaves them in place.
    MeshRef& slot = built[static_cast<std::size_t>(type)];
    if (!slot) slot = std::make_shared<const Mesh>(BuildPrimitive(type));
    return slot;
}

std::optional<PrimitiveType> Mesh::PrimitiveFromName(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, PrimitiveType>, 6> kNames = {{
        {"Sphere", PrimitiveType::Sphere},
        {"Capsule", PrimitiveType::Capsule},
        {"Cylinder", PrimitiveType::Cylinder},
        {"Cube", PrimitiveType::Cube},
        {"Plane", PrimitiveType::Plane},
        {"Quad", PrimitiveType::Quad},
    }};
    // The match is exact, case included: "cube" is no primitive, and ReadJson would take it for a
    // path.
    for (const auto& [primitiveName, type] : kNames) {
        if (primitiveName == name) return type;
    }
    return std::nullopt;
}

std::optional<Mesh> Mesh::ParseJson(std::string_view text, std::string_view meshName, std::string& problem) {
    // With exceptions turned off, a syntax error gives a discarded value, which is not an object,
    // so it ends in the message below too.
    const nlohmann::json description = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (!description.is_object()) {
        problem = "a mesh file must hold one JSON object";
        return std::nullopt;
    }
    Mesh mesh;
    mesh.name = std::string(meshName);
    auto vertices = description.find("vertices");
    if (vertices == description.end() || !ReadVectors<3>(*vertices, mesh.vertices)) {
        problem = "\"vertices\" must be an array of [x, y, z]";
        return std::nullopt;
    }
    auto triangles = description.find("triangles");
    if (triangles == description.end() || !triangles->is_array()) {
        problem = "\"triangles\" must be an array of vertex indices";
        return std::nullopt;
    }
    for (const auto& index : *triangles) {
        if (!index.is_number_unsigned()) {
            problem = "\"triangles\" must hold whole numbers of 0 or more";
            return std::nullopt;
        }
        const auto value = index.get<std::uint64_t>();
        // Compared in 64 bits before narrowing: 4294967296 would become 0 as a 32-bit index and
        // pass.
        if (value >= mesh.vertices.size()) {
            problem = fmt::format("triangle index {} is past the {} vertices", value, mesh.vertices.size());
            return std::nullopt;
        }
        mesh.triangles.push_back(static_cast<std::uint32_t>(value));
    }
    const bool hasNormals = description.contains("normals");
    if (hasNormals && !ReadVectors<3>(description["normals"], mesh.normals)) {
        problem = "\"normals\" must be an array of [x, y, z]";
        return std::nullopt;
    }
    if (description.contains("uv") && !ReadVectors<2>(description["uv"], mesh.uv)) {
        problem = "\"uv\" must be an array of [u, v]";
        return std::nullopt;
    }
    return Finish(std::move(mesh), hasNormals, problem);
}

std::optional<Mesh> Mesh::ParseObj(std::string_view text, std::string_view meshName, std::string& problem) {
    std::vector<Vector3> positions;
    std::vector<Vector2> textures;
    std::vector<Vector3> directions;
    Mesh mesh;
    mesh.name = std::string(meshName);
    // A single corner without a normal makes Finish replace the whole set with computed normals,
    // so given and computed ones are not mixed.
    bool everyCornerHasNormal = true;
    // One vertex per distinct (position, texture, normal) triple; -1 marks a missing part.
    std::map<std::array<long, 3>, std::uint32_t> corners;

    // A 1-based index, or negative from the end; -1 for an empty part.
    auto resolve = [](std::string_view token, std::size_t count, long& out) {
        if (token.empty()) {
            out = -1;
            return true;
        }
        long index = 0;
        if (!ParseInt(token, index) || index == 0) return false;
        // With 8 entries read so far, 5 gives 4 and -1 gives 7, while 9 and -9 fall outside 0 to 7
        // and are refused. The count covers the lines above, so a face cannot refer to later ones.
        out = index > 0 ? index - 1 : static_cast<long>(count) + index;
        return out >= 0 && static_cast<std::size_t>(out) < count;
    };

    int lineNumber = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Tokens does not treat a carriage return as a gap; left in place, it would stick to the
        // last number and make it unreadable.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> tokens = Tokens(line);
        if (tokens.empty()) continue;
        const std::string_view keyword = tokens[0];
        auto fail = [&](std::string_view what) {
            problem = fmt::format("line {}: {}", lineNumber, what);
            return std::nullopt;
        };
        if (keyword == "v" || keyword == "vn") {
            Vector3 value;
            if (tokens.size() < 4 || !ParseFloat(tokens[1], value.x) || !ParseFloat(tokens[2], value.y) ||
                !ParseFloat(tokens[3], value.z))
                return fail("expects three numbers");
            (keyword == "v" ? positions : directions).push_back(value);
        } else if (keyword == "vt") {
            Vector2 value;
            if (tokens.size() < 3 || !ParseFloat(tokens[1], value.x) || !ParseFloat(tokens[2], value.y))
                return fail("expects two numbers");
            textures.push_back(value);
        } else if (keyword == "f") {
            if (tokens.size() < 4) return fail("a face needs at least three corners");
            std::vector<std::uint32_t> face;
            for (std::size_t i = 1; i < tokens.size(); ++i) {
                const std::vector<std::string_view> parts = Tokens(tokens[i], '/');
                std::array<long, 3> key{-1, -1, -1};
                // The position is required, while texture and normal may be absent or empty:
                // "3//7" becomes the key (2, -1, 6).
                if (parts.size() > 3 || parts[0].empty() || !resolve(parts[0], positions.size(), key[0]) ||
                    (parts.size() > 1 && !resolve(parts[1], textures.size(), key[1])) ||
                    (parts.size() > 2 && !resolve(parts[2], directions.size(), key[2])))
                    return fail(fmt::format("corner \"{}\" names no vertex defined above", tokens[i]));
                // The index offered is the one a new vertex will get; for a known triple it is
                // ignored and the existing vertex is reused. A cube written with 8 positions and 6
                // normals ends up with 24 vertices.
                auto [it, added] = corners.emplace(key, static_cast<std::uint32_t>(mesh.vertices.size()));
                if (added) {
                    mesh.vertices.push_back(positions[static_cast<std::size_t>(key[0])]);
                    mesh.uv.push_back(key[1] >= 0 ? textures[static_cast<std::size_t>(key[1])] : Vector2(0, 0));
                    mesh.normals.push_back(key[2] >= 0 ? directions[static_cast<std::size_t>(key[2])]
                                                       : Vector3(0, 0, 0));
                    everyCornerHasNormal = everyCornerHasNormal && key[2] >= 0;
                }
                face.push_back(it->second);
            }
            // Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4), which suits convex polygons.
            // The file's corner order is kept and sets the winding.
            for (std::size_t k = 1; k + 1 < face.size(); ++k)
                mesh.triangles.insert(mesh.triangles.end(), {face[0], face[k], face[k + 1]});
        }
        // Groups, objects, smoothing groups and material names do not change the shape.
    }
    // Vertices are created by face corners, so a file with positions but no faces ends here too.
    if (mesh.vertices.empty()) {
        problem = "no faces";
        return std::nullopt;
    }
    return Finish(std::move(mesh), everyCornerHasNormal, problem);
}

MeshRef Mesh::Load(std::string_view path) {
    auto& cache = Cache();
    // The key is the path as passed in, so "meshes/A" and "meshes/A.json" are separate entries
    // even if they lead to the same file.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    MeshRef loaded;
    // A failed load is remembered too, so that the log names each broken file once.
    if (std::optional<std::filesystem::path> file = Resources::Resolve(path, {".json", ".obj"})) {
        std::ifstream stream(*file, std::ios::binary);
        std::ostringstream bytes;
        bytes << stream.rdbuf();
        std::string problem;
        const std::string text = bytes.str();
        std::optional<Mesh> mesh;
        if (!stream) problem = "could not be read";
        else if (text.size() > Resources::kMaxTextBytes) problem = "is too large";
        else if (file->extension() == ".obj") mesh = ParseObj(text, path, problem);
        else mesh = ParseJson(text, path, problem);
        if (mesh) loaded = std::make_shared<const Mesh>(std::move(*mesh));
        else Debug::LogError("mesh {}: {}; nothing is drawn for it", file->string(), problem);
    }
    cache.emplace(std::string(path), loaded);
    return loaded;
}

// Meshes still held elsewhere live on, and the next Load of their path builds a new copy. Paths
// that failed are tried again.
void Mesh::UnloadAll() { Cache().clear(); }

void ReadJson(const nlohmann::json& value, MeshRef& mesh, LoadContext& context) {
    if (value.is_null()) {
        mesh = nullptr;
    } else if (value.is_string()) {
        const std::string name = value.get<std::string>();
        // Primitive names come first, so a mesh file cannot be reached by the bare name "Cube".
        if (std::optional<PrimitiveType> primitive = Mesh::PrimitiveFromName(name)) mesh = Mesh::Primitive(*primitive);
        else mesh = Mesh::Load(name);
    } else {
        context.Warn("mesh", "expects a primitive name, a mesh file path or null");
    }
}

}  // namespace engine
