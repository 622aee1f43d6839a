#!/usr/bin/env python3
"""Build the coin and diamond pickups: their meshes, materials, prefabs and their entries in the "Prefab" table.

Coins and diamonds pop out of struck plates, lie on the ground during a level and fly into the interface
counters when it ends. The tool writes:
- meshes/pickups/Coin.obj: a gold disc with bevelled faces, its axis along y. The game turns every coin by
  Euler (90, 0, 0), so it stands on its rim facing the camera and a spin about the world's up axis shows both
  faces in turn.
- meshes/pickups/Diamond.obj: a cut gem (octagonal table, kite-shaped crown facets, pointed pavilion), its table
  toward +z. The game turns every diamond by Euler (-90, 0, 0), so the table faces up and the point down.
- materials/Coin.json, materials/Diamond.json: lit materials with the float "_Threshold" (0 intact, 1 gone) that
  the melt of a lost level raises on a copy, and an "_EdgeColor" for the rim of the holes.
- prefabs/Coin.json, prefabs/Diamond.json: the mesh, a convex collider of the mesh's bounds and a rigid body,
  so that a dropped pickup flies, falls and comes to rest on the ground.
- the "Coin" and "Diamond" packs of group "Prefab" in tables/prefabs.json; the other packs of that file are
  kept as they are.

Faces are flat-shaded (one normal per face, written with the mesh), triangles wind clockwise as seen from
outside, and numbers are rounded to four decimals, so running the tool again gives the same bytes. The game never
runs this tool; its output is committed.

Usage: tools/make_pickups.py [--out DIR] [--check]
    --out DIR   write under DIR instead of assets/
    --check     write nothing; exit 1 if the committed files differ from what the tool makes
"""

import argparse
import json
import math
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

COIN_RADIUS = 0.08
COIN_THICKNESS = 0.022
COIN_SEGMENTS = 24
# The faces are a little smaller than the rim: the bevel between them catches the light.
COIN_FACE_RADIUS = 0.068
COIN_RIM_HALF = 0.006

DIAMOND_RADIUS = 0.085
DIAMOND_TABLE_RADIUS = 0.05
DIAMOND_CROWN = 0.035
DIAMOND_PAVILION = 0.085
DIAMOND_FACETS = 8


def fmt(value):
    text = f"{round(value, 4) + 0.0:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def unit(a):
    length = math.sqrt(dot(a, a))
    return tuple(x / length for x in a)


class FlatMesh:
    """Triangles with one normal each. A triangle is turned so that it faces away from the shape's centre."""

    def __init__(self, centre=(0.0, 0.0, 0.0)):
        self.centre = centre
        self.faces = []

    def triangle(self, a, b, c):
        normal = cross(sub(b, a), sub(c, a))
        middle = tuple((x + y + z) / 3 for x, y, z in zip(a, b, c))
        if dot(normal, sub(middle, self.centre)) < 0:
            b, c = c, b
            normal = tuple(-x for x in normal)
        self.faces.append(((a, b, c), unit(normal)))

    def quad(self, a, b, c, d):
        self.triangle(a, b, c)
        self.triangle(a, c, d)

    def fan(self, ring, middle):
        for i in range(len(ring)):
            self.triangle(middle, ring[i], ring[(i + 1) % len(ring)])

    def bounds(self):
        """The centre and size of the box around every corner."""
        corners = [p for face, _ in self.faces for p in face]
        low = [min(p[k] for p in corners) for k in range(3)]
        high = [max(p[k] for p in corners) for k in range(3)]
        return [(a + b) / 2 for a, b in zip(low, high)], [b - a for a, b in zip(low, high)]

    def obj(self, title):
        vertices, normals, lines = {}, {}, [f"# {title}, made by tools/make_pickups.py"]
        faces = []
        for corners, normal in self.faces:
            n = normals.setdefault(tuple(fmt(x) for x in normal), len(normals) + 1)
            faces.append([(vertices.setdefault(tuple(fmt(x) for x in p), len(vertices) + 1), n) for p in corners])
        lines += ["v " + " ".join(p) for p in vertices]
        lines += ["vn " + " ".join(n) for n in normals]
        lines += ["f " + " ".join(f"{v}//{n}" for v, n in face) for face in faces]
        return "\n".join(lines) + "\n"


def ring(radius, height, count, turn=0.0, axis="y"):
    points = []
    for i in range(count):
        angle = 2 * math.pi * (i + turn) / count
        a, b = radius * math.cos(angle), radius * math.sin(angle)
        points.append((a, height, b) if axis == "y" else (a, b, height))
    return points


def coin_mesh():
    mesh = FlatMesh()
    half = COIN_THICKNESS / 2
    top_face = ring(COIN_FACE_RADIUS, half, COIN_SEGMENTS)
    top_rim = ring(COIN_RADIUS, COIN_RIM_HALF, COIN_SEGMENTS)
    bottom_rim = ring(COIN_RADIUS, -COIN_RIM_HALF, COIN_SEGMENTS)
    bottom_face = ring(COIN_FACE_RADIUS, -half, COIN_SEGMENTS)
    mesh.fan(top_face, (0.0, half, 0.0))
    mesh.fan(bottom_face, (0.0, -half, 0.0))
    for i in range(COIN_SEGMENTS):
        j = (i + 1) % COIN_SEGMENTS
        mesh.quad(top_face[i], top_rim[i], top_rim[j], top_face[j])
        mesh.quad(top_rim[i], bottom_rim[i], bottom_rim[j], top_rim[j])
        mesh.quad(bottom_rim[i], bottom_face[i], bottom_face[j], bottom_rim[j])
    return mesh


def diamond_mesh():
    # The centre sits on the axis between table and culet, so every facet is turned outwards.
    mesh = FlatMesh(centre=(0.0, 0.0, (DIAMOND_CROWN - DIAMOND_PAVILION) / 2))
    table = ring(DIAMOND_TABLE_RADIUS, DIAMOND_CROWN, DIAMOND_FACETS, axis="z")
    girdle = ring(DIAMOND_RADIUS, 0.0, DIAMOND_FACETS, turn=0.5, axis="z")
    culet = (0.0, 0.0, -DIAMOND_PAVILION)
    mesh.fan(table, (0.0, 0.0, DIAMOND_CROWN))
    for i in range(DIAMOND_FACETS):
        j = (i + 1) % DIAMOND_FACETS
        # Star facets between two table corners, and kite halves down to the girdle.
        mesh.triangle(table[i], table[j], girdle[i])
        mesh.triangle(girdle[i - 1], table[i], girdle[i])
        mesh.triangle(girdle[i], girdle[j], culet)
    return mesh


def dump(data):
    return json.dumps(data, indent=1, ensure_ascii=False) + "\n"


def material(colour, edge):
    return {"shader": "Dissolve", "color": colour, "floats": {"_Threshold": 0}, "colors": {"_EdgeColor": edge}}


def pickup(name, size, centre, mass):
    collider = {"convex": True, "size": [round(x, 4) + 0.0 for x in size]}
    if any(round(x, 4) for x in centre):
        collider["center"] = [round(x, 4) + 0.0 for x in centre]
    return {
        "name": name,
        "components": [
            {"type": "MeshRenderer", "fields": {"mesh": f"meshes/pickups/{name}", "material": name}},
            {"type": "MeshCollider", "fields": collider},
            {"type": "RigidBody", "fields": {"mass": mass, "drag": 0.1, "angularDrag": 0.5}},
        ],
    }


PACKS = ["Coin", "Diamond"]


def prefab_table(assets):
    """The committed "Prefab" table with the pickups' packs put in, every other pack left where it is."""
    path = assets / "tables" / "prefabs.json"
    table = json.loads(path.read_text()) if path.is_file() else {"objectTeam": {"objectGroups": []}}
    groups = table["objectTeam"]["objectGroups"]
    group = next((g for g in groups if g.get("Name") == "Prefab"), None)
    if group is None:
        group = {"Name": "Prefab", "objectPacks": []}
        groups.insert(0, group)
    packs = [p for p in group["objectPacks"] if p.get("Name") not in PACKS]
    packs += [{"Name": name, "gameObject": {"prefab": f"prefabs/{name}"}} for name in PACKS]
    group["objectPacks"] = packs
    return dump(table)


def build(assets):
    coin, diamond = coin_mesh(), diamond_mesh()
    coin_centre, coin_size = coin.bounds()
    # A diamond's collider is centred between its table and its point.
    diamond_centre, diamond_size = diamond.bounds()
    files = {
        "meshes/pickups/Coin.obj": coin.obj("Coin: a bevelled disc, axis along y"),
        "meshes/pickups/Diamond.obj": diamond.obj("Diamond: a cut gem, table toward +z"),
        "materials/Coin.json": dump(material("#FFC21F", [1.0, 0.55, 0.1, 1.0])),
        "materials/Diamond.json": dump(material("#5CD6FF", [0.85, 0.97, 1.0, 1.0])),
        "prefabs/Coin.json": dump(pickup("Coin", coin_size, coin_centre, 0.05)),
        "prefabs/Diamond.json": dump(pickup("Diamond", diamond_size, diamond_centre, 0.05)),
    }
    files["tables/prefabs.json"] = prefab_table(assets)
    return {name: text.encode() for name, text in files.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--out", type=Path, default=ROOT / "assets")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    files = build(args.out)
    if args.check:
        problems = [f"{args.out / name} differs from what tools/make_pickups.py makes"
                    for name, data in sorted(files.items())
                    if not (args.out / name).is_file() or (args.out / name).read_bytes() != data]
        if problems:
            print("\n".join(problems))
            return 1
        return 0
    for name, data in sorted(files.items()):
        path = args.out / name
        path.parent.mkdir(parents=True, exist_ok=True)
        if not path.is_file() or path.read_bytes() != data:
            path.write_bytes(data)
    print(f"{len(files)} files under {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
