#!/usr/bin/env python3
"""Assemble the main scene, assets/scenes/Main.json, from the game's shipped tables.

The main scene holds every long-lived component of the game once, each on a node of its own name:
Public_Ctrl, ZelkorAdsInstance, User_Ctrl, LevelDataConfig (its mode table names the mode nodes under "Modes" by
their class names), Localization_Ctrl, Statistics_Ctrl, Shop_Ctrl (the entries of assets/catalogue/*.json and
one shop list entry per item of the menu's shop strip),
Touch_Ctrl, EventSystem, RenderSettings, the main light, AudioManager with its player template, the music (an
AudioSource looping assets/sounds/music_Loop.wav and its MusicPlayer), Game_Data with
its anchors and the platform case, the fighter (prefabs/Fighter, which carries Player_Data), the game camera
(Camera_Ctrl with the seven camera stands), the interface (the prefab ui/Interface), the city and GameManager with the
scene records, the named tables (assets/tables/prefabs.json, assets/sounds/voices.json, the scene objects of
group "Game") and the curves; after it the developer's back-end panel (BackEnd_Ctrl with its fields, drawn by the
developer overlay), which shows the level that the start-up loaded.

The scene records take their scenery models from assets/prefabs/scenery/ and their skies and ambient light from
tools/make_scenery.py, so run that tool first when the scenery changes.

Order matters twice: components wake in file order, and the game manager comes after every part of the game so
that its start-up and per-frame work see everything else (the touch report of a frame reaches the mode in the
same frame); only the developer's back-end panel follows it.

The output is deterministic; the game never runs this tool, its output is committed.

Usage: tools/make_main_scene.py [--out DIR] [--check]
    --out DIR   write under DIR instead of assets/
    --check     write nothing; exit 1 if the committed file differs from what the tool makes
"""

import argparse
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from asset_output import write_or_check_texts  # noqa: E402
import make_scenery  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

# The modes that exist; every other mode name of the level table plays as the first of these (one log line).
MODES = ["Mode_0", "Mode_0_1", "Mode_0_Plus", "Mode_2", "Mode_0_2", "Mode_0_2_Plus", "Mode_1", "Mode_1_1"]

# Authored fields of the modes that have any: the drag mode flashes its platform's warning box in this material;
# in the tower modes the fighter stands on the tower itself, so a revive raises no box steps at its foot.
MODE_FIELDS = {
    "Mode_2": {"badBoxMaterial": "Platform_BadBox"},
    "Mode_0_2": {"haveBoxStep": False},
    "Mode_0_2_Plus": {"haveBoxStep": False},
}

# Offsets of the game camera from the fighter, named as the game asks for them.
CAMERA_STANDS = [
    ("Menu", [0.0, 1.6, -6.0]),
    ("Gaming", [0.1, 2.25, -8.4]),
    ("GamingFar", [0.0, 1.85, -11.5]),
    ("GamingLeft", [-6.9, 1.9, -4.9]),
    ("FigureLevelUp", [0.0, 1.2, -3.0]),
    ("HelmetLevelUp", [0.0, 1.8, -2.0]),
    ("GloveLevelUp", [0.6, 1.2, -2.0]),
]

# The music sits well under the effects: its loop is normalised like every clip, so this is its level in the mix.
MUSIC_VOLUME = 0.16

# Scene records: (name, shown while the menu prepares the level behind it, plate fragments fall).
SCENES = [("outDoor", True, True), ("inDoor", False, True), ("Galaxy", False, False)]


def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as source:
        return json.load(source)


def component(kind, fields=None):
    entry = {"type": kind}
    if fields:
        entry["fields"] = fields
    return entry


def node(name, components=None, children=None, **keys):
    result = {"name": name}
    result.update(keys)
    if components:
        result["components"] = components
    if children:
        result["children"] = children
    return result


def curve(name, keys):
    return {"Name": name, "curve": {"keys": keys}}


def game_objects():
    return node("Game", children=[
        {"prefab": "prefabs/Box", "name": "Box", "active": False},
        {"prefab": "prefabs/effects/ChangeFigure_Burst", "name": "ChangeFigure_Particle", "active": False},
        node("Mode_1_Platform", [
            component("MeshRenderer", {"mesh": "Cylinder", "material": "Platform_Ring"}),
        ], active=False, position=[0.0, 0.05, 3.0], scale=[3.0, 0.05, 3.0]),
        {"prefab": "prefabs/effects/Finish_Stardust", "name": "FocusEnergy", "active": False},
        {"prefab": "prefabs/effects/Finish_Burst", "name": "ReleaseEnergy", "active": False},
    ])


def sundries():
    prefabs = read("tables/prefabs.json")["objectTeam"]["objectGroups"]
    scene = {"Name": "Game", "objectPacks": [
        {"Name": name, "gameObject": "Game/" + name}
        for name in ["Box", "ChangeFigure_Particle", "Mode_1_Platform", "FocusEnergy", "ReleaseEnergy"]
    ]}
    return {"objectTeam": {"objectGroups": [scene] + prefabs}, "voiceTeam": read("sounds/voices.json")["voiceTeam"]}


def scene_records():
    looks = make_scenery.scene_records()
    records = []
    for name, open_main, gravity in SCENES:
        record = {"name": name, "sceneObject": {"prefab": "prefabs/scenery/" + name}, "isOpenMainScene": open_main,
                  "useGravity": gravity}
        record.update(looks[name])
        records.append(record)
    return records


def game_manager():
    menu_sky = make_scenery.scene_records()["outDoor"]["skyBoxDatas"]["skyBoxDatas"][0]
    fields = {
        "SceneDataGroup": {"sceneDatas": scene_records()},
        "sceneCase": "Scene_Case",
        "cityRoot": "City/City_Root",
        "defaultSkyBoxDatas": {"skyBoxDatas": [dict(menu_sky, maxValue=1000.0, nextValue=0.0)]},
        "mainLight": "Main_Light",
        "sundries": sundries(),
        "curveGroup": {"curvePacks": [
            curve("CameraMove", [[0, 0, 0, 2], [1, 1, 0, 0]]),
            curve("Fall", [[0, 0, 0, 0], [1, 1, 2, 0]]),
            curve("CoinRotate", [[0, 1, 0, 0], [1, 12, 22, 0]]),
        ]},
        "touch_Ctrl": "Touch_Ctrl",
        "things_Case": "Things_Case",
        # Every dropped coin and diamond is given these; their melting copies need "_Threshold".
        "coinMaterial": "Coin",
        "diamondMaterial": "Diamond",
        # The upgraded part turns into a flat black shape before the new model is shown.
        "blackMaterial": "Silhouette",
    }
    return node("GameManager", [component("GameManager", fields)])


# The pictures of the shop list's entries, taken in turn.
SHOP_PICTURES = ["ui/sprites/c/icon_figure", "ui/sprites/c/icon_helmet", "ui/sprites/c/icon_glove"]


def shop_list_length():
    """The number of entries the menu's shop strip lists (its Scroll_Ctrl's itemCount)."""
    def find(entry):
        for part in entry.get("components", []):
            if part["type"] == "Scroll_Ctrl":
                return part["fields"]["itemCount"]
        for child in entry.get("children", []):
            found = find(child)
            if found is not None:
                return found
        return None
    return find(read("ui/panels/Menu_Panel.json"))


def shop_goods():
    """One entry per item of the shop strip, in level order; the shop computes their levels, prices and values
    when it starts."""
    goods = []
    for i in range(shop_list_length()):
        goods.append({"name": f"Goods_{i}", "type": "Skin", "level": i, "hp": 0, "modelID": i,
                      "sprites": [{"name": SHOP_PICTURES[i % len(SHOP_PICTURES)], "size": [128, 128]}]})
    return {"goodsDatas": goods}


def shop():
    fields = {}
    for path in ["catalogue/platforms.json", "catalogue/plates.json", "catalogue/outfit.json"]:
        fields.update(read(path))
    fields["goodsGroup"] = shop_goods()
    return node("Shop_Ctrl", [component("Shop_Ctrl", fields)])


def back_end():
    """The developer's back-end panel (BackEnd_Ctrl) with its text fields; the developer overlay shows it."""
    return node("BackEnd", [component("BackEnd_Ctrl", {
        "levelNumb_Ctrl": "BackEnd/Level_InputField",
        "money_InputField": "BackEnd/Money_InputField",
        "Exp_InputField": "BackEnd/Exp_InputField",
        "modeToggleGroup": "BackEnd/Mode_ToggleGroup",
    })], children=[
        node("Level_InputField", [component("InputField"), component("InputFieldNumb_Ctrl")]),
        node("Money_InputField", [component("InputField", {"text": "1000"})]),
        node("Exp_InputField", [component("InputField", {"text": "100"})]),
        node("Mode_ToggleGroup"),
    ])


def city():
    """The city (tools/make_city.py), far from the fighting stage; its camera is off until the city opens."""
    return {"prefab": "prefabs/city/City", "name": "City"}


def build():
    modes = [{"name": name, "mode": "Modes/" + name} for name in MODES]
    menu = make_scenery.scene_records()["outDoor"]
    main = node("Main", children=[
        node("Public_Ctrl", [component("Public_Ctrl")]),
        node("ZelkorAdsInstance", [component("ZelkorAdsInstance")]),
        node("User_Ctrl", [component("User_Ctrl")]),
        node("LevelDataConfig", [component("LevelDataConfig", {"modeGroup": {"modePacks": modes}})]),
        node("Localization_Ctrl", [component("Localization_Ctrl")]),
        node("Statistics_Ctrl", [component("Statistics_Ctrl")]),
        shop(),
        node("Touch_Ctrl", [component("Touch_Ctrl")]),
        node("EventSystem", [component("EventSystem")]),
        node("RenderSettings", [component("RenderSettings", {
            "skybox": menu["skyBoxDatas"]["skyBoxDatas"][0]["skyBox"],
            "ambientMode": menu["ambientMode"],
            "ambientSkyColor": menu["skyColor"],
            "ambientEquatorColor": menu["equatorColor"],
            "ambientGroundColor": menu["GroundColor"],
        })]),
        node("Main_Light", [component("Light", {"type": 0, "intensity": 1.0, "shadows": 2, "shadowStrength": 0.6})],
             rotation=[50.0, -30.0, 0.0]),
        node("AudioManager", [component("AudioManager", {"AudioPrefab": "AudioManager/AudioPrefab"})], children=[
            node("AudioPrefab", [component("AudioSource")], active=False),
        ]),
        node("Music", [component("AudioSource", {"clip": "sounds/music_Loop.wav", "volume": MUSIC_VOLUME, "loop": True}),
                       component("MusicPlayer")]),
        node("Game_Data", [component("Game_Data", {
            "TopPoint": "Game_Data/TopPoint",
            "Height_BottomPoint": "Game_Data/Height_BottomPoint",
            "Low_BottomPoint": "Game_Data/Low_BottomPoint",
            "platform_Case": "Platform_Case",
        })], children=[
            node("TopPoint", position=[0.0, 1.6, 0.0]),
            node("Height_BottomPoint", position=[0.0, 1.0, 0.0]),
            node("Low_BottomPoint", position=[0.0, 0.4, 0.0]),
        ]),
        node("Platform_Case", position=[5.0, 0.0, 0.0]),
        node("Scene_Case"),
        node("Things_Case"),
        game_objects(),
        node("Modes", children=[node(name, [component(name, MODE_FIELDS.get(name, {}))]) for name in MODES]),
        {"prefab": "prefabs/Fighter", "name": "Fighter"},
        node("GameCamera", [
            component("Camera", {"fieldOfView": 50.0, "nearClipPlane": 0.1, "farClipPlane": 300.0}),
            component("Camera_Ctrl", {"cameraStands": {"name": "Stands", "vectorPacks": [
                {"name": name, "vector": vector} for name, vector in CAMERA_STANDS]}}),
        ], tag="MainCamera", position=CAMERA_STANDS[0][1], rotation=[8.0, 0.0, 0.0]),
        {"prefab": "ui/Interface", "name": "Interface"},
        city(),
        game_manager(),
        back_end(),
    ])
    return {"scenes/Main.json": json.dumps(main, indent=1, ensure_ascii=False) + "\n"}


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
    print("wrote scenes/Main.json")
    return 0


if __name__ == "__main__":
    sys.exit(main())
