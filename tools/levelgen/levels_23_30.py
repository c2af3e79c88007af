"""Levels 23 to 30: the hardest roads. Each asks for a good body and the right gadget at the right
moment, several for two gadgets; level 30 is the finale and brings every hazard together.

Each track function lays its road on a make_levels.Road and returns what stands along it (see
levelgen.features). Coins and crate walls on raised or lowered road are placed as scene objects at
the road's own height, since the level's plain coin and crate lists stand on the ground level.
"""
from levelgen import features
from levelgen.solution import build

TOP = 0.25          # the road's top above a tile's own y, where the road is flat
POLE_Z = 7.0        # behind the road: the poles that hold the saws up never touch the car


def coin(x, y):
    """A coin floating at world (x, y): y is the height of its centre."""
    return features.coin(x, y, f"coin_at_{x:g}_{y:g}")


def coins_over(road_y, xs, lift=0.75):
    """Coins over road whose tiles lie at `road_y`, at the plain coins' height above its top."""
    return [coin(x, road_y + TOP + lift) for x in xs]


def arc(x0, y0, x1, y1, rise, count):
    """Coins along a jump's arc from (x0, y0) to (x1, y1), the middle `rise` above the straight line."""
    out = []
    for i in range(count):
        t = (i + 0.5) / count
        out.append(coin(round(x0 + (x1 - x0) * t, 2), round(y0 + (y1 - y0) * t + 4 * rise * t * (1 - t), 2)))
    return out


def platform(x, road_y, angle=0.0):
    """A jump platform of five numbered tiles from x to x + 10 on road whose tiles lie at `road_y`."""
    return {"position": [x, road_y, 4], "rotation": [0, 0, angle]}


def on_poles(things, road):
    """Stands every saw above the road (all but those named saw_in_road...) on a pole rising from the
    water behind the road, one pole per column of saws as tall as its highest blade, so no blade
    hangs in the air."""
    water = road.bounds()["min_y"] - 5.0
    tops = {}
    for o in things.get("objects", []):
        if o.get("template") == "world_saw" and not o["name"].startswith("saw_in_road"):
            x, y = o["position"][0], o["position"][1]
            tops[x] = max(tops.get(x, y), y)
    for x, y in sorted(tops.items()):
        things["objects"].append({"template": "world_post", "name": f"saw_pole_{x:g}",
                                  "position": [x, y, POLE_Z], "scale": [0.35, y - water, 0.25]})
    return things


def saw_gate(x, road_y, clearance=1.6, up_to=12.0):
    """A column of saws over the road at x, its lowest blade `clearance` above the road's top and the
    column reaching `up_to` above it: a car passes only on the road, never flying over."""
    out, hub = [], clearance + 1.0
    while hub - 1.0 < up_to:
        out.append(features.saw(x, road_y + TOP + hub))
        hub += 1.8
    return out


def wall(x, road_y, high=3):
    """A crate wall `high` crates tall across the road at x (the glove's target)."""
    return features.crate_wall(x, road_y + TOP, f"wall_at_{x:g}", high)


# ---------------------------------------------------------------------------------------------- tracks

def track_23(road):
    # Propeller stairs: three pits, each to a ledge a step higher than the last, under a ceiling of
    # saws that cuts a car kept lifting too long; each ledge is long enough to settle on.
    road.stretch(5)                       # x 0..20
    objects, coins = [], []
    for k in range(3):
        road.pit(4)
        road.y += 1.0
        x = road.x
        road.stretch(6, border_first=True)
        objects += [features.saw(x + 7, road.y + TOP + 3.8), features.saw(x + 15, road.y + TOP + 3.8)]
        coins += coins_over(road.y, [x + 12, x + 13, x + 14])
    road.angle = -10
    road.stretch(3)
    road.angle = 0
    road.stretch(3)
    road.edge()
    return on_poles({"coins": [6, 7, 8], "crates": [], "finish": road.x - 4, "objects": objects + coins}, road)


def track_24(road):
    # Glove down: each hazard has a jump platform before it; a punch into the platform hops the car
    # over a pit, over a saw standing in the road, over a last pit down to the finish. A saw hangs
    # high over the first pit, above a punched hop: a car that only bounces along flies into it.
    road.stretch(5)                       # x 0..20
    plats = [platform(8, 0)]
    road.pit(7)
    road.stretch(6, border_first=True)   # x 27..51
    plats.append(platform(32, 0))
    saw_x = 47
    road.stretch(4)                       # x 51..67
    plats.append(platform(56, 0))
    road.pit(8)
    road.y -= 1.0
    road.stretch(4, border_first=True)
    road.edge()
    objects = [features.saw(saw_x, TOP - 0.2, name="saw_in_road"), features.saw(23.5, TOP + 3.3, name="saw_over_pit")]
    objects += arc(18, 1.4, 28, 1.2, 1.2, 3) + arc(saw_x - 5, 1.4, saw_x + 5, 1.4, 1.3, 3)
    objects += arc(66, 1.4, 76, 0.4, 1.2, 3)
    return on_poles({"coins": [], "crates": [], "finish": road.x - 4, "walls": [], "platforms": plats,
                     "objects": objects}, road)


def track_25(road):
    # Moving bridges: two wide pits, each closed by a pair of platforms that rise, rest and sink
    # again, the second bridge a second and a half behind the first; the car must cross each one
    # while it is up (the player picks the moment to start), and the long last pit needs the firework.
    # A saw hangs high over each bridge: a car that bounces over the pits instead of driving the
    # bridges flies into it.
    road.stretch(4)                       # x 0..16
    objects = []
    for k, start in enumerate((-3.0, -6.0)):
        road.pit(8.4)
        objects.append(features.saw(road.x - 4.2, TOP + 3.3, name=f"saw_over_bridge_{k + 1}"))
        for dx in (-6.2, -2.2):
            objects.append(features.mover(road.x + dx, start, lower=-3.0, upper=0.0, direction=features.UP,
                                          speed=0.04, pause=2.5))
        road.stretch(4, border_first=True)
    lip = road.x
    road.pit(24)
    road.y -= 2.0
    road.stretch(5, border_first=True)
    road.edge()
    objects += coins_over(0, [30, 31, 54, 55]) + arc(lip, 1.6, lip + 24, -0.4, 2.0, 5)
    return on_poles({"coins": [6, 7, 8], "crates": [], "finish": road.x - 4, "objects": objects}, road)


def track_26(road):
    # Glove and umbrella: a long run-up to a cliff whose edge a tall crate wall guards; punched
    # through, the car glides off the cliff on the open umbrella over a very long pit, and the
    # umbrella must close over the landing road, as a saw gate stands across it and no flying car
    # passes. The run is flat, so a car meets the wall on its wheels and its glove hits the crates.
    road.stretch(3)                       # x 0..12
    road.stretch(2)
    top = road.y
    road.stretch(8)
    lip = road.x
    road.pit(44)
    road.y = top - 6.663
    land = road.x
    road.stretch(8, border_first=True)
    road.edge()
    objects = wall(lip - 9, top, high=5) + wall(lip - 8, top, high=5) + saw_gate(land + 18, road.y)
    objects += [features.zoom_zone(lip + 22, 0.0, radius=32)]
    objects += coins_over(top, [lip - 4, lip - 3]) + arc(lip + 2, 0.5, lip + 36, -2.3, 0.3, 7)
    objects += coins_over(road.y, [land + 6, land + 7])
    return on_poles({"coins": [5, 6, 7], "crates": [], "finish": road.x - 4, "objects": objects, "walls": []},
                    road)


def track_27(road):
    # Umbrella three times: a long ramp to a cliff; below, a ledge closed by a saw gate, so the open
    # umbrella must close to land on it; from the ledge's far end a drop over a wide pit that only a
    # glide crosses, and a second gate before the finish.
    road.stretch(3)                       # x 0..12
    road.angle = 14
    road.stretch(4)                       # a long ramp up
    road.angle = 0
    road.stretch(1)
    cliff = road.x
    road.pit(18)
    road.y = 0.0
    ledge = road.x
    road.stretch(7, border_first=True)
    lip = road.x
    road.pit(54)
    road.y -= 4.0
    final = road.x
    road.stretch(8, border_first=True)
    road.edge()
    objects = [features.zoom_zone(cliff + 9, 2.0, radius=26), features.zoom_zone(lip + 23, road.y + 2, radius=30)]
    objects += saw_gate(ledge + 23, 0.0) + saw_gate(final + 24, road.y)
    objects += arc(cliff, 5.0, ledge + 2, 1.5, 1.0, 4) + coins_over(0.0, [ledge + 17, ledge + 18])
    objects += arc(lip, 1.5, final + 4, road.y + 1.5, 1.0, 5) + coins_over(road.y, [final + 10, final + 11])
    return on_poles({"coins": [5, 6], "crates": [], "finish": road.x - 4, "objects": objects}, road)


def track_28(road):
    # Two gloves: a downward one hops the pits from jump platforms, a forward one punches through the
    # tall crate walls that stand on each landing; the player switches between them. A saw hangs just
    # above each wall, so a car gets past only by punching through, never by bouncing over.
    road.stretch(4)                       # x 0..16
    plats = [platform(5, 0)]
    objects = []
    for k in range(2):
        road.pit(6)
        land = road.x
        road.stretch(6, border_first=True)
        objects += wall(land + 9, 0.0, high=4)
        objects.append(features.saw(land + 9, TOP + 5.5, name=f"saw_over_wall_{k + 1}"))
        objects += arc(land - 9, 1.4, land + 1, 1.2, 1.2, 3) + coins_over(0.0, [land + 12, land + 13])
        if k == 0:
            plats.append(platform(road.x - 11, 0))
    road.stretch(2)
    road.edge()
    # An empty "walls" list gives the level the glove's tuning without the plain walls.
    return on_poles({"coins": [], "crates": [], "finish": road.x - 4, "objects": objects, "walls": [],
                     "platforms": plats}, road)


def track_29(road):
    # Firework and propeller: the firework's burn also starts the propeller; the far side of the long
    # pit is high and roofed with saws, so lift on and off at the right moments.
    road.stretch(5)
    road.pit(25)
    road.y += 2.3
    far, far_y = road.x, road.y
    road.stretch(5, border_first=True)
    road.angle = -8
    road.stretch(3)
    road.angle = 0
    road.stretch(2)
    road.edge()
    objects = [features.saw(far + x, far_y + TOP + 1.75) for x in (3, 8, 13, 18)]
    objects += arc(20, 1.4, far, far_y + 1.0, 1.5, 5) + coins_over(far_y, [far + 6, far + 7])
    return on_poles({"coins": [6, 7, 8], "crates": [], "finish": road.x - 4, "objects": objects}, road)


def track_30(road):
    # The finale: a bump, a moving bridge over a wide pit, a jump platform before a pit that only a
    # punch into it hops, a saw hung low over the road, then off the cliff the longest glide of the
    # game on the umbrella, which starts shut (open, it would float the car over everything), opened
    # at the cliff and closed in time before the saw gate.
    road.stretch(1)                       # x 0..4
    road.bump(6)
    road.stretch(3)                       # x 12..24
    road.pit(12.4)
    bridge = road.x
    road.stretch(4, border_first=True)
    plat = road.x - 13
    road.pit(8)
    road.stretch(5, border_first=True)
    low_saw = road.x - 8
    lip = road.x
    road.pit(40)
    road.y = -3.5
    land = road.x
    road.stretch(8, border_first=True)
    road.edge()
    objects = [features.mover(bridge + dx, -8.0, lower=-3.0, upper=0.0, direction=features.UP, speed=0.04,
                              pause=3.0) for dx in (-10.2, -6.2, -2.2)]
    objects += [features.saw(low_saw, TOP + 2.5), features.zoom_zone(lip + 20, 0.5, radius=32)]
    objects += saw_gate(land + 20, road.y)
    objects += coins_over(0.0, [bridge + 4, bridge + 5]) + arc(plat + 13, 1.4, plat + 23, 1.4, 1.6, 4)
    objects += arc(lip + 2, 1.0, lip + 38, -0.4, 0.2, 8) + coins_over(road.y, [land + 8, land + 9])
    return on_poles({"coins": [6, 7, 8], "crates": [], "finish": road.x - 4, "objects": objects,
                     "platforms": [platform(plat, 0)], "walls": []}, road)


def wheels_and(*gadgets):
    """Four cases: the wheels, the gadgets, then empty cases (the driver takes the first)."""
    return [("wheel", "", 2), *gadgets, *[("", "", 0)] * (3 - len(gadgets))]


LEVELS = {
    23: dict(track=track_23, cases=wheels_and(("propeller", "", 1)),
             features="three pits up to ever higher ledges under ceilings of saws, coins",
             teaches="propeller in short bursts: lift onto each ledge, off before the saws"),
    24: dict(track=track_24, cases=wheels_and(("glove", "down", 1)),
             features="three jump platforms: before a pit under a high saw, a saw in the road, a pit down to the finish",
             teaches="a downward glove punched on a jump platform hops the car over what lies ahead"),
    25: dict(track=track_25, cases=wheels_and(("firework", "right", 1)),
             features="two moving bridges over pits under high saws, a long last pit, coins",
             teaches="switch the wheels on as the bridges rise, then fire over the last pit"),
    26: dict(track=track_26, cases=wheels_and(("glove", "right", 1), ("umbrella", "", 1)),
             features="long flat run to a cliff, a tall crate wall at its edge, very long pit (zoom), saw gate on the landing",
             teaches="glove then umbrella: punch through the wall, glide off the cliff, close before the gate"),
    27: dict(track=track_27, cases=wheels_and(("umbrella", "", 1)),
             features="ramp to a cliff, a ledge below closed by a saw gate, a wide drop (zoom), a second gate",
             teaches="umbrella three times: close to land on the ledge, open to glide, close before the gate"),
    28: dict(track=track_28, cases=wheels_and(("glove", "down", 1), ("glove", "right", 1)),
             features="two pits with jump platforms before them, a tall crate wall under a saw on each landing, coins",
             teaches="two gloves in turn: punch down on the platform to hop, punch forward through the wall"),
    29: dict(track=track_29, cases=wheels_and(("firework", "right", 1), ("propeller", "", 1)),
             features="long pit to a high far side roofed with saws, slope down, coins",
             teaches="the firework starts the propeller too: switch it off before the saws"),
    30: dict(track=track_30, cases=wheels_and(("glove", "down", 1), ("umbrella", "", 1)),
             features="finale: bump, moving bridge, jump platform, low saw, cliff, longest glide (zoom), saw gate",
             teaches="everything at once: time the bridge, punch on the platform, open to glide, close to land",
             umbrella_closed=True),
}


# ------------------------------------------------------------------------------------------- solutions

def play(cases, body, wheels, gadgets, driver, taps, start=8.0):
    """Draws `body` (a list of strokes, each a list of points), drags the wheels, the gadgets ((case index, point)) and the
    driver on, starts, switches the wheels on, then taps in-play buttons at `taps` ((seconds after
    the wheels went on, button index)); button 0 is the wheels'."""
    return build(body, lambda a, b, points: max(8, 40 // (len(points) - 1)), wheels, gadgets, driver,
                 [(k, when) for when, k in sorted(taps)], start)


def punches(t, n, button_index, every=0.3):
    """`n` presses of a glove's button from `t` on, one every `every` seconds."""
    return [(round(t + every * k, 2), button_index) for k in range(n)]


FLAT = [[(-220, -60), (220, -60)]]
# A tub: a flat floor with its two ends turned up.
TUB = [[(-220, -30), (-160, -70), (160, -70), (220, -30)]]
WHEELS = [(-190, -75), (190, -75)]

SOLUTIONS = {
    23: ("a flat body, two wheels, the propeller in the middle; a burst before each pit",
         dict(body=FLAT, wheels=WHEELS, gadgets=[(1, (-20, -40))], driver=(2, (120, 10)),
              taps=[(0.6, 1), (1.6, 1), (2.75, 1), (3.55, 1), (4.1, 1), (4.9, 1)])),
    24: ("a flat body, two wheels, the glove under the middle punching down; a punch on each platform",
         dict(body=FLAT, wheels=WHEELS, gadgets=[(1, (0, -90))], driver=(2, (60, 10)),
              taps=[(1.15, 1), (2.35, 1), (3.45, 1)])),
    25: ("a flat body, two wheels, the firework on the tail; the wheels on while the bridges are up",
         dict(body=FLAT, wheels=WHEELS, gadgets=[(1, (-150, -20))], driver=(2, (0, 10)),
              taps=[(2.5, 1)])),
    26: ("a flat body, two wheels, the glove on the nose, the umbrella in the middle",
         dict(body=FLAT, wheels=WHEELS, gadgets=[(1, (230, -40)), (2, (0, -40))], driver=(3, (-120, 10)),
              taps=[*punches(4.0, 12, 1), (10.8, 2)])),
    27: ("a flat body, two wheels, the umbrella on the nose; closed to land, opened to glide, closed again",
         dict(body=FLAT, wheels=WHEELS, gadgets=[(1, (150, -40))], driver=(2, (0, 10)),
              taps=[(4.3, 1), (5.9, 1), (7.5, 1)])),
    28: ("a flat body, two wheels, a glove under the middle punching down and one on the nose punching forward",
         dict(body=FLAT, wheels=WHEELS, gadgets=[(1, (0, -90)), (2, (230, -40))], driver=(3, (-100, 10)),
              taps=[(1.0, 1), *punches(1.3, 5, 2), (2.85, 1), *punches(3.55, 6, 2)])),
    29: ("a flat body, two wheels, the firework on the tail, the propeller in the middle",
         dict(body=FLAT, wheels=WHEELS, gadgets=[(1, (-150, -20)), (2, (-20, -40))], driver=(3, (120, 10)),
              taps=[(0.9, 1), (2.05, 2)])),
    30: ("a flat body, two wheels, the glove under the middle punching down, the umbrella on the nose",
         dict(body=FLAT, wheels=WHEELS, gadgets=[(1, (0, -90)), (2, (150, -40))], driver=(3, (-60, 10)),
              taps=[(2.6, 1), (4.0, 2), (5.4, 2)])),
}


# Other bodies that win a level: {script name: (level, what, play arguments)}.
SECOND_SOLUTIONS = {
    "level_30_b": (30, "a tub of a body, the glove on the nose punching down, the umbrella in the middle",
                   dict(body=TUB, wheels=[(-150, -85), (150, -85)], gadgets=[(1, (180, -60)), (2, (0, -30))],
                        driver=(3, (-40, -20)), taps=[(2.25, 1), (4.0, 2), (5.8, 2)])),
}


def solutions():
    """Winning input scripts: {script name: (comment, levelgen.solution.Script)}."""
    out = {}
    for n, (what, p) in SOLUTIONS.items():
        out[f"level_{n}"] = (f"A solution: {what}.", play(LEVELS[n]["cases"], **p))
    for name, (n, what, p) in SECOND_SOLUTIONS.items():
        out[name] = (f"Another solution: {what}.", play(LEVELS[n]["cases"], **p))
    return out
