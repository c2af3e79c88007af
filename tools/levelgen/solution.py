"""Solution input scripts: the strokes, drags and taps that win a level, as a player would make them.

Positions are in canvas units (720 x 1280, origin at the centre, y up), times in game seconds since
launch. A level module's `solutions()` builds its scripts with `Script`, or with `solution` and
`gadget_solution` for the usual shape: one straight body, two wheels, a gadget, the driver.
"""

# Where things are on the drawing screen (see content/templates/case_bar.json and start_button.json).
CASE_WHEEL = (-240, -300)
CASE_DRIVER = (-80, -300)
START = (0, -470)
WHEEL_BUTTON = (-210, -440)


class Script:
    def __init__(self, t):
        self.t, self.lines = t, []

    def at(self, dt, text):
        self.t += dt
        self.lines.append(f"{self.t:.2f} {text}")

    def stroke(self, a, b, steps=40):
        self.at(0, f"down {a[0]} {a[1]}")
        for i in range(1, steps + 1):
            x = a[0] + (b[0] - a[0]) * i / steps
            y = a[1] + (b[1] - a[1]) * i / steps
            self.at(0.02, f"move {x:.1f} {y:.1f}")
        self.at(0.05, f"up {b[0]} {b[1]}")
        self.t += 0.2

    def tap(self, p):
        self.at(0, f"down {p[0]} {p[1]}")
        self.at(0.1, f"up {p[0]} {p[1]}")
        self.t += 0.2


def solution(shots=None, start=2.6):
    # Level 1 is drawing from about 2.1 s; later levels first preview the track for a few seconds.
    s = Script(start)
    s.stroke((-220, -60), (220, -60))
    s.stroke(CASE_WHEEL, (-190, -75), steps=15)
    s.stroke(CASE_WHEEL, (190, -75), steps=15)
    s.stroke(CASE_DRIVER, (0, 10), steps=15)
    if shots:
        s.at(0.1, f"shot {shots}_draw.png")
    s.tap(START)
    s.t += 0.3
    s.tap(WHEEL_BUTTON)
    if shots:
        s.at(2.0, f"shot {shots}_drive.png")
    return s


CASE_GADGET = (-80, -300)
GADGET_BUTTON = (-70, -440)
CASE_DRIVER_AFTER_GADGET = (80, -300)


def gadget_solution(g, shots=None, start=8.0):
    """One gadget: g["at"] is where it goes on the body, g["taps"] when its in-play button (the second
    one, after the wheels') is pressed, in seconds after the wheels are switched on; g["driver"]
    optionally moves the driver."""
    s = Script(start)
    s.stroke((-220, -60), (220, -60))
    s.stroke(CASE_WHEEL, (-190, -75), steps=15)
    s.stroke(CASE_WHEEL, (190, -75), steps=15)
    s.stroke(CASE_GADGET, g["at"], steps=15)
    s.stroke(CASE_DRIVER_AFTER_GADGET, g.get("driver", (0, 10)), steps=15)
    if shots:
        s.at(0.1, f"shot {shots}_draw.png")
    s.tap(START)
    s.t += 0.3
    s.tap(WHEEL_BUTTON)
    on = s.t
    for when in g["taps"]:
        s.t = max(s.t, on + when)
        s.tap(GADGET_BUTTON)
        if shots:
            s.at(0.4, f"shot {shots}_tap_{len(s.lines)}.png")
    return s




# The case bar's cases and the in-play buttons (one per placed gadget kind, the wheels' first), in
# canvas units.
CASES = [(-240, -300), (-80, -300), (80, -300), (240, -300)]
BUTTONS = [(-210, -440), (-70, -440), (70, -440), (210, -440)]


def stroke_through(s, points, moves):
    """One stroke of the finger through `points`; `moves(a, b, points)` is how many moves the segment
    from a to b takes."""
    s.at(0, f"down {points[0][0]} {points[0][1]}")
    for a, b in zip(points, points[1:]):
        n = moves(a, b, points)
        for i in range(1, n + 1):
            s.at(0.02, f"move {a[0] + (b[0] - a[0]) * i / n:.1f} {a[1] + (b[1] - a[1]) * i / n:.1f}")
    s.at(0.05, f"up {points[-1][0]} {points[-1][1]}")
    s.t += 0.2


def build(strokes, moves, wheels, gadgets, driver, taps, start=8.0, wait=0.0):
    """A whole run: the body's strokes (point lists), a wheel dragged from the first case to each
    point of `wheels`, each gadget (case index, point) and the driver (case index, point) dragged
    on; start, the wheels switched on `wait` seconds later, then the taps (button index, seconds
    after the wheels went on), in the order given."""
    s = Script(start)
    for points in strokes:
        stroke_through(s, points, moves)
    for w in wheels:
        s.stroke(CASES[0], w, steps=15)
    for case, at in gadgets:
        s.stroke(CASES[case], at, steps=15)
    s.stroke(CASES[driver[0]], driver[1], steps=15)
    s.tap(START)
    s.t += 0.3 + wait
    s.tap(BUTTONS[0])
    on = s.t
    for button, when in taps:
        s.t = max(s.t, on + when)
        s.tap(BUTTONS[button])
    return s
