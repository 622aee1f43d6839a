#!/usr/bin/env python3
"""Build the fighter: its rig, its body, helmet and glove models, and the shop's outfit catalogue.

Every body level is a whole figure built on the rig of docs/assets.md (the bone names and rest positions that
assets/animation/Fighter.json poses), dressed in low-poly parts that hang under the bones they move with. All
parts of one figure share one colour, because the game gives every renderer of a new figure the material of its
skinned mesh renderer (the torso). Higher levels look heavier: a broader build, then a belt, shoulder pads, a
chest plate, knee guards and a headband whose tail trails behind the head (a secondary-motion chain).

Helmets are worn at the figure's "Forehead" and gloves at its "Palm"; both are placed so that they sit around the
head and the hand of the rig. Each outfit model has a colour of its own.

Files written under assets/:
    prefabs/Fighter.json                 the fighter root (Unit_Ctrl, Player_Data) with the level-0 figure
    prefabs/outfit/Figure_<n>.json       body n: figure root with Animator, Anime_Ctrl_0 (and SecondaryMotion)
    prefabs/outfit/Helmet_<n>.json       helmet n
    prefabs/outfit/Glove_<n>.json        glove n
    meshes/fighter/*.obj                 the parts, flat-shaded, centred where the part hangs from its bone
    catalogue/outfit.json                the Shop_Ctrl fields "figures", "helmets" and "gloves" in level order

Layout of a figure (units are metres; it faces +z and strikes with its +x side):
    Figure_<n>        Animator ("animation/Fighter"), [SecondaryMotion], Anime_Ctrl_0
      Hips/...        the bones; "Hand" (with "Palm" below it), "Forehead" and "Foot" occur once each
        .../Palm/Trail  the trail renderer behind the striking hand, authored off
      Mesh_*          a part under the bone it moves with (Mesh_Torso carries the SkinnedMeshRenderer)

The output is deterministic (numbers rounded to four decimals, fixed order), so running the tool again gives the
same bytes. The game never runs this tool; its output is committed.

Usage: tools/make_fighter.py [--out DIR] [--check]
    --out DIR   write under DIR instead of assets/
    --check     write nothing; exit 1 if the committed files differ from what the tool makes
"""

import argparse
import json
import math
import sys
from pathlib import Path


sys.path.insert(0, str(Path(__file__).resolve().parent))
from asset_output import write_or_check  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
# Everything this tool writes must stay small enough to ship with the game.
BUDGET_BYTES = 600_000
# Folders whose every file this tool makes; files it no longer makes are removed from them.
OWNED_FOLDERS = ["meshes/fighter", "prefabs/outfit"]
CONTROLLER = "animation/Fighter"
LEVELS = 8

# ---- Numbers and vectors ----------------------------------------------------------------------------------


def num(value):
    """Rounded to four decimals, without a negative zero."""
    return round(value, 4) + 0.0


def fmt(value):
    text = f"{num(value):.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def vec(*values):
    return [num(v) for v in values]


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def normalised(a):
    length = math.sqrt(dot(a, a)) or 1.0
    return (a[0] / length, a[1] / length, a[2] / length)


def centroid(points):
    n = float(len(points))
    return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n, sum(p[2] for p in points) / n)


# ---- Convex solids ----------------------------------------------------------------------------------------


class Solid:
    """The faces of one convex part. Every face is turned so that its corners wind as the engine's front faces
    do: cross(b - a, c - a) points out of the solid, away from its centre."""

    def __init__(self, faces):
        centre = centroid([p for face in faces for p in face])
        self.faces = []
        for face in faces:
            normal = cross(sub(face[1], face[0]), sub(face[2], face[0]))
            if dot(normal, sub(centroid(face), centre)) < 0:
                face = list(reversed(face))
            self.faces.append(list(face))

    def obj(self):
        """Wavefront text with one normal per face, so the part shades flat."""
        vertices, normals, lines = [], [], []
        index = {}
        for face in self.faces:
            corners = []
            for p in face:
                key = tuple(fmt(c) for c in p)
                if key not in index:
                    index[key] = len(vertices) + 1
                    vertices.append(key)
                corners.append(index[key])
            n = normalised(cross(sub(face[1], face[0]), sub(face[2], face[0])))
            normals.append(tuple(fmt(c) for c in n))
            lines.append("f " + " ".join(f"{c}//{len(normals)}" for c in corners))
        text = [f"v {x} {y} {z}" for x, y, z in vertices]
        text += [f"vn {x} {y} {z}" for x, y, z in normals]
        return "\n".join(text + lines) + "\n"


def frustum(bottom, top, y0, y1, z_shift=0.0):
    """A box whose cross-section goes from `bottom` (width, depth) at y0 to `top` at y1; the top may be moved
    along z by `z_shift`."""
    (bw, bd), (tw, td) = bottom, top
    low = [(-bw / 2, y0, -bd / 2), (bw / 2, y0, -bd / 2), (bw / 2, y0, bd / 2), (-bw / 2, y0, bd / 2)]
    high = [(-tw / 2, y1, -td / 2 + z_shift), (tw / 2, y1, -td / 2 + z_shift), (tw / 2, y1, td / 2 + z_shift),
            (-tw / 2, y1, td / 2 + z_shift)]
    faces = [low, high]
    for i in range(4):
        j = (i + 1) % 4
        faces.append([low[i], low[j], high[j], high[i]])
    return Solid(faces)


def box(size, centre=(0.0, 0.0, 0.0)):
    w, h, d = size
    cx, cy, cz = centre
    solid = frustum((w, d), (w, d), cy - h / 2, cy + h / 2)
    solid.faces = [[(x + cx, y, z + cz) for x, y, z in face] for face in solid.faces]
    return solid


def prism(sides, r0, r1, y0, y1, centre=(0.0, 0.0), phase=0.0):
    """A ring of `sides` going from radius r0 at y0 to r1 at y1 (r1 = 0 makes a pyramid)."""
    cx, cz = centre

    def ring(r, y):
        angles = [phase + 2 * math.pi * k / sides for k in range(sides)]
        return [(cx + r * math.cos(a), y, cz + r * math.sin(a)) for a in angles]

    low, high = ring(r0, y0), ring(r1, y1)
    faces = [low]
    if r1 > 0:
        faces.append(high)
        for i in range(sides):
            j = (i + 1) % sides
            faces.append([low[i], low[j], high[j], high[i]])
    else:
        apex = (cx, y1, cz)
        for i in range(sides):
            faces.append([low[i], low[(i + 1) % sides], apex])
    return Solid(faces)


def ball(radius, rings, sides, centre=(0.0, 0.0, 0.0), lowest=-90.0, squash=1.0):
    """A low-poly sphere (latitude rings from `lowest` degrees up to the pole), closed by a flat cap where it is
    cut. `squash` scales it along y."""
    cx, cy, cz = centre
    pole = (cx, cy + radius * squash, cz)
    lats = [lowest + (90.0 - lowest) * k / rings for k in range(rings)]

    def ring(lat):
        r = radius * math.cos(math.radians(lat))
        y = cy + radius * squash * math.sin(math.radians(lat))
        return [(cx + r * math.cos(2 * math.pi * s / sides), y, cz + r * math.sin(2 * math.pi * s / sides))
                for s in range(sides)]

    rows = [ring(lat) for lat in lats]
    faces = []
    if lowest > -90.0:
        faces.append(rows[0])
    else:
        bottom = (cx, cy - radius * squash, cz)
        rows[0] = [bottom] * sides
    for a, b in zip(rows, rows[1:]):
        for i in range(sides):
            j = (i + 1) % sides
            quad = [a[i], a[j], b[j], b[i]]
            unique = [p for k, p in enumerate(quad) if p not in quad[:k]]
            faces.append(unique)
    last = rows[-1]
    for i in range(sides):
        faces.append([last[i], last[(i + 1) % sides], pole])
    return Solid(faces)


# ---- Parts ------------------------------------------------------------------------------------------------


def meshes():
    """Every part, as (file stem, solid). Limb parts hang down from their bone's origin."""
    return {
        "pelvis": box((0.3, 0.16, 0.19)),
        "abdomen": frustum((0.27, 0.17), (0.29, 0.18), -0.02, 0.2),
        "torso": frustum((0.3, 0.19), (0.4, 0.21), -0.04, 0.2),
        "neck": prism(6, 0.05, 0.045, -0.01, 0.1),
        "head": ball(0.11, 4, 8, centre=(0.0, 0.11, 0.0), squash=1.08),
        "nose": prism(4, 0.018, 0.0, 0.0, 0.035, phase=math.pi / 4),
        "upper_arm": frustum((0.1, 0.1), (0.085, 0.085), 0.02, -0.29),
        "lower_arm": frustum((0.085, 0.085), (0.07, 0.07), 0.0, -0.26),
        "hand": box((0.075, 0.1, 0.075), centre=(0.0, -0.05, 0.01)),
        "upper_leg": frustum((0.14, 0.14), (0.105, 0.105), 0.03, -0.43),
        "lower_leg": frustum((0.105, 0.105), (0.085, 0.085), 0.0, -0.42),
        "foot": frustum((0.1, 0.2), (0.09, 0.1), -0.05, 0.04, z_shift=-0.04),
        "belt": frustum((0.32, 0.21), (0.32, 0.21), -0.025, 0.025),
        "shoulder_pad": ball(0.075, 2, 6, lowest=0.0, squash=0.7),
        "chest_plate": frustum((0.28, 0.05), (0.34, 0.05), -0.01, 0.19),
        "knee_guard": box((0.12, 0.11, 0.05)),
        "band": frustum((0.24, 0.24), (0.24, 0.24), -0.018, 0.018),
        "band_tail": box((0.03, 0.07, 0.012), centre=(0.0, -0.035, 0.0)),
        "helmet_dome": ball(0.128, 3, 10, lowest=-15.0, squash=1.05),
        "helmet_visor": frustum((0.2, 0.03), (0.22, 0.03), -0.02, 0.03),
        "helmet_crest": frustum((0.02, 0.26), (0.02, 0.18), 0.0, 0.07),
        "helmet_horn": prism(5, 0.025, 0.0, 0.0, 0.12),
        "helmet_guard": box((0.03, 0.1, 0.08)),
        "glove_fist": box((0.1, 0.12, 0.1), centre=(0.0, 0.03, -0.01)),
        "glove_knuckles": box((0.105, 0.03, 0.04)),
        "glove_cuff": prism(8, 0.06, 0.056, -0.03, 0.03),
        "glove_spike": prism(4, 0.012, 0.0, 0.0, 0.035),
    }


# ---- Scene records ----------------------------------------------------------------------------------------


def material(name, colour):
    return {"name": name, "color": colour}


def renderer(mesh, mat, kind="MeshRenderer", extra=None):
    fields = {"mesh": f"meshes/fighter/{mesh}", "material": mat}
    fields.update(extra or {})
    return {"type": kind, "fields": fields}


def part(name, mesh, mat, position=(0, 0, 0), scale=(1, 1, 1), rotation=None, kind="MeshRenderer", extra=None):
    node = {"name": name, "position": vec(*position)}
    if rotation:
        node["rotation"] = vec(*rotation)
    if scale != (1, 1, 1):
        node["scale"] = vec(*scale)
    node["components"] = [renderer(mesh, mat, kind, extra)]
    return node


def bone(name, position, children):
    return {"name": name, "position": vec(*position), "children": children}


# Body levels: colour, trail colour, how broad the build is, and the gear from which level on.
BODIES = [
    ("#B9B2A4", "#FFFFFF"),  # trainee in undyed cloth
    ("#3F7CC8", "#BFE0FF"),  # blue
    ("#3E9A58", "#C8FFD2"),  # green
    ("#C8433A", "#FFD0C0"),  # red
    ("#7B4BB8", "#E6D2FF"),  # purple
    ("#2B2B30", "#FF8C3C"),  # black
    ("#D8A630", "#FFF2B0"),  # gold
    ("#E8ECF2", "#9FE8FF"),  # white steel
]
HELMETS = ["#7A6A58", "#4E6C8A", "#3C7D6B", "#A83A32", "#5C4A9A", "#33363D", "#C9992E", "#D8E2EA"]
GLOVES = ["#C9B48F", "#355FA0", "#2F8048", "#B53030", "#6B3FA6", "#202024", "#D2A12A", "#C8D4E0"]


def figure(level):
    """The figure of body `level`, as a prefab record."""
    colour, trail_colour = BODIES[level]
    mat = material(f"Figure_{level}", colour)
    broad = 1.0 + 0.035 * level

    def side(sign):
        arm = "_R" if sign > 0 else "_L"
        hand_name = "Hand" if sign > 0 else "Hand_L"
        hand_children = [part(f"Mesh_Hand{arm}", "hand", mat)]
        if sign > 0:
            trail = {"name": "Trail", "components": [{"type": "TrailRenderer", "enabled": False, "fields": {
                "material": material(f"Trail_{level}", trail_colour), "time": 0.2, "startWidth": 0.12,
                "endWidth": 0.0, "startColor": trail_colour, "endColor": trail_colour + "00",
                "minVertexDistance": 0.02, "emitting": True}}]}
            hand_children.append(bone("Palm", (0, -0.08, 0.02), [trail]))
        upper = [part(f"Mesh_UpperArm{arm}", "upper_arm", mat, scale=(broad, 1, broad)),
                 bone(f"LowerArm{arm}", (0, -0.29, 0), [
                     part(f"Mesh_LowerArm{arm}", "lower_arm", mat, scale=(broad, 1, broad)),
                     bone(hand_name, (0, -0.26, 0), hand_children)])]
        if level >= 3:
            upper.append(part(f"Mesh_ShoulderPad{arm}", "shoulder_pad", mat, position=(0.01 * sign, 0.01, 0),
                              rotation=(0, 0, -20 * sign), scale=(broad, 1, broad)))
        return bone(f"UpperArm{arm}", (0.19 * sign, 0.17, 0), upper)

    def leg(sign):
        end = "_R" if sign > 0 else "_L"
        foot_name = "Foot" if sign > 0 else "Foot_L"
        lower = [part(f"Mesh_LowerLeg{end}", "lower_leg", mat, scale=(broad, 1, broad)),
                 bone(foot_name, (0, -0.42, 0), [part(f"Mesh_Foot{end}", "foot", mat)])]
        if level >= 5:
            lower.append(part(f"Mesh_KneeGuard{end}", "knee_guard", mat, position=(0, -0.02, 0.07)))
        return bone(f"UpperLeg{end}", (0.1 * sign, -0.05, 0), [
            part(f"Mesh_UpperLeg{end}", "upper_leg", mat, scale=(broad, 1, broad)),
            bone(f"LowerLeg{end}", (0, -0.43, 0), lower)])

    head = [part("Mesh_Head", "head", mat), part("Mesh_Nose", "nose", mat, position=(0, 0.1, 0.105),
                                                   rotation=(90, 0, 0)),
            bone("Forehead", (0, 0.12, 0.09), [])]
    motion = []
    if level >= 2:
        # The headband's tail: each link's first child is the next link, its mesh comes second.
        tail = bone("Band_3", (0, -0.06, -0.01), [])
        for k in (2, 1):
            tail = bone(f"Band_{k}", (0, -0.06, -0.01), [tail, part(f"Mesh_Band_{k}", "band_tail", mat)])
        head.append(part("Mesh_Band", "band", mat, position=(0, 0.14, -0.005), scale=(1, 1, 1.02)))
        head.append(bone("Band_0", (0, 0.13, -0.125), [tail, part("Mesh_Band_0", "band_tail", mat)]))
        motion = [{"type": "SecondaryMotion", "fields": {
            "root": "Hips/Spine/Chest/Neck/Head/Band_0", "stiffness": 90, "damping": 9}}]

    chest = [part("Mesh_Torso", "torso", mat, scale=(broad, 1, broad), kind="SkinnedMeshRenderer",
                  extra={"rootBone": "Hips", "bones": ["Hips/Spine/Chest"]}),
             bone("Neck", (0, 0.22, 0), [part("Mesh_Neck", "neck", mat),
                                          bone("Head", (0, 0.08, 0), head)]),
             side(1), side(-1)]
    if level >= 4:
        chest.insert(1, part("Mesh_ChestPlate", "chest_plate", mat, position=(0, 0, 0.1 * broad)))
    hips = [part("Mesh_Pelvis", "pelvis", mat, scale=(broad, 1, broad)),
            bone("Spine", (0, 0.12, 0), [part("Mesh_Abdomen", "abdomen", mat, scale=(broad, 1, broad)),
                                         bone("Chest", (0, 0.18, 0), chest)]),
            leg(1), leg(-1)]
    if level >= 1:
        hips.insert(1, part("Mesh_Belt", "belt", mat, position=(0, 0.06, 0), scale=(broad, 1, broad)))

    components = [{"type": "Animator", "fields": {"controller": CONTROLLER}}]
    components += motion
    components.append({"type": "Anime_Ctrl_0"})
    return {"name": f"Figure_{level}", "components": components,
            "children": [bone("Hips", (0, 0.95, 0), hips)]}


def helmet(level):
    """Helmet `level`. Wearing resets the root to the Forehead's origin, so the parts sit around the rig's head
    as seen from the Forehead."""
    mat = material(f"Helmet_{level}", HELMETS[level])
    centre = (0, -0.01, -0.09)  # the head's centre, from the Forehead
    children = [part("Shell", "helmet_dome", mat, position=centre)]
    if level >= 1:
        children.append(part("Visor", "helmet_visor", mat, position=(0, -0.045, 0.03)))
    if level >= 2:
        for sign in (1, -1):
            children.append(part("Guard_R" if sign > 0 else "Guard_L", "helmet_guard", mat,
                                 position=(0.125 * sign, -0.06, -0.09)))
    if level in (3, 6, 7):
        children.append(part("Crest", "helmet_crest", mat, position=(0, 0.115, -0.1)))
    if level in (4, 5, 7):
        for sign in (1, -1):
            children.append(part("Horn_R" if sign > 0 else "Horn_L", "helmet_horn", mat,
                                 position=(0.1 * sign, 0.06, -0.08), rotation=(0, 0, -35 * sign)))
    return {"name": f"Helmet_{level}", "children": children}


def glove(level):
    """Glove `level`. Wearing resets the root to the Palm's origin at scale 1, so the fist below it carries the
    size and sits around the rig's hand as seen from the Palm."""
    mat = material(f"Glove_{level}", GLOVES[level])
    parts = [part("Cuff", "glove_cuff", mat, position=(0, 0.09, -0.01))]
    if level >= 1:
        parts.append(part("Knuckles", "glove_knuckles", mat, position=(0, -0.02, 0.035)))
    if level >= 4:
        for k, x in enumerate((-0.03, 0.0, 0.03)):
            parts.append(part(f"Spike_{k}", "glove_spike", mat, position=(x, -0.02, 0.055), rotation=(90, 0, 0)))
    size = 1.0 + 0.03 * level
    fist = part("Fist", "glove_fist", mat, scale=(size, size, size))
    fist["children"] = parts
    return {"name": f"Glove_{level}", "children": [fist]}


def fighter():
    """The fighter root: the unit, the tuning holder and the level-0 figure, which the outfit replaces."""
    # A copy of the figure prefab, so that its bone references stay relative to the figure's own file.
    body = {"prefab": "prefabs/outfit/Figure_0", "name": "Figure"}
    return {"name": "Fighter", "components": [
        {"type": "Unit_Ctrl", "fields": {"figure_An": "Figure", "active": True}},
        # The swing eases out: fast from the top, settling into the blow.
        {"type": "Player_Data", "fields": {"player_Ctrl": "", "hitCurve": {"keys": [[0, 0, 0, 2], [1, 1, 0, 0]]}}},
    ], "children": [body]}


# ---- Everything -------------------------------------------------------------------------------------------


def flat(value):
    """Whether a value reads best on one line: scalars, and lists or records of scalars only."""
    def scalar_list(v):
        return isinstance(v, list) and all(not isinstance(x, (dict, list)) for x in v)

    if isinstance(value, dict):
        return all(not isinstance(v, (dict, list)) or scalar_list(v) for v in value.values())
    if isinstance(value, list):
        return all(not isinstance(v, (dict, list)) or scalar_list(v) for v in value)
    return True


def write(value, depth):
    if flat(value):
        return json.dumps(value, ensure_ascii=False, separators=(", ", ": "))
    pad, inner = "  " * depth, "  " * (depth + 1)
    if isinstance(value, dict):
        items = [f"{inner}{json.dumps(k)}: {write(v, depth + 1)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    items = [f"{inner}{write(v, depth + 1)}" for v in value]
    return "[\n" + ",\n".join(items) + "\n" + pad + "]"


def dump(record):
    """JSON with one node, component or catalogue entry per block and short values on one line."""
    return write(record, 0) + "\n"


def build():
    files = {f"meshes/fighter/{stem}.obj": solid.obj() for stem, solid in meshes().items()}
    catalogue = {}
    for kind, make in (("figures", figure), ("helmets", helmet), ("gloves", glove)):
        entries = []
        for level in range(LEVELS):
            record = make(level)
            name = record["name"]
            files[f"prefabs/outfit/{name}.json"] = dump(record)
            entries.append({"name": name, "goodsObject": {"prefab": f"prefabs/outfit/{name}"}})
        catalogue[kind] = entries
    files["prefabs/Fighter.json"] = dump(fighter())
    # Shared by every part in the upgrade show: unlit, so the part reads as a flat shape whatever the light.
    files["materials/Silhouette.json"] = dump({"shader": "Unlit", "color": "#0B0B0F"})
    files["catalogue/outfit.json"] = dump(catalogue)
    return {name: text.encode() for name, text in files.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", type=Path, default=ROOT / "assets")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    files = build()
    total = sum(len(data) for data in files.values())
    problems = write_or_check(files, args.out, args.check, "tools/make_fighter.py", OWNED_FOLDERS, BUDGET_BYTES, "fighter assets")
    if problems:
        print("\n".join(problems))
        return 1
    print(f"{len(files)} files, {total} bytes under {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
