#!/usr/bin/env python3
"""Writes sample_level.json, the level the world tests play: a start stretch, a pit over the water, a
landing stretch to the finish, with coins, a crate and a saw on the way.

The road is laid out as the road tool lays one. Each tile is a joint piece (which gives the wall its
points) and a row of straight pieces under "meshObject", all numbered along the road by their
ColorChanger ID; the road's two ends and the two edges of every pit are joints marked "border".
`Road` below is the part to copy into a level generator.

    tests/world/make_sample_level.py
"""
import json
import math
import pathlib


class Road:
    """Lays tiles from x = 0 along +x at z = 4 (the player's lane), numbering pieces as the road tool."""

    def __init__(self, y=0.0):
        self.x, self.y, self.angle = 0.0, y, 0.0
        self.gid = 0
        self.tiles = []
        self.min_x = self.min_y = 1e12
        self.max_x = self.max_y = -1e12

    def _joint(self, border):
        self.gid += 1
        return self.gid, {"template": "world_road_joint", "name": "cylinder",
                          "override": {"ColorChanger": {"ID": self.gid, "border": border}}}

    def tile(self, n, border=False):
        """A tile of n straight pieces (1 unit each), turned `angle` degrees about z at its joint."""
        jid, joint = self._joint(border)
        pieces = [{"name": "end_point", "position": [n, 0, 0]}]
        a = math.radians(self.angle)
        for i in range(n):
            pid = jid if i == 0 else self.gid + 1
            self.gid = max(self.gid, pid)
            pieces.append({"template": "world_road_piece", "name": "piece_%d" % pid, "position": [i + 0.5, 0, 0],
                           "override": {"ColorChanger": {"ID": pid}}})
            px, py = self.x + (i + 0.5) * math.cos(a), self.y + (i + 0.5) * math.sin(a)
            self.min_x, self.max_x = min(self.min_x, px), max(self.max_x, px)
            self.min_y, self.max_y = min(self.min_y, py), max(self.max_y, py)
        self.tiles.append({"name": "tile_%d" % jid, "position": [self.x, self.y, 4], "rotation": [0, 0, self.angle],
                           "children": [joint, {"name": "meshObject", "children": pieces}]})
        self.x += n * math.cos(a)
        self.y += n * math.sin(a)

    def edge(self):
        """A lone border joint: the near edge of a pit, or the end of the road."""
        jid, joint = self._joint(True)
        self.tiles.append({"name": "tile_%d" % jid, "position": [self.x, self.y, 4], "children": [joint]})

    def stretch(self, tiles, n=4, border_first=False):
        for k in range(tiles):
            self.tile(n, border=border_first and k == 0)

    def pit(self, length):
        """Ends the road here (a border joint) and starts it again `length` further on with a border."""
        self.edge()
        self.x += length * math.cos(math.radians(self.angle))
        self.y += length * math.sin(math.radians(self.angle))

    def bounds(self):
        return {"min_x": self.min_x, "min_y": self.min_y, "max_x": self.max_x, "max_y": self.max_y}


def world_generation(bounds):
    """The WorldGeneration block for the main camera, both looks dressed with the world content."""
    return dict({"type": "WorldGeneration"}, **bounds, **{
        "classicCity": [{"template": "world_city_1"}, {"template": "world_city_2"}, {"template": "world_city_3"}],
        "classicWater": {"template": "world_water"}, "classicFoam": {"template": "world_foam"},
        "classicRoadMeshCube": "world_road_box", "classicRoadMeshCylinder": "world_road_joint",
        "classicFinTile": {"template": "world_finish_tile"}, "classicBorder": {"template": "world_post"},
        "classicRoadCenterMark": {"template": "world_mark_center"},
        "classicRoadSideMark": {"template": "world_mark_side"},
        "classicRoadMat": "world_road", "classicFillerMat": "world_filler", "classicRotatorMat": "world_rotator",
        "colorRoadMat1": ["world_color_road_a_%d" % i for i in range(5)],
        "colorRoadMat2": ["world_color_road_b_%d" % i for i in range(5)],
        "colorRoadMat3": ["world_color_road_c_%d" % i for i in range(5)],
        "colorBuildings": ["world_color_house_%d" % i for i in range(5)],
        "colorHouse": {"template": "world_house"}, "colorWater": {"template": "world_water_color"},
        "colorRoadMeshCube": "world_road_box_2", "colorRoadMeshCylinder": "world_road_joint_2",
        "colorFinTile": {"template": "world_finish_tile_color"}})


def main():
    road = Road()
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
