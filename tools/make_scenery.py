#!/usr/bin/env python3
"""Build the scenery of the three scenes that levels are played in, and their skies.

Each scene record of the main scene ("outDoor", "inDoor", "Galaxy") shows a scenery model while it is current
and picks its sky by the height of the game camera. This tool writes:
- assets/prefabs/scenery/<Scene>.json: the model: a ground, a few props around the fighting spot and a backdrop,
  made of primitive meshes only. The fighter stands at the origin, the plates a little in front of him, and the
  camera looks along +z from negative z, so the props keep clear of the strip x in [-6, 6], z in [-9, 3] and
  the backdrop stands behind it (positive z).
- assets/materials/scenery/<Scene>_<Part>.json: the materials of the models.
- assets/materials/scenery/Sky_<Scene>_<k>.json: the skies, one per height band of a scene, in order. A sky
  material holds its own gradient (_TopColor, _HorizonColor, _BottomColor) and the gradient of the next band
  (the same names ending in 2); the game writes "_Blend" (0 = its own, 1 = the next one) while the camera climbs
  through the band's blending span. The last band of a scene blends into itself.
The bands (sky material, maxValue, nextValue) and the ambient light of each scene go into the scene records of
the main scene: tools/make_main_scene.py takes them from scene_records() here.

The output is deterministic, so running the tool again gives the same bytes. The game never runs this tool; its
output is committed.

Usage: tools/make_scenery.py [--out DIR] [--check]
    --out DIR   write under DIR instead of assets/
    --check     write nothing; exit 1 if the committed files differ from what the tool makes
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from asset_output import write_or_check_texts  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def rounded(value):
    if isinstance(value, float):
        return round(value, 4)
    if isinstance(value, list):
        return [rounded(v) for v in value]
    if isinstance(value, dict):
        return {k: rounded(v) for k, v in value.items()}
    return value


def part(name, mesh, material, position, scale, rotation=None):
    node = {"name": name, "position": position, "scale": scale}
    if rotation:
        node["rotation"] = rotation
    node["components"] = [{"type": "MeshRenderer", "fields": {"mesh": mesh, "material": "scenery/" + material}}]
    return node


def group(name, children, position=None):
    node = {"name": name}
    if position:
        node["position"] = position
    node["children"] = children
    return node


# Materials: (name, shader, colour).
MATERIALS = {
    "outDoor": [
        ("Grass", "Standard", "#6FB04A"),
        ("Path", "Standard", "#C9A46A"),
        ("Trunk", "Standard", "#7A5232"),
        ("Leaves", "Standard", "#3F8A3A"),
        ("LeavesLight", "Standard", "#5FA845"),
        ("Rock", "Standard", "#9A9A92"),
        ("Fence", "Standard", "#B98A55"),
        ("Hill", "Standard", "#5C9A45"),
    ],
    "inDoor": [
        ("Floor", "Standard", "#A8784A"),
        ("Mat", "Standard", "#C0392B"),
        ("MatBorder", "Standard", "#F3E3C3"),
        ("Wall", "Standard", "#E8D9BE"),
        ("Pillar", "Standard", "#8E5B3A"),
        ("Banner", "Standard", "#2E4A8C"),
        ("Lamp", "Unlit", "#FFE9A8"),
        ("Bag", "Standard", "#3B3B3B"),
    ],
    "Galaxy": [
        ("Ground", "Standard", "#4A3F66"),
        ("Crater", "Standard", "#3A3152"),
        ("Crystal", "Unlit", "#9FE8FF"),
        ("CrystalPink", "Unlit", "#F59BE6"),
        ("Planet", "Standard", "#D9824B"),
        ("Moon", "Standard", "#C8C8D8"),
        ("Ring", "Unlit", "#F1D59A"),
        ("Pad", "Standard", "#6B6390"),
    ],
}


def out_door():
    trees = []
    spots = [(-9.0, 6.0, 1.0), (-6.5, 11.0, 1.3), (7.5, 7.0, 1.1), (10.0, 12.0, 1.4), (-12.0, 14.0, 1.2),
             (3.5, 15.0, 1.0)]
    for i, (x, z, s) in enumerate(spots):
        leaves = "Leaves" if i % 2 == 0 else "LeavesLight"
        trees.append(group(f"Tree_{i}", [
            part("Trunk", "Cylinder", "Trunk", [0.0, 1.0 * s, 0.0], [0.35 * s, 1.0 * s, 0.35 * s]),
            part("Crown", "Sphere", leaves, [0.0, 2.6 * s, 0.0], [2.2 * s, 2.0 * s, 2.2 * s]),
            part("Top", "Sphere", leaves, [0.2 * s, 3.5 * s, 0.1 * s], [1.3 * s, 1.2 * s, 1.3 * s]),
        ], [x, 0.0, z]))
    rocks = [
        part("Rock_0", "Sphere", "Rock", [-7.0, 0.25, 1.5], [1.4, 0.6, 1.1], [0.0, 20.0, 0.0]),
        part("Rock_1", "Sphere", "Rock", [6.5, 0.2, 2.5], [1.0, 0.45, 0.9], [0.0, -35.0, 0.0]),
        part("Rock_2", "Sphere", "Rock", [8.5, 0.3, -2.0], [1.2, 0.7, 1.0]),
    ]
    fence = [part(f"Post_{i}", "Cube", "Fence", [-8.0 + 2.0 * i, 0.5, 4.5], [0.15, 1.0, 0.15]) for i in range(9)]
    fence += [part(f"Rail_{i}", "Cube", "Fence", [0.0, 0.35 + 0.4 * i, 4.5], [16.2, 0.1, 0.08]) for i in range(2)]
    hills = [
        part("Hill_0", "Sphere", "Hill", [-18.0, -2.0, 30.0], [30.0, 12.0, 10.0]),
        part("Hill_1", "Sphere", "Hill", [16.0, -3.0, 34.0], [34.0, 14.0, 10.0]),
    ]
    return group("outDoor", [
        part("Ground", "Plane", "Grass", [0.0, 0.0, 10.0], [8.0, 1.0, 8.0]),
        part("Path", "Cube", "Path", [0.0, 0.005, -1.0], [4.0, 0.01, 7.0]),
        group("Trees", trees),
        group("Rocks", rocks),
        group("Fence", fence),
        group("Hills", hills),
    ])


def in_door():
    pillars = [part(f"Pillar_{i}", "Cylinder", "Pillar", [x, 2.5, 7.0], [0.6, 2.5, 0.6])
               for i, x in enumerate([-7.5, -2.5, 2.5, 7.5])]
    banners = [part(f"Banner_{i}", "Cube", "Banner", [x, 3.2, 7.85], [1.4, 2.6, 0.05])
               for i, x in enumerate([-5.0, 0.0, 5.0])]
    lamps = [part(f"Lamp_{i}", "Sphere", "Lamp", [x, 5.4, 3.0], [0.5, 0.5, 0.5]) for i, x in enumerate([-4.0, 4.0])]
    bags = [
        group("Bag_0", [
            part("Bag", "Cylinder", "Bag", [0.0, 1.6, 0.0], [0.6, 0.8, 0.6]),
            part("Chain", "Cylinder", "Pillar", [0.0, 3.6, 0.0], [0.05, 1.2, 0.05]),
        ], [-6.5, 0.0, 2.0]),
        group("Bag_1", [
            part("Bag", "Cylinder", "Bag", [0.0, 1.6, 0.0], [0.6, 0.8, 0.6]),
            part("Chain", "Cylinder", "Pillar", [0.0, 3.6, 0.0], [0.05, 1.2, 0.05]),
        ], [6.5, 0.0, 2.5]),
    ]
    return group("inDoor", [
        part("Floor", "Plane", "Floor", [0.0, 0.0, 0.0], [2.4, 1.0, 2.0]),
        part("Mat", "Cube", "Mat", [0.0, 0.01, -0.5], [5.0, 0.02, 5.0]),
        part("MatBorder", "Cube", "MatBorder", [0.0, 0.005, -0.5], [5.6, 0.01, 5.6]),
        part("BackWall", "Cube", "Wall", [0.0, 3.5, 8.2], [24.0, 7.0, 0.4]),
        part("LeftWall", "Cube", "Wall", [-12.0, 3.5, 0.0], [0.4, 7.0, 16.0]),
        part("RightWall", "Cube", "Wall", [12.0, 3.5, 0.0], [0.4, 7.0, 16.0]),
        group("Pillars", pillars),
        group("Banners", banners),
        group("Lamps", lamps),
        group("Bags", bags),
    ])


def galaxy():
    crystals = []
    spots = [(-6.0, 3.0, 1.0, 15.0), (-7.2, 4.2, 0.7, -20.0), (6.5, 2.0, 1.2, 10.0), (7.8, 3.6, 0.8, -15.0),
             (-3.5, 7.5, 0.9, 25.0), (4.0, 8.0, 1.1, -30.0)]
    for i, (x, z, s, tilt) in enumerate(spots):
        material = "Crystal" if i % 2 == 0 else "CrystalPink"
        crystals.append(part(f"Crystal_{i}", "Cube", material, [x, 0.8 * s, z], [0.5 * s, 1.6 * s, 0.5 * s],
                             [0.0, 45.0, tilt]))
    craters = [
        part("Crater_0", "Cylinder", "Crater", [-5.0, 0.0, 9.0], [3.0, 0.05, 3.0]),
        part("Crater_1", "Cylinder", "Crater", [6.0, 0.0, 12.0], [4.0, 0.05, 4.0]),
    ]
    sky = [
        part("Planet", "Sphere", "Planet", [20.0, 14.0, 120.0], [14.0, 14.0, 14.0]),
        part("PlanetRing", "Cylinder", "Ring", [20.0, 14.0, 120.0], [26.0, 0.1, 26.0], [15.0, 0.0, 20.0]),
        part("Moon", "Sphere", "Moon", [-26.0, 20.0, 110.0], [5.0, 5.0, 5.0]),
    ]
    return group("Galaxy", [
        part("Ground", "Plane", "Ground", [0.0, 0.0, 10.0], [8.0, 1.0, 8.0]),
        part("Pad", "Cylinder", "Pad", [0.0, 0.01, -0.5], [4.5, 0.02, 4.5]),
        group("Craters", craters),
        group("Crystals", crystals),
        group("Sky", sky),
    ])


MODELS = {"outDoor": out_door, "inDoor": in_door, "Galaxy": galaxy}

# Sky bands by camera height, bottom first: (top, horizon, bottom) colours, the band's own span and the span in
# which it blends into the next one. The fighting camera stands about 1.4 m up; the towers lift it far higher.
SKIES = {
    "outDoor": [
        (("#4A90E2", "#BFE3FF", "#7FA86A"), 8.0, 6.0),
        (("#2C5FB8", "#9CC9F5", "#6C8FB0"), 10.0, 8.0),
        (("#10204F", "#4E79C7", "#2A3E6B"), 40.0, 0.0),
    ],
    "inDoor": [
        (("#F7E6C4", "#FFF5E1", "#C9A77A"), 6.0, 6.0),
        (("#C7D8F0", "#F4F0E6", "#A8906E"), 40.0, 0.0),
    ],
    "Galaxy": [
        (("#1B0F3A", "#5B3F8F", "#2A1F4A"), 10.0, 10.0),
        (("#05040F", "#2B1E5A", "#120C28"), 40.0, 0.0),
    ],
}

# Ambient light of each scene: (ambientMode, intersity, skyColor, equatorColor, GroundColor); the modes are the
# engine's numbers (0 sky-box, 1 gradient, 2 flat), and the sky-box mode lights by the sky at that intensity.
# The sun adds its own light on top, so the ambient stays at about a third of full brightness.
AMBIENT = {
    "outDoor": (1, 1.0, "#5E6F86", "#56604C", "#33362A"),
    "inDoor": (2, 1.0, "#6A6052", "#5A5044", "#3A3228"),
    "Galaxy": (0, 0.45, "#4A3F78", "#2E2650", "#151024"),
}


def sky_material(own, following):
    colors = {"_TopColor": own[0], "_HorizonColor": own[1], "_BottomColor": own[2],
              "_TopColor2": following[0], "_HorizonColor2": following[1], "_BottomColor2": following[2]}
    return {"shader": "Skybox/Blend", "color": own[0], "floats": {"_Blend": 0}, "colors": colors}


def scene_records():
    """The sky bands and ambient light of each scene, as the fields of its scene record."""
    records = {}
    for scene, bands in SKIES.items():
        entries = [{"skyBox": f"scenery/Sky_{scene}_{k}", "maxValue": own_span, "nextValue": blend_span}
                   for k, (_, own_span, blend_span) in enumerate(bands)]
        mode, intensity, sky, equator, ground = AMBIENT[scene]
        records[scene] = {"skyBoxDatas": {"skyBoxDatas": entries}, "ambientMode": mode, "intersity": intensity,
                          "skyColor": sky, "equatorColor": equator, "GroundColor": ground}
    return records


def build():
    files = {}
    for scene, materials in MATERIALS.items():
        for name, shader, color in materials:
            files[f"materials/scenery/{scene}_{name}.json"] = {"shader": shader, "color": color}
    for scene, make in MODELS.items():
        model = make()

        def prefix(node):
            for component in node.get("components", []):
                fields = component["fields"]
                fields["material"] = "scenery/" + scene + "_" + fields["material"][len("scenery/"):]
            for child in node.get("children", []):
                prefix(child)

        prefix(model)
        files[f"prefabs/scenery/{scene}.json"] = rounded(model)
    for scene, bands in SKIES.items():
        for k, (colors, _, _) in enumerate(bands):
            following = bands[k + 1][0] if k + 1 < len(bands) else colors
            files[f"materials/scenery/Sky_{scene}_{k}.json"] = sky_material(colors, following)
    return {path: json.dumps(content, indent=1, ensure_ascii=False) + "\n" for path, content in files.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=ROOT)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    files = build()
    stale = write_or_check_texts(files, args.out, args.check)
    if args.check:
        for path in stale:
            print(f"out of date: {path}")
        return 1 if stale else 0
    print(f"wrote {len(files)} files")
    return 0


if __name__ == "__main__":
    sys.exit(main())
