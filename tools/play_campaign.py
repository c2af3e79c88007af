#!/usr/bin/env python3
"""Plays the whole game from a fresh profile through the real binary, as a player goes through it.

    tools/play_campaign.py [--binary PATH] [--seed N] [--until LEVEL] [--segments LIST] [--jobs N]
                           [--keep DIR] [--quiet]

Every level is played by its own solution (tests/levels/level_<n>.script) on a launch of the game
headless, with the stall check on; then the panels that follow are answered by pressing their
buttons where the level's scene lays them out (content/scenes/*.json): the win panel (paid by NO,
THANKS, and once by GET, the rewarded multiplier, when an ad can be served), the rate panel (LATER
the first time, two stars and SEND the next), the skin offer (NO, THANKS), the duel offer (RACE),
the duel itself driven by its solution (tests/duels/pvp_<n>.script, shifted to the moment its scene
came up, each punch tapped where the solution's punch landed), its claim and the ranking board's
NEXT, until the next level's scene is up: there the game is closed. Between levels the game is
started again for the draw screen's menus: the spin wheel from level 8 (one spin), the shop once 100
coins are there (one colour), the workshop from level 5 once 100 coins are there (two purchases,
then a merge of two equal items). The run goes on until the profile reaches level --until (default
31).

The game is driven without a look inside: each step replays the launch's input so far with one more
press, reads what the screen showed (`--verbose` logs the open panels as they change) and chooses
the next press from that. A launch is deterministic for a seed, so a replay reaches the same frame.

The campaign is cut where the game is closed anyway, before a level's launch, into segments played
side by side (--segments, the first levels of each, default 1,5,8,10,11,15,16,20,21,25,26,30, so
that each duel has a segment of its own; --segments 1 plays it all in one go from the fresh profile,
about a minute). The first segment starts from a fresh profile; a later one from the profile a
player reaching its first level has: that level, the duels before it won, the rate panel answered as
the campaign answers it (LATER after level 5, SEND after 11), 20 coins for each level won before it,
and the menus done by the segments before it (the spin, the shop and the workshop fall to the
segment that starts at 8).

It prints a line per level and duel: won or lost, the game seconds of the launch, the coins after it,
the panels passed. Exit status: 0 the profile reached the last level; 1 the game stalled, lost a
level or did not answer a press (the line names the place); 2 a bad command line.
"""
import argparse
import concurrent.futures
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent
PANELS = re.compile(r"panels at ([0-9.]+) s in (.*?): (.*)$")
FINISH = re.compile(r"finish reached at ([0-9.]+) s")
JUMP = re.compile(r"vehicle jumps at x (-?[0-9.]+) with bonus (-?[0-9.]+)")
STALL = re.compile(r"stalled at .*")
# A press is held this long; a panel is answered this long after it opened (its buttons pop in and
# NO, THANKS fades in over the first second).
HOLD = 0.1
READ = 2.0
# How long a press is given to lead anywhere, in game seconds, and the stall check's own limit.
ANSWER = 9.0
STALL_LIMIT = 6
# A duel car's punch counts as on the solution's tile within this many units of it; a duel car runs
# about this fast (units a second) when two tries have not measured it yet.
PUNCH_REACH = 0.6
CAR_SPEED = 20.0
# The panels a player answers, most urgent first when more than one is open.
ANSWERED = ["leaderboardCanvas", "winPVP_UI_canvas", "losePVP_UI_canvas", "PVP_UI_canvas", "skinOfferCanvas",
            "rateCanvas", "skip_UI_canvas", "lose_UI_canvas", "win_UI_canvas", "spinCanvas", "shop_canvas",
            "workshop_canvas"]


class Stalled(Exception):
    """The game stopped answering; the message names where."""


def scene_file(scene):
    kind, n = scene.split()
    return ROOT / "content" / "scenes" / (f"level_{n}.json" if kind == "Level" else f"pvp_{n}.json")


_layouts = {}


def _kind(behaviour):
    """A behaviour's class in a scene file ("$type" where the behaviour has a field named type)."""
    return behaviour.get("$type") or behaviour.get("type")


def button(scene, panel, kind=None, **fields):
    """Where a button stands on the 720 x 1280 canvas, read from the scene's file: the first object
    under `panel` with a behaviour of class `kind` whose fields hold `fields` (a field left out of the
    file holds False), or, without `kind`, the object at the path `panel` ("panel/child/..." by name
    or id). Its place is the sum of the positions along its path."""
    if scene not in _layouts:
        _layouts[scene] = json.loads(scene_file(scene).read_text())["objects"]

    def named(objects, name):
        return next((o for o in objects if o.get("name") == name or o.get("id") == name), None)

    def search(objects, x, y):
        for o in objects:
            pos = o.get("position", [0, 0, 0])
            here = (x + pos[0], y + pos[1])
            for b in o.get("behaviours", []):
                if isinstance(b, dict) and _kind(b) == kind and all(b.get(k, False) == v for k, v in fields.items()):
                    return here
            found = search(o.get("children", []), *here)
            if found:
                return found
        return None

    names = panel.split("/")
    objects, x, y = _layouts[scene], 0.0, 0.0
    for name in names if kind is None else names[:1]:
        found = named(objects, name)
        if found is None:
            raise Stalled(f"{scene} has no {panel}")
        pos = found.get("position", [0, 0, 0])
        x, y = x + pos[0], y + pos[1]
        objects = found.get("children", [])
    if kind is None:
        return x, y
    at = search(objects, x, y)
    if at is None:
        raise Stalled(f"{scene} has no {kind} {fields or ''} on {panel}".replace(" ''", ""))
    return at


def tap(at, where):
    x, y = where
    return [f"{at:.4f} down {x:g} {y:g}", f"{at + HOLD:.4f} up {x:g} {y:g}"]


def tap_held(at, held, x, y):
    return [f"{at:.4f} down {x} {y}", f"{at + held:.4f} up {x} {y}"]


def drag(at, start, end, steps=12):
    lines = [f"{at:.4f} down {start[0]:g} {start[1]:g}"]
    for k in range(1, steps + 1):
        f = k / steps
        lines.append(f"{at + 0.03 * k:.4f} move {start[0] + (end[0] - start[0]) * f:.1f} "
                     f"{start[1] + (end[1] - start[1]) * f:.1f}")
    lines.append(f"{at + 0.03 * steps + 0.05:.4f} up {end[0]:g} {end[1]:g}")
    return lines


class Game:
    def __init__(self, binary, seed, work):
        self.binary, self.seed, self.work = binary, seed, work
        self.profile = work / "profile.db"
        self.launches = 0

    def cmd(self, *args):
        r = subprocess.run([self.binary, *args, "--profile", str(self.profile)], capture_output=True, text=True)
        return r.stdout.strip() if r.returncode == 0 else None

    def get(self, key, default=0):
        v = self.cmd("profile", "get", key)
        return int(v) if v not in (None, "") and re.fullmatch(r"-?\d+", v) else default

    def dump(self):
        out = {}
        for line in (self.cmd("profile", "dump") or "").splitlines():
            key, _, value = line.split("\t")
            out[key] = value
        return out


class Launch:
    """One launch of the game from the profile as it stands; replayed with a longer script until the
    launch's work is done, then kept (its profile becomes the game's)."""

    def __init__(self, game, lines=()):
        self.game = game
        self.lines = list(lines)
        self.timeline = []  # (time, scene, open panels)
        self.finish = None
        self.stall = None
        # A fresh profile is none at all: the game writes its defaults on the first launch.
        self.start = game.work / "start.db" if game.profile.exists() else None
        if self.start:
            shutil.copyfile(game.profile, self.start)
        events = pathlib.Path(str(game.profile) + ".events")
        self.events = events.read_bytes() if events.exists() else b""

    def run(self, until):
        g = self.game
        for f in g.work.glob(g.profile.name + "*"):
            f.unlink()
        if self.start:
            shutil.copyfile(self.start, g.profile)
        pathlib.Path(str(g.profile) + ".events").write_bytes(self.events)
        script = g.work / "launch.script"
        script.write_text("\n".join(sorted(self.lines, key=lambda l: float(l.split()[0]))) + "\n")
        frames = int(until * 60) + 1
        r = subprocess.run([g.binary, "--headless", "--seed", str(g.seed), "--frames", str(frames), "--verbose",
                            "--stall-check", str(STALL_LIMIT), "--script", str(script), "--profile", str(g.profile)],
                           capture_output=True, text=True)
        g.launches += 1
        if r.returncode not in (0, 3):
            raise Stalled(f"the game exited with status {r.returncode}: "
                          + (r.stderr.strip().splitlines() or ["?"])[-1])
        self.timeline, self.finish, self.stall, self.jumps = [], None, None, []
        for line in r.stderr.splitlines():
            if m := PANELS.search(line):
                self.timeline.append((float(m.group(1)), m.group(2), m.group(3).split(", ")))
            elif m := JUMP.search(line):
                # The player's car's punches in the scene up now: where, and how well (over a tile, > 1).
                self.jumps.append((self.timeline[-1][1] if self.timeline else "", float(m.group(1)), float(m.group(2))))
            elif m := FINISH.search(line):
                self.finish = float(m.group(1))
            elif r.returncode == 3 and (m := STALL.search(line)):
                self.stall = m.group(0)
        return self

    def scene_at(self, t):
        now = self.timeline[0][1] if self.timeline else ""
        for at, scene, _ in self.timeline:
            if at > t:
                break
            now = scene
        return now

    def first(self, after, test):
        """The first moment after `after` whose scene and panels pass `test(scene, panels)`."""
        for at, scene, panels in self.timeline:
            if at > after and test(scene, panels):
                return at, scene, panels
        return None

    def top(self, panels):
        return next((p for p in ANSWERED if p in panels), None)

    def awaited(self, after, test, what):
        """Replays until `test` holds after `after`; the moment it does."""
        self.run(after + ANSWER)
        found = self.first(after, test)
        if found:
            return found
        raise Stalled(self.stall or f"{what}: nothing followed within {ANSWER:g} s")


DUEL_LEVELS = (10, 15, 20, 25, 30)
# A segment that starts later has this many coins for each level won before it.
COINS_PER_LEVEL = 20
# The levels whose menus the campaign visits: the spin wheel from 8, then the shop and the workshop.
MENUS_FROM = 8
WORKSHOP_FROM = 5  # the workshop button is there from level 5


class Campaign:
    def __init__(self, game, quiet, start, until):
        self.game, self.quiet, self.start, self.until = game, quiet, start, until
        self.paid_by_ad = None   # the level whose win was paid by the rewarded multiplier
        # What the segments before this one did (the first starts from a fresh profile).
        self.ad_tried = start > 2
        self.rated = (start > 5) + (start > 11)  # rate panels answered
        done = start > MENUS_FROM
        self.bought_colour = self.workshop_done = self.spun = done
        self.notes = []
        self.lines = []

    def say(self, text):
        self.lines.append(text)
        if not self.quiet:
            print(text, flush=True)

    def prepare(self):
        """The profile a player reaching the segment's first level has."""
        if self.start == 1:
            return
        duels = sum(1 for d in DUEL_LEVELS if d < self.start)
        for key, value in (("level", self.start), ("levelPVP", duels + 1), ("money", COINS_PER_LEVEL * (self.start - 1))):
            self.game.cmd("profile", "set", key, "int", str(value))
        if self.rated >= 2:
            self.game.cmd("profile", "set", "app_rated", "int", "1")

    # ------------------------------------------------------------------ the draw screen's menus

    def draw_screen(self, launch, scene):
        """When the draw screen is up to stay (the first level after launch shows it for a frame
        before the camera's preview of the road)."""
        launch.run(15)
        line = launch.timeline
        for i, (at, s, panels) in enumerate(line):
            if s == scene and "draw_canvas" in panels and (i + 1 == len(line) or line[i + 1][0] - at > 1.0):
                return at
        raise Stalled(launch.stall or f"{scene}: no draw screen within 15 s of the launch")

    def menu_visit(self, level, what, steps):
        """A launch for one menu: open it from the draw screen, do `steps`, close it; the game is closed."""
        scene = f"Level {level}"
        launch = Launch(self.game)
        t = self.draw_screen(launch, scene) + READ
        t = steps(launch, scene, t)
        launch.run(t + 2)
        if launch.top(launch.timeline[-1][2]):
            raise Stalled(f"level {level} {what}: the panel stayed open after its close button")
        self.say(f"  level {level:>2} {what}: coins now {self.game.get('money')}")

    def press_until_closed(self, launch, scene, t, panel, close, what):
        """Presses the close button (`close`: its class and fields) until `panel` closes (a close
        button may wait for an animation)."""
        for _ in range(8):
            launch.lines += tap(t, button(scene, panel, close[0], **close[1]))
            launch.run(t + 1.5)
            after = launch.first(t, lambda s, p: panel not in p)
            if after:
                return after[0]
            t += 1.5
        raise Stalled(launch.stall or f"{scene} {what}: its close button never closed the panel")

    def shop(self, level):
        def steps(launch, scene, t):
            launch.lines += tap(t, button(scene, "draw_UI_canvas", "FeatureButton", type=0))
            at, _, _ = launch.awaited(t, lambda s, p: "shop_canvas" in p, f"{scene}: SHOP")
            t = at + READ
            launch.lines += tap(t, button(scene, "shop_canvas", "ShopButton", unlock=True))
            return self.press_until_closed(launch, scene, t + 4, "shop_canvas", ("FeatureButton", {"type": 4}), "shop") + READ
        before = self.game.get("money")
        self.menu_visit(level, "shop, a colour bought", steps)
        if self.game.get("money") != before - 100:
            raise Stalled(f"level {level} shop: BUY did not take 100 coins ({before} before, "
                          f"{self.game.get('money')} after)")
        self.bought_colour = True

    def spin(self, level):
        def steps(launch, scene, t):
            launch.lines += tap(t, button(scene, "draw_UI_canvas", "FeatureButton", type=7))
            at, _, _ = launch.awaited(t, lambda s, p: "spinCanvas" in p, f"{scene}: SPIN")
            t = at + READ
            launch.lines += tap(t, button(scene, "spinCanvas", "SpinButton", noThanks=False))
            return self.press_until_closed(launch, scene, t + 6, "spinCanvas", ("SpinButton", {"noThanks": True}), "spin wheel") + READ
        before = self.game.get("money")
        self.menu_visit(level, "spin wheel, one spin", steps)
        won = self.game.get("money") - before
        if not 50 <= won <= 150:
            raise Stalled(f"level {level} spin wheel: the spin paid {won} coins")
        self.spun = True

    def workshop(self, level):
        def open_it(launch, scene, t):
            launch.lines += tap(t, button(scene, "draw_UI_canvas", "FeatureButton", type=5))
            at, _, _ = launch.awaited(t, lambda s, p: "workshop_canvas" in p, f"{scene}: WORKSHOP")
            return at + READ

        def buy(launch, scene, t):
            t = open_it(launch, scene, t)
            launch.lines += tap(t, button(scene, "workshop_canvas", "BuyToolButton", unlock=True))
            launch.lines += tap(t + 0.8, button(scene, "workshop_canvas", "BuyToolButton", unlock=True))
            return self.press_until_closed(launch, scene, t + 2, "workshop_canvas", ("FeatureButton", {"type": 6}), "workshop") + READ
        before = self.game.get("money")
        self.menu_visit(level, "workshop, two purchases", buy)
        if self.game.get("money") != before - 100:
            raise Stalled(f"level {level} workshop: two purchases did not take 100 coins")
        board = self.game.dump()
        items = {}
        for i in range(16):
            item = (board.get(f"slot_name_{i}"), board.get(f"slot_level_{i}"))
            if item[0] not in (None, "none", "locked"):
                items.setdefault(item, []).append(i)
        pair = next((slots for slots in items.values() if len(slots) > 1), None)
        if not pair:
            raise Stalled(f"level {level} workshop: no two equal items to merge on the board {items}")

        def merge(launch, scene, t):
            t = open_it(launch, scene, t)
            launch.lines += drag(t, button(scene, f"workshop_canvas/slot_{pair[0]}"),
                                 button(scene, f"workshop_canvas/slot_{pair[1]}"))
            return self.press_until_closed(launch, scene, t + 1.5, "workshop_canvas", ("FeatureButton", {"type": 6}), "workshop") + READ
        merged_before = self.game.get("workshopUpgrade")
        self.menu_visit(level, f"workshop, slots {pair[0]} and {pair[1]} merged", merge)
        if self.game.get("workshopUpgrade") <= merged_before:
            raise Stalled(f"level {level} workshop: the drag of slot {pair[0]} onto {pair[1]} merged nothing")
        self.workshop_done = True

    # ------------------------------------------------------------------ a level and what follows it

    def answer(self, launch, scene, panel, t):
        """The press that answers `panel` at `t`; returns (what was pressed, the moment it ends)."""
        if panel == "win_UI_canvas":
            if not self.ad_tried and self.game_level_of(scene) >= 2:
                self.ad_tried = True
                launch.lines += tap(t, button(scene, "win_UI_canvas", "VictoryButton", watchAd=True))
                launch.run(t + 4)
                if launch.first(t, lambda s, p: "win_UI_canvas" not in p):
                    self.paid_by_ad = scene
                    return "GET", t + HOLD
                self.notes.append(f"{scene}: GET served no ad, paid by NO, THANKS instead")
                launch.lines += tap(t + 2, button(scene, "win_UI_canvas", "VictoryButton", noThanks=True))
                return "GET (no ad) then NO, THANKS", t + 2 + HOLD
            launch.lines += tap(t, button(scene, "win_UI_canvas", "VictoryButton", noThanks=True))
            return "NO, THANKS", t + HOLD
        if panel == "rateCanvas":
            self.rated += 1
            if self.rated == 1:
                launch.lines += tap(t, button(scene, "rateCanvas", "RateUsButton", noThanks=True))
                return "LATER", t + HOLD
            launch.lines += tap(t, button(scene, "rateCanvas", "StartScript", myID=2))
            launch.lines += tap(t + 0.5, button(scene, "rateCanvas", "RateUsButton", noThanks=False))
            return "two stars, SEND", t + 0.5 + HOLD
        presses = {"skinOfferCanvas": ("RestartButton", {"pvpNoThanks": True}, "NO, THANKS"),
                   "PVP_UI_canvas": ("DuelButton", {"accept": True}, "RACE"),
                   "winPVP_UI_canvas": ("VictoryButton", {"getReward": True}, "CLAIM"),
                   "losePVP_UI_canvas": ("RestartButton", {"pvpNoThanks": True}, "NO, THANKS"),
                   "leaderboardCanvas": ("LeaderboardNextButton", {}, "NEXT")}
        if panel not in presses:
            raise Stalled(f"{scene}: {panel} is open and the campaign has no answer for it")
        kind, fields, name = presses[panel]
        launch.lines += tap(t, button(scene, panel, kind, **fields))
        return name, t + HOLD

    @staticmethod
    def game_level_of(scene):
        kind, n = scene.split()
        return int(n) if kind == "Level" else 0

    def duel_reference(self, scene):
        """The duel's solution on a launch straight into it: when the scene came up, and each punch's
        tap (down, up) with the x where it punched."""
        n = int(scene.split()[1])
        probe = Game(self.game.binary, self.game.seed, self.game.work / "probe")
        probe.work.mkdir(exist_ok=True)
        for f in probe.work.glob("profile.db*"):
            f.unlink()
        probe.cmd("profile", "set", "levelPVP", "int", str(n))
        probe.cmd("profile", "set", "tool_3", "int", "1")
        solution = ROOT / "tests" / "duels" / f"pvp_{n}.script"
        r = subprocess.run([probe.binary, "--headless", "--duel", "--seed", str(probe.seed), "--frames", "2400",
                            "--verbose", "--script", str(solution), "--profile", str(probe.profile)],
                           capture_output=True, text=True)
        came_up = play = None
        xs = []
        for line in r.stderr.splitlines():
            if (m := PANELS.search(line)) and m.group(2) == scene:
                came_up = came_up if came_up is not None else float(m.group(1))
                if play is None and "game_UI_canvas" in m.group(3):
                    play = float(m.group(1))
            elif m := JUMP.search(line):
                xs.append(float(m.group(1)))
        if came_up is None or play is None:
            raise Stalled(f"{scene} never came up and started on a launch into the duel")
        events = [l.split() for l in solution.read_text().splitlines() if l and not l.startswith("#")]
        downs = [float(e[0]) for e in events if e[1] == "down" and float(e[0]) > play]
        ups = [float(e[0]) for e in events if e[1] == "up" and float(e[0]) > play]
        taps = list(zip(downs, ups, [e for e in events if e[1] == "down" and float(e[0]) > play]))
        build = [" ".join(e) for e in events if float(e[0]) <= play]
        return came_up, build, [(d, u, e[2], e[3]) for d, u, e in taps], xs

    def level(self, n):
        scene = f"Level {n}"
        coins_before = self.game.get("money")
        solution = ROOT / "tests" / "levels" / f"level_{n}.script"
        launch = Launch(self.game, [l for l in solution.read_text().splitlines() if l and not l.startswith("#")])
        launch.run(45)
        won = launch.first(0, lambda s, p: s == scene and "win_UI_canvas" in p)
        if not won:
            lost = launch.first(0, lambda s, p: "lose_UI_canvas" in p or "skip_UI_canvas" in p)
            raise Stalled(launch.stall or f"level {n} lost with its own solution"
                          + (f" (the lose panel at {lost[0]:.1f} s)" if lost else " (no win panel in 45 s)"))
        passed, t, panel, current = [], won[0], "win_UI_canvas", scene
        drive = f"finish at {launch.finish:.1f} s" if launch.finish else ""
        while True:
            name, pressed = self.answer(launch, current, panel, t + READ)
            passed.append(f"{panel} ({name})")
            at, next_scene, panels = launch.awaited(
                pressed, lambda s, p, panel=panel, current=current: s != current or launch.top(p) not in (panel, None),
                f"{current}: {name} on {panel}")
            if next_scene != current and next_scene.startswith("PVP"):
                t, panel = self.duel(launch, next_scene, at, passed)
                current = next_scene
                continue
            if next_scene != current:
                break
            panel, t = launch.top(panels), at
        levels_after = self.game.get("level")
        self.say(f"level {n:>2}  won   {drive:<18} game {launch.timeline[-1][0]:6.1f} s  coins {coins_before} -> "
                 f"{self.game.get('money')}  panels: {', '.join(passed)} -> {next_scene}")
        if levels_after != n + 1:
            raise Stalled(f"level {n}: the profile is on level {levels_after} after the win")

    def duel(self, launch, scene, came_up, passed):
        """Drives the duel that came up at `came_up` with its solution: the car is built as the
        solution builds it, and each punch is tapped when the car stands where the solution's punch
        landed (the enemy's moves may put it elsewhere at the solution's moment: then the tap is moved
        by where the car came to be, as a player taps when the car is over the tiles). The moment the
        duel's end panel shows."""
        k = int(scene.split()[1])
        start, build, taps, xs = self.duel_reference(scene)
        # Whole frames: a scene's physics steps fall at the same moments of its life in every launch,
        # so every tap then meets the car at the same physics step as on a launch into the duel.
        shift = round((came_up - start) * 60) / 60
        for line in build:
            at, rest = line.split(" ", 1)
            launch.lines.append(f"{float(at) + shift:.4f} {rest}")
        base = list(launch.lines)
        placed = [(d + shift, u - d, x, y) for d, u, x, y in taps]
        launch.lines = base + [l for d, held, x, y in placed for l in tap_held(d, held, x, y)]
        launch.run(came_up + 45)
        if not launch.first(came_up, lambda s, p: s == scene and "winPVP_UI_canvas" in p) and len(xs) == len(taps):
            placed = self.aim_punches(launch, scene, base, placed, xs)
            launch.lines = base + [l for d, held, x, y in placed for l in tap_held(d, held, x, y)]
            launch.run(came_up + 45)
        end = launch.first(came_up, lambda s, p: s == scene and ("winPVP_UI_canvas" in p or "losePVP_UI_canvas" in p))
        if not end:
            raise Stalled(launch.stall or f"{scene}: no end panel within 45 s of the duel's start")
        result = "won" if "winPVP_UI_canvas" in end[2] else "lost"
        self.say(f"  duel {k}  {result:<5} (driven from {came_up:.1f} s, its end panel at {end[0]:.1f} s)")
        passed.append(f"{scene} {result}")
        return end[0], ("winPVP_UI_canvas" if result == "won" else "losePVP_UI_canvas")

    def aim_punches(self, launch, scene, base, placed, xs):
        """Moves each punch's tap, one after the other, until the car punches within a tile's reach of
        where the solution's punch landed: the car's own speed from two tries tells how far to move."""
        aimed = []
        for i, (d, held, x, y) in enumerate(placed):
            d += aimed[-1][0] - placed[i - 1][0] if aimed else 0  # later taps follow the earlier moves
            tries = []
            for _ in range(8):
                launch.lines = base + [l for a in aimed for l in tap_held(*a)] + tap_held(d, held, x, y)
                launch.run(d + 1)
                mine = [j for j in launch.jumps if j[0] == scene]
                if len(mine) <= i:
                    d += 0.1  # no punch yet (the car was still in the air): a little later
                    continue
                at = mine[i][1]
                if abs(at - xs[i]) <= PUNCH_REACH:
                    break
                tries.append((d, at))
                speed = ((tries[-1][1] - tries[-2][1]) / (tries[-1][0] - tries[-2][0])
                         if len(tries) > 1 and tries[-1][0] != tries[-2][0] else CAR_SPEED)
                d += max(-3.0, min(3.0, (xs[i] - at) / (speed if abs(speed) > 1 else CAR_SPEED)))
                d = round(d * 60) / 60
            aimed.append((d, held, x, y))
        return aimed

    def play(self):
        while True:
            n = self.game.get("level", 1)
            if n >= self.until:
                return
            if n >= MENUS_FROM and not self.spun:
                self.spin(n)
            money = self.game.get("money")
            if n >= 2 and not self.bought_colour and money >= 100:
                self.shop(n)
            elif n >= WORKSHOP_FROM and self.bought_colour and not self.workshop_done and money >= 100:
                self.workshop(n)
            self.level(n)


def play_segment(args, start, until, work):
    """Plays levels start .. until - 1; (the campaign, the error or None, the game)."""
    work.mkdir(parents=True, exist_ok=True)
    for f in work.glob("profile.db*"):
        f.unlink()
    game = Game(args.binary, args.seed, work)
    campaign = Campaign(game, args.quiet or args.jobs > 1, start, until)
    try:
        campaign.prepare()
        campaign.play()
    except Stalled as e:
        return campaign, f"stalled at level {game.get('level', 1)}: {e}", game
    return campaign, None, game


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--binary", default=str(ROOT / "build" / "release" / "src" / "app" / "sketchmobile"))
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--until", type=int, default=31, help="stop once the profile reaches this level")
    ap.add_argument("--segments", default="1,5,8,10,11,15,16,20,21,25,26,30",
                    help="the first level of each segment, comma-separated (1 first)")
    ap.add_argument("--jobs", type=int, default=0, help="segments played at once (default: all)")
    ap.add_argument("--keep", help="keep each segment's profile and last launch's script in this folder")
    ap.add_argument("--quiet", action="store_true", help="print only the result")
    args = ap.parse_args()
    if not pathlib.Path(args.binary).is_file():
        ap.error(f"no binary at {args.binary}")
    try:
        starts = sorted({int(x) for x in args.segments.split(",")})
    except ValueError:
        ap.error(f"--segments takes level numbers separated by commas, not '{args.segments}'")
    if not starts or starts[0] != 1 or starts[-1] >= args.until:
        ap.error("--segments must start with 1 and stay below --until")
    args.jobs = args.jobs or len(starts)
    bounds = list(zip(starts, starts[1:] + [args.until]))
    root = pathlib.Path(args.keep) if args.keep else pathlib.Path(tempfile.mkdtemp(prefix="play_campaign_"))
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            results = list(pool.map(lambda b: play_segment(args, b[0], b[1], root / f"from_{b[0]}"), bounds))
    finally:
        if not args.keep:
            shutil.rmtree(root, ignore_errors=True)
    failed = False
    launches = 0
    for (start, until), (campaign, error, game) in zip(bounds, results):
        if args.jobs > 1 and not args.quiet:
            print("\n".join(campaign.lines))
        for note in campaign.notes:
            print(f"note: {note}")
        launches += game.launches
        if error:
            print(f"play_campaign.py: {error}", file=sys.stderr)
            failed = True
    if failed:
        return 1
    print(f"campaign done: level {args.until} reached ({launches} launches played in {len(bounds)} segments)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
