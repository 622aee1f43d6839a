/*
 * Draws a developer panel over the game with Dear ImGui: frame times, clock controls, a node tree
 * with an editor, and panels the game adds. SDL events and frame times come in through
 * ProcessEvent and RecordFrame, and Draw runs one whole ImGui frame from them. The selected node
 * is remembered by id and looked up again during each tree walk. If the backends fail to start,
 * event handling and drawing do nothing.
 */
#include "platform/sdl/DevOverlay.h"

#include "engine/core/Debug.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <numeric>

namespace platform {

DevOverlay::DevOverlay(SDL_Window* window, SDL_GLContext context, const char* glslVersion) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of the panel's layout is saved between runs.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // The backends attach to the current ImGui context, so it has to exist before this.
    initialised = ImGui_ImplSDL2_InitForOpenGL(window, context) && ImGui_ImplOpenGL3_Init(glslVersion);
    if (!initialised) engine::Debug::LogError("the developer panel cannot start; it stays hidden");
}

DevOverlay::~DevOverlay() {
    if (initialised) {
        // The backends keep their data in the context and must be shut down before it is
        // destroyed.
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext();
}

void DevOverlay::ProcessEvent(const SDL_Event& event) {
    // Events are passed on even while the panel is hidden, so a key or button released meanwhile
    // does not still count as held when it is shown again.
    if (initialised) ImGui_ImplSDL2_ProcessEvent(&event);
}

// `shown` matters because ImGui renews its capture flags in NewFrame, which a hidden panel does
// not reach; an old flag could otherwise keep the pointer from the game.
bool DevOverlay::wantsPointer() const { return initialised && shown && ImGui::GetIO().WantCaptureMouse; }

bool DevOverlay::wantsKeyboard() const { return initialised && shown && ImGui::GetIO().WantCaptureKeyboard; }

void DevOverlay::RecordFrame(float seconds) {
    // The times form a ring: frameCursor is the slot to write next, which holds the oldest time
    // once the ring is full.
    frameMilliseconds[frameCursor] = seconds * 1000.0f;
    frameCursor = (frameCursor + 1) % kFrameHistory;
    recordedFrames = std::min(recordedFrames + 1, kFrameHistory);
}

void DevOverlay::AddPanel(std::string title, Panel draw) { panels.emplace_back(std::move(title), std::move(draw)); }

void DevOverlay::Draw(engine::World& world) {
    if (!initialised || !shown) return;
    // The order is fixed: both backends prepare their part before ImGui::NewFrame, and the draw
    // data is ready only after ImGui::Render.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    DrawStats(world);
    DrawInspector(world);
    // The game's panels start in a column beside the built-in ones, narrow enough to stay inside the game's
    // portrait window and tall enough to show a panel's row of action buttons without scrolling.
    const ImVec2 panelSize(220, 440);
    float top = 8;
    for (auto& [title, draw] : panels) {
        // The place and size apply only on a window's first appearance, so one that was moved
        // stays put for the run. Panels start at heights 8, 456, 904 and so on.
        ImGui::SetNextWindowPos(ImVec2(316, top), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(panelSize, ImGuiCond_FirstUseEver);
        // Begin returns false for a collapsed window, but End must be called either way.
        if (ImGui::Begin(title.c_str())) draw(world);
        ImGui::End();
        top += panelSize.y + 8;
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DevOverlay::DrawStats(engine::World& world) {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300, 170), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Frame")) {
        // The newest time is one slot behind the cursor; adding the length first keeps the index
        // in range when the cursor is 0.
        const float last = frameMilliseconds[(frameCursor + kFrameHistory - 1) % kFrameHistory];
        const float sum = std::accumulate(frameMilliseconds.begin(), frameMilliseconds.end(), 0.0f);
        const float mean = recordedFrames > 0 ? sum / static_cast<float>(recordedFrames) : 0.0f;
        // A mean of 20 ms shows as 50 fps; the test avoids dividing by zero before a frame is
        // recorded.
        ImGui::Text("frame %.2f ms (mean %.2f ms, %.0f fps)", last, mean, mean > 0 ? 1000.0f / mean : 0.0f);
        // Passing the cursor as the offset makes the plot start at the oldest slot and end at the
        // newest.
        ImGui::PlotLines("##frames", frameMilliseconds.data(), static_cast<int>(kFrameHistory),
                         static_cast<int>(frameCursor), nullptr, 0.0f, 40.0f, ImVec2(0, 40));
        const engine::Time& time = world.time();
        ImGui::Text("frame %lld, game %.2f s, real %.2f s", static_cast<long long>(time.frameCount), time.time,
                    time.unscaledTime);
        float scale = time.timeScale;
        // The slider edits a copy and returns true only on a change, so the world is set only
        // then.
        if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f, "%.2f")) world.SetTimeScale(scale);
        if (ImGui::Button("pause")) world.SetTimeScale(0);
        ImGui::SameLine();
        if (ImGui::Button("normal")) world.SetTimeScale(1);
    }
    ImGui::End();
}

void DevOverlay::DrawInspector(engine::World& world) {
    ImGui::SetNextWindowPos(ImVec2(8, 186), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300, 420), ImGuiCond_FirstUseEver);
    // Found afresh in every draw, as the node may have been destroyed since the last one. A
    // selected node under a closed branch is not visited, so its details are not drawn until the
    // branch is opened.
    selected = nullptr;
    if (ImGui::Begin("Scene")) {
        if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
            for (int i = 0; i < world.root()->childCount(); ++i) DrawTree(*world.root()->GetChild(i));
        }
        if (ImGui::CollapsingHeader("Templates")) {
            for (int i = 0; i < world.templates()->childCount(); ++i) DrawTree(*world.templates()->GetChild(i));
        }
        if (selected) {
            ImGui::Separator();
            DrawSelected(*selected);
        }
    }
    ImGui::End();
}

void DevOverlay::DrawTree(engine::Node& node) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (node.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (node.InstanceId() == selectedId) {
        flags |= ImGuiTreeNodeFlags_Selected;
        selected = &node;
    }
    if (!node.activeInHierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    // The node's address is the ImGui id, which keeps siblings with the same name apart. The name
    // goes through "%s" so that a percent sign in it is not read as a format.
    const bool open = ImGui::TreeNodeEx(&node, flags, "%s", node.name().c_str());
    // Must match the push above, so nothing between the two may change whether the node is active.
    if (!node.activeInHierarchy()) ImGui::PopStyleColor();
    // Refers to the item drawn last, so it has to come before the children are drawn.
    if (ImGui::IsItemClicked()) {
        selectedId = node.InstanceId();
        // Set at once so that the details below the tree follow the click in the same frame.
        selected = &node;
    }
    if (open) {
        for (int i = 0; i < node.childCount(); ++i) DrawTree(*node.GetChild(i));
        // TreePop belongs only to a TreeNodeEx that returned true.
        ImGui::TreePop();
    }
}

// Runs after the tree walk, so an edit here does not change nodes while they are being walked.
// Each widget works on a copy that is written back through the node's setter only when the user
// changed it.
void DevOverlay::DrawSelected(engine::Node& node) {
    ImGui::Text("%s  (#%d)", node.name().c_str(), node.InstanceId());
    ImGui::Text("tag %s, layer %d", node.tag().c_str(), node.layer());
    bool active = node.activeSelf();
    if (ImGui::Checkbox("active", &active)) node.SetActive(active);
    engine::Vector3 position = node.localPosition();
    // DragFloat3 writes three floats from this address, so it relies on x, y and z lying next to
    // each other.
    if (ImGui::DragFloat3("position", &position.x, 0.05f)) node.SetLocalPosition(position);
    engine::Vector3 euler = node.localEulerAngles();
    if (ImGui::DragFloat3("rotation", &euler.x, 0.5f)) node.SetLocalEulerAngles(euler);
    engine::Vector3 scale = node.localScale();
    if (ImGui::DragFloat3("scale", &scale.x, 0.01f)) node.SetLocalScale(scale);
    ImGui::TextUnformatted("components:");
    for (const auto& component : node.components()) {
        const std::string& name = component->type().name;
        ImGui::BulletText("%s%s", name.empty() ? "(unnamed)" : name.c_str(), component->enabled() ? "" : " (off)");
    }
}

}  // namespace platform
