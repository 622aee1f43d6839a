#pragma once

#ifdef BREAKSTACK_HAVE_SDL

#include "engine/scene/World.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <functional>
#include <string>
#include <utility>

namespace apptest {

// The game's window size and where the developer overlay first puts a game panel, and how large.
inline const ImVec2 kDisplay(540, 960);
inline const ImVec2 kPanelPosition(316, 8);
inline const ImVec2 kPanelSize(220, 440);

// Frames of one of the game's developer panels in a Dear ImGui context of its own, without a window or GL; the
// overlay does the same between its own windows.
class PanelFrames {
public:
    using Draw = std::function<void(engine::World&)>;

    PanelFrames(std::string windowTitle, Draw drawPanel)
        : title(std::move(windowTitle)), draw(std::move(drawPanel)), context(ImGui::CreateContext()) {
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = kDisplay;
        io.DeltaTime = 1.0f / 60;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~PanelFrames() { ImGui::DestroyContext(context); }
    PanelFrames(const PanelFrames&) = delete;
    PanelFrames& operator=(const PanelFrames&) = delete;

    // One frame with the pointer at `at` and the left button held or not; the panel's window as drawn.
    ImGuiWindow& Frame(engine::World& world, ImVec2 at = ImVec2(-FLT_MAX, -FLT_MAX), bool held = false) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = at;
        io.MouseDown[0] = held;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(kPanelPosition, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(kPanelSize, ImGuiCond_FirstUseEver);
        if (ImGui::Begin(title.c_str())) draw(world);
        ImGuiWindow& window = *ImGui::GetCurrentWindow();
        ImGui::End();
        ImGui::Render();
        return window;
    }

    // Moves the pointer onto the middle of the rectangle, presses and releases it.
    void Click(engine::World& world, float minX, float minY, float maxX, float maxY) {
        const ImVec2 centre((minX + maxX) / 2, (minY + maxY) / 2);
        Frame(world, centre);
        Frame(world, centre, true);
        Frame(world, centre);
    }

    // Types `text` into whatever has the keyboard, one frame for it to arrive.
    void Type(engine::World& world, const std::string& text) {
        ImGui::GetIO().AddInputCharactersUTF8(text.c_str());
        Frame(world);
    }

private:
    std::string title;
    Draw draw;
    ImGuiContext* context;
};

}  // namespace apptest

#endif
