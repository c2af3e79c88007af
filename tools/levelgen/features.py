"""Things a track puts along its road besides coins and crates: saws, moving platforms, zoom zones.

A track function returns them under "objects" (scene objects in world units; the road's top is at
y 0.25 where it is flat, the player's lane at z 4):

    return {"coins": [...], "crates": [...], "finish": road.x - 4,
            "objects": [features.saw(30, 1.6), features.mover(44, 0.0, lower=0.0, upper=2.5)]}
"""
import itertools

_ids = itertools.count(1)

LANE_Z = 4
# Mover.Direction
UP, DOWN, LEFT, RIGHT = 1, 2, 3, 4


def saw(x, y, name=None):
    """A spinning saw blade standing across the lane, its hub at (x, y); it cuts off what it touches."""
    return {"template": "world_saw", "name": name or f"saw_{next(_ids)}", "position": [x, y, LANE_Z]}


def mover(x, y, lower, upper, direction=UP, speed=0.05, pause=2.0, name=None):
    """A platform 4 units long moving between world y `lower` and `upper` (directions UP / DOWN) or
    world x `lower` and `upper` (LEFT / RIGHT), `speed` units a physics step, resting `pause` s at each end."""
    return {"template": "world_mover", "name": name or f"mover_{next(_ids)}", "position": [x, y, LANE_Z],
            "override": {"Mover": {"direction": direction, "lowerLimit": lower, "upperLimit": upper,
                                   "speed": speed, "pause_lenght": pause}}}


def zoom_zone(x, y, radius=25, name=None):
    """The play camera frames the car and this point together while the car is within `radius`."""
    return {"template": "world_zoom_zone", "name": name or f"zoom_{next(_ids)}", "position": [x, y, LANE_Z],
            "override": {"ZoomObject": {"triggerRad": radius}}}


def coin(x, y, name=None):
    """A coin with its centre at world (x, y): over a raised road or along a flight line."""
    return {"template": "world_coin", "name": name or f"coin_{next(_ids)}", "position": [x, y, LANE_Z],
            "rotation": [270, 0, 0]}


def crate(x, y, name=None):
    """A crate with its centre at world (x, y)."""
    return {"template": "world_crate", "name": name or f"crate_{next(_ids)}", "position": [x, y, LANE_Z]}


def crate_wall(x, road_top, name, high=3):
    """`high` crates stacked across the lane at x on road whose top is at `road_top`, named
    name_1 upwards: the glove's target."""
    return [crate(x, road_top + 0.5 + k, f"{name}_{k + 1}") for k in range(high)]
