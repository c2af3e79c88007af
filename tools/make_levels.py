#!/usr/bin/env python3
"""Writes the level and duel scene files and the body-colour materials from the level table below.

Every level scene shares one base: the main camera with the level controller and the camera rig,
the drawing, building, case-bar and in-play canvases, the end panels, the sound objects, the
analytics behaviour and the connectivity sign. A level adds its track and its case records.

    tools/make_levels.py            rewrite content/scenes/*.json and content/materials/body_*.json
"""
import copy
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"

# Nine body colours, two shades each (stripes of three alternate between them).
BODY_COLOURS = [
    ("#ff5a5f", "#d6404a"), ("#ffb400", "#e08e00"), ("#3ec1d3", "#2a9aac"),
    ("#7bd389", "#52b062"), ("#9b5de5", "#7a3fc4"), ("#f15bb5", "#cc3f93"),
    ("#00bbf9", "#0090c9"), ("#fee440", "#e0c21c"), ("#5b5f97", "#3f4275"),
]

# Per level: the case records (kind, direction, amount) and the track.
LEVELS = {
    n: {"cases": [("wheel", "", 2), ("ragdoll", "", 1), ("", "", 0), ("", "", 0)]} for n in range(1, 12)
}
DUELS = [1, 2]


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
        {"name": "Title", "position": [0, 60, 0], "behaviours": [{"type": "Text", "text": title, "fontSize": 60}]},
        {"name": "Coins", "position": [0, -60, 0], "behaviours": [{"type": "Text", "text": "", "fontSize": 48}]},
    ], active=False, overlay=True)


def sound_objects():
    return json.loads((ROOT / "tests/audio/sound_objects.json").read_text())["objects"]


def level_scene(name, spec, is_duel):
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
            {"type": "FollowScript", "startPos": [0, 0, 4], "drawRot": [6, 0, 0], "drawShift": [0, 1.2, -5],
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
            {"template": "vehicle", "name": "vehicle", "rotation": [0, 90, 0]},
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
        {"name": "Finish", "id": "finish", "position": [60, 0, 4]},
        {"name": "Ground", "tag": "ground", "layer": "Road", "position": [40, -2.5, 4], "scale": [140, 1, 6],
         "behaviours": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["ground_grass"]},
                        {"type": "BoxCollider", "size": [1, 1, 1]}]},
    ]
    camera["behaviours"][1]["finish"] = "finish"
    return {"name": name, "objects": objects}


def main():
    materials()
    for n, spec in LEVELS.items():
        write(CONTENT / "scenes" / f"level_{n}.json", level_scene(f"Level {n}", spec, False))
    for n in DUELS:
        write(CONTENT / "scenes" / f"pvp_{n}.json", level_scene(f"PVP {n}", LEVELS[1], True))


if __name__ == "__main__":
    main()
