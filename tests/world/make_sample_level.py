#!/usr/bin/env python3
"""Writes sample_level.json, the level the world tests play: a start stretch, a pit over the water, a
landing stretch to the finish, with coins, a crate and a saw on the way.

The road is laid out as the road tool lays one. Each tile is a joint piece (which gives the wall its
points) and a row of straight pieces under "meshObject", all numbered along the road by their
ColorChanger ID; the road's two ends and the two edges of every pit are joints marked "border".
The road builder is the level generator's (tools/make_levels.py).

    tests/world/make_sample_level.py
"""
import json
import pathlib
import sys


sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tools"))
from make_levels import Road, world_generation  # noqa: E402  (the level generator's road builder)


def main():
    road = Road(x=0.0)
    road.stretch(5, border_first=True)  # x 0..20
    road.pit(6)                          # the pit from 20 to 26
    road.stretch(6, border_first=True)  # x 26..50
    road.edge()                          # the road's end
    objs = [
        {"name": "Main Camera", "tag": "MainCamera", "position": [10, 6, -14], "rotation": [18, 0, 0],
         "behaviours": [{"type": "Camera"},
                        {"type": "CAMERA_OBJECT", "jumpPlat": {"template": "world_jump_plat"}},
                        world_generation(road.bounds())]},
        {"name": "Sun", "rotation": [50, -30, 0], "behaviours": [{"type": "Light"}]},
        {"name": "road", "children": road.tiles},
    ]
    for i, x in enumerate([6, 7, 8]):
        objs.append({"template": "world_coin", "name": "coin_%d" % (i + 1), "position": [x, 1, 4],
                     "rotation": [270, 0, 0]})
    objs.append({"template": "world_crate", "name": "crate", "position": [14, 0.75, 4]})
    objs.append({"template": "world_saw", "name": "saw", "position": [40, 1.6, 4]})
    # After the road: the finish looks down for the road piece under it when it is created.
    objs.append({"template": "world_finish", "name": "finish", "position": [46, 0.25, 4]})
    out = pathlib.Path(__file__).resolve().parent / "sample_level.json"
    out.write_text(json.dumps({"name": "World Sample", "objects": objs}, indent=1) + "\n")


if __name__ == "__main__":
    main()
