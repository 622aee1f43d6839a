#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "foundation/Events.h"
#include "foundation/TaskScheduler.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Node;
class Text;
}  // namespace engine

// The game's scheduler of timed tasks, its object pool and its small math helpers. One per scene; reached
// through `Instance`, which `Awake` sets and `OnDestroy` clears. Awake also hooks the scheduler into the world's
// task phase, after every component's Update. The task registry and the pool live as long as the component.
class Public_Ctrl : public engine::Component {
public:
    static Public_Ctrl* Instance;

    void Awake() override;
    void OnDestroy() override;

    // Tasks. A task's first step runs inside the call that starts it; an empty Name starts an unnamed task,
    // which cannot be stopped or replaced and runs until it ends by itself.
    // Starts `task` under the key `Name` exactly, silently stopping a task already registered there.
    void StartIE(std::string_view Name, TimedTask task);
    // Key: Name + "WaitTimeToDo".
    void WaitTimeToDo(float time, int State, std::string_view Name, VoidEvent Function);
    // Key: Name + "KeepTimeToDo".
    void KeepTimeDoing(float time, int State, std::string_view Name, FloatEvent Function, VoidEvent endFunction = {});
    // Key: Name + "KeepTrueToDo".
    void KeepTrueDoing(std::string_view Name, BoolEvent boolFunction);
    // Stops the task under Name + the suffix of `type`; the key stays registered until a start replaces it or
    // StopIE(Name) removes it.
    void StopIE(std::string_view Name, ToDoType type);
    // Stops and unregisters one task of the base name: the first registered of its wait, countdown, condition
    // and bare keys.
    void StopIE(std::string_view Name);
    bool IsRegistered(std::string_view key) const { return scheduler.IsRegistered(key); }
    int RunningTaskCount() const { return scheduler.RunningTaskCount(); }

    // Pool. Objects are matched by class and group name alone, never by template, and count as free while
    // inactive. Pooled objects must be destroyed only through DestroyClass and DestroyGroup.
    // A free object of the group, or a new copy of `Object` (no rotation), made a child of `Parent` (nullptr: the
    // scene root) at the world position `Position`, active, with the template's local scale or, when `Size` > 0,
    // `Size` on every axis. A reused object keeps the rotation it last had.
    engine::Node* Create(std::string_view ClassName, std::string_view GroupName, const engine::Node& Object,
                         engine::Node* Parent, const engine::Vector3& Position, float Size);
    // Appends `Object` to the group unless the group holds it already.
    void AddPool(std::string_view ClassName, std::string_view GroupName, engine::Node* Object);
    // The first inactive object of the group in the order of registration; nullptr when there is none.
    engine::Node* GetPool(std::string_view ClassName, std::string_view GroupName) const;
    // The number of objects in the group, free or not.
    int PoolCount(std::string_view ClassName, std::string_view GroupName) const;
    void HideClass(std::string_view ClassName);
    void HideGroup(std::string_view ClassName, std::string_view GroupName);
    // Destroy the objects from the last registered to the first (at the end of the frame while one runs), then
    // forget the class or group.
    void DestroyClass(std::string_view ClassName);
    void DestroyGroup(std::string_view ClassName, std::string_view GroupName);

    // Math helpers, in single precision and in the order the formulas are written.
    static float SinFunctionGetY(float X, float intX, float initY, float palstance, float lengthY);
    static float QuadraticFunctionGetY(float X, float TopValue, float XRightValue);
    static float QuadraticFunction(float x, float a, float axle, float c);
    static engine::Vector3 GetPoont(engine::Vector3 point, engine::Vector3 startPoint, engine::Vector3 endPoint);
    template <class T>
    static std::vector<T> ArrayToList(const std::vector<T>& array) {
        return array;
    }

    // Scene and text helpers.
    // The width in pixels of the text as one line: the advances, at its font size, of its characters outside
    // rich-text tags (control characters take none). Allocates nothing for characters measured before.
    static int GetTextWidth(const engine::Text& tex);
    // The first node named `ChildName` among `GranFatherTransform` and all its descendants, active or not, depth
    // first with the node itself first; with `FatherName`, the first such node that is itself named `FatherName`
    // or has an ancestor of that name. nullptr when none qualifies or the node is null.
    static engine::Node* GetChild(engine::Node* GranFatherTransform, std::string_view ChildName);
    static engine::Node* GetChild(engine::Node* GranFatherTransform, std::string_view ChildName,
                                  std::string_view FatherName);
    // The same searches, giving the found node's component of kind T (GetChild<engine::Text>(...)), or nullptr.
    template <class T, class N>
    static T* GetChild(N* GranFatherTransform, std::string_view ChildName) {
        auto* found = GetChild(GranFatherTransform, ChildName);
        return found ? found->template GetComponent<T>() : nullptr;
    }
    template <class T, class N>
    static T* GetChild(N* GranFatherTransform, std::string_view ChildName, std::string_view FatherName) {
        auto* found = GetChild(GranFatherTransform, ChildName, FatherName);
        return found ? found->template GetComponent<T>() : nullptr;
    }

private:
    using PoolGroups = std::map<std::string, std::vector<engine::Node*>, std::less<>>;

    const std::vector<engine::Node*>* FindGroup(std::string_view ClassName, std::string_view GroupName) const;
    static void DestroyObjects(const std::vector<engine::Node*>& lastToFirst);

    TaskScheduler scheduler;
    std::map<std::string, PoolGroups, std::less<>> Pool;
};
