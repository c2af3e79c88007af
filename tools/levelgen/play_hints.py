"""What the level scene tells a player who is stuck, on the drawing screen and on the road:

- under the case bar, while start is hidden, what the car still lacks (a body long enough, the
  wheels, the driver), on a dark pill where the start button will stand;
- placed gadgets in front of the drawn tube, so one dropped on the stroke stays in sight;
- on the road, a finger pointing at the corner restart button once the car stops getting anywhere
  (the button itself spins and reddens), and the watchdog's timings for that and for giving up.

    add_to_scene(scene)   adds the pill and the finger to one level or duel scene and wires them
"""

# Where the start button stands (content/templates/start_button.json) and the corner button
# (levelgen.economy), in canvas units.
START_AT = (0, -470)
CORNER_AT = (-290, 572)
WORD_AT = (-50, 572)  # between the corner button and the coin counter

# The game's panel look (levelgen.economy): white bold capitals with a dark outline.
OUTLINE = [0, 0, 0, 0.55]
PILL = [0, 0, 0, 0.45]

START_REASONS = {"noBodyText": "DRAW A CAR BODY", "shortBodyText": "DRAW A LONGER BODY",
                 "noWheelText": "PUT THE WHEELS ON", "noDriverText": "PUT THE DRIVER ON"}

# Seconds without getting half a unit further before the hint, and before the level is given up.
STUCK = {"stuckProgress": 0.5, "stuckHintAfter": 2.0, "stuckGiveUpAfter": 10.0}
FINGER_SIZE = 120
# Placed gadgets stand this far (drawing units) in front of the drawn tube, whose radius is 25.
GADGET_FRONT = 40


def start_hint():
    """The line that says why start is not there yet, on its pill."""
    return {"name": "StartHint", "id": "start_hint", "layer": "UI", "active": False,
            "position": [START_AT[0], START_AT[1], 0],
            "children": [{"name": "Pill", "layer": "UI",
                          "behaviours": [{"type": "Image", "sprite": "rounded", "color": PILL, "size": [540, 92]}]},
                         {"name": "Line", "layer": "UI", "position": [0, 0, -1],
                          "behaviours": [{"type": "Text", "text": "", "fontSize": 36, "size": [520, 80],
                                          "outlineColor": OUTLINE}]}]}


def stuck_finger():
    """Bobs under the corner button, pointing up at it, with a word of what it is for beside it."""
    tip = (CORNER_AT[0] + 10, CORNER_AT[1] - 78)
    return {"name": "StuckFinger", "id": "stuck_finger", "layer": "UI", "active": False,
            "position": [tip[0], tip[1], -2],
            "children": [
                {"name": "bob", "layer": "UI", "behaviours": [{"type": "Finger", "border": 12, "speed": 1.2}],
                 "children": [{"name": "hand", "layer": "UI", "position": [3, -52, 0],
                               "behaviours": [{"type": "Image", "sprite": "icon_finger",
                                               "size": [FINGER_SIZE, FINGER_SIZE]}]}]},
                # Beside the corner button, clear of the level caption under it.
                {"name": "Word", "layer": "UI", "position": [WORD_AT[0] - tip[0], WORD_AT[1] - tip[1], 0],
                 "behaviours": [{"type": "Text", "text": "STUCK? RESTART", "fontSize": 32, "size": [250, 56],
                                 "outlineColor": OUTLINE}]}]}


def _find(objects, name):
    for o in objects:
        if o.get("name") == name:
            return o
        found = _find(o.get("children", []), name)
        if found:
            return found
    return None


def add_to_scene(scene):
    objects = scene["objects"]
    cases = _find(objects, "draw_UI_canvas")
    game_ui = _find(objects, "game_UI_canvas")
    camera = _find(objects, "Main Camera")
    if cases is None or game_ui is None or camera is None:
        return
    cases["children"].append(start_hint())
    bar = next(c for c in cases["children"] if c.get("template") == "case_bar")
    bar.setdefault("override", {}).setdefault("UI_Controller", {}).update(
        dict(START_REASONS, startHint="start_hint", gadgetFront=GADGET_FRONT))
    game_ui["children"].append(stuck_finger())
    controller = next(b for b in camera["behaviours"] if b.get("type") == "CAMERA_OBJECT")
    controller.update(dict(STUCK, stuckFinger="stuck_finger"))
