#!/usr/bin/env python3
"""Build the city: its level dioramas, their meshes and materials, and the city prefab with its scene table.

The city shows one small diorama per city level; each paid level-up replaces it with the next, larger one (the
old buildings shrink away and the new ones grow in a wave from the centre). The tool writes:
- meshes/city/Roof.obj: a gable roof, base 1 x 1 at y = 0 with its ridge along x at y = 1;
  meshes/city/Spire.obj: a four-sided pyramid, base 1 x 1 at y = 0, apex at y = 1.
- materials/city/L<k>_<Part>.json: the few colours of level k.
- prefabs/city/Level_<k>.json: the diorama of level k: a round ground plate with a road cross, and houses,
  towers and trees standing on it. Every building and tree is a group tagged "CityItem" whose origin lies on the
  ground, so that it grows out of the ground and shrinks into it. Level k's plate top lies 0.04 x k below its
  origin; the level's `height` lifts the city root by the same amount, so the ground stays where it was while a
  larger, lower plate appears under the old one.
  Every level has traffic too: loops of path nodes (Path_Ctrl) along the roads, with stop lights before the
  crossing, and cars and passers-by (UnitPathFinding_Ctrl, tagged "CityItem" so that they grow with the level;
  the shrink wave leaves them alone) that drive round them. Each unit stands just short of a node of its loop,
  so that the node it starts from (the nearest) is the one ahead of it. Fly swarms (Flys_Ctrl) buzz over the
  fountain and over the trees nearest the centre.
- materials/city/Traffic_<Part>.json: the colours of the cars, the passers-by and the flies, shared by all levels.
- prefabs/city/Fly.json: the fly template of the swarms: a flat dark body with two pale wings, facing its +z.
- prefabs/city/City.json: the city as the main scene places it, far from the fighting stage: PathFinding_Manager,
  which runs the traffic, the city root with CityMode_Manager (the scene table, the wave curves, the centre and
  rim of the wave, the scene parent) and the camera rig (CityCamera_Ctrl on the pivot, the city camera, off
  until the city opens, as its child).
tools/make_main_scene.py places the prefab in the main scene.

The city camera looks at the pivot from behind and above; the dioramas keep their buildings inside the plate.
The output is deterministic (seeded draws, numbers rounded to four decimals). The game never runs this tool;
its output is committed.

Usage: tools/make_city.py [--out DIR] [--check]
    --out DIR   write under DIR instead of assets/
    --check     write nothing; exit 1 if the committed files differ from what the tool makes
"""

import argparse
import json
import math
import random
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from asset_output import write_or_check  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent

OWNED_FOLDERS = ["meshes/city", "materials/city", "prefabs/city"]
BUDGET_BYTES = 900_000

# Where the city stands in the world: far enough from the fighting stage that neither camera sees the other.
CITY_POSITION = [-1000.0, 0.0, 0.0]
# The wave's full radius: buildings this far from the centre start growing 2 s after the nearest ones.
WAVE_RADIUS = 12.0
# The plate of each level lies this much lower than the one before (see the module text).
PLATE_STEP = 0.04

# Per level: plate radius, colours (ground, rim, road, walls, roofs, trunk, leaves, accent), sky blend, camera
# colour, light intensity and the won levels that should pay for the next level.
LEVELS = [
    (6.0, ("#7CC35A", "#8A6A45", "#D8C69A", ("#F3E6CF", "#EBD3B0"), ("#C8553D", "#B5473A"), "#7A5232",
           ("#3F9A3A", "#5DB044"), "#F2C14E"), 0.0, "#BFE6FF", 1.0, 2),
    (8.5, ("#79BE5C", "#7E6446", "#D5C9A4", ("#F5EBDA", "#E9D0B4"), ("#D0623B", "#9E4B3F"), "#6E4B30",
           ("#3E8F45", "#63B14C"), "#5FB3D9"), 0.2, "#B5DDF7", 1.05, 3),
    (11.0, ("#86C06A", "#74634E", "#CFC7B0", ("#FFF4E0", "#E2D5C3"), ("#3F6E9E", "#C4583E"), "#6B4A31",
            ("#3A8648", "#59A84F"), "#E8A33D"), 0.4, "#A8D5F2", 1.1, 4),
    (13.5, ("#8BC574", "#6A6258", "#C9C6BC", ("#F7F1E8", "#D9D4CC"), ("#4E5D8C", "#B8503F"), "#5F432F",
            ("#347C49", "#4E9F57"), "#D65A7A"), 0.6, "#FFD9B8", 1.0, 5),
    (16.0, ("#7FB87B", "#5E5E66", "#C2C4C8", ("#ECEFF3", "#CFD6DE"), ("#36506E", "#7E8EA6"), "#5A4232",
            ("#2F7450", "#46975E"), "#4FC1B0"), 0.8, "#F6C3A8", 0.95, 6),
    (18.5, ("#78B383", "#555A68", "#BEC3CC", ("#F1F4F8", "#C6D0DC"), ("#2E4660", "#D4A24C"), "#53402F",
            ("#2B6B55", "#3F8F66"), "#F08A5D"), 1.0, "#D9C7F2", 1.2, 7),
]

# Rest orbit of the rig when the city opens (turn, zoom), the rig's yaw at start and its downward tilt.
INIT_POS = [0.0, 0.35, 0.0]
INIT_ROTATE_X = 30.0
RIG_TILT = 38.0
RIG_HEIGHT = 1.5
# Camera distance behind the pivot at zoom 0 and zoom 1: the first level fills the screen at zoom 0, and the
# zoom after a level-up (0.8) shows most of the larger levels.
NEAREST = -26.0
FARTHEST = -70.0

# Scale factor over a building's growth (overshoots, then settles) and its shrink (swells a little, then goes).
SHOW_CURVE = [[0.0, 0.0, 0.0, 3.2], [0.65, 1.12, 0.0, 0.0], [1.0, 1.0, 0.0, 0.0]]
HIDE_CURVE = [[0.0, 1.0, 0.0, 0.8], [0.25, 1.08, 0.0, 0.0], [1.0, 0.0, -2.6, 0.0]]


def rounded(value):
    if isinstance(value, float):
        return round(value, 4) + 0.0
    if isinstance(value, list):
        return [rounded(v) for v in value]
    if isinstance(value, dict):
        return {k: rounded(v) for k, v in value.items()}
    return value


def dump(data):
    return json.dumps(rounded(data), indent=1, ensure_ascii=False) + "\n"


# ---- Meshes ----

def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    length = math.sqrt(sum(x * x for x in a))
    return tuple(x / length for x in a)


def number(value):
    text = f"{round(value, 4):.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def flat_obj(title, centre, polygons):
    """An OBJ of flat faces (one normal each); every polygon is fanned and turned to face away from `centre`."""
    vertices, normals, faces = {}, {}, []
    for polygon in polygons:
        for i in range(1, len(polygon) - 1):
            a, b, c = polygon[0], polygon[i], polygon[i + 1]
            normal = cross(sub(b, a), sub(c, a))
            middle = tuple((x + y + z) / 3 for x, y, z in zip(a, b, c))
            if sum(n * m for n, m in zip(normal, sub(middle, centre))) < 0:
                b, c = c, b
                normal = tuple(-x for x in normal)
            n = normals.setdefault(tuple(number(x) for x in unit(normal)), len(normals) + 1)
            faces.append([(vertices.setdefault(tuple(number(x) for x in p), len(vertices) + 1), n) for p in (a, b, c)])
    lines = [f"# {title}, made by tools/make_city.py"]
    lines += ["v " + " ".join(p) for p in vertices]
    lines += ["vn " + " ".join(n) for n in normals]
    lines += ["f " + " ".join(f"{v}//{n}" for v, n in face) for face in faces]
    return "\n".join(lines) + "\n"


def roof_mesh():
    a, b, c, d = (-0.5, 0, -0.5), (0.5, 0, -0.5), (0.5, 0, 0.5), (-0.5, 0, 0.5)
    left, right = (-0.5, 1, 0), (0.5, 1, 0)
    return flat_obj("Roof: a gable roof, ridge along x", (0, 0.3, 0),
                    [[a, b, right, left], [d, c, right, left], [a, d, left], [b, c, right], [a, b, c, d]])


def spire_mesh():
    a, b, c, d = (-0.5, 0, -0.5), (0.5, 0, -0.5), (0.5, 0, 0.5), (-0.5, 0, 0.5)
    top = (0, 1, 0)
    return flat_obj("Spire: a four-sided pyramid", (0, 0.25, 0),
                    [[a, b, top], [b, c, top], [c, d, top], [d, a, top], [a, b, c, d]])


# ---- Dioramas ----

def part(name, mesh, material, position, scale, rotation=None):
    node = {"name": name, "position": position, "scale": scale}
    if rotation:
        node["rotation"] = rotation
    node["components"] = [{"type": "MeshRenderer", "fields": {"mesh": mesh, "material": material}}]
    return node


def item(name, position, turn, children):
    return {"name": name, "tag": "CityItem", "position": position, "rotation": [0.0, turn, 0.0],
            "children": children}


def house(name, at, turn, size, wall, roof):
    w, h, d = size
    return item(name, at, turn, [
        part("Body", "Cube", wall, [0.0, h / 2, 0.0], [w, h, d]),
        part("Roof", "meshes/city/Roof", roof, [0.0, h, 0.0], [w * 1.15, h * 0.55, d * 1.2]),
        part("Door", "Cube", roof, [0.0, 0.3, -d / 2 - 0.01], [0.3, 0.6, 0.02]),
    ])


def tower(name, at, turn, size, wall, roof, accent):
    w, h = size
    return item(name, at, turn, [
        part("Body", "Cube", wall, [0.0, h / 2, 0.0], [w, h, w]),
        part("Band", "Cube", accent, [0.0, h * 0.7, 0.0], [w * 1.04, 0.16, w * 1.04]),
        part("Spire", "meshes/city/Spire", roof, [0.0, h, 0.0], [w * 1.1, w * 1.2, w * 1.1]),
    ])


def tree(name, at, size, trunk, leaves):
    return item(name, at, 0.0, [
        part("Trunk", "Cylinder", trunk, [0.0, 0.35 * size, 0.0], [0.22 * size, 0.35 * size, 0.22 * size]),
        part("Crown", "meshes/city/Spire", leaves, [0.0, 0.55 * size, 0.0], [1.0 * size, 1.5 * size, 1.0 * size],
             [0.0, 45.0, 0.0]),
    ])


def fountain(name, at, stone, water):
    return item(name, at, 0.0, [
        part("Basin", "Cylinder", stone, [0.0, 0.15, 0.0], [2.0, 0.15, 2.0]),
        part("Water", "Cylinder", water, [0.0, 0.26, 0.0], [1.7, 0.05, 1.7]),
        part("Column", "Cylinder", stone, [0.0, 0.6, 0.0], [0.35, 0.45, 0.35]),
    ])


def level(k):
    radius, colours, _, _, _, _ = LEVELS[k]
    ground, rim, road, walls, roofs, trunk, leaves, accent = colours
    m = {name: f"city/L{k}_{name}" for name in
         ["Ground", "Rim", "Road", "Wall0", "Wall1", "Roof0", "Roof1", "Trunk", "Leaves0", "Leaves1", "Accent"]}
    base = -PLATE_STEP * k
    draws = random.Random(1000 + k)
    children = [
        part("Rim", "Cylinder", m["Rim"], [0.0, base - 0.55, 0.0], [2 * radius + 0.6, 0.45, 2 * radius + 0.6]),
        part("Ground", "Cylinder", m["Ground"], [0.0, base - 0.15, 0.0], [2 * radius, 0.15, 2 * radius]),
        part("Road_X", "Cube", m["Road"], [0.0, base + 0.01, 0.0], [2 * radius - 0.8, 0.02, 1.4]),
        part("Road_Z", "Cube", m["Road"], [0.0, base + 0.012, 0.0], [1.4, 0.02, 2 * radius - 0.8]),
    ]
    items = [fountain("Fountain", [0.0, base, 0.0], m["Wall1"], m["Accent"])] if k >= 1 else []
    spacing = 2.7
    cells = int(radius // spacing) + 1
    index = 0
    for i in range(-cells, cells + 1):
        for j in range(-cells, cells + 1):
            if i == 0 or j == 0:
                continue
            x = i * spacing - math.copysign(0.9, i) + draws.uniform(-0.3, 0.3)
            z = j * spacing - math.copysign(0.9, j) + draws.uniform(-0.3, 0.3)
            distance = math.hypot(x, z)
            if distance > radius - 1.3:
                continue
            share = distance / radius
            choice = draws.random()
            at = [x, base, z]
            turn = draws.choice([0.0, 90.0, 180.0, 270.0])
            wall, roof = m[f"Wall{index % 2}"], m[f"Roof{draws.randrange(2)}"]
            if choice < 0.15 + 0.45 * share:
                items.append(tree(f"Tree_{index}", at, draws.uniform(0.9, 1.5), m["Trunk"], m[f"Leaves{index % 2}"]))
            elif k >= 2 and share < 0.55 and choice > 0.75:
                height = draws.uniform(2.6, 2.2 + 1.0 * k) * (1.2 - share)
                items.append(tower(f"Tower_{index}", at, turn, (draws.uniform(1.1, 1.5), height), wall, roof,
                                   m["Accent"]))
            else:
                size = (draws.uniform(1.3, 1.9), draws.uniform(0.9, 1.3 + 0.12 * k), draws.uniform(1.1, 1.5))
                items.append(house(f"House_{index}", at, turn, size, wall, roof))
            index += 1
    # A ring of trees along the rim.
    count = int(2 * math.pi * radius / 2.9)
    for t in range(count):
        angle = 2 * math.pi * (t + 0.5) / count
        at = [(radius - 0.7) * math.cos(angle), base, (radius - 0.7) * math.sin(angle)]
        if abs(at[0]) < 1.2 or abs(at[2]) < 1.2:
            continue
        items.append(tree(f"RimTree_{t}", at, draws.uniform(0.7, 1.1), m["Trunk"], m[f"Leaves{t % 2}"]))
    add_swarms(items, base)
    children.append({"name": "Items", "children": items})
    children.append(traffic(k, radius, base))
    materials = {
        "Ground": ground, "Rim": rim, "Road": road, "Wall0": walls[0], "Wall1": walls[1], "Roof0": roofs[0],
        "Roof1": roofs[1], "Trunk": trunk, "Leaves0": leaves[0], "Leaves1": leaves[1], "Accent": accent,
    }
    return {"name": f"Level_{k}", "children": children}, materials


# ---- Traffic and flies ----

# Shared colours of the traffic: car bodies, car windows, clothes, skin, the flies' bodies and wings.
TRAFFIC_COLOURS = {
    "Car0": "#E4572E", "Car1": "#2E86AB", "Car2": "#F6AE2D", "Car3": "#F4F4F4", "Glass": "#2B3A4A",
    "Coat0": "#6A4C93", "Coat1": "#1982C4", "Coat2": "#8AC926", "Coat3": "#FF595E", "Skin": "#F1C27D",
    "FlyBody": "#1E1E24", "FlyWing": "#C9D6DF",
}
# Lanes lie this far either side of a road's middle line; passers-by walk along the road's edges.
LANE = 0.32
KERB = 0.6
# Stop lights stand this far from the centre, just before the crossing (the roads are 1.4 wide).
LIGHT = 1.3
WALK_LIGHT = 1.0
# (open, closed) seconds of the lights of the roads along x and z and of the crossings of the passers-by.
LIGHT_TIMES = {"x": (5.0, 3.0), "z": (3.0, 4.0), "walk": (4.0, 2.0)}
CAR_SPEED = 2.0
WALK_SPEED = 0.7


def traffic_part(name, mesh, colour, position, scale):
    return part(name, mesh, f"city/Traffic_{colour}", position, scale)


def traffic_unit(kind, name, at, path, speed, parts):
    """A unit of the city: an item that drives round the loop of `path` at `speed`."""
    fields = {"Name": name, "type": kind, "pathParent": f"Traffic/{path}", "speed": speed}
    return {"name": name, "tag": "CityItem", "position": at,
            "components": [{"type": "UnitPathFinding_Ctrl", "fields": fields}], "children": parts}


def car(name, at, colour, path, speed):
    return traffic_unit("Car", name, at, path, speed, [
        traffic_part("Body", "Cube", colour, [0.0, 0.2, 0.0], [0.54, 0.26, 1.0]),
        traffic_part("Cabin", "Cube", "Glass", [0.0, 0.42, -0.08], [0.46, 0.2, 0.54]),
    ])


def walker(name, at, colour, path, speed):
    return traffic_unit("Walker", name, at, path, speed, [
        traffic_part("Body", "Cylinder", colour, [0.0, 0.24, 0.0], [0.22, 0.24, 0.22]),
        traffic_part("Head", "Sphere", "Skin", [0.0, 0.6, 0.0], [0.2, 0.2, 0.2]),
    ])


def loop_points(axis, offset, light, reach):
    """A closed loop along the road of `axis`: out on one side, a turn at the far end, back on the other side,
    a turn at the near end. Each side has a stop light `light` before the centre. Points are (x, z, is light)."""
    points = [(-reach, -offset, False), (-light, -offset, True), (reach, -offset, False),
              (reach, offset, False), (light, offset, True), (-reach, offset, False)]
    if axis == "z":
        points = [(z, x, lit) for x, z, lit in points]
    return points


def unit_places(points, count):
    """Where `count` units stand on the loop: spread over its long legs, each just short of a node, so that the
    node ahead is the one nearest to it."""
    legs = [i for i in range(len(points)) if math.dist(points[i][:2], points[(i + 1) % len(points)][:2]) > 2.0]
    assert count <= 2 * len(legs), "two units at most on each long leg"
    places = []
    for n in range(count):
        leg = legs[n % len(legs)]
        share = 0.8 if n < len(legs) else 0.6
        a, b = points[leg][:2], points[(leg + 1) % len(points)][:2]
        at = (a[0] + (b[0] - a[0]) * share, a[1] + (b[1] - a[1]) * share)
        nearest = min(range(len(points)), key=lambda i: math.dist(points[i][:2], at))
        assert nearest == (leg + 1) % len(points), (points, at)
        places.append(at)
    return places


def traffic(k, radius, base):
    """The loops of level k and the units that drive them."""
    reach = radius - 0.9
    loops = [("Road_X", "x", LANE, LIGHT, reach, 2 + k // 2, car, CAR_SPEED),
             ("Road_Z", "z", LANE, LIGHT, reach, 1 + k // 2, car, CAR_SPEED),
             ("Walk_Z", "z", KERB, WALK_LIGHT, radius - 1.2, 2 + k // 2, walker, WALK_SPEED)]
    if k >= 1:
        loops.append(("Walk_X", "x", KERB, WALK_LIGHT, radius - 1.2, 1 + k // 3, walker, WALK_SPEED))
    paths, units = [], []
    for name, axis, offset, light, far, count, make, speed in loops:
        points = loop_points(axis, offset, light, far)
        open_time, closed_time = LIGHT_TIMES["walk" if make is walker else axis]
        nodes = []
        for i, (x, z, lit) in enumerate(points):
            fields = {"needIdleTime": open_time, "needWaitTime": closed_time} if lit else {"needIdleTime": 0.0}
            nodes.append({"name": f"Node_{i}", "position": [x, base, z],
                          "components": [{"type": "Path_Ctrl", "fields": fields}]})
        paths.append({"name": name, "children": nodes})
        for n, (x, z) in enumerate(unit_places(points, count)):
            colour = (f"Car{(n + k) % 4}" if make is car else f"Coat{(n + 2 * k) % 4}")
            own_speed = speed * (1 + 0.08 * ((n * 3 + k) % 3 - 1))
            units.append(make(f"{name}_{'Car' if make is car else 'Walker'}_{n}", [x, base, z], colour, name,
                              own_speed))
    return {"name": "Traffic", "children": paths + [{"name": "Units", "children": units}]}


def swarm(at):
    return {"name": "Flies", "position": at,
            "components": [{"type": "Flys_Ctrl", "fields": {"fly_prefab": {"prefab": "prefabs/city/Fly"}}}]}


def fly():
    return {"name": "Fly", "components": [{"type": "Fly_Ctrl"}], "children": [
        part("Body", "Sphere", "city/Traffic_FlyBody", [0.0, 0.0, 0.0], [3.2, 2.2, 1.0]),
        part("Wing_L", "Sphere", "city/Traffic_FlyWing", [-2.4, 1.4, 0.0], [2.8, 1.6, 0.6]),
        part("Wing_R", "Sphere", "city/Traffic_FlyWing", [2.4, 1.4, 0.0], [2.8, 1.6, 0.6]),
    ]}


def add_swarms(items, base):
    """Swarms over the fountain and the three trees nearest the centre (above their crowns)."""
    for entry in items:
        if entry["name"] == "Fountain":
            entry["children"].append(swarm([0.0, 0.9, 0.0]))
    trees = sorted((e for e in items if e["name"].startswith("Tree_")),
                   key=lambda e: math.hypot(e["position"][0], e["position"][2]))
    for entry in trees[:3]:
        crown_top = entry["children"][1]["position"][1] + entry["children"][1]["scale"][1]
        entry["children"].append(swarm([0.0, round(crown_top, 4), 0.0]))


# ---- The city prefab ----

def component(kind, fields=None):
    entry = {"type": kind}
    if fields:
        entry["fields"] = fields
    return entry


def scene_table():
    rows = []
    for k, (_, _, blend, camera, light, successes) in enumerate(LEVELS):
        rows.append({"scene": {"prefab": f"prefabs/city/Level_{k}"}, "_skyBoxBlend": blend, "cameraColor": camera,
                     "lightIntensity": light, "nextCityNeedSuccessCount": successes, "height": PLATE_STEP * k})
    return rows


def city():
    manager = component("CityMode_Manager", {
        "main_Camara": "City_Rig/City_Camera",
        "initPos": INIT_POS,
        "cityCase": "City_Root/City_Case",
        "center": "City_Root/Center",
        "edge": "City_Root/Edge",
        "ySpeed": 1.0,
        "showItemAnime": {"keys": SHOW_CURVE},
        "hideItemAnime": {"keys": HIDE_CURVE},
        "scenes": scene_table(),
    })
    rig = component("CityCamera_Ctrl", {"mainCamera": "City_Rig/City_Camera", "initRotateX": INIT_ROTATE_X,
                                        "minDistance": FARTHEST, "maxDistance": NEAREST})
    camera = component("Camera", {"fieldOfView": 50.0, "nearClipPlane": 2.0, "farClipPlane": 250.0,
                                  "clearFlags": 1, "backgroundColor": LEVELS[0][3]})
    return {"name": "City", "position": CITY_POSITION, "children": [
        {"name": "PathFinding", "components": [component("PathFinding_Manager")]},
        {"name": "City_Root", "components": [manager], "children": [
            {"name": "City_Case"},
            {"name": "Center"},
            {"name": "Edge", "position": [WAVE_RADIUS, 0.0, 0.0]},
        ]},
        {"name": "City_Rig", "position": [0.0, RIG_HEIGHT, 0.0], "rotation": [RIG_TILT, 0.0, 0.0],
         "components": [rig], "children": [
             {"name": "City_Camera", "active": False, "position": [0.0, 0.0, NEAREST], "components": [camera]},
         ]},
    ]}


def build():
    files = {
        "meshes/city/Roof.obj": roof_mesh(),
        "meshes/city/Spire.obj": spire_mesh(),
        "prefabs/city/City.json": dump(city()),
        "prefabs/city/Fly.json": dump(fly()),
    }
    for name, colour in TRAFFIC_COLOURS.items():
        files[f"materials/city/Traffic_{name}.json"] = dump({"shader": "Standard", "color": colour})
    for k in range(len(LEVELS)):
        model, materials = level(k)
        files[f"prefabs/city/Level_{k}.json"] = dump(model)
        for name, colour in materials.items():
            files[f"materials/city/L{k}_{name}.json"] = dump({"shader": "Standard", "color": colour})
    return {name: text.encode() for name, text in files.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=ROOT / "assets")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    files = build()
    problems = write_or_check(files, args.out, args.check, "tools/make_city.py", OWNED_FOLDERS, BUDGET_BYTES,
                              "city assets")
    if problems:
        print("\n".join(problems))
        return 1
    if not args.check:
        print(f"{len(files)} files, {sum(len(d) for d in files.values())} bytes under {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
