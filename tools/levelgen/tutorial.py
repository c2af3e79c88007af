"""The tutorial fingers of the draw screen and the in-level hint markers along the early roads.

    tutorial.write_templates(content)      the play buttons' hint finger and the stop sign
    tutorial.add_to_scene(objects, scene_name, cases, levels)
"""
import json

KIND_NUMBER = {"wheel": 0, "firework": 1, "glove": 2, "umbrella": 3, "propeller": 4}
# FingerController types.
DRAW, DRAG, SECOND_DRAG, THIRD_DRAG, WORKSHOP = 0, 3, 4, 5, 7

# The case bar's buttons (draw_UI_canvas units) and the shape the first lesson traces.
CASE_X = [-240, -80, 80, 240]
CASE_Y = -300
BODY_PATH = [[-200, -80, 0], [200, -80, 0], [200, 0, 0], [70, 60, 0], [-110, 60, 0], [-200, 0, 0]]
FINGER_SIZE = 120
# The workshop finger stands at (2.5, 0) of its holder over the draw screen's workshop button and at
# (2.5, -3) over the spin button to its right: the holder is turned a quarter and scaled so that those
# points fall on the menu row's buttons (x -132 and 0 at y 330).
MENU_ORIGIN = [-132, 220, -2]
MENU_TURN = 90
MENU_SCALE = 44

def _write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=2) + "\n")


def write_templates(content):
    _write(content / "templates" / "hint_finger.json", {
        "name": "hint_finger", "layer": "UI",
        "behaviours": [{"type": "Finger", "border": 12, "speed": 1.2}],
        "children": [{"name": "hand", "layer": "UI", "position": [0, 115, -2], "rotation": [0, 0, 180],
                      "behaviours": [{"type": "Image", "sprite": "icon_finger", "size": [FINGER_SIZE, FINGER_SIZE]}]}],
    })
    _write(content / "templates" / "hint_stop_sign.json", {
        "name": "hint_stop_sign", "layer": "UI", "position": [0, 250, -2],
        "behaviours": [{"type": "Image", "sprite": "stop_sign", "size": [260, 260], "color": [1, 1, 1, 0.9]}],
    })


def _hand(position, rotation=0, alpha=1.0):
    # The sprite's fingertip sits at the object's origin.
    return {"name": "hand", "layer": "UI", "position": position, "rotation": [0, 0, rotation],
            "behaviours": [{"type": "Image", "sprite": "icon_finger", "size": [FINGER_SIZE, FINGER_SIZE],
                            "color": [1, 1, 1, alpha]}]}


def _draw_finger():
    return {"name": "finger_draw", "layer": "UI", "position": BODY_PATH[0],
            "behaviours": [{"$type": "FingerController", "type": DRAW, "drawStepsLocal": BODY_PATH}],
            "children": [_hand([3, -52, -2])]}


def _drag_finger(kind_type, name, start, end, picture):
    # Hidden (clear) until its lesson starts; the drag turns the finger from pointing right.
    return {"name": name, "layer": "UI", "position": start,
            "behaviours": [{"$type": "FingerController", "type": kind_type, "dragStepsLocal": [start, end]}],
            "children": [_hand([52, 3, -3], 90, 0.0),
                         {"name": "picture", "layer": "UI", "position": [0, 0, -1],
                          "behaviours": [{"type": "Image", "sprite": picture, "size": [90, 90],
                                          "color": [1, 1, 1, 0]}]}]}


def _workshop_finger():
    s = MENU_SCALE
    # The picture is turned back upright, below the button, its fingertip on the button's lower half.
    hand = {"name": "hand", "layer": "UI", "position": [-82 / s, -3 / s, -0.02], "rotation": [0, 0, -MENU_TURN],
            "scale": [1 / s, 1 / s, 1], "behaviours": [{"type": "Image", "sprite": "icon_finger", "size": [100, 100]}]}
    return {"name": "menu_fingers", "layer": "UI", "position": MENU_ORIGIN, "rotation": [0, 0, MENU_TURN],
            "scale": [s, s, 1],
            "children": [{"name": "finger_workshop", "layer": "UI", "position": [2.5, 0, 0],
                          "behaviours": [{"$type": "FingerController", "type": WORKSHOP}], "children": [hand]}]}

def fingers(n, cases):
    """The fingerCanvas children of level n: the first level's four lessons and the workshop finger."""
    out = [_workshop_finger()]
    if n != 1:
        return out
    names = [c[0] for c in cases]
    wheel = CASE_X[names.index("wheel")] if "wheel" in names else CASE_X[0]
    driver = CASE_X[names.index("ragdoll")] if "ragdoll" in names else CASE_X[1]
    out += [
        _draw_finger(),
        _drag_finger(DRAG, "finger_drag", [wheel, CASE_Y, 0], [-150, -80, 0], "gadget_wheel"),
        _drag_finger(SECOND_DRAG, "finger_second_drag", [wheel, CASE_Y, 0], [150, -80, 0], "gadget_wheel"),
        _drag_finger(THIRD_DRAG, "finger_third_drag", [driver, CASE_Y, 0], [0, 20, 0], "gadget_ragdoll"),
    ]
    return out


# A gadget's first hint stands at HINT_X, or HINT_LEAD before the first obstacle that needs the
# gadget when that comes sooner: the car's centre passes the hint, so its nose (half the drawing area
# ahead) and the braking to a stop must still fit before the obstacle.
HINT_X = 12
HINT_LEAD = 4.5
# The widest pit a car crosses on its wheels alone (levels 1 to 3); a longer one needs a gadget.
DRIVABLE_PIT = 4


def obstacles_needing(kind, things, pits):
    """The x of every obstacle on a road that needs the gadget `kind`, nearest first: the crate walls
    for the glove, the pits too long to drive over for the firework, the umbrella and the propeller."""
    if kind == "glove":
        return sorted(things.get("walls", []))
    if kind in ("firework", "umbrella", "propeller"):
        return sorted(x for x, length in pits if length > DRIVABLE_PIT)
    return []


def hint_x(kind, things, pits):
    ahead = obstacles_needing(kind, things, pits)
    return min(HINT_X, ahead[0] - HINT_LEAD) if ahead else HINT_X


def hints(n, cases, first_levels, things, pits, again=None):
    """Hint markers on the road of level n. The first level points at the wheel button as soon as the
    car drives; the first level with another gadget stops the car where it should switch that gadget
    on (before the first obstacle that needs it), until its button is pressed, and again at x `again`
    (where the lesson switches it off, when the level says so); level 2 warns before its pit."""
    out = []
    kinds = [c[0] for c in cases if c[0] in KIND_NUMBER]
    if n == 1 and "wheel" in kinds:
        # At the start of the road: the finger shows the wheel button as soon as the car drives.
        out.append({"name": "hint_wheel", "position": [-20, 0, 4],
                    "behaviours": [{"$type": "HardHint", "type": KIND_NUMBER["wheel"], "stopTime": False}]})
    for kind in kinds:
        if kind != "wheel" and first_levels.get(kind) == n:
            out.append({"name": f"hint_{kind}", "position": [hint_x(kind, things, pits), 0, 4],
                        "behaviours": [{"$type": "HardHint", "type": KIND_NUMBER[kind], "stopTime": True}]})
            if again is not None:
                out.append({"name": f"hint_{kind}_off", "position": [again, 0, 4],
                            "behaviours": [{"$type": "HardHint", "type": KIND_NUMBER[kind], "stopTime": True}]})
    if n == 2:
        out.append({"name": "hint_stop", "position": [27, 0, 4],
                    "behaviours": [{"type": "StopHint", "stopSpritePrefab": {"template": "hint_stop_sign"}}]})
    return out


def first_levels_of(levels):
    """The first level of every case kind."""
    first = {}
    for number in sorted(levels):
        for kind, _, _ in levels[number]["cases"]:
            first.setdefault(kind, number)
    return first


def add_to_scene(objects, scene_name, cases, levels, things, pits):
    """Adds level n's fingers and hints; duel scenes ("PVP n") get none."""
    if not scene_name.startswith("Level "):
        return
    n = int(scene_name.split()[-1])
    for o in objects:
        if o.get("name") == "fingerCanvas":
            o["children"].extend(fingers(n, cases))
    objects.extend(hints(n, cases, first_levels_of(levels), things, pits, levels.get(n, {}).get("second_hint")))
