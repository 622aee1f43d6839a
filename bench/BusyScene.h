/*
 * Builds a repeatable scene: positions, colours and shapes follow from loop indices, and the
 * particle seeds are fixed. BuildBusyScene has to run before a BusySwing is constructed, because
 * the swing looks up the node named "Limb" once and keeps the pointer. Each call of the swing then
 * moves that node, which carries the trail.
 */
#pragma once

// A level's worth of things to draw, shared by the window suite's frame test and the frame benchmark: a ground,
// 200 meshes in rows (some see-through, some dissolving), two looping particle systems with a few hundred
// particles between them, a swinging trail and an interface.

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Fills 10 rows of 20; a larger count adds rows further along z.
inline constexpr int kBusyMeshes = 200;

inline void BuildBusyScene(engine::World& world) {
    engine::Node* eye = world.CreateNode("Main Camera");
    eye->SetTag("MainCamera");
    eye->SetPosition({0, 9, -16});
    eye->LookAt({0, 1, 4});
    eye->AddComponent<engine::Camera>()->clearFlags = engine::CameraClearFlags::Skybox;
    engine::Node* sun = world.CreateNode("Sun");
    sun->SetEulerAngles({50, -30, 0});
    sun->AddComponent<engine::Light>()->shadows = engine::LightShadows::Soft;
    auto* settings = world.CreateNode("Settings")->AddComponent<engine::RenderSettings>();
    settings->ambientMode = engine::AmbientMode::Gradient;
    settings->skybox = std::make_shared<engine::Material>("Sky");
    settings->skybox->color = {0.3f, 0.5f, 0.9f, 1};
    settings->skybox->SetFloat("_Blend", 0.3f);
    settings->fog = true;

    auto ground = std::make_shared<engine::Material>("Ground");
    ground->color = {0.55f, 0.6f, 0.5f, 1};
    engine::Node* floor = world.CreateNode("Ground");
    floor->SetLocalScale({3, 1, 3});
    auto* floorRenderer = floor->AddComponent<engine::MeshRenderer>();
    floorRenderer->mesh = engine::Mesh::Primitive(engine::PrimitiveType::Plane);
    floorRenderer->sharedMaterial = ground;

    std::vector<engine::MaterialRef> materials;
    // Materials 0 to 3 are opaque, 4 is see-through by its alpha of 0.6 and 5 dissolves by its
    // threshold. Red climbs from 0.2 to 0.85 while green falls from 0.8 to 0.3.
    for (int i = 0; i < 6; ++i) {
        auto material = std::make_shared<engine::Material>("Thing");
        material->color = {0.2f + 0.13f * static_cast<float>(i), 0.8f - 0.1f * static_cast<float>(i), 0.4f,
                           i == 4 ? 0.6f : 1.0f};
        if (i == 5) material->SetFloat("_Threshold", 0.4f);
        materials.push_back(material);
    }
    const engine::PrimitiveType shapes[] = {engine::PrimitiveType::Cube, engine::PrimitiveType::Sphere,
                                            engine::PrimitiveType::Cylinder, engine::PrimitiveType::Capsule};
    for (int i = 0; i < kBusyMeshes; ++i) {
        engine::Node* node = world.CreateNode("Thing");
        // For i = 47 the row is 2 and the column 7, which gives x = -3.25, y = 1.3 and z = -0.8.
        const int row = i / 20;
        node->SetPosition({-12 + static_cast<float>(i % 20) * 1.25f, 0.5f + static_cast<float>(i % 3) * 0.4f,
                           -4 + static_cast<float>(row) * 1.6f});
        node->SetLocalScale({0.7f, 0.7f, 0.7f});
        node->SetEulerAngles({0, static_cast<float>(i) * 17.0f, 0});
        auto* renderer = node->AddComponent<engine::MeshRenderer>();
        // Four shapes against six materials repeat after 12 objects, so the see-through material
        // lands only on cubes and cylinders, the dissolving one only on spheres and capsules. Each
        // of these two covers 33 of the 200 meshes.
        renderer->mesh = engine::Mesh::Primitive(shapes[i % 4]);
        renderer->sharedMaterial = materials[static_cast<std::size_t>(i) % materials.size()];
    }

    for (int s = 0; s < 2; ++s) {
        engine::Node* node = world.CreateNode("Sparks");
        // The node stays inactive until the system is fully set, so it never runs with default
        // values.
        node->SetActive(false);
        node->SetPosition({s == 0 ? -4.0f : 4.0f, 1, 0});
        auto* particles = node->AddComponent<engine::ParticleSystem>();
        particles->rateOverTime = 200;
        particles->startLifetime = {0.8f, 1.2f};
        particles->startSpeed = {1, 3};
        particles->startSize = {0.1f, 0.25f};
        particles->startColor = {{1, 0.8f, 0.2f, 1}, {1, 0.3f, 0.1f, 1}};
        particles->gravityModifier = 0.3f;
        // At 200 a second and lives of 0.8 to 1.2 seconds, about 200 particles are alive per
        // system, well under this cap.
        particles->maxParticles = 400;
        particles->randomSeed = static_cast<std::uint32_t>(7 + s);
        node->SetActive(true);
    }

    engine::Node* limb = world.CreateNode("Limb");
    auto* trail = limb->AddComponent<engine::TrailRenderer>();
    trail->time = 0.5f;
    trail->startWidth = 0.4f;
    trail->startColor = {1, 1, 1, 0.8f};

    engine::Node* canvas = world.CreateNode("Canvas");
    // Held inactive so that the scaler and the canvas are both in place when the node comes alive.
    canvas->SetActive(false);
    canvas->AddComponent<engine::CanvasScaler>();
    canvas->AddComponent<engine::Canvas>();
    canvas->SetActive(true);
    for (int i = 0; i < 12; ++i) {
        engine::Node* element = world.CreateNode("Element", canvas);
        auto* shape = element->AddComponent<engine::RectTransform>();
        shape->SetSizeDelta({220, 90});
        // Four columns by three rows: i = 6 falls in row 1, column 2, at x = 120, y = 680.
        const int row = i / 4;
        shape->SetAnchoredPosition({-380 + static_cast<float>(i % 4) * 250, 800 - static_cast<float>(row) * 120});
        if (i % 2 == 0) {
            auto* image = element->AddComponent<engine::Image>();
            image->color = {0.1f, 0.1f, 0.1f, 0.7f};
            image->type = engine::ImageType::Filled;
            image->fillMethod = engine::FillMethod::Radial360;
            // Images take the even indices, so the fill runs from 0.3 at i = 0 to 0.8 at i = 10.
            image->SetFillAmount(0.3f + 0.05f * static_cast<float>(i));
        } else {
            auto* text = element->AddComponent<engine::Text>();
            text->text = "Level " + std::to_string(i);
            text->fontSize = 48;
        }
    }
}

// Moves the trail's limb one step along its swing.
class BusySwing {
public:
    explicit BusySwing(engine::World& world) : limb(world.root()->Find("Limb")) {}
    void operator()() {
        // The step is per call, not per second, so equal numbers of calls trace equal paths. A
        // full turn of the ellipse takes about 42 calls.
        swing += 0.15f;
        limb->SetPosition({std::sin(swing) * 3, 2, std::cos(swing) * 2});
    }

private:
    engine::Node* limb;
    float swing = 0;
};

}  // namespace bench
