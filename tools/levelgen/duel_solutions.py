"""Solution scripts for the glove level and the duels: tests/levels/level_7.script and
tests/duels/pvp_<n>.script, plus a duel lost by never punching.

Each duel script draws a body, puts two wheels, a downward glove and the driver on it, starts, and taps
once per jump platform at the moment that lands the fist on a high tile. The tap times were found by
playing each duel headless and are fixed: the simulation repeats step for step.
"""
from make_solutions import Script, CASE_WHEEL, START

CASE_1 = (-80, -300)
CASE_2 = (80, -300)
GLOVE_BUTTON = (-70, -440)
WHEEL_BUTTON = (-210, -440)

# The tap of each jump platform, in game seconds since launch (tools/duel_windows.py --retime finds
# them; duel 4's last jump clears its fifth platform).
DUEL_TAPS = {
    1: [18.98, 21.24, 23.35],
    2: [18.27, 20.58, 22.56, 24.35],
    3: [17.79, 20.21, 22.98, 25.71],
    4: [17.82, 19.82, 21.63, 23.62],
    5: [18.14, 21.19, 23.65, 26.03, 28.49],
}


def duel_build(glove_at=(0, 0)):
    s = Script(8.0)
    s.stroke((-220, -60), (220, -60))
    s.stroke(CASE_WHEEL, (-190, -75), steps=15)
    s.stroke(CASE_WHEEL, (190, -75), steps=15)
    s.stroke(CASE_1, glove_at, steps=15)
    s.stroke(CASE_2, (60, 10), steps=15)
    s.tap(START)
    return s


def duel_script(taps, shots=None):
    lines = list(duel_build().lines)
    for t in taps:
        lines.append(f"{t:.2f} down 300 300")
        lines.append(f"{t + 0.05:.2f} up 300 300")
    for t, name in (shots or []):
        lines.append(f"{t:.2f} shot {name}")
    return sorted(lines, key=lambda l: float(l.split()[0]))


def glove_level_script():
    s = Script(8.0)
    s.stroke((-220, -60), (220, -60))
    s.stroke(CASE_WHEEL, (-190, -75), steps=15)
    s.stroke(CASE_WHEEL, (190, -75), steps=15)
    s.stroke(CASE_1, (230, -40), steps=15)
    s.stroke(CASE_2, (0, 10), steps=15)
    s.tap(START)
    s.t += 0.3
    s.tap(WHEEL_BUTTON)
    for _ in range(24):
        s.t += 0.3
        s.tap(GLOVE_BUTTON)
    return s.lines


def write_all(root):
    (root / "tests" / "duels").mkdir(parents=True, exist_ok=True)
    for n, taps in DUEL_TAPS.items():
        (root / "tests" / "duels" / f"pvp_{n}.script").write_text(
            f"# Duel {n} won: draw a car with a downward glove, start, punch once on each jump platform.\n"
            + "\n".join(duel_script(taps)) + "\n")
    (root / "tests" / "duels" / "pvp_2_no_punch.script").write_text(
        "# Duel 2 lost: the car never punches and falls into the first pit.\n" + "\n".join(duel_script([])) + "\n")
    (root / "tests" / "levels" / "level_7.script").write_text(
        "# A solution: a body, two wheels, a forward glove and the driver; wheels on, then punch the crates.\n"
        + "\n".join(glove_level_script()) + "\n")
