#pragma once

#include <SDL.h>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Node;
class World;
}  // namespace engine

namespace platform {

// The developer's panel over the game, drawn with Dear ImGui and shown or hidden with the backquote key: the
// frame time (with a graph of the last frames), the world's clocks and time scale, a tree of the scene's nodes
// and templates with the selected node's transform, activation and components, and any panels the game adds.
//
// Extension point: AddPanel gives the game a window of its own; its callback runs between ImGui::Begin and
// ImGui::End once per shown frame and may use any ImGui call.
//
// Owns the ImGui context (one overlay at a time) and writes no settings file. Needs the window's GL context
// current for its whole life. Main thread only.
class DevOverlay {
public:
    using Panel = std::function<void(engine::World&)>;
    static constexpr std::size_t kFrameHistory = 120;

    DevOverlay(SDL_Window* window, SDL_GLContext context, const char* glslVersion);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    bool ready() const { return initialised; }
    bool visible() const { return shown; }
    void SetVisible(bool value) { shown = value; }
    void Toggle() { shown = !shown; }

    // Every window event goes through here, so that the panel knows the mouse and keys even while hidden.
    void ProcessEvent(const SDL_Event& event);
    // While shown, whether the panel holds the pointer or the keyboard (the game should not see them then).
    bool wantsPointer() const;
    bool wantsKeyboard() const;

    // The length of the frame just finished, for the frame time display.
    void RecordFrame(float seconds);
    // Draws the panel into the bound framebuffer when shown; does nothing when hidden.
    void Draw(engine::World& world);

    void AddPanel(std::string title, Panel draw);
    std::size_t panelCount() const { return panels.size(); }

private:
    void DrawStats(engine::World& world);
    void DrawInspector(engine::World& world);
    void DrawTree(engine::Node& node);
    void DrawSelected(engine::Node& node);

    bool initialised = false;
    bool shown = false;
    std::array<float, kFrameHistory> frameMilliseconds{};
    std::size_t frameCursor = 0;
    std::size_t recordedFrames = 0;
    std::vector<std::pair<std::string, Panel>> panels;
    int selectedId = -1;
    engine::Node* selected = nullptr;  // found again by id during each frame's tree walk
};

}  // namespace platform
