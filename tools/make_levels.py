#!/usr/bin/env python3
"""Writes the level and duel scene files and the body-colour materials from the level table below.

Every level scene shares one base: the main camera with the level controller and the camera rig,
the drawing, building, case-bar and in-play canvases, the end panels, the sound objects, the
analytics behaviour and the connectivity sign. A level adds its track and its case records.

    tools/make_levels.py            rewrite content/scenes/*.json and content/materials/body_*.json
"""
import copy
import json
import re
import pathlib

import math
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from levelgen import play_hints, road_track, tutorial, workshop  # noqa: E402

from levelgen import duel
from levelgen.table import LEVELS, hint_faults
from levelgen import shop as shop_panels

from levelgen.economy import add_economy, write_templates as write_economy_templates

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"

# Nine body colours, two shades each (stripes of three alternate between them).
BODY_COLOURS = [
    ("#ff5a5f", "#d6404a"), ("#ffb400", "#e08e00"), ("#3ec1d3", "#2a9aac"),
    ("#7bd389", "#52b062"), ("#9b5de5", "#7a3fc4"), ("#f15bb5", "#cc3f93"),
    ("#00bbf9", "#0090c9"), ("#fee440", "#e0c21c"), ("#5b5f97", "#3f4275"),
]

DUELS = {n: {"cases": duel.DUEL_CASES, "track": duel.duel_track(n)} for n in duel.DUELS}


class Road:
    """Lays tiles from x = 0 along +x at z = 4 (the player's lane), numbering pieces as the road tool."""

    def __init__(self, y=0.0, x=-8.0):
        # The road starts behind the drawing anchor, so a freshly dropped car lands on it whole.
        self.x, self.y, self.angle = x, y, 0.0
        self.gid = 0
        self.tiles = []
        self.pits = []  # (x where the road ends, length), in order
        self.min_x = self.min_y = 1e12
        self.max_x = self.max_y = -1e12

    def _joint(self, border):
        self.gid += 1
        return self.gid, {"template": "world_road_joint", "name": "cylinder",
                          "override": {"ColorChanger": {"ID": self.gid, "border": border}}}

    def tile(self, n, border=False):
        """A tile of n straight pieces (1 unit each), turned `angle` degrees about z at its joint."""
        jid, joint = self._joint(border)
        pieces = [{"name": "end_point", "position": [n, 0, 0]}]
        a = math.radians(self.angle)
        for i in range(n):
            pid = jid if i == 0 else self.gid + 1
            self.gid = max(self.gid, pid)
            pieces.append({"template": "world_road_piece", "name": "piece_%d" % pid, "position": [i + 0.5, 0, 0],
                           "override": {"ColorChanger": {"ID": pid}}})
            px, py = self.x + (i + 0.5) * math.cos(a), self.y + (i + 0.5) * math.sin(a)
            self.min_x, self.max_x = min(self.min_x, px), max(self.max_x, px)
            self.min_y, self.max_y = min(self.min_y, py), max(self.max_y, py)
        self.tiles.append({"name": "tile_%d" % jid, "position": [self.x, self.y, 4], "rotation": [0, 0, self.angle],
                           "children": [joint, {"name": "meshObject", "children": pieces}]})
        self.x += n * math.cos(a)
        self.y += n * math.sin(a)

    def edge(self):
        """A lone border joint: the near edge of a pit, or the end of the road."""
        jid, joint = self._joint(True)
        self.tiles.append({"name": "tile_%d" % jid, "position": [self.x, self.y, 4], "children": [joint]})

    def stretch(self, tiles, n=4, border_first=False):
        for k in range(tiles):
            self.tile(n, border=border_first and k == 0)

    def bump(self, rise, tiles=1):
        """Up `rise` degrees for `tiles` tiles and down again as far, then level; the crest (x, y)."""
        self.angle = rise
        self.stretch(tiles)
        crest = (self.x, self.y)
        self.angle = -rise
        self.stretch(tiles)
        self.angle = 0
        return crest

    def pit(self, length):
        """Ends the road here (a border joint) and starts it again `length` further on with a border."""
        self.edge()
        self.pits.append((self.x, length))
        self.x += length * math.cos(math.radians(self.angle))
        self.y += length * math.sin(math.radians(self.angle))

    def bounds(self):
        return {"min_x": self.min_x, "min_y": self.min_y, "max_x": self.max_x, "max_y": self.max_y}


def world_generation(bounds):
    """The WorldGeneration block for the main camera, both looks dressed with the world content."""
    return dict({"type": "WorldGeneration"}, **bounds, **{
        "classicCity": [{"template": "world_city_1"}, {"template": "world_city_2"}, {"template": "world_city_3"}],
        "classicWater": {"template": "world_water"}, "classicFoam": {"template": "world_foam"},
        "classicRoadMeshCube": "world_road_box", "classicRoadMeshCylinder": "world_road_joint",
        "classicFinTile": {"template": "world_finish_tile"}, "classicBorder": {"template": "world_post"},
        "classicRoadCenterMark": {"template": "world_mark_center"},
        "classicRoadSideMark": {"template": "world_mark_side"},
        "classicRoadMat": "world_road", "classicFillerMat": "world_filler", "classicRotatorMat": "world_rotator",
        "colorRoadMat1": ["world_color_road_a_%d" % i for i in range(5)],
        "colorRoadMat2": ["world_color_road_b_%d" % i for i in range(5)],
        "colorRoadMat3": ["world_color_road_c_%d" % i for i in range(5)],
        "colorBuildings": ["world_color_house_%d" % i for i in range(5)],
        "colorHouse": {"template": "world_house"}, "colorWater": {"template": "world_water_color"},
        "colorRoadMeshCube": "world_road_box_2", "colorRoadMeshCylinder": "world_road_joint_2",
        "colorFinTile": {"template": "world_finish_tile_color"}})



def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=2) + "\n")


def materials():
    for i, (a, b) in enumerate(BODY_COLOURS):
        write(CONTENT / "materials" / f"body_{i}_a.json", {"shader": "lit", "color": a})
        write(CONTENT / "materials" / f"body_{i}_b.json", {"shader": "lit", "color": b})
    write(CONTENT / "materials" / "ground_grass.json", {"shader": "lit", "color": "#7cc86a"})


def canvas(name, distance, children, active=True, overlay=False, ident=None):
    o = {"name": name, "id": ident or name, "active": active, "layer": "UI",
         "behaviours": [{"type": "Canvas", "renderMode": 0 if overlay else 1, "planeDistance": distance}],
         "children": children}
    return o


def panel(name, title, colour):
    return canvas(name, 0, [
        {"name": "Backdrop", "behaviours": [{"type": "Image", "sprite": "rounded", "color": colour, "size": [560, 420]}]},
        {"name": "Title", "position": [0, 60, 0], "behaviours": [{"type": "Text", "text": title, "fontSize": 48}]},
        {"name": "Coins", "position": [0, -60, 0], "behaviours": [{"type": "Text", "text": "", "fontSize": 48}]},
    ], active=False, overlay=True)


def sound_objects():
    return json.loads((ROOT / "tests/audio/sound_objects.json").read_text())["objects"]


def level_scene(name, spec, is_duel, number=0):
    cases = [{"name": k, "direction": d, "amount": a, "active_amount": 0} for k, d, a in spec["cases"]]
    camera = {
        "name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -6],
        "behaviours": [
            {"type": "Camera", "fieldOfView": 60, "fogStart": 40, "fogEnd": 140},
            {"type": "CAMERA_OBJECT", "mySpeed": 400, "enemySpeed": 350, "lockRotation": True,
             "color_A": [f"body_{i}_a" for i in range(9)], "color_B": [f"body_{i}_b" for i in range(9)],
             "draw_canvas": "draw_canvas", "result_canvas": "result_canvas", "draw_UI_canvas": "draw_UI_canvas",
             "fingerCanvas": "fingerCanvas", "game_UI_canvas": "game_UI_canvas",
             "win_UI_canvas": "win_UI_canvas", "lose_UI_canvas": "lose_UI_canvas",
             "skip_UI_canvas": "skip_UI_canvas", "winPVP_UI_canvas": "winPVP_UI_canvas",
             "losePVP_UI_canvas": "losePVP_UI_canvas"},
            {"type": "FollowScript", "startPos": [0, 0, 4], "drawRot": [0, 0, 0], "drawShift": [0, 3.2, -5],
             "previewRot": [20, 0, 0], "previewShift": [0, 3, -22], "previewSpeed": 1.5,
             "playRot": [12, 0, 0], "playShift": [0, 1.2, -7], "winRot": [10, -10, 0], "winShift": [0, 2, -12],
             "zoomShift": [0, 2, -10]},
        ],
    }
    objects = [
        camera,
        {"name": "Sun", "rotation": [50, -30, 0], "behaviours": [{"type": "Light"}]},
        *sound_objects(),
        {"name": "Analytics", "behaviours": [{"type": "GA_EventSpammer"}]},
        canvas("result_canvas", 5, [
            dict({"template": "vehicle", "name": "vehicle", "rotation": [0, 90, 0]},
                 **({"override": {"Vehicle": {"umbrellaStartsClosed": True}}} if spec.get("umbrella_closed") else {})),
        ]),
        canvas("draw_canvas", 5.2, [{"template": "draw_surface"}]),
        canvas("draw_UI_canvas", 4.8, [
            {"template": "case_bar", "id": "cases", "override": {"UI_Controller": {
                "cases": cases, "startButton": "start",
                "ragdolls": [{"template": f"ragdoll_{i}"} for i in range(9)]}},
             "children": [{"template": "start_button", "id": "start", "active": False}]},
        ]),
        canvas("fingerCanvas", 4.6, []),
        canvas("game_UI_canvas", 4.8, [{"name": "Controls", "behaviours": [{"type": "InputManager"}]}], active=False),
        panel("win_UI_canvas", "LEVEL COMPLETED!", [0.2, 0.7, 0.3, 0.9]),
        panel("lose_UI_canvas", "TRY AGAIN", [0.85, 0.3, 0.3, 0.9]),
        panel("skip_UI_canvas", "SKIP LEVEL?", [0.85, 0.5, 0.2, 0.9]),
        panel("winPVP_UI_canvas", "YOU WON THE DUEL!", [0.2, 0.7, 0.3, 0.9]),
        panel("losePVP_UI_canvas", "DUEL LOST", [0.85, 0.3, 0.3, 0.9]),
        canvas("Connectivity", 0, [
            {"name": "No Connection", "behaviours": [
                {"type": "Image", "sprite": "icon_no_signal", "color": [1, 1, 1, 0], "size": [220, 220]},
                {"type": "InternetChecker"}]}], overlay=True),
    ]
    road = Road()
    road.stretch(2, border_first=True)  # x -8..0, under the drawing anchor
    things = spec["track"](road)
    # A track may tune its camera rig (say, a wider view inside its zoom zones).
    camera["behaviours"][2].update(things.get("camera", {}))
    camera["behaviours"].append(world_generation(road.bounds()))
    camera["behaviours"][1]["jumpPlat"] = {"template": "world_jump_plat"}
    objects.append({"name": "road", "children": road.tiles})
    objects.extend(workshop.canvases())
    workshop.extend_case_bar(objects, CONTENT)
    tutorial.add_to_scene(objects, name, spec["cases"], LEVELS, things, road.pits)
    if not is_duel:
        faults = hint_faults(int(name.split()[-1]), objects, things, road.pits)
        for f in faults:
            print(f"make_levels.py: {f}", file=sys.stderr)
        if faults:
            sys.exit(2)
    camera["behaviours"][1].update(workshop.controller_refs())
    top = 0.25
    for i, x in enumerate(things["coins"]):
        objects.append({"template": "world_coin", "name": f"coin_{i + 1}", "position": [x, top + 0.75, 4],
                        "rotation": [270, 0, 0]})
    for i, x in enumerate(things["crates"]):
        objects.append({"template": "world_crate", "name": f"crate_{i + 1}", "position": [x, top + 0.5, 4]})
    objects.extend(road_track.platform_objects(things))
    # Saws, moving platforms, zoom zones: scene objects the track placed itself.
    objects.extend(things.get("objects", []))
    # After the road: the finish looks down for the road under it when it is created.
    objects.append({"template": "world_finish", "name": "finish", "position": [things["finish"], top, 4]})
    scene = {"name": name, "objects": objects}
    duel.extend_scene(scene, spec, things, is_duel, number)
    add_economy(scene)
    play_hints.add_to_scene(scene)
    return scene


def main():
    materials()
    shop_panels.write_templates(write, CONTENT)
    workshop.write_templates(CONTENT)
    write_economy_templates(CONTENT)
    tutorial.write_templates(CONTENT)
    scenes = {}
    try:
        for n, spec in LEVELS.items():
            scenes[n] = level_scene(f"Level {n}", spec, False)
    except road_track.TrackError as e:
        print(f"make_levels.py: {e}", file=sys.stderr)
        sys.exit(2)
    for n, scene in scenes.items():
        shop_panels.add_shop(scene, BODY_COLOURS, CONTENT)
        write(CONTENT / "scenes" / f"level_{n}.json", scene)
    duel.write_content(write, CONTENT)
    for n, spec in DUELS.items():
        scene = level_scene(f"PVP {n}", spec, True, n)
        shop_panels.add_shop(scene, BODY_COLOURS, CONTENT)
        write(CONTENT / "scenes" / f"pvp_{n}.json", scene)
    build_order(len(scenes), len(DUELS))


def build_order(levels, duels):
    """The build's scene list (loading, the levels, then the duels) and the level count the loading
    scene's level manager is told; stale level scenes past the last level are removed."""
    names = ["loading"] + [f"level_{n}" for n in range(1, levels + 1)] + [f"pvp_{n}" for n in range(1, duels + 1)]
    build = CONTENT / "build.json"
    doc = json.loads(build.read_text())
    doc["scenes"] = names
    write(build, doc)
    loading = CONTENT / "scenes" / "loading.json"
    text, count = re.subn(r'"level_number": \d+', f'"level_number": {levels}', loading.read_text())
    text, duel_count = re.subn(r'"pvp_level_number": \d+', f'"pvp_level_number": {duels}', text)
    if count != 1 or duel_count != 1:
        print("make_levels.py: content/scenes/loading.json has no single level_number and pvp_level_number",
              file=sys.stderr)
        sys.exit(2)
    loading.write_text(text)
    for stale in (CONTENT / "scenes").glob("level_*.json"):
        if int(stale.stem.split("_")[1]) > levels:
            stale.unlink()


if __name__ == "__main__":
    main()
