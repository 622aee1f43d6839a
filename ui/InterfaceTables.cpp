/*
 * Turns a JSON fragment into entries of the UiManager's lookup tables and into pointers held in
 * the manager's own fields. LoadInterfaceTable fetches the text; ApplyInterfaceTable parses it,
 * settles the node that paths start from and hands the sections it finds to their helpers. Paths
 * are resolved to nodes on the spot, so the panel must already exist when its fragment is applied.
 * The helpers append to tables that live on in the manager between calls, which is how several
 * fragments share one group and why the first to claim a name keeps it.
 */
#include "ui/InterfaceTables.h"

#include "engine/core/Debug.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Fields.h"
#include "engine/scene/Node.h"
#include "foundation/NameLookup.h"
#include "foundation/Public_Ctrl.h"
#include "ui/UiManager.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using nlohmann::json;

// Gives "" for a missing key and for a value that is not a string, so one empty() test at the
// caller covers both: {"name": 3} reads like {"name": ""}.
std::string TextOf(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Binds the manager's node and component fields that a fragment names; plain values are left to the scene file.
class ReferenceBinder {
public:
    // Holds references and a view, not copies: the JSON object, the panel, the file name and
    // `seen` must outlive the binder. The caller reads `seen` once the visit is over.
    ReferenceBinder(const json& fields, engine::Node& panel, std::string_view fileName, std::vector<std::string>& seen)
        : names(fields), panelRoot(panel), file(fileName), bound(seen) {}

    // Called through UiManager::Fields with a field's name and the field itself, so the manager's
    // own listing drives the visit. A field that the fragment does not name keeps its value.
    template <class T>
    void operator()(std::string_view name, T& field) {
        // For any other type the body is empty. A fragment that names a plain value field
        // therefore leaves it alone and gets the unknown-field warning in ApplyInterfaceTable.
        if constexpr (engine::IsReference<T>) {
            using Target = std::remove_pointer_t<T>;
            auto it = names.find(std::string(name));
            if (it == names.end()) return;
            // Noted before the path is checked, so a known field with a bad path gets its specific
            // warning and not also the one for names the manager lacks.
            bound.emplace_back(name);
            if (!it->is_string()) {
                engine::Debug::LogWarning("{}: manager field \"{}\" expects a path", file, name);
                return;
            }
            engine::Node* target = panelRoot.Find(it->get<std::string>());
            if (!target) {
                engine::Debug::LogWarning("{}: manager field \"{}\" names \"{}\", which does not exist", file, name,
                                          it->get<std::string>());
                return;
            }
            // A node field takes the found node itself, any other pointer field the component of
            // its type from that node. When the component is lacking, the field stays as it was.
            if constexpr (std::is_base_of_v<engine::Node, Target>) {
                field = target;
            } else if (Target* component = target->GetComponent<Target>()) {
                field = component;
            } else {
                engine::Debug::LogWarning("{}: manager field \"{}\" names \"{}\", which lacks the component", file,
                                          name, it->get<std::string>());
            }
        }
    }

private:
    const json& names;
    engine::Node& panelRoot;
    std::string_view file;
    std::vector<std::string>& bound;
};

// Works on two levels: a malformed group is dropped with all its items, a malformed item or an
// unknown path costs that item alone.
void ApplyGroups(const json& groups, engine::Node& panelRoot, ObjectTeam& team, std::string_view file) {
    if (!groups.is_array()) {
        engine::Debug::LogWarning("{}: \"groups\" expects an array", file);
        return;
    }
    for (const json& entry : groups) {
        const std::string groupName = entry.is_object() ? TextOf(entry, "groupName") : std::string();
        auto items = entry.is_object() ? entry.find("items") : entry.end();
        if (groupName.empty() || items == entry.end() || !items->is_array()) {
            engine::Debug::LogWarning("{}: a group needs a \"groupName\" and an array of \"items\"", file);
            continue;
        }
        // Finding the group by name is what lets a later fragment extend it. The pointer serves
        // this entry only, as adding another group may move the ones already stored.
        ObjectGroup* group = named_tables::FirstNamed(team.objectGroups, &ObjectGroup::Name, groupName);
        if (!group) {
            // Done before the items are read, so a group whose items all fail still stands in the
            // table, empty.
            group = &team.objectGroups.emplace_back();
            group->Name = groupName;
        }
        for (const json& item : *items) {
            const std::string name = item.is_object() ? TextOf(item, "name") : std::string();
            auto path = item.is_object() ? item.find("path") : item.end();
            if (name.empty() || path == item.end() || !path->is_string()) {
                engine::Debug::LogWarning("{}: an item of \"{}\" needs a \"name\" and a \"path\"", file, groupName);
                continue;
            }
            // Catches repeats inside this fragment as well as those from earlier ones; the node
            // stored first stays.
            if (group->GetObjectPack(name)) {
                engine::Debug::LogWarning("{}: \"{}\"/\"{}\" is listed already; skipped", file, groupName, name);
                continue;
            }
            engine::Node* object = panelRoot.Find(path->get<std::string>());
            if (!object) {
                engine::Debug::LogWarning("{}: \"{}\"/\"{}\" names \"{}\", which does not exist", file, groupName, name,
                                          path->get<std::string>());
                continue;
            }
            group->objectPacks.emplace_back(name, object);
        }
    }
}

void ApplyColors(const json& colors, ColorGroup& table, engine::LoadContext& context) {
    if (!colors.is_array()) {
        context.Warn("colors", "expects an array");
        return;
    }
    for (const json& entry : colors) {
        const std::string name = entry.is_object() ? TextOf(entry, "name") : std::string();
        if (name.empty() || !entry.contains("color")) {
            engine::Debug::LogWarning("{}: a colour needs a \"name\" and a \"color\"; skipped", context.file);
            continue;
        }
        if (named_tables::FirstNamed(table.colorPacks, &ColorPack::name, name)) {
            engine::Debug::LogWarning("{}: colour \"{}\" is listed already; skipped", context.file, name);
            continue;
        }
        ColorPack pack;
        pack.name = name;
        // No result is checked here: the pack is appended whatever was read, so its name is taken
        // and a later entry of that name is skipped.
        engine::ReadFieldValue(entry["color"], pack.color, context, "color");
        table.colorPacks.push_back(std::move(pack));
    }
}

void ApplySprites(const json& sprites, SpriteTeam& team, engine::LoadContext& context) {
    if (!sprites.is_array()) {
        context.Warn("sprites", "expects an array");
        return;
    }
    for (const json& entry : sprites) {
        const std::string groupName = entry.is_object() ? TextOf(entry, "group") : std::string();
        const std::string name = entry.is_object() ? TextOf(entry, "name") : std::string();
        // Only the key "name" has to be present, so a sprite may be listed under "", while a group
        // name must not be empty.
        if (groupName.empty() || !entry.contains("name") || !entry.contains("sprite")) {
            engine::Debug::LogWarning("{}: a sprite needs a \"group\", a \"name\" and a \"sprite\"; skipped",
                                      context.file);
            continue;
        }
        SpriteGroup* group = named_tables::FirstNamed(team.spriteGroups, &SpriteGroup::Name, groupName);
        if (!group) {
            group = &team.spriteGroups.emplace_back();
            group->Name = groupName;
        }
        if (group->GetSpritePack(name)) {
            engine::Debug::LogWarning("{}: sprite \"{}\"/\"{}\" is listed already; skipped", context.file, groupName,
                                      name);
            continue;
        }
        SpritePack pack;
        pack.Name = name;
        engine::ReadFieldValue(entry["sprite"], pack.sprite, context, "sprite");
        group->spritePacks.push_back(std::move(pack));
    }
}

// Follows the steps of ApplyColors, but fills a table held directly by the manager instead of one
// in its `sundries`.
void ApplyCurves(const json& curves, CurveGroup& table, engine::LoadContext& context) {
    if (!curves.is_array()) {
        context.Warn("curves", "expects an array");
        return;
    }
    for (const json& entry : curves) {
        const std::string name = entry.is_object() ? TextOf(entry, "name") : std::string();
        if (name.empty() || !entry.contains("curve")) {
            engine::Debug::LogWarning("{}: a curve needs a \"name\" and a \"curve\"; skipped", context.file);
            continue;
        }
        if (table.GetCurvePack(name)) {
            engine::Debug::LogWarning("{}: curve \"{}\" is listed already; skipped", context.file, name);
            continue;
        }
        CurvePack pack;
        pack.Name = name;
        engine::ReadFieldValue(entry["curve"], pack.curve, context, "curve");
        table.curvePacks.push_back(std::move(pack));
    }
}

}  // namespace

bool ApplyInterfaceTable(UiManager& manager, engine::Node& interfaceRoot, std::string_view text,
                         std::string_view fileName) {
    // The last argument turns exceptions off: malformed text comes back as a discarded value,
    // which the next test reports.
    const json fragment = json::parse(text.begin(), text.end(), nullptr, false);
    if (fragment.is_discarded() || !fragment.is_object()) {
        engine::Debug::LogError("{}: a table fragment must be a JSON object", fileName);
        return false;
    }
    engine::Node* panelRoot = &interfaceRoot;
    if (auto panel = fragment.find("panel"); panel != fragment.end()) {
        // A "panel" that is not a string ends up as null, like a name that is not found, and
        // shares its error. Both failure exits come before the first write, so false means that no
        // table or field was changed.
        panelRoot = panel->is_string() ? Public_Ctrl::GetChild(&interfaceRoot, panel->get<std::string>()) : nullptr;
        if (!panelRoot) {
            engine::Debug::LogError("{}: the panel {} is not under \"{}\"", fileName, panel->dump(),
                                    interfaceRoot.name());
            return false;
        }
    }
    // Shared by the colour, sprite and curve readers; it carries the file name for their warnings
    // and the panel as root.
    engine::LoadContext context;
    context.world = interfaceRoot.world();
    context.root = panelRoot;
    context.file = std::string(fileName);

    if (auto groups = fragment.find("groups"); groups != fragment.end()) {
        ApplyGroups(*groups, *panelRoot, manager.sundries.objectTeam, fileName);
    }
    if (auto fields = fragment.find("managerFields"); fields != fragment.end()) {
        if (fields->is_object()) {
            std::vector<std::string> bound;
            ReferenceBinder binder(*fields, *panelRoot, fileName, bound);
            manager.Fields(binder);
            // Runs after the visit, when `bound` holds the fragment's keys that matched a
            // reference field. A misspelt "handCircelCase" matched none and is reported here
            // instead of vanishing silently.
            for (const auto& [key, value] : fields->items()) {
                if (std::find(bound.begin(), bound.end(), key) == bound.end()) {
                    engine::Debug::LogWarning("{}: the manager has no node or component field \"{}\"", fileName, key);
                }
            }
        } else {
            context.Warn("managerFields", "expects an object");
        }
    }
    if (auto colors = fragment.find("colors"); colors != fragment.end()) {
        ApplyColors(*colors, manager.sundries.colorGroup, context);
    }
    if (auto sprites = fragment.find("sprites"); sprites != fragment.end()) {
        ApplySprites(*sprites, manager.sundries.spriteTeam, context);
    }
    if (auto curves = fragment.find("curves"); curves != fragment.end()) {
        ApplyCurves(*curves, manager.curves, context);
    }
    // Reached even if entries or whole sections were skipped; true means that the fragment was
    // readable and its panel found, not that everything in it was applied.
    return true;
}

// False stands for a missing text as well as for a rejected fragment. The asset path doubles as
// the file name in the warnings.
bool LoadInterfaceTable(UiManager& manager, engine::Node& interfaceRoot, std::string_view path) {
    const auto text = engine::Resources::LoadText(path);
    if (!text) return false;
    return ApplyInterfaceTable(manager, interfaceRoot, *text, path);
}
