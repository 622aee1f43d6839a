/*
 * Runs timed work and recycles scene objects by class and group name. Awake publishes the instance
 * and ties the scheduler to the world's clock and task phase, so the task calls need it to have
 * run first; OnDestroy undoes that and forgets the pool without destroying its objects. The task
 * methods wrap their arguments in a TimedTask and hand it to the scheduler under a key. Create
 * draws on GetPool and AddPool, and an object becomes free again simply by being made inactive, so
 * no separate return call exists.
 */
#include "foundation/Public_Ctrl.h"

#include "engine/core/Debug.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <unordered_set>

Public_Ctrl* Public_Ctrl::Instance = nullptr;

void Public_Ctrl::Awake() {
    Instance = this;
    scheduler.SetClock(&world()->time());
    // The hook captures this component, so OnDestroy has to clear it before the component goes
    // away.
    world()->hooks().taskPhase = [this] { scheduler.RunPhase(); };
}

void Public_Ctrl::OnDestroy() {
    // Clears the pointer only while it still names this component, so a later one that has taken
    // over stays reachable.
    if (Instance == this) Instance = nullptr;
    world()->hooks().taskPhase = nullptr;
    scheduler.Clear();
    Pool.clear();
}

// Tasks.

void Public_Ctrl::StartIE(std::string_view Name, TimedTask task) { scheduler.Start(Name, std::move(task)); }

void Public_Ctrl::WaitTimeToDo(float time, int State, std::string_view Name, VoidEvent Function) {
    scheduler.Start(Name, TaskScheduler::Suffix(ToDoType::WaitTimeToDo),
                    TimedTask::Wait(time, State, std::move(Function)));
}

void Public_Ctrl::KeepTimeDoing(float time, int State, std::string_view Name, FloatEvent Function,
                                VoidEvent endFunction) {
    scheduler.Start(Name, TaskScheduler::Suffix(ToDoType::KeepTimeToDO),
                    TimedTask::Countdown(time, State, std::move(Function), std::move(endFunction)));
}

void Public_Ctrl::KeepTrueDoing(std::string_view Name, BoolEvent boolFunction) {
    scheduler.Start(Name, TaskScheduler::Suffix(ToDoType::KeepTrueToDo), TimedTask::Condition(std::move(boolFunction)));
}

void Public_Ctrl::StopIE(std::string_view Name, ToDoType type) { scheduler.Stop(Name, type); }

void Public_Ctrl::StopIE(std::string_view Name) { scheduler.StopFirst(Name); }

// Pool.

engine::Node* Public_Ctrl::Create(std::string_view ClassName, std::string_view GroupName, const engine::Node& Object,
                                  engine::Node* Parent, const engine::Vector3& Position, float Size) {
    engine::Node* object = GetPool(ClassName, GroupName);
    if (!object) {
        object = world()->Instantiate(Object, Position, engine::Quaternion(1, 0, 0, 0), Parent);
        AddPool(ClassName, GroupName, object);
    }
    // From here on new and reused objects take the same path, which wipes the parent, scale and
    // position left from the last use. Activation comes after placement, and the object counts as
    // taken from then on.
    object->SetParent(Parent, true);
    object->SetLocalScale(Object.localScale());
    object->SetPosition(Position);
    object->SetActive(true);
    // Zero or a negative Size keeps the template's scale set above; 2 gives (2, 2, 2).
    if (Size > 0) object->SetLocalScale(engine::Vector3(Size, Size, Size));
    return object;
}

void Public_Ctrl::AddPool(std::string_view ClassName, std::string_view GroupName, engine::Node* Object) {
    if (!Object) {
        engine::Debug::LogWarning("AddPool: no object given for {}/{}", ClassName, GroupName);
        return;
    }
    auto classIt = Pool.find(ClassName);
    if (classIt == Pool.end()) classIt = Pool.emplace(std::string(ClassName), PoolGroups{}).first;
    auto groupIt = classIt->second.find(GroupName);
    if (groupIt == classIt->second.end()) {
        groupIt = classIt->second.emplace(std::string(GroupName), std::vector<engine::Node*>{}).first;
    }
    std::vector<engine::Node*>& objects = groupIt->second;
    // The linear search keeps an object from being listed twice in one group, which would inflate
    // PoolCount. The same object may still sit in several groups.
    if (std::find(objects.begin(), objects.end(), Object) == objects.end()) objects.push_back(Object);
}

engine::Node* Public_Ctrl::GetPool(std::string_view ClassName, std::string_view GroupName) const {
    const std::vector<engine::Node*>* objects = FindGroup(ClassName, GroupName);
    if (!objects) return nullptr;
    for (engine::Node* object : *objects) {
        if (!object->activeSelf()) return object;
    }
    return nullptr;
}

int Public_Ctrl::PoolCount(std::string_view ClassName, std::string_view GroupName) const {
    const std::vector<engine::Node*>* objects = FindGroup(ClassName, GroupName);
    return objects ? static_cast<int>(objects->size()) : 0;
}

// Hiding keeps the objects registered, so each becomes available to GetPool again.
void Public_Ctrl::HideClass(std::string_view ClassName) {
    auto classIt = Pool.find(ClassName);
    if (classIt == Pool.end()) return;
    for (auto& [group, objects] : classIt->second) {
        for (engine::Node* object : objects) object->SetActive(false);
    }
}

void Public_Ctrl::HideGroup(std::string_view ClassName, std::string_view GroupName) {
    const std::vector<engine::Node*>* objects = FindGroup(ClassName, GroupName);
    if (!objects) return;
    for (engine::Node* object : *objects) object->SetActive(false);
}

void Public_Ctrl::DestroyClass(std::string_view ClassName) {
    auto classIt = Pool.find(ClassName);
    if (classIt == Pool.end()) return;
    // Forgotten first, so that destruction hooks which reach the pool find the class gone.
    std::vector<engine::Node*> lastToFirst;
    // Groups come in name order and only the objects inside each are reversed: a = [1, 2] and b =
    // [3] give 2, 1, 3.
    for (const auto& [group, objects] : classIt->second)
        lastToFirst.insert(lastToFirst.end(), objects.rbegin(), objects.rend());
    Pool.erase(classIt);
    DestroyObjects(lastToFirst);
}

void Public_Ctrl::DestroyGroup(std::string_view ClassName, std::string_view GroupName) {
    auto classIt = Pool.find(ClassName);
    if (classIt == Pool.end()) return;
    auto groupIt = classIt->second.find(GroupName);
    if (groupIt == classIt->second.end()) return;
    // The list is copied because erasing the group destroys the vector it came from.
    std::vector<engine::Node*> lastToFirst(groupIt->second.rbegin(), groupIt->second.rend());
    classIt->second.erase(groupIt);
    DestroyObjects(lastToFirst);
}

// The pointer refers into the map itself: adding other groups leaves it valid, erasing this one
// does not.
const std::vector<engine::Node*>* Public_Ctrl::FindGroup(std::string_view ClassName, std::string_view GroupName) const {
    auto classIt = Pool.find(ClassName);
    if (classIt == Pool.end()) return nullptr;
    auto groupIt = classIt->second.find(GroupName);
    return groupIt == classIt->second.end() ? nullptr : &groupIt->second;
}

void Public_Ctrl::DestroyObjects(const std::vector<engine::Node*>& lastToFirst) {
    // Outside a frame a node is freed at once with its subtree, so a pooled object below another pooled object
    // is left to go with it rather than touched after it is gone; an object listed twice goes once.
    std::unordered_set<const engine::Node*> listed(lastToFirst.begin(), lastToFirst.end());
    std::vector<engine::Node*> tops;
    for (engine::Node* object : lastToFirst) {
        bool underListed = false;
        // Climbs through all ancestors, not just the parent: with A and its grandchild C listed, C
        // is skipped and only A is kept.
        for (const engine::Node* up = object->parent(); up && !underListed; up = up->parent()) {
            underListed = listed.count(up) > 0;
        }
        if (!underListed && std::find(tops.begin(), tops.end(), object) == tops.end()) tops.push_back(object);
    }
    // Destruction waits until the list is complete, since the loop above reads parents that an
    // earlier Destroy could have freed.
    for (engine::Node* object : tops) object->world()->Destroy(object);
}
