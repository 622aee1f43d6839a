#!/usr/bin/env python3
"""Build the plate, platform and box-step assets and the catalogue data the shop reads.

For every plate kind of assets/PlateCatalogue.json the tool makes the template the modes stack on platforms:
- a `BrokenFrahemnt` kind (Tile, Wood, Brick, Stone, Meteor) is a slab cut into horizontal layers, one per visual
  state, top layer first; each layer is split into convex pieces (curved shards, splinters along the grain,
  chunky quarters, rubble, cinders) that fly off when its state breaks. Every piece is a mesh file of its own,
  centred on the piece.
- a `ChangeObject` kind (Glass, Marble, Ice, Crystal, Steel) holds one whole object per state: intact, then more
  and more cracked, split or torn. Each state object is a mesh file, with its crack lines, veins, frame or rivets
  as a child in an accent material.

It also writes the four platforms (Pedestal, RingStand, EdgeRack, DragBlock, each with the children
"Top_Point", "Bottom_Point" and "Things_Case"), the wooden crate "Box" of the box steps, the break effects the
plates name, the materials, the shop's catalogue entries (assets/catalogue/) and the named table of the "Prefab"
objects (assets/tables/prefabs.json). Knock and break sounds come from the sound tool's voice table
(assets/sounds/voices.json), so run tools/make_sounds.py first when sounds change.

Layout of a plate template (units are metres; y up, x along the plate, the camera looks along +z):
    <Kind>            Plate_Ctrl, and a trigger BoxCollider over the whole plate (the carousel's chop finds it)
      Bottom          (0, 0, 0), the point the plate rests on
      Place           (0, H, 0), where the next plate's Bottom goes
      Left            (-W/2, H/2, 0), only for kinds that stand on edge
      Top_0 .. Top_n  the top of the plate while that state is current
      State_0 ..      the state containers: pieces P00, P01, ... or one whole object with its accent child
      Seams           decorations of a kind (its syncItems), where it has any

The output is deterministic (a small generator seeded with a checksum of each kind's name, numbers rounded to
four decimals), so running the tool again gives the same bytes. The game never runs this tool; its output is
committed.

Usage: tools/make_plates.py [--out DIR] [--check]
    --out DIR   write under DIR instead of assets/
    --check     write nothing; exit 1 if the committed files differ from what the tool makes
"""

import argparse
import json
import math
import sys
import zlib
from pathlib import Path


sys.path.insert(0, str(Path(__file__).resolve().parent))
from asset_output import write_or_check  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
# Everything this tool writes must stay small enough to ship with the game.
BUDGET_BYTES = 3_000_000
# Folders whose every file this tool makes; files it no longer makes are removed from them.
OWNED_FOLDERS = ["meshes/plates", "prefabs/plates", "prefabs/platforms"]

# ---- Numbers and a deterministic generator ----------------------------------------------------------------


def num(value):
    """Rounded to four decimals, without a negative zero."""
    return round(value, 4) + 0.0


def fmt(value):
    text = f"{num(value):.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class Rng:
    """A 64-bit linear congruential generator; Python's own generator is not promised to stay the same."""

    def __init__(self, name):
        self.state = zlib.crc32(name.encode()) * 6364136223846793005 + 1442695040888963407

    def value(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return (self.state >> 11) / float(1 << 53)

    def uniform(self, low, high):
        return low + (high - low) * self.value()


# ---- Vector helpers ---------------------------------------------------------------------------------------


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def newell(points):
    """The normal of a polygon, pointing where cross(b - a, c - a) points for its corners in order."""
    nx = ny = nz = 0.0
    for i, p in enumerate(points):
        q = points[(i + 1) % len(points)]
        nx += (p[1] - q[1]) * (p[2] + q[2])
        ny += (p[2] - q[2]) * (p[0] + q[0])
        nz += (p[0] - q[0]) * (p[1] + q[1])
    length = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
    return (nx / length, ny / length, nz / length)


def rotate(point, axis, degrees, pivot=(0.0, 0.0, 0.0)):
    x, y, z = sub(point, pivot)
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    if axis == "x":
        x, y, z = x, y * c - z * s, y * s + z * c
    elif axis == "y":
        x, y, z = x * c + z * s, y, -x * s + z * c
    else:
        x, y, z = x * c - y * s, x * s + y * c, z
    return add((x, y, z), pivot)


# ---- Solids -----------------------------------------------------------------------------------------------


class Solid:
    """Faces of one mesh. Every face is turned so that its corners wind as the engine's front faces do: the
    cross product of (b - a) and (c - a) points out of the solid."""

    def __init__(self):
        self.faces = []

    def face(self, points, outward):
        if dot(newell(points), outward) < 0:
            points = list(reversed(points))
        self.faces.append(list(points))

    def extend(self, other):
        self.faces.extend(other.faces)
        return self

    def transformed(self, function):
        out = Solid()
        out.faces = [[function(p) for p in f] for f in self.faces]
        return out

    def rotated(self, axis, degrees, pivot=(0.0, 0.0, 0.0)):
        return self.transformed(lambda p: rotate(p, axis, degrees, pivot))

    def moved(self, offset):
        return self.transformed(lambda p: add(p, offset))

    def centre(self):
        points = [p for f in self.faces for p in f]
        low = [min(p[i] for p in points) for i in range(3)]
        high = [max(p[i] for p in points) for i in range(3)]
        return tuple((low[i] + high[i]) / 2 for i in range(3))

    def obj(self, title):
        """Wavefront OBJ text: shared corner positions, one normal per face."""
        positions, index = [], {}
        lines = [f"# {title}, made by tools/make_plates.py"]
        faces = []
        for f in self.faces:
            corners = []
            for p in f:
                key = tuple(fmt(c) for c in p)
                if key not in index:
                    index[key] = len(positions) + 1
                    positions.append(key)
                corners.append(index[key])
            faces.append((corners, newell(f)))
        lines += ["v " + " ".join(p) for p in positions]
        lines += ["vn " + " ".join(fmt(c) for c in n) for _, n in faces]
        for number, (corners, _) in enumerate(faces, start=1):
            lines.append("f " + " ".join(f"{c}//{number}" for c in corners))
        return "\n".join(lines) + "\n"


def polygon_centre(poly):
    return (sum(p[0] for p in poly) / len(poly), sum(p[1] for p in poly) / len(poly))


def subdivided(poly, longest):
    """The polygon with extra corners on its edges, none longer than `longest`."""
    out = []
    for i, (ax, az) in enumerate(poly):
        bx, bz = poly[(i + 1) % len(poly)]
        steps = max(1, math.ceil(math.hypot(bx - ax, bz - az) / longest))
        out += [(ax + (bx - ax) * k / steps, az + (bz - az) * k / steps) for k in range(steps)]
    return out


def prism(poly, bottom, top, curved=False):
    """A convex polygon of (x, z) corners between the heights bottom(x, z) and top(x, z). A curved prism gets
    short edges and top and bottom faces fanned from the middle, so that they follow the curve closely."""
    solid = Solid()
    cx, cz = polygon_centre(poly)
    if curved:
        poly = subdivided(poly, 0.04)
        for height, outward in ((top, (0, 1, 0)), (bottom, (0, -1, 0))):
            middle = (cx, height(cx, cz), cz)
            for i, (ax, az) in enumerate(poly):
                bx, bz = poly[(i + 1) % len(poly)]
                solid.face([middle, (ax, height(ax, az), az), (bx, height(bx, bz), bz)], outward)
    else:
        solid.face([(x, top(x, z), z) for x, z in poly], (0, 1, 0))
        solid.face([(x, bottom(x, z), z) for x, z in poly], (0, -1, 0))
    for i, (ax, az) in enumerate(poly):
        bx, bz = poly[(i + 1) % len(poly)]
        outward = ((ax + bx) / 2 - cx, 0, (az + bz) / 2 - cz)
        solid.face([(ax, bottom(ax, az), az), (bx, bottom(bx, bz), bz), (bx, top(bx, bz), bz),
                    (ax, top(ax, az), az)], outward)
    return solid


def flat(height):
    return lambda x, z: height


def box(centre, size, yaw=0.0):
    """An axis-aligned box turned by `yaw` degrees about the vertical axis through its centre."""
    cx, cy, cz = centre
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    corners = [(-hx, -hz), (hx, -hz), (hx, hz), (-hx, hz)]
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    poly = [(cx + x * c + z * s, cz - x * s + z * c) for x, z in corners]
    return prism(poly, flat(cy - hy), flat(cy + hy))


def rectangle(width, depth):
    return [(-width / 2, -depth / 2), (width / 2, -depth / 2), (width / 2, depth / 2), (-width / 2, depth / 2)]


def area(poly):
    return abs(sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(poly, poly[1:] + poly[:1]))) / 2


def clip(poly, point, normal):
    """The part of a convex polygon on the side of the line through `point` that `normal` points away from."""
    out = []
    for i, a in enumerate(poly):
        b = poly[(i + 1) % len(poly)]
        da = (a[0] - point[0]) * normal[0] + (a[1] - point[1]) * normal[1]
        db = (b[0] - point[0]) * normal[0] + (b[1] - point[1]) * normal[1]
        if da <= 0:
            out.append(a)
        if (da < 0) != (db < 0) and da != db:
            t = da / (da - db)
            out.append((a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
    return out


def tidy(poly):
    """Drops corners that lie on top of their neighbour or on the straight line through their neighbours, which
    would make faces of no area once the corners are rounded."""
    points = [(round(x, 4), round(z, 4)) for x, z in poly]
    changed = True
    while changed and len(points) > 3:
        changed = False
        for i, b in enumerate(points):
            a, c = points[i - 1], points[(i + 1) % len(points)]
            turn = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
            if math.hypot(b[0] - a[0], b[1] - a[1]) < 1e-3 or abs(turn) < 1e-6:
                del points[i]
                changed = True
                break
    return points


def split(poly, count, rng, angles):
    """Cuts a convex polygon into `count` convex pieces: the largest piece is cut again and again through a
    point near its middle, at an angle drawn from one of the (centre, spread) pairs of `angles` (degrees from
    the x axis). Pieces are returned ordered along x, then z."""
    pieces = [poly]
    while len(pieces) < count:
        pieces.sort(key=area)
        target = pieces.pop()
        cx, cz = polygon_centre(target)
        xs = [p[0] for p in target]
        zs = [p[1] for p in target]
        point = (cx + rng.uniform(-0.2, 0.2) * (max(xs) - min(xs)), cz + rng.uniform(-0.2, 0.2) * (max(zs) - min(zs)))
        centre, spread = angles[int(rng.value() * len(angles)) % len(angles)]
        angle = math.radians(centre + rng.uniform(-spread, spread))
        normal = (-math.sin(angle), math.cos(angle))
        one = tidy(clip(target, point, normal))
        two = tidy(clip(target, point, (-normal[0], -normal[1])))
        if area(one) < 1e-5 or area(two) < 1e-5:
            pieces.append(target)
            continue
        pieces += [one, two]
    return sorted(pieces, key=lambda p: (round(polygon_centre(p)[0], 3), round(polygon_centre(p)[1], 3)))


# ---- Scene-file helpers -----------------------------------------------------------------------------------


def vec(values):
    return [num(v) for v in values]


def node(name, position=(0, 0, 0), children=None, components=None, **keys):
    entry = {"name": name}
    if any(abs(v) > 1e-9 for v in position):
        entry["position"] = vec(position)
    entry.update(keys)
    if components:
        entry["components"] = components
    if children:
        entry["children"] = children
    return entry


def renderer(mesh, material):
    return {"type": "MeshRenderer", "fields": {"mesh": mesh, "material": material}}


def cube(name, centre, size, material, collider=False, yaw=0.0):
    components = [renderer("Cube", material)]
    if collider:
        components.append({"type": "BoxCollider"})
    keys = {"scale": vec(size)}
    if yaw:
        keys["rotation"] = vec((0, yaw, 0))
    return node(name, centre, components=components, **keys)


def dump(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


# ---- Materials --------------------------------------------------------------------------------------------

MATERIALS = {
    "Plate_Tile": "#C8643C",
    "Plate_Tile_Glaze": "#E07B4F",
    "Plate_Wood": "#E2C28A",
    "Plate_Wood_Grain": "#C9A46A",
    "Plate_Brick": "#A63A2B",
    "Plate_Brick_Dust": "#C45A45",
    "Plate_Stone": "#8A8D91",
    "Plate_Stone_Dark": "#6E7276",
    "Plate_Meteor": "#3A2E2A",
    "Plate_Meteor_Glow": "#FF7A1A",
    "Plate_Glass": "#BFE6F273",
    "Plate_Glass_Frame": "#5F6B7A",
    "Plate_Glass_Crack": "#FFFFFFE6",
    "Plate_Marble": "#F2EFEA",
    "Plate_Marble_Vein": "#A8A4A0",
    "Plate_Marble_Crack": "#5E5A55",
    "Plate_Ice": "#8FD3F4B3",
    "Plate_Ice_Frost": "#EEF9FF",
    "Plate_Crystal": "#A66CFFCC",
    "Plate_Crystal_Line": "#EBDDFF",
    "Plate_Crystal_Dim": "#5B3A8CCC",
    "Plate_Steel": "#7D8894",
    "Plate_Steel_Rivet": "#C3CBD3",
    "Box_Crate": "#B07A42",
    "Box_Crate_Dark": "#8C5E30",
    "Platform_Pedestal": "#9E9E98",
    "Platform_Ring": "#3F5E8C",
    "Platform_Ring_Cap": "#D9B44A",
    "Platform_Rack": "#5A4632",
    "Platform_Drag": "#4A4F57",
    "Platform_BadBox": "#E53935",
    "Effect_Particle": "#FFFFFF",
}


def material_files():
    return {f"materials/{name}.json": dump({"shader": "Standard", "color": colour})
            for name, colour in MATERIALS.items()}


# ---- Plate kinds ------------------------------------------------------------------------------------------

# Cut directions in degrees from the x axis, as (centre, spread) pairs.
SHARDS = [(0, 90)]
SPLINTERS = [(0, 6), (0, 6), (0, 6), (90, 25)]
CHUNKS = [(0, 15), (90, 15)]
RUBBLE = [(30, 60), (120, 60)]

# Width along x, depth along z, thickness, pieces per state (top layer first), cut style, materials of the
# pieces (alternating), arch of a curved tile, pitting of the top faces.
BROKEN_KINDS = {
    "Tile": dict(size=(0.8, 0.34, 0.05), pieces=[12, 25], cuts=SHARDS, materials=["Plate_Tile", "Plate_Tile_Glaze"],
                 arch=0.012, pits=0.0),
    "Wood": dict(size=(0.9, 0.3, 0.06), pieces=[6, 6, 7], cuts=SPLINTERS, materials=["Plate_Wood", "Plate_Wood_Grain"],
                 arch=0.0, pits=0.0),
    "Brick": dict(size=(0.6, 0.3, 0.14), pieces=[4, 5, 6], cuts=CHUNKS, materials=["Plate_Brick", "Plate_Brick_Dust"],
                  arch=0.0, pits=0.004),
    "Stone": dict(size=(0.8, 0.4, 0.12), pieces=[6, 6, 7, 8], cuts=RUBBLE,
                  materials=["Plate_Stone", "Plate_Stone_Dark"], arch=0.0, pits=0.005),
    "Meteor": dict(size=(0.8, 0.4, 0.14), pieces=[8, 8, 9, 10], cuts=RUBBLE, materials=["Plate_Meteor"],
                   arch=0.0, pits=0.008),
}

# Kinds dressed for the Galaxy scene end with a cooler burst.
GALAXY_FINISH = {"Ice", "Crystal", "Steel", "Meteor"}
TINY_EFFECT = "Hit_Puff"


def effect_names(kind):
    return f"{kind}_Broken", TINY_EFFECT, "Finish_Stardust" if kind in GALAXY_FINISH else "Finish_Burst"


def plate_fields(kind, entry, voices, states, syncItems, main_material, has_left, height):
    broken, tiny, finish = effect_names(kind)
    fields = {
        "plateType": 0 if entry["plateType"] == "BrokenFrahemnt" else 1,
        "type": kind,
        "fullHp": 10,
        "hp": 10,
        "syncItems": syncItems,
        "mainMaterial": main_material,
        "bottom": "Bottom",
        "place": "Place",
        "fragmentParents": states,
        "brokenCameraDistance": num(2.4 + 4 * height),
        "brokenSize": 10,
        "brokenName": broken,
        "tinyBrokenSize": 1,
        "tinyBrokenName": tiny,
        "finishBrokenSize": 10,
        "finishBrokenName": finish,
        "knockVoiceDatas": voices["knockVoiceDatas"],
        "brokenVoiceDatas": voices["brokenVoiceDatas"],
    }
    if has_left:
        fields["left"] = "Left"
    return fields


def reference_points(width, height, states_tops, has_left):
    points = [node("Bottom"), node("Place", (0, height, 0))]
    if has_left:
        points.append(node("Left", (-width / 2, height / 2, 0)))
    points += [node(f"Top_{i}", (0, top, 0)) for i, top in enumerate(states_tops)]
    return points


def plate_root(kind, fields, width, depth, height, children):
    components = [
        {"type": "Plate_Ctrl", "fields": fields},
        {"type": "BoxCollider", "fields": {"isTrigger": True, "center": vec((0, height / 2, 0)),
                                           "size": vec((width, height, depth))}},
    ]
    return node(kind, layer="Plate", components=components, children=children)


def nudge_lists(names_and_centres):
    """Tiny hits push the two pieces nearest the middle down and the outermost piece on each side outwards."""
    by_middle = sorted(names_and_centres, key=lambda item: (abs(item[1][0]) + abs(item[1][1]), item[0]))
    by_x = sorted(names_and_centres, key=lambda item: (item[1][0], item[0]))
    return ([n for n, _ in by_middle[:2]], [by_x[-1][0]], [by_x[0][0]])


def broken_kind(kind, entry, voices):
    spec = BROKEN_KINDS[kind]
    width, depth, height = spec["size"]
    count = len(spec["pieces"])
    if count != entry["states"]:
        raise SystemExit(f"{kind}: {count} layers of pieces, but the catalogue gives {entry['states']} states")
    rng = Rng(kind)
    layer = height / count
    files, children, states = {}, [], []
    # A curved tile is highest along its middle, where the strikes land.
    tops = [height - i * layer + spec["arch"] for i in range(count)]

    def curve(x, z):
        return spec["arch"] * (1 - (2 * z / depth) ** 2)

    for state, pieces in enumerate(spec["pieces"]):
        y_top = height - state * layer
        y_bottom = y_top - layer
        polygons = split(rectangle(width, depth), pieces, rng, spec["cuts"])
        container, placed = [], []
        for p, poly in enumerate(polygons):
            sink = rng.uniform(0, spec["pits"]) if state == 0 else 0.0
            solid = prism(poly, lambda x, z, b=y_bottom: b + curve(x, z),
                          lambda x, z, t=y_top, s=sink: t - s + curve(x, z), curved=spec["arch"] > 0)
            centre = solid.centre()
            name = f"P{p:02d}"
            mesh = f"meshes/plates/{kind}/s{state}_{name}"
            files[mesh + ".obj"] = solid.moved(tuple(-c for c in centre)).obj(f"{kind} state {state} piece {p}")
            material = spec["materials"][p % len(spec["materials"])]
            container.append(node(name, centre, layer="Fragment", components=[renderer(mesh, material)]))
            placed.append((f"State_{state}/{name}", (centre[0], centre[2])))
        down, right, left = nudge_lists(placed)
        children.append(node(f"State_{state}", children=container))
        states.append({"parent": f"State_{state}", "topPoint": f"Top_{state}", "downFlagments": down,
                       "rightFlagments": right, "leftFlagments": left})

    sync = []
    if kind == "Meteor":
        # Glowing seams across the front and back of the bottom layer, which stands until the final break.
        seams = []
        for side, z in (("Front", -depth / 2 - 0.002), ("Back", depth / 2 + 0.002)):
            for i, x in enumerate((-0.26, 0.02, 0.24)):
                seams.append(cube(f"{side}_{i}", (x, layer * 0.5, z), (0.1 + 0.04 * i, 0.008, 0.004),
                                  "Plate_Meteor_Glow", yaw=0))
        children.append(node("Seams", children=seams))
        sync.append("Seams")

    has_left = entry["onEdge"]
    fields = plate_fields(kind, entry, voices, states, sync, spec["materials"][0], has_left, height)
    prefab = plate_root(kind, fields, width, depth, height + spec["arch"],
                        reference_points(width, height, tops, has_left) + children)
    return prefab, files


# ---- ChangeObject kinds: one whole object per state -------------------------------------------------------


def thin_bar(a, b, y, width=0.006, thickness=0.003):
    """A thin bar lying on the height `y` from the (x, z) point a to b: a crack line or a vein."""
    length = math.hypot(b[0] - a[0], b[1] - a[1])
    yaw = -math.degrees(math.atan2(b[1] - a[1], b[0] - a[0]))
    return box(((a[0] + b[0]) / 2, y + thickness / 2, (a[1] + b[1]) / 2), (length, thickness, width), yaw)


def polyline(points, y, width=0.006):
    solid = Solid()
    for a, b in zip(points, points[1:]):
        solid.extend(thin_bar(a, b, y, width))
    return solid


def star_cracks(rng, centre, y, rays, reach, limit):
    """Cracks running out from an impact point, each bending once, kept inside the half sizes `limit`."""
    solid = Solid()
    for i in range(rays):
        angle = 2 * math.pi * (i + rng.uniform(-0.3, 0.3)) / rays
        length = rng.uniform(*reach)
        bend = angle + rng.uniform(-0.4, 0.4)
        mid = (centre[0] + math.cos(angle) * length * 0.5, centre[1] + math.sin(angle) * length * 0.5)
        end = (mid[0] + math.cos(bend) * length * 0.5, mid[1] + math.sin(bend) * length * 0.5)
        end = (max(-limit[0], min(limit[0], end[0])), max(-limit[1], min(limit[1], end[1])))
        solid.extend(polyline([centre, mid, end], y))
    return solid


def scatter(polygons, rng, spread, tilt):
    """Separates the pieces of a split slab a little from its middle and tips each one slightly."""
    out = []
    for poly in polygons:
        cx, cz = polygon_centre(poly)
        length = math.hypot(cx, cz) or 1.0
        offset = (cx / length * spread, cz / length * spread)
        out.append(([(x + offset[0], z + offset[1]) for x, z in poly], rng.uniform(-tilt, tilt)))
    return out


def slab_pieces(pieces, height, bottom=0.0):
    solid = Solid()
    for poly, tip in pieces:
        part = prism(poly, flat(bottom), flat(height))
        cx, cz = polygon_centre(poly)
        solid.extend(part.rotated("z", tip, (cx, 0, cz)).rotated("x", tip * 0.5, (cx, 0, cz)))
    return solid


def glass_states(rng, width, depth, height):
    rim = 0.03
    inner = (width / 2 - rim, depth / 2 - rim)
    frame = Solid()
    frame.extend(box((0, height / 2 + 0.003, -depth / 2 + rim / 2), (width, height + 0.006, rim)))
    frame.extend(box((0, height / 2 + 0.003, depth / 2 - rim / 2), (width, height + 0.006, rim)))
    frame.extend(box((-width / 2 + rim / 2, height / 2 + 0.003, 0), (rim, height + 0.006, depth - 2 * rim)))
    frame.extend(box((width / 2 - rim / 2, height / 2 + 0.003, 0), (rim, height + 0.006, depth - 2 * rim)))
    pane = prism(rectangle(2 * inner[0], 2 * inner[1]), flat(0.008), flat(height - 0.008))
    cracks = star_cracks(rng, (0.03, -0.02), height - 0.008, 8, (0.12, 0.3), inner)
    ix, iz = inner
    shards = Solid()
    for corner_x, corner_z in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
        a = (corner_x * ix, corner_z * iz)
        b = (corner_x * (ix - rng.uniform(0.08, 0.16)), corner_z * iz)
        c = (corner_x * ix, corner_z * (iz - rng.uniform(0.05, 0.09)))
        shards.extend(prism([a, b, c], flat(0.008), flat(height - 0.008)))
    for edge_x in (-0.12, 0.1):
        a, b = (edge_x - 0.05, -iz), (edge_x + 0.05, -iz)
        shards.extend(prism([a, b, (edge_x + rng.uniform(-0.02, 0.02), -iz + 0.05)], flat(0.008), flat(height - 0.008)))
    return [
        [(pane, "Plate_Glass"), (frame, "Plate_Glass_Frame")],
        [(pane, "Plate_Glass"), (frame, "Plate_Glass_Frame"), (cracks, "Plate_Glass_Crack")],
        [(frame, "Plate_Glass_Frame"), (shards, "Plate_Glass")],
    ]


def marble_states(rng, width, depth, height):
    slab = prism(rectangle(width, depth), flat(0), flat(height))
    veins = Solid()
    for start_z in (-0.12, 0.02, 0.13):
        points, z = [], start_z
        for i in range(6):
            points.append((-width / 2 + 0.02 + i * (width - 0.04) / 5, z))
            z = max(-depth / 2 + 0.02, min(depth / 2 - 0.02, z + rng.uniform(-0.05, 0.05)))
        veins.extend(polyline(points, height, 0.005))
    crack = polyline([(0.02, -depth / 2 + 0.01), (-0.03, -0.08), (0.04, 0.03), (-0.01, depth / 2 - 0.01)],
                     height, 0.007)
    cut = (0.02, 0.0)
    left_half = clip(rectangle(width, depth), cut, (math.cos(math.radians(8)), math.sin(math.radians(8))))
    right_half = clip(rectangle(width, depth), cut, (-math.cos(math.radians(8)), -math.sin(math.radians(8))))
    split_apart = prism([(x - 0.006, z) for x, z in left_half], flat(0), flat(height)).extend(
        prism([(x + 0.006, z) for x, z in right_half], flat(0), flat(height)))
    # The halves fall into a V: each tips about its outer bottom edge.
    halves = prism([(x - 0.05, z) for x, z in left_half], flat(0), flat(height)).rotated(
        "z", -12, (-width / 2 - 0.05, 0, 0)).extend(
        prism([(x + 0.05, z) for x, z in right_half], flat(0), flat(height)).rotated("z", 12, (width / 2 + 0.05, 0, 0)))
    return [
        [(slab, "Plate_Marble"), (veins, "Plate_Marble_Vein")],
        [(slab, "Plate_Marble"), (veins, "Plate_Marble_Vein"), (crack, "Plate_Marble_Crack")],
        [(split_apart, "Plate_Marble")],
        [(halves, "Plate_Marble")],
    ]


def ice_states(rng, width, depth, height):
    slab = prism(rectangle(width, depth), flat(0), flat(height))
    frost = star_cracks(rng, (-0.08, 0.03), height, 7, (0.15, 0.34), (width / 2 - 0.01, depth / 2 - 0.01))
    frost.extend(star_cracks(rng, (0.22, -0.05), height, 4, (0.06, 0.14), (width / 2 - 0.01, depth / 2 - 0.01)))
    blocks = split(rectangle(width, depth), 4, rng, [(90, 12)])
    return [
        [(slab, "Plate_Ice")],
        [(slab, "Plate_Ice"), (frost, "Plate_Ice_Frost")],
        [(slab_pieces(scatter(blocks, rng, 0.012, 3), height), "Plate_Ice")],
    ]


def crystal_states(rng, width, depth, height):
    bevel = 0.06
    hx, hz = width / 2, depth / 2
    outline = [(-hx + bevel, -hz), (hx - bevel, -hz), (hx, -hz + bevel), (hx, hz - bevel), (hx - bevel, hz),
               (-hx + bevel, hz), (-hx, hz - bevel), (-hx, -hz + bevel)]
    sheet = prism(outline, flat(0), flat(height))
    lines = star_cracks(rng, (0.0, 0.0), height, 6, (0.1, 0.26), (hx - 0.02, hz - 0.02))
    shards = split(outline, 6, rng, RUBBLE)
    return [
        [(sheet, "Plate_Crystal")],
        [(sheet, "Plate_Crystal"), (lines, "Plate_Crystal_Line")],
        [(slab_pieces(scatter(shards, rng, 0.018, 5), height * 0.8), "Plate_Crystal_Dim")],
    ]


def grid_plate(width, depth, height, lift, columns=12, rows=6):
    """A plate whose top and bottom follow the height offset lift(x, z): dents and bends."""
    solid = Solid()
    xs = [-width / 2 + width * i / columns for i in range(columns + 1)]
    zs = [-depth / 2 + depth * j / rows for j in range(rows + 1)]
    for i in range(columns):
        for j in range(rows):
            corners = [(xs[i], zs[j]), (xs[i + 1], zs[j]), (xs[i + 1], zs[j + 1]), (xs[i], zs[j + 1])]
            for tri in ((0, 1, 2), (0, 2, 3)):
                points = [corners[k] for k in tri]
                solid.face([(x, height + lift(x, z), z) for x, z in points], (0, 1, 0))
                solid.face([(x, lift(x, z), z) for x, z in points], (0, -1, 0))
    edges = [(xs[i], zs[0], xs[i + 1], zs[0], (0, 0, -1)) for i in range(columns)]
    edges += [(xs[i], zs[-1], xs[i + 1], zs[-1], (0, 0, 1)) for i in range(columns)]
    edges += [(xs[0], zs[j], xs[0], zs[j + 1], (-1, 0, 0)) for j in range(rows)]
    edges += [(xs[-1], zs[j], xs[-1], zs[j + 1], (1, 0, 0)) for j in range(rows)]
    for ax, az, bx, bz, outward in edges:
        solid.face([(ax, lift(ax, az), az), (bx, lift(bx, bz), bz), (bx, height + lift(bx, bz), bz),
                    (ax, height + lift(ax, az), az)], outward)
    return solid


def rivets(width, depth, height, lift):
    solid = Solid()
    for x in (-width / 2 + 0.04, -width / 4, 0.0, width / 4, width / 2 - 0.04):
        for z in (-depth / 2 + 0.035, depth / 2 - 0.035):
            solid.extend(box((x, height + lift(x, z) + 0.005, z), (0.02, 0.01, 0.02)))
    return solid


def steel_states(rng, width, depth, height):
    def level(x, z):
        return 0.0

    def dent(x, z):
        return -0.025 * math.exp(-((x - 0.05) ** 2 + (z + 0.02) ** 2) / 0.012)

    def buckle(x, z):
        return 0.05 * (1 - abs(x) / (width / 2)) + dent(x, z) * 0.6

    plate = grid_plate(width, depth, height, level)
    dented = grid_plate(width, depth, height, dent)
    buckled = grid_plate(width, depth, height, buckle)
    tear = (0.03, 0.0)
    angle = math.radians(-14)
    left_half = clip(rectangle(width, depth), tear, (math.cos(angle), math.sin(angle)))
    right_half = clip(rectangle(width, depth), tear, (-math.cos(angle), -math.sin(angle)))
    torn = prism([(x - 0.03, z) for x, z in left_half], flat(0), flat(height)).rotated(
        "z", -16, (-width / 2 - 0.03, 0, 0)).extend(
        prism([(x + 0.03, z) for x, z in right_half], flat(0), flat(height)).rotated("z", 16, (width / 2 + 0.03, 0, 0)))
    torn_rivets = Solid()
    for sign in (-1, 1):
        studs = Solid()
        for x in (sign * (width / 2 - 0.04), sign * width / 4):
            for z in (-depth / 2 + 0.035, depth / 2 - 0.035):
                studs.extend(box((x + sign * 0.03, height + 0.005, z), (0.02, 0.01, 0.02)))
        torn_rivets.extend(studs.rotated("z", sign * 16, (sign * (width / 2 + 0.03), 0, 0)))
    return [
        [(plate, "Plate_Steel"), (rivets(width, depth, height, level), "Plate_Steel_Rivet")],
        [(dented, "Plate_Steel"), (rivets(width, depth, height, dent), "Plate_Steel_Rivet")],
        [(buckled, "Plate_Steel"), (rivets(width, depth, height, buckle), "Plate_Steel_Rivet")],
        [(torn, "Plate_Steel"), (torn_rivets, "Plate_Steel_Rivet")],
    ]


# Width, depth, thickness and the builder of the state objects.
CHANGE_KINDS = {
    "Glass": ((0.8, 0.3, 0.04), glass_states),
    "Marble": ((0.8, 0.4, 0.1), marble_states),
    "Ice": ((0.8, 0.34, 0.1), ice_states),
    "Crystal": ((0.7, 0.3, 0.06), crystal_states),
    "Steel": ((0.8, 0.36, 0.05), steel_states),
}

ACCENT_NAMES = {"Plate_Glass_Frame": "Frame", "Plate_Glass_Crack": "Cracks", "Plate_Marble_Vein": "Veins",
                "Plate_Marble_Crack": "Cracks", "Plate_Ice_Frost": "Frost", "Plate_Crystal_Line": "Fractures",
                "Plate_Steel_Rivet": "Rivets", "Plate_Glass": "Shards"}


def change_kind(kind, entry, voices):
    (width, depth, height), build = CHANGE_KINDS[kind]
    looks = build(Rng(kind), width, depth, height)
    if len(looks) != entry["states"]:
        raise SystemExit(f"{kind}: {len(looks)} state objects, but the catalogue gives {entry['states']} states")
    files, children, states = {}, [], []
    for state, parts in enumerate(looks):
        (main, main_material), accents = parts[0], parts[1:]
        mesh = f"meshes/plates/{kind}/state_{state}"
        files[mesh + ".obj"] = main.obj(f"{kind} state {state}")
        accent_nodes = []
        for solid, material in accents:
            name = ACCENT_NAMES[material]
            accent_mesh = f"{mesh}_{name.lower()}"
            files[accent_mesh + ".obj"] = solid.obj(f"{kind} state {state} {name.lower()}")
            accent_nodes.append(node(name, components=[renderer(accent_mesh, material)]))
        keys = {} if state == 0 else {"active": False}
        children.append(node(f"State_{state}", components=[renderer(mesh, main_material)], children=accent_nodes,
                             **keys))
        # Whole objects are never nudged: nothing would put them back when the plate is reused.
        states.append({"parent": f"State_{state}", "topPoint": f"Top_{state}"})
    tops = [height] * len(looks)
    has_left = entry["onEdge"]
    fields = plate_fields(kind, entry, voices, states, [], looks[0][0][1], has_left, height)
    prefab = plate_root(kind, fields, width, depth, height, reference_points(width, height, tops, has_left) + children)
    return prefab, files


# ---- The box of the box steps -----------------------------------------------------------------------------


def box_step(voices):
    width, height, depth, board = 0.5, 0.4, 0.5, 0.03
    half = (height - 2 * board) / 2
    planks = []
    for z in (-0.125, 0.125):
        planks.append(("Top", (0, height - board / 2, z), (width, board, 0.24)))
        planks.append(("Floor", (0, board / 2, z), (width, board, 0.24)))
    for y in (board + half / 2, board + half * 1.5):
        planks.append(("Front", (0, y, -depth / 2 + board / 2), (width, half - 0.004, board)))
        planks.append(("Back", (0, y, depth / 2 - board / 2), (width, half - 0.004, board)))
        planks.append(("Left", (-width / 2 + board / 2, y, 0), (board, half - 0.004, depth - 2 * board)))
        planks.append(("Right", (width / 2 - board / 2, y, 0), (board, half - 0.004, depth - 2 * board)))
    pieces, names = [], {}
    for i, (side, centre, size) in enumerate(planks):
        name = f"{side}_{sum(1 for s, _, _ in planks[:i] if s == side)}"
        names.setdefault(side, []).append(f"State_0/{name}")
        material = "Box_Crate" if i % 3 else "Box_Crate_Dark"
        pieces.append(node(name, centre, layer="Fragment", scale=vec(size), components=[renderer("Cube", material)]))
    state = {"parent": "State_0", "topPoint": "Top_0", "downFlagments": names["Top"],
             "rightFlagments": names["Right"], "leftFlagments": names["Left"]}
    fields = {
        "plateType": 0,
        "type": "Box",
        "syncItems": [],
        "mainMaterial": "Box_Crate",
        "bottom": "Bottom",
        "place": "Place",
        "fragmentParents": [state],
        "brokenCameraDistance": 3,
        "brokenSize": 10,
        "brokenName": "Box_Broken",
        "tinyBrokenSize": 1,
        "tinyBrokenName": TINY_EFFECT,
        "finishBrokenSize": 10,
        "finishBrokenName": "",
        "knockVoiceDatas": voices["knockVoiceDatas"],
        "brokenVoiceDatas": voices["brokenVoiceDatas"],
    }
    children = [node("Bottom"), node("Place", (0, height, 0)), node("Top_0", (0, height, 0)),
                node("State_0", children=pieces)]
    return node("Box", layer="Plate", components=[{"type": "Plate_Ctrl", "fields": fields}], children=children)


# ---- Platforms --------------------------------------------------------------------------------------------


def platform(name, top, parts):
    points = [node("Top_Point", top), node("Bottom_Point"), node("Things_Case")]
    return node(name, children=parts + points)


def platforms():
    return {
        # Two blocks under the ends of the plates; stacks stand on their tops.
        "Pedestal": platform("Pedestal", (0, 0.6, 0), [
            cube("Block_L", (-0.3, 0.3, 0), (0.2, 0.6, 0.42), "Platform_Pedestal", collider=True),
            cube("Block_R", (0.3, 0.3, 0), (0.2, 0.6, 0.42), "Platform_Pedestal", collider=True),
        ]),
        # A round stand on the carousel ring.
        "RingStand": platform("RingStand", (0, 0.52, 0), [
            node("Stand", (0, 0.25, 0), scale=vec((0.5, 0.25, 0.5)),
                 components=[renderer("Cylinder", "Platform_Ring"), {"type": "BoxCollider"}]),
            node("Cap", (0, 0.51, 0), scale=vec((0.62, 0.01, 0.62)),
                 components=[renderer("Cylinder", "Platform_Ring_Cap")]),
        ]),
        # Low rails on the ground between which plates stand on edge, side by side from x = 0.64 towards -x.
        "EdgeRack": platform("EdgeRack", (0.42, 0.14, 0), [
            cube("Rail_Front", (0.42, 0.07, -0.2), (0.8, 0.14, 0.04), "Platform_Rack", collider=True),
            cube("Rail_Back", (0.42, 0.07, 0.2), (0.8, 0.14, 0.04), "Platform_Rack", collider=True),
            cube("Post_L", (0.0, 0.1, 0), (0.04, 0.2, 0.44), "Platform_Rack", collider=True),
            cube("Post_R", (0.84, 0.1, 0), (0.04, 0.2, 0.44), "Platform_Rack", collider=True),
        ]),
        # A block with the warning box on its front, which flashes on an overshoot.
        "DragBlock": platform("DragBlock", (0, 0.7, 0), [
            cube("Block", (0, 0.35, 0), (0.7, 0.7, 0.45), "Platform_Drag", collider=True),
            cube("BadBox", (0, 0.35, -0.235), (0.5, 0.3, 0.02), "Platform_BadBox"),
        ]),
    }


# ---- Effects ----------------------------------------------------------------------------------------------

# Break bursts are authored at a tenth of their size: the modes scale them by the plate's brokenSize (10).
BURST_COLOURS = {
    "Tile": ("#C8643C", "#F0A070"), "Wood": ("#E2C28A", "#A87C44"), "Brick": ("#A63A2B", "#D9A08A"),
    "Stone": ("#8A8D91", "#C9CCD0"), "Meteor": ("#FF7A1A", "#3A2E2A"), "Glass": ("#DFF6FF", "#9FD8EA"),
    "Marble": ("#FFFFFF", "#B8B4AE"), "Ice": ("#BFEAFF", "#FFFFFF"), "Crystal": ("#C89BFF", "#F2E6FF"),
    "Steel": ("#FFD27A", "#C3CBD3"), "Box": ("#B07A42", "#E2C28A"),
}


def particle_system(count, lifetime, speed, size, colours, radius, gravity, collide):
    fields = {
        "duration": 1,
        "looping": False,
        "playOnAwake": True,
        "startLifetime": lifetime,
        "startSpeed": speed,
        "startSize": size,
        "startColor": {"min": colours[0], "max": colours[1]},
        "gravityModifier": gravity,
        "maxParticles": count,
        "rateOverTime": 0,
        "bursts": [{"time": 0, "count": count}],
        "shape": {"type": 0, "radius": radius},
        "material": "Effect_Particle",
    }
    if collide:
        fields["collision"] = {"enabled": True, "bounce": 0.3, "dampen": 0.2, "lifetimeLoss": 0.1}
    return {"type": "ParticleSystem", "fields": fields}


def effects():
    files = {}
    for kind, colours in BURST_COLOURS.items():
        name = f"{kind}_Broken"
        files[name] = node(name, components=[particle_system(36, [0.6, 1.2], [0.15, 0.45], [0.004, 0.012], colours,
                                                             0.02, 0.6, True)])
    files[TINY_EFFECT] = node(TINY_EFFECT, components=[
        particle_system(10, [0.25, 0.45], [0.3, 0.8], [0.02, 0.05], ("#FFFFFF", "#D8D2C8"), 0.05, 0.2, False)])
    files["Finish_Burst"] = node("Finish_Burst", components=[
        particle_system(60, [0.5, 1.0], [0.25, 0.6], [0.005, 0.015], ("#FFF3B0", "#FFB347"), 0.03, 0.3, False)],
        children=[node("Dust", components=[
            particle_system(24, [0.8, 1.4], [0.05, 0.15], [0.015, 0.03], ("#D8D2C8", "#A8A29A"), 0.04, 0.05, False)])])
    files["Finish_Stardust"] = node("Finish_Stardust", components=[
        particle_system(60, [0.6, 1.2], [0.2, 0.5], [0.004, 0.012], ("#9FE8FF", "#C89BFF"), 0.03, 0.0, False)],
        children=[node("Glints", components=[
            particle_system(16, [0.8, 1.5], [0.05, 0.12], [0.01, 0.02], ("#FFFFFF", "#E8F7FF"), 0.05, 0.0, False)])])
    return files


def scene_effects():
    """Effects the main scene holds as objects of its own rather than through the prefab table."""
    # The upgrade show's burst is seen from close by at full size, as the new model appears.
    return {"ChangeFigure_Burst": node("ChangeFigure_Burst", components=[
        particle_system(80, [0.5, 0.9], [1.0, 2.2], [0.015, 0.04], ("#FFE066", "#FF9F1C"), 0.2, 0.4, False)],
        children=[node("Glints", components=[
            particle_system(30, [0.7, 1.2], [0.3, 0.8], [0.025, 0.05], ("#FFFFFF", "#FFF3B0"), 0.5, -0.1, False)])])}


# ---- Everything -------------------------------------------------------------------------------------------


def build(assets):
    catalogue = json.loads((assets / "PlateCatalogue.json").read_text())
    voices = json.loads((assets / "sounds" / "voices.json").read_text())["plateVoiceDatas"]
    files = material_files()
    plate_entries = []
    for entry in catalogue["plates"]:
        kind = entry["name"]
        if entry["plateType"] == "BrokenFrahemnt" and kind in BROKEN_KINDS:
            prefab, meshes = broken_kind(kind, entry, voices[kind])
        elif entry["plateType"] == "ChangeObject" and kind in CHANGE_KINDS:
            prefab, meshes = change_kind(kind, entry, voices[kind])
        else:
            raise SystemExit(f"no model for the {entry['plateType']} plate {kind}")
        files.update(meshes)
        files[f"prefabs/plates/{kind}.json"] = dump(prefab)
        plate_entries.append({"name": kind, "goodsObject": {"prefab": f"prefabs/plates/{kind}"},
                              "intValues": {"values": entry["intValues"]}})
    files["prefabs/Box.json"] = dump(box_step(voices["Box"]))

    made = platforms()
    platform_entries = []
    for entry in sorted(catalogue["platforms"], key=lambda e: e["index"]):
        name = entry["name"]
        if name not in made:
            raise SystemExit(f"no model for the platform {name}")
        files[f"prefabs/platforms/{name}.json"] = dump(made[name])
        platform_entries.append({"name": name, "goodsObject": {"prefab": f"prefabs/platforms/{name}"},
                                 "intValues": {"values": []}})

    packs = [{"Name": "Box", "gameObject": {"prefab": "prefabs/Box"}}]
    for name, effect in effects().items():
        files[f"prefabs/effects/{name}.json"] = dump(effect)
        packs.append({"Name": name, "gameObject": {"prefab": f"prefabs/effects/{name}"}})
    for name, effect in scene_effects().items():
        files[f"prefabs/effects/{name}.json"] = dump(effect)

    files["catalogue/plates.json"] = dump({"plateGoodsDatas": {"goodsObjectDatas": plate_entries}})
    files["catalogue/platforms.json"] = dump({"platformGoodsDatas": {"goodsObjectDatas": platform_entries}})
    files["tables/prefabs.json"] = dump(merged_prefab_table(assets, packs))
    return {name: text.encode() for name, text in files.items()}


def merged_prefab_table(assets, packs):
    """The "Prefab" table with this tool's packs replaced and the packs of other tools (the pickups) kept."""
    path = assets / "tables" / "prefabs.json"
    ours = {pack["Name"] for pack in packs}
    kept = []
    if path.is_file():
        for group in json.loads(path.read_text())["objectTeam"]["objectGroups"]:
            if group.get("Name") == "Prefab":
                kept = [p for p in group["objectPacks"] if p.get("Name") not in ours]
    return {"objectTeam": {"objectGroups": [{"Name": "Prefab", "objectPacks": packs + kept}]}}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", type=Path, default=ROOT / "assets")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    files = build(ROOT / "assets")
    total = sum(len(data) for data in files.values())
    problems = write_or_check(files, args.out, args.check, "tools/make_plates.py", OWNED_FOLDERS, BUDGET_BYTES, "plate assets")
    if problems:
        print("\n".join(problems))
        return 1
    meshes = sum(1 for name in files if name.endswith(".obj"))
    print(f"{len(files)} files ({meshes} meshes), {total} bytes under {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
