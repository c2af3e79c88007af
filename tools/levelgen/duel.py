"""The punching glove and the duel: glove templates, the enemy cars, the road follower, the bonus label,
the tap hint, the glove level and the duel scenes (road from a fixed seed, jump platforms on both lanes,
countdown, duel panels, the tutorial in the first duel), plus the duel offer panel of every level.

Called from tools/make_levels.py; everything here is authored content written as JSON.
"""
import json
import math
import random

# Glove levels 1..5: each reaches further, with a bigger fist and a quicker punch.
GLOVE_LEVELS = [
    # reach, fist radius, steps, step time, hold, colour
    (0.32, 0.050, 10, 0.012, 0.10, "#e8463c"),
    (0.35, 0.055, 10, 0.011, 0.10, "#f08a24"),
    (0.38, 0.060, 12, 0.010, 0.10, "#e5c21c"),
    (0.42, 0.066, 12, 0.009, 0.12, "#4fb5e8"),
    (0.46, 0.072, 14, 0.008, 0.12, "#b45ce6"),
]

# The vehicle's world scale in play: a 1280-unit canvas at plane distance 5 under a 60 degree view.
CANVAS_UNIT = 2 * 5 * math.tan(math.radians(30)) / 1280

# Eighteen enemy cars: body outline (points in drawing units, z along the car, y up), body colour,
# wheel places and glove level.
ENEMY_SHAPES = {
    "flat": [(-220, -60), (220, -60)],
    "wedge": [(-220, -60), (220, -60), (-160, 20)],
    "arch": [(-220, -60), (-120, 0), (0, 20), (120, 0), (220, -60)],
    "box": [(-200, -60), (200, -60), (200, 10), (-200, 10), (-200, -60)],
    "zigzag": [(-220, -60), (-110, -10), (0, -60), (110, -10), (220, -60)],
    "hook": [(-220, -60), (220, -60), (220, 20), (120, 40)],
}
ENEMY_COLOURS = ["#ff5a5f", "#ffb400", "#3ec1d3", "#7bd389", "#9b5de5", "#f15bb5", "#00bbf9", "#fee440", "#5b5f97"]


def rgb(hexcode):
    return [int(hexcode[i:i + 2], 16) / 255 for i in (1, 3, 5)] + [1]


def glove_parts(level, solid_housing):
    """The glove hierarchy below its root: housing, spring and fist. Local units as a placed gadget."""
    reach, radius, steps, step_time, hold, colour = GLOVE_LEVELS[level - 1]
    parts = [
        {"name": "base", "position": [-0.075, 0, 0], "scale": [0.05, 0.07, 0.07],
         "behaviours": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["glove_base"]}]},
        {"name": "spring", "id": "spring", "position": [-0.075, 0, 0], "rotation": [0, 0, -90],
         "scale": [0.01, 0.0, 0.01],
         "children": [{"name": "coil", "position": [0, 12.5, 0], "scale": [3.5, 12.5, 3.5],
                       "behaviours": [{"type": "MeshFilter", "mesh": "cylinder_low"},
                                      {"type": "MeshRenderer", "materials": ["glove_spring"]}]}]},
        {"name": "hand", "id": "hand", "position": [-0.075, 0, 0], "children": [
            {"name": "fist", "id": "fist", "position": [radius * 0.6, 0, 0],
             "scale": [radius * 2, radius * 1.7, radius * 1.8],
             "behaviours": [{"type": "MeshFilter", "mesh": "sphere"},
                            {"type": "MeshRenderer", "materials": [f"glove_{level}"]}]},
            {"name": "thumb", "position": [radius * 0.5, radius * 0.75, 0], "scale": [radius, radius * 0.8, radius],
             "behaviours": [{"type": "MeshFilter", "mesh": "sphere_low"},
                            {"type": "MeshRenderer", "materials": [f"glove_{level}"]}]},
            {"name": "cuff", "position": [-radius * 0.3, 0, 0], "rotation": [0, 0, 90],
             "scale": [radius * 1.5, radius * 0.3, radius * 1.5],
             "behaviours": [{"type": "MeshFilter", "mesh": "cylinder_low"},
                            {"type": "MeshRenderer", "materials": ["glove_cuff"]}]},
            {"name": "fist_collider", "id": "fist_collider", "position": [radius * 0.6, 0, 0],
             "behaviours": [{"type": "SphereCollider", "isTrigger": True, "radius": radius, "enabled": False},
                            {"type": "GloveCollider", "vfx": {"template": "vfx_punch"}}]},
        ]},
    ]
    if solid_housing:
        # The working collider: the housing touches the road and crates once play starts.
        parts.append({"name": "housing", "id": "housing", "active": False, "position": [-0.075, 0, 0],
                      "behaviours": [{"type": "BoxCollider", "size": [0.05, 0.07, 0.07]}]})
    glove = {"type": "Glove", "springObject": "spring", "handObject": "hand", "gloveCollider": "fist_collider",
             "steps_amount": steps, "delay": hold, "step_time": step_time, "step_lenght": reach}
    return parts, glove


def glove_template(level):
    parts, glove = glove_parts(level, True)
    return {"name": f"glove_{level}", "tag": "glove",
            "behaviours": [{"type": "RigidBody", "isKinematic": True, "useGravity": False, "mass": 0.5},
                           {"type": "SphereCollider", "isTrigger": True, "radius": 0.06},
                           {"type": "ToolScript", "vfxPrefab": {"template": "vfx_attach"}, "myCollider": "housing"},
                           {"type": "FixedJoint"},
                           glove],
            "children": parts}


def piece(kind, at, length=0, angle=0, material="body_0_a", radius=12):
    """A drawn body piece in drawing units: a sphere at a point or a cylinder between two."""
    if kind == "sphere":
        return {"name": "sphere", "tag": "body", "position": [0, at[1], at[0]], "scale": [radius * 2] * 3,
                "behaviours": [{"type": "MeshFilter", "mesh": "sphere_low"},
                               {"type": "MeshRenderer", "materials": [material]}]}
    return {"name": "cylinder", "tag": "body", "position": [0, at[1], at[0]], "rotation": [90 - angle, 0, 0],
            "scale": [radius * 2, length / 2, radius * 2],
            "behaviours": [{"type": "MeshFilter", "mesh": "cylinder_low"},
                           {"type": "MeshRenderer", "materials": [material]}]}


def enemy_car(i):
    """Enemy car i (1..18): a drawn body, two wheels, a downward glove and a driver, on a flip pivot."""
    shape_name = list(ENEMY_SHAPES)[(i - 1) % len(ENEMY_SHAPES)]
    points = ENEMY_SHAPES[shape_name]
    colour = (i * 5) % 9
    level = 1 + (i - 1) % 5
    pieces = []
    for k, (a, b) in enumerate(zip(points, points[1:])):
        dz, dy = b[0] - a[0], b[1] - a[1]
        length = math.hypot(dz, dy)
        mat = f"body_{colour}_{'a' if k % 2 == 0 else 'b'}"
        pieces.append(piece("cylinder", ((a[0] + b[0]) / 2, (a[1] + b[1]) / 2), length,
                            math.degrees(math.atan2(dy, dz)), mat))
    for p in points:
        pieces.append(piece("sphere", p, material=f"body_{colour}_a"))
    wheels = []
    for z in (-190, 190):
        wheels.append({"name": "wheel", "position": [0, -75, z], "scale": [500] * 3, "children": [
            {"name": "tyre", "rotation": [0, 0, 90], "scale": [0.16, 0.0325, 0.16],
             "behaviours": [{"type": "MeshFilter", "mesh": "cylinder"}, {"type": "MeshRenderer", "materials": ["wheel_tyre"]}]},
            {"name": "hub", "scale": [0.035, 0.09, 0.09],
             "behaviours": [{"type": "MeshFilter", "mesh": "cube"}, {"type": "MeshRenderer", "materials": ["wheel_hub"]}]}]})
    parts, glove = glove_parts(level, False)
    glove["direction"] = "down"
    gloves = [{"name": "glove", "position": [0, -35, 0], "rotation": [0, 270, 270], "scale": [500] * 3,
               "behaviours": [glove], "children": parts}]
    driver = {"name": "driver", "position": [0, 0, 0], "children": [
        {"name": "torso", "position": [0, 50, 0], "scale": [36, 70, 36],
         "behaviours": [{"type": "MeshFilter", "mesh": "cylinder_low"}, {"type": "MeshRenderer", "materials": [f"ragdoll_{i % 9}_shirt"]}]},
        {"name": "head", "position": [0, 115, 0], "scale": [44, 44, 44],
         "behaviours": [{"type": "MeshFilter", "mesh": "sphere"}, {"type": "MeshRenderer", "materials": [f"ragdoll_{i % 9}_skin"]}]},
        {"name": "hair", "position": [0, 132, -4], "scale": [46, 20, 46],
         "behaviours": [{"type": "MeshFilter", "mesh": "sphere_low"}, {"type": "MeshRenderer", "materials": [f"ragdoll_{i % 9}_hair"]}]},
        {"name": "legs", "position": [0, -5, 25], "rotation": [60, 0, 0], "scale": [30, 35, 30],
         "behaviours": [{"type": "MeshFilter", "mesh": "cylinder_low"}, {"type": "MeshRenderer", "materials": [f"ragdoll_{i % 9}_trousers"]}]},
    ]}
    half = 190 * CANVAS_UNIT
    return {"name": f"enemy_car_{i}", "tag": "enemy", "scale": [CANVAS_UNIT] * 3,
            "behaviours": [
                {"type": "RigidBody", "isKinematic": True, "useGravity": False, "mass": 10},
                {"type": "Enemy"},
                {"type": "PvpCar", "initSuccess": True, "pvpFixerPrefab": {"template": "pvp_fixer"},
                 "reaction": {"template": "pvp_reaction"}, "wheelsPos": [0, -75, 0],
                 "backWheelOffset": half, "frontWheelOffset": -half}],
            "children": [{"name": "pivot", "children": [
                {"name": "body", "children": pieces},
                {"name": "shell", "position": [0, -20, 0],
                 "behaviours": [{"type": "BoxCollider", "isTrigger": True, "size": [60, 100, 440]}]},
                *wheels, *gloves, driver]}]}


def templates():
    out = {f"glove_{n}": glove_template(n) for n in range(1, 6)}
    out["vfx_punch"] = {"name": "vfx_punch", "behaviours": [
        {"type": "ParticleSystem", "looping": False, "duration": 0.3, "startLifetime": 0.35, "startSpeed": 4,
         "startSize": 0.25, "endSize": 0.05, "startColor": [1, 0.95, 0.7, 1], "endColor": [1, 0.6, 0.2, 0],
         "rateOverTime": 0, "burstCount": 18, "coneAngle": 70, "shapeRadius": 0.1, "additive": True,
         "sprite": "star"}]}
    out["pvp_fixer"] = {"name": "pvp_fixer", "behaviours": [
        {"type": "PvpCarFixer", "speed": 0, "speedBoost": 0, "maxSpeed": 0.35}]}
    out["pvp_reaction"] = {"name": "pvp_reaction", "behaviours": [
        {"type": "ReactionScript", "steps": 25, "speedBoost": "grow", "speedText": "label"}],
        "children": [{"name": "grow", "id": "grow", "position": [0, 1.4, 0], "children": [
            {"name": "label", "id": "label", "scale": [0.012, 0.012, 0.012], "rotation": [0, 0, 0],
             "behaviours": [{"type": "Text", "text": "+0.0", "fontSize": 90, "color": [1, 0.85, 0.2, 1],
                            "outlineColor": [0.25, 0.1, 0, 1], "size": [400, 120]}]}]}]}
    out["pvp_hint"] = {"name": "pvp_hint", "layer": "UI", "behaviours": [
        {"type": "PvpHint", "finger": "finger", "bg": "bg", "particles": ["burst"]}],
        "children": [
            {"name": "bg", "id": "bg", "layer": "UI",
             "behaviours": [{"type": "Image", "color": [0, 0, 0, 0], "size": [1600, 2600]}]},
            {"name": "caption", "layer": "UI", "position": [0, 260, 0],
             "behaviours": [{"type": "Text", "text": "TAP TO PUNCH!", "fontSize": 64, "size": [640, 100]}]},
            {"name": "finger", "id": "finger", "layer": "UI", "position": [40, -120, 0], "children": [
                {"name": "picture", "layer": "UI", "position": [0, -90, 0],
                 "behaviours": [{"type": "Image", "sprite": "icon_finger", "size": [160, 160]}]}]},
            {"name": "burst", "id": "burst", "layer": "UI", "position": [0, -40, 0], "behaviours": [
                {"type": "ParticleSystem", "playOnAwake": False, "looping": False, "duration": 0.2,
                 "startLifetime": 0.3, "startSpeed": 300, "startSize": 40, "endSize": 5, "startColor": [1, 1, 1, 1],
                 "endColor": [1, 1, 1, 0], "rateOverTime": 0, "burstCount": 10, "coneAngle": 180,
                 "sprite": "spark"}]}]}
    for i in range(1, 19):
        out[f"enemy_car_{i}"] = enemy_car(i)
    return out


def materials():
    out = {f"glove_{n}": {"shader": "lit", "color": GLOVE_LEVELS[n - 1][5]} for n in range(1, 6)}
    out["glove_base"] = {"shader": "lit", "color": "#5a5f6e"}
    out["glove_spring"] = {"shader": "lit", "color": "#c9ccd4"}
    out["glove_cuff"] = {"shader": "lit", "color": "#f4f1ea"}
    return out


def write_content(write, content):
    for name, t in templates().items():
        write(content / "templates" / f"{name}.json", t)
    for name, m in materials().items():
        write(content / "materials" / f"{name}.json", m)


# ---------------------------------------------------------------- scenes

def duel_offer_panel():
    """The duel offer, styled as the other end panels: accept (a rewarded ad when offered from the
    drawing screen, which the accept button's first child, the ad mark, says) or decline."""
    from levelgen import economy as ui
    mark = ui.ad_badge("AdMark", (-170, 0), 66, active=False)
    accept = ui.button("Accept", (0, 20), (440, 130), None,
                       [{"type": "DuelButton", "accept": True, "not_accept": False}], sprite="button_green",
                       children=[mark, ui.text("Label", "RACE", (30, 0), 52, box=(260, 110))])
    decline = ui.text_button("NoThanks", "NO, THANKS", (0, -150),
                             [{"type": "DuelButton", "accept": False, "not_accept": True}], fade=False)
    return ui.camera_canvas("PVP_UI_canvas", ui.PANEL_DISTANCE, [
        ui.backdrop((620, 640), (0, 40)),
        ui.text("Title", "DUEL!", (0, 270), 80, ui.GOLD, box=(600, 100)),
        ui.text("Hint", "RACE A RIVAL CAR", (0, 175), 36, box=(560, 70)),
        ui.pops(accept), decline])


def add_duel_offer(objects, camera):
    objects.append(duel_offer_panel())
    camera["behaviours"][1]["PVP_UI_canvas"] = "PVP_UI_canvas"


def countdown_canvas():
    def caption(name, text, colour):
        return {"name": name, "id": f"cd_{name}", "layer": "UI", "active": False, "position": [0, 120, 0],
                "behaviours": [{"type": "Text", "text": text, "fontSize": 120, "color": colour,
                                "outlineColor": [0, 0, 0, 0.8], "size": [600, 160]}]}
    return {"name": "countdown_canvas", "layer": "UI",
            "behaviours": [{"type": "Canvas", "renderMode": 0, "planeDistance": 0},
                           {"type": "CountDown", "steps": 25, "ready": "cd_ready", "set": "cd_set", "go": "cd_go",
                            "speedText": "cd_speed", "trafficLight": "cd_light", "trafficLightSprite": "cd_light",
                            "traffics": ["traffic_light_0", "traffic_light_1", "traffic_light_2"]}],
            "children": [
                {"name": "traffic_light", "id": "cd_light", "layer": "UI", "active": False, "position": [0, 320, 0],
                 "behaviours": [{"type": "Image", "sprite": "traffic_light_0", "size": [120, 240]}]},
                caption("ready", "READY", [1, 0.3, 0.25, 1]),
                caption("set", "SET", [1, 0.75, 0.1, 1]),
                caption("go", "GO!", [0.3, 0.95, 0.4, 1]),
                # Under the corner caption ("PVP n"), clear of it.
                {"name": "speed", "id": "cd_speed", "layer": "UI", "active": False, "position": [0, 390, 0],
                 "behaviours": [{"type": "Text", "text": "SPEED: 0km/h", "fontSize": 44, "outlineColor": [0, 0, 0, 0.7],
                                "size": [500, 60]}]}]}


def generate_road(road, seed, platforms, min_distance=30, bonus=5, jump_size=10, pit_size=10, land_size=10,
                  start_size=10, finish_size=24):
    """Lays a duel road as the road tool's Generate does: straight stretches and bumps until the wanted
    number of jump platforms, each on a stretch before a pit, then the finish stretch. Returns the
    platform places."""
    rng = random.Random(seed)
    road.tile(start_size)
    placed, since = [], 0
    while len(placed) < platforms:
        if min_distance < since:
            min_distance += bonus
            placed.append((road.x, road.y, road.angle))
            road.tile(jump_size)
            road.pit(pit_size)
            road.tile(land_size, border=True)
            since = 0
        elif rng.randint(0, 1) == 0:
            n = rng.randrange(3, 7)
            step = rng.choice((1.5, -1.5))
            for k in range(1, n + 1):
                road.angle = step * k
                road.tile(1)
            for k in range(n - 1, -1, -1):
                road.angle = step * k
                road.tile(1)
            road.angle = 0
            since += n
        else:
            n = rng.randrange(5, 10)
            road.tile(n)
            since += n
    road.tile(finish_size)
    road.edge()
    return placed


DUELS = {  # seed, jump platforms, which platform child carries the tutorial (first duel only)
    1: (11, 3, 4),
    2: (23, 4, None),
    3: (37, 4, None),
    4: (41, 5, None),
    5: (59, 5, None),
}

DUEL_CASES = [("wheel", "", 2), ("glove", "down", 1), ("ragdoll", "", 1), ("", "", 0)]


def duel_track(n):
    seed, plats, tutorial = DUELS[n]

    def track(road):
        placed = generate_road(road, seed, plats)
        return {"coins": [], "crates": [], "finish": road.x - 8, "plats": placed, "tutorial": tutorial}
    return track


def glove_track(road):
    """Level 7: the road is barred by crates that a fist breaks."""
    road.stretch(4)
    road.stretch(6)
    road.edge()
    return {"coins": [8, 9, 10, 24, 25, 26], "crates": [], "walls": [5, 18], "finish": road.x - 4}


def finish_glove_level(scene, things):
    top = 0.25
    for i, x in enumerate(things.get("walls", [])):
        for k in range(3):
            scene["objects"].append({"template": "world_crate", "name": f"wall_{i + 1}_{k + 1}",
                                     "position": [x, top + 0.5 + k, 4]})
    camera = scene["objects"][0]
    camera["behaviours"][1]["gloveForceK"] = 0.004
    # The crates give way to a fist, not to the wheels.
    camera["behaviours"][1]["wheelsCrashBoxes"] = False


def glove_bar(spec_cases):
    return {"gloves": [{"template": f"glove_{n}"} for n in range(1, 6)]}


def finish_duel_scene(scene, things, n):
    """Turns a level scene into duel n: the duel car, the copied road with its platforms, the enemy,
    the countdown and the duel panels."""
    objects = scene["objects"]
    camera = objects[0]
    ctrl = camera["behaviours"][1]
    ctrl["lockRotation"] = False
    ctrl["pvpHint"] = {"template": "pvp_hint"}
    ctrl["horizontal"] = True
    for o in objects:
        if o.get("name") == "result_canvas":
            o["children"][0]["behaviours"] = [{"type": "PvpCar", "pvpFixerPrefab": {"template": "pvp_fixer"},
                                               "reaction": {"template": "pvp_reaction"}, "startWait": 3,
                                               "cannotDriveHint": "YOUR CAR NEEDS 2 WHEELS"}]
        if o.get("name") == "road":
            bounds = next(b for b in camera["behaviours"] if b["type"] == "WorldGeneration")
            o["behaviours"] = [{"type": "WorldLimits", **{k: bounds[k] for k in ("min_x", "min_y", "max_x", "max_y")}}]
            for k, (x, y, angle) in enumerate(things["plats"]):
                placer = {"template": "world_jump_plat_placer", "name": f"jump_plat_{k + 1}",
                          "position": [x, y, 4], "rotation": [0, 0, angle]}
                if k == 0 and things.get("tutorial") is not None:
                    placer["override"] = {"JumpPlatPlacer": {"childID": things["tutorial"]}}
                o["children"].append(placer)
    objects.append({"name": "car_spawner", "position": [-3, 0.77, 14], "rotation": [0, 90, 0],
                    "behaviours": [{"type": "CarSpawner",
                                    "cars": [{"template": f"enemy_car_{i}"} for i in range(1, 19)]}]})
    objects.append(countdown_canvas())
    # Both cars run under the sky of the same water; the enemy's lane needs its own water strip.
    return scene


def case_bar_of(scene):
    for o in scene["objects"]:
        if o.get("name") == "draw_UI_canvas":
            return o["children"][0]["override"]["UI_Controller"]
    return None


def extend_scene(scene, spec, things, is_duel, number):
    """Every level: the glove templates on the case bar and the duel offer. The glove level and the
    duels get their own furniture."""
    camera = scene["objects"][0]
    bar = case_bar_of(scene)
    if bar is not None:
        bar["gloves"] = [{"template": f"glove_{n}"} for n in range(1, 6)]
    add_duel_offer(scene["objects"], camera)
    if is_duel:
        finish_duel_scene(scene, things, number)
    elif "walls" in things:
        finish_glove_level(scene, things)
