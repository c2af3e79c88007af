"""Road track files written by the road tool (`sketchmobile --edit-road FILE`), laid into a level.

A level in the table of tools/make_levels.py takes a road from a file with

    "track": road_track.from_file("content/tracks/<name>.json")

The track's tiles, pit edges and jump platforms follow the level's start tiles, renumbered after them;
the finish stands four units before the road's end.
"""
import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent.parent


class TrackError(Exception):
    """A road track file that cannot be used; the message is one line naming the file."""


def _vec2(v):
    return (isinstance(v, list) and len(v) == 2 and all(isinstance(a, (int, float)) and not isinstance(a, bool)
                                                         and math.isfinite(a) for a in v))


def _number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def load(path):
    """The track in `path`, checked; TrackError says what is wrong."""
    path = pathlib.Path(path)
    try:
        doc = json.loads(path.read_text())
    except OSError as e:
        raise TrackError(f"{path}: cannot read the road track ({e.strerror})")
    except ValueError as e:
        raise TrackError(f"{path}: not JSON ({e})")
    if not isinstance(doc, dict) or doc.get("track") != 1:
        raise TrackError(f'{path}: not a road track (no "track": 1)')
    tiles = doc.get("tiles")
    if not isinstance(tiles, list) or not tiles:
        raise TrackError(f'{path}: "tiles" must be a list of tiles')
    for i, t in enumerate(tiles, 1):
        where = f"{path}: tile {i}: "
        if not isinstance(t, dict) or not _vec2(t.get("position")):
            raise TrackError(where + '"position" must be [x, y]')
        if not _number(t.get("angle")):
            raise TrackError(where + '"angle" must be a number')
        j = t.get("joint")
        if not isinstance(j, dict) or not isinstance(j.get("ID"), int) or not isinstance(j.get("border", False), bool):
            raise TrackError(where + '"joint" must be {"ID": n, "border": true|false}')
        pieces = t.get("pieces", [])
        if not isinstance(pieces, list) or not all(
                isinstance(p, dict) and _number(p.get("x")) and isinstance(p.get("ID"), int) for p in pieces):
            raise TrackError(where + 'each piece must be {"x": number, "ID": n}')
    platforms = doc.get("platforms", [])
    if not isinstance(platforms, list) or not all(
            isinstance(p, dict) and _vec2(p.get("position")) and _number(p.get("angle")) for p in platforms):
        raise TrackError(f'{path}: each platform must be {{"position": [x, y], "angle": number}}')
    return doc


def lay(road, doc):
    """Appends the track's tiles to `road` (a make_levels.Road) after what it has laid so far."""
    x0, y0 = road.x, road.y
    first = doc["tiles"][0]["position"]
    base = road.gid
    top_id = base
    joined = bool(road.tiles)
    for i, t in enumerate(doc["tiles"]):
        x, y = x0 + t["position"][0] - first[0], y0 + t["position"][1] - first[1]
        jid = base + t["joint"]["ID"]
        top_id = max(top_id, jid)
        # The track's start joins the level's start tiles: no road end there.
        border = bool(t["joint"].get("border", False)) and not (joined and i == 0)
        joint = {"template": "world_road_joint", "name": "cylinder",
                 "override": {"ColorChanger": {"ID": jid, "border": border}}}
        tile = {"name": f"tile_{jid}", "position": [x, y, 4], "rotation": [0, 0, t["angle"]], "children": [joint]}
        pieces = t.get("pieces", [])
        if pieces:
            n = max(p["x"] for p in pieces) + 0.5
            children = [{"name": "end_point", "position": [n, 0, 0]}]
            a = math.radians(t["angle"])
            for p in pieces:
                pid = base + p["ID"]
                top_id = max(top_id, pid)
                children.append({"template": "world_road_piece", "name": f"piece_{pid}", "position": [p["x"], 0, 0],
                                 "override": {"ColorChanger": {"ID": pid}}})
                px, py = x + p["x"] * math.cos(a), y + p["x"] * math.sin(a)
                road.min_x, road.max_x = min(road.min_x, px), max(road.max_x, px)
                road.min_y, road.max_y = min(road.min_y, py), max(road.max_y, py)
            tile["children"].append({"name": "meshObject", "children": children})
            road.x, road.y = x + n * math.cos(a), y + n * math.sin(a)
        else:
            road.x, road.y = x, y
        road.tiles.append(tile)
    road.gid = top_id
    return [{"position": [x0 + p["position"][0] - first[0], y0 + p["position"][1] - first[1], 4],
             "rotation": [0, 0, p["angle"]]} for p in doc.get("platforms", [])]


def platform_objects(things):
    """The jump platforms a track function returned, as scene objects."""
    return [{"template": "world_jump_plat", "name": f"jump_plat_{i + 1}", **p}
            for i, p in enumerate(things.get("platforms", []))]


def from_file(relative):
    """A track function for the level table: lays the road of a track file."""
    def track(road):
        doc = load(ROOT / relative)
        platforms = lay(road, doc)
        return {"coins": [], "crates": [], "finish": road.x - 4, "platforms": platforms}
    return track


def main(argv):
    """tools/levelgen/road_track.py FILE: checks a road track file (one line: ok, or what is wrong)."""
    if len(argv) != 2:
        print("usage: road_track.py FILE")
        return 2
    try:
        doc = load(argv[1])
    except TrackError as e:
        print(e)
        return 2
    print(f"{argv[1]}: a road track of {len(doc['tiles'])} tiles")
    return 0


if __name__ == "__main__":
    import sys
    sys.exit(main(sys.argv))
