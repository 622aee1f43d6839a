/*
 * Turns JSON scene and prefab text into trees of nodes. A tree is built depth first beneath a
 * holder under the inactive template root, and each node takes its own keys first, then its
 * components, then its children. Work left in the context's pending references runs once the whole
 * tree stands. A scene's root then moves to its real parent, while a prefab's root stays where it
 * was built and is cached by path for copying. An unusable file adds a line to the loader's
 * problem list; a bad component or field is only logged.
 */
#include "engine/scene/SceneLoader.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace engine {

namespace {

// A file's root is depth 0 and the test is greater-than, so depths 0 to 64 are built and a node at
// 65 is refused. Each prefab file has its own builder and counts from 0 again.
constexpr int kMaxDepth = 64;

// Eight layers a row, so that a name's place reads as its layer number.
// clang-format off
constexpr std::array<std::string_view, 32> kLayerNames = {
    "Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "",
    "ForwardThings", "Player", "Plate", "Fragment", "Ground", "City", "Things", "Unit",
    "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""};
// clang-format on

class FileBuilder {
public:
    FileBuilder(World& world, SceneLoader& loader, std::string fileName, std::vector<std::string>& fileProblems)
        : targetWorld(world), sceneLoader(loader), problems(fileProblems) {
        context.world = &world;
        context.file = std::move(fileName);
        // The callback captures this, so it works only while this builder is alive at the same
        // address.
        context.loadPrefab = [this](const std::string& path) { return sceneLoader.Prefab(path); };
    }

    Node* Build(const nlohmann::json& description, Node& holder) {
        Node* root = BuildNode(description, holder, 0);
        if (!root) return nullptr;
        // Reference paths start at the root and may name a node that comes later in the file, so
        // they are resolved only after the last node is built.
        context.root = root;
        for (auto& resolve : context.pendingReferences) resolve();
        return root;
    }

private:
    // Returns null for a node it cannot build. For a child the result is ignored: the child and
    // everything below it are left out and its siblings are still built. For the file's root it
    // fails the whole file.
    Node* BuildNode(const nlohmann::json& description, Node& parent, int depth) {
        if (!description.is_object()) return Broken(fmt::format("{}: a node must be a JSON object", context.file));
        if (depth > kMaxDepth)
            return Broken(fmt::format("{}: nodes nested deeper than {} levels", context.file, kMaxDepth));
        Node* node = nullptr;
        if (auto prefab = description.find("prefab"); prefab != description.end()) {
            if (!prefab->is_string())
                return Broken(
                    fmt::format("{}: a prefab must be named by its path, not {}", context.file, prefab->dump()));
            Node* source = sceneLoader.Prefab(prefab->get<std::string>());
            if (!source) {
                // The prefab's own problem is noted where it was found.
                Debug::LogError("{}: prefab {} could not be loaded", context.file, prefab->dump());
                return nullptr;
            }
            node = targetWorld.Instantiate(*source, &parent);
        } else {
            node = targetWorld.CreateNode("Node", &parent);
        }
        ApplyNodeKeys(description, *node);
        if (auto components = description.find("components"); components != description.end()) {
            if (components->is_array()) {
                for (const auto& entry : *components) AddComponent(entry, *node);
            } else {
                context.Warn("components", "expects an array");
            }
        }
        // Children listed beside a "prefab" key are added to the copy's own; they are not matched
        // with them by name.
        if (auto children = description.find("children"); children != description.end()) {
            if (children->is_array()) {
                for (const auto& child : *children) BuildNode(child, *node, depth + 1);
            } else {
                context.Warn("children", "expects an array");
            }
        }
        return node;
    }

    // Each value starts as the node's current one, so a prefab copy's settings serve as defaults
    // for the keys the file leaves out.
    void ApplyNodeKeys(const nlohmann::json& description, Node& node) {
        JsonFieldReader reader(description, context);
        std::string name = node.name();
        reader("name", name);
        node.SetName(name);
        std::string tag = node.tag();
        reader("tag", tag);
        node.SetTag(tag);
        // Numbers are clamped, so 40 becomes 31 and -1 becomes 0. A value that is neither a string
        // nor an integer, such as 2.5, leaves the layer as it was.
        if (auto layer = description.find("layer"); layer != description.end()) {
            if (layer->is_string()) node.SetLayer(LayerFromName(layer->get<std::string>()));
            else if (layer->is_number_integer()) node.SetLayer(std::clamp(layer->get<int>(), 0, 31));
        }
        Vector3 position = node.localPosition();
        reader("position", position);
        node.SetLocalPosition(position);
        Quaternion rotation = node.localRotation();
        reader("rotation", rotation);
        node.SetLocalRotation(rotation);
        Vector3 scale = node.localScale();
        reader("scale", scale);
        node.SetLocalScale(scale);
        bool active = node.activeSelf();
        reader("active", active);
        node.SetActive(active);
    }

    void AddComponent(const nlohmann::json& entry, Node& node) {
        // The order of the tests matters: indexing a const JSON object by a key it lacks is
        // undefined, so contains must pass first.
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            Debug::LogError("{}: a component on \"{}\" has no \"type\"", context.file, node.name());
            return;
        }
        const std::string typeName = entry["type"].get<std::string>();
        const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
        if (!type || !type->create) {
            Debug::LogError("{}: unknown component type \"{}\" on \"{}\"", context.file, typeName, node.name());
            return;
        }
        // A prefab copy's component of the same type is adjusted rather than added twice.
        Component* component = nullptr;
        // Types are compared by address, and the last match wins because the loop does not stop.
        // This holds for plain nodes too: two entries of one type in the same list set up a single
        // component.
        for (const auto& existing : node.components()) {
            if (&existing->type() == type) component = existing.get();
        }
        if (!component) component = node.AddComponent(type->create());
        // The node is still in an inactive tree, so SetEnabled only stores the flag here and runs
        // no hook.
        if (auto enabled = entry.find("enabled"); enabled != entry.end() && enabled->is_boolean()) {
            component->SetEnabled(enabled->get<bool>());
        }
        if (auto fields = entry.find("fields"); fields != entry.end()) {
            if (!fields->is_object()) {
                context.Warn("fields", "expects an object");
            } else if (type->read) {
                JsonFieldReader reader(*fields, context);
                type->read(*component, reader);
            }
        }
    }

    Node* Broken(std::string problem) {
        Debug::LogError("{}", problem);
        problems.push_back(std::move(problem));
        return nullptr;
    }

    World& targetWorld;
    SceneLoader& sceneLoader;
    std::vector<std::string>& problems;
    LoadContext context;
};

std::optional<nlohmann::json> ParseFile(std::string_view text, std::string_view fileName,
                                        std::vector<std::string>& problems) {
    // The last argument turns exceptions off, so bad text yields a discarded value instead. Valid
    // JSON of the wrong shape, such as an array, passes here and is refused by BuildNode.
    nlohmann::json description = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (description.is_discarded()) {
        problems.push_back(fmt::format("{}: not valid JSON", fileName));
        Debug::LogError("{}", problems.back());
        return std::nullopt;
    }
    return description;
}

}  // namespace

void LoadContext::Warn(std::string_view field, std::string_view problem) const {
    Debug::LogWarning("{}: field \"{}\" {}; its default is kept", file, field, problem);
}

// Takes # and six or eight hex digits, and writes out only on success. "#FF8000" gives three
// pairs, 255, 128 and 0, hence about 1.0, 0.502 and 0.0, with alpha left at 1.
bool ParseHexColor(std::string_view text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        unsigned value = 0;
        const char* first = text.data() + 1 + i * 2;
        auto [end, error] = std::from_chars(first, first + 2, value, 16);
        // The end is checked as well because from_chars stops without error at the first character
        // that is not a digit: "1G" would otherwise pass as 1.
        if (error != std::errc() || end != first + 2) return false;
        channels[i] = static_cast<float>(value) / 255.0f;
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

Node* ResolveNodeReference(const nlohmann::json& value, LoadContext& context, std::string_view field) {
    Node* base = context.root;
    std::string path;
    if (value.is_string()) {
        path = value.get<std::string>();
    } else if (value.is_object() && value.contains("prefab") && value["prefab"].is_string()) {
        // The base is the shared template itself, not a copy. If it cannot be loaded, base is null
        // and the warning below covers it.
        base = context.loadPrefab ? context.loadPrefab(value["prefab"].get<std::string>()) : nullptr;
        if (value.contains("path") && value["path"].is_string()) path = value["path"].get<std::string>();
    } else {
        context.Warn(field, "expects a node path or {\"prefab\": ...}");
        return nullptr;
    }
    Node* found = base ? base->Find(path) : nullptr;
    if (!found) context.Warn(field, fmt::format("names \"{}\", which does not exist", path));
    return found;
}

int LayerFromName(std::string_view name) {
    for (std::size_t i = 0; i < kLayerNames.size(); ++i) {
        // A name's index is its layer, so "Player", second in the second row, gives 9. Unnamed
        // slots are skipped, so an empty name counts as unknown.
        if (!kLayerNames[i].empty() && kLayerNames[i] == name) return static_cast<int>(i);
    }
    Debug::LogWarning("unknown layer \"{}\"; Default is used", name);
    return 0;
}

std::string_view LayerName(int layer) {
    if (layer < 0 || layer >= static_cast<int>(kLayerNames.size())) return {};
    return kLayerNames[static_cast<std::size_t>(layer)];
}

Node* SceneLoader::LoadFromText(std::string_view text, std::string_view fileName, Node* parent) {
    auto description = ParseFile(text, fileName, problems);
    if (!description) return nullptr;
    // Built under the inactive template root: components wake only once every reference is resolved.
    Node* holder = targetWorld.CreateNode("Loading", targetWorld.templates());
    FileBuilder builder(targetWorld, *this, std::string(fileName), problems);
    Node* root = builder.Build(*description, *holder);
    if (root) root->SetParent(parent ? parent : targetWorld.root(), false);
    // The root must have left the holder by now, since Destroy takes the whole subtree.
    targetWorld.Destroy(holder);
    return root;
}

Node* SceneLoader::Load(std::string_view path, Node* parent) {
    auto text = Resources::LoadText(path);
    if (!text) return Missing("scene file", path);
    return LoadFromText(*text, path, parent);
}

Node* SceneLoader::Missing(std::string_view what, std::string_view path) {
    problems.push_back(
        fmt::format("{} \"{}\" is missing or unreadable in {}", what, path, Resources::AssetRoot().string()));
    Debug::LogError("{}", problems.back());
    return nullptr;
}

Node* SceneLoader::Prefab(const std::string& path) {
    // A null entry is returned as well. It means the prefab failed earlier, or is still loading
    // further up the call stack, as when two prefabs include each other.
    if (auto it = prefabs.find(path); it != prefabs.end()) return it->second;
    // Marked before loading so that a prefab that names itself fails instead of recursing.
    prefabs[path] = nullptr;
    auto text = Resources::LoadText(path);
    if (!text) return Missing("prefab", path);
    auto description = ParseFile(*text, path, problems);
    if (!description) return nullptr;
    // Unlike the holder of a scene, this one is kept: it owns the template, and destroying it
    // would leave the cached pointer dangling.
    Node* holder = targetWorld.CreateNode(path, targetWorld.templates());
    FileBuilder builder(targetWorld, *this, path, problems);
    Node* root = builder.Build(*description, *holder);
    prefabs[path] = root;
    return root;
}

}  // namespace engine
