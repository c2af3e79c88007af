#!/usr/bin/env python3
"""Writes the gadget templates the case bar hands out: fireworks, umbrellas and propellers at the five
levels the workshop gives (content/templates/<kind>_<level>.json), their materials and the umbrella's
open and closed looks (content/animations/umbrella_*.json).

A placed gadget is rolled by the case bar to its direction and scaled 500 into the drawing space, so
one template per level serves every direction: its local +x is the way a firework pushes, +y is up.
Each level is bigger and stronger than the one before.

    tools/make_gadgets.py
"""
import json
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
LEVELS = range(1, 6)

# Per level: the firework's colour, push (newtons) and size; the umbrella's canopy colour and weight
# (the heavier its canopy, the more of the car's fall it holds back); the propeller's blade colour and
# weight (the heavier the rotor, the more of its climb it passes on to the car).
FIREWORK = {1: ("#e63946", 110, 1.0), 2: ("#f4a261", 130, 1.1), 3: ("#3a86ff", 150, 1.2),
            4: ("#8338ec", 175, 1.3), 5: ("#ffbe0b", 200, 1.42)}
UMBRELLA = {1: ("#e63946", 3.0, 1.0), 2: ("#2a9d8f", 4.0, 1.1), 3: ("#3a86ff", 5.0, 1.2),
            4: ("#8338ec", 6.5, 1.3), 5: ("#ffbe0b", 8.0, 1.42)}
PROPELLER = {1: ("#adb5bd", 3.0, 1.0, 1), 2: ("#48cae4", 4.0, 1.1, 1), 3: ("#3a86ff", 5.0, 1.2, 2),
             4: ("#8338ec", 6.5, 1.3, 2), 5: ("#ffbe0b", 8.0, 1.42, 2)}


def write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=2) + "\n")


def mesh(name, mesh_name, material, position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), **extra):
    o = {"name": name, "position": list(position), "rotation": list(rotation), "scale": list(scale),
         "behaviours": [{"type": "MeshFilter", "mesh": mesh_name},
                        {"type": "MeshRenderer", "materials": [material]}]}
    o.update(extra)
    return o


def root(kind, level, mass, behaviours, children, grab_radius):
    """The parts every gadget shares: the kind's tag, a body that is kinematic while building, the
    placement trigger, the placement record with its working collider, and the joint to the car."""
    return {"name": f"{kind}_{level}", "tag": kind,
            "behaviours": [
                {"type": "RigidBody", "mass": mass, "isKinematic": True, "angularDrag": 0.5},
                {"type": "SphereCollider", "isTrigger": True, "radius": grab_radius},
                {"type": "ToolScript", "vfxPrefab": {"template": "vfx_attach"}, "myCollider": "collider"},
                {"type": "FixedJoint"},
                *behaviours],
            "children": children}


def particles(name, position, rotation, active=True, **ps):
    return {"name": name, "id": name, "active": active, "position": list(position), "rotation": list(rotation),
            "behaviours": [dict({"type": "ParticleSystem"}, **ps)]}


def firework(level):
    colour, force, s = FIREWORK[level]
    body = f"gadget_firework_{level}"
    length, radius = 0.22 * s, 0.035 * s
    tail = -length / 2
    model = {"name": "model", "children": [
        # The tube lies along +x, the way it pushes; the cylinder's own axis is y.
        mesh("tube", "cylinder", body, rotation=(0, 0, 90), scale=(radius * 2, length / 2, radius * 2)),
        mesh("band", "cylinder", "gadget_firework_band", position=(length * 0.18, 0, 0), rotation=(0, 0, 90),
             scale=(radius * 2.08, length * 0.06, radius * 2.08)),
        mesh("nose", "gadget_cone", "gadget_firework_band", position=(length / 2 + radius * 0.9, 0, 0),
             rotation=(0, 0, -90), scale=(radius * 2, radius * 1.8, radius * 2)),
        mesh("fin_top", "cube", body, position=(tail + 0.02 * s, radius * 1.4, 0),
             scale=(0.05 * s, radius * 1.6, 0.008)),
        mesh("fin_bottom", "cube", body, position=(tail + 0.02 * s, -radius * 1.4, 0),
             scale=(0.05 * s, radius * 1.6, 0.008)),
        mesh("nozzle", "cylinder", "gadget_metal", position=(tail - 0.006, 0, 0), rotation=(0, 0, 90),
             scale=(radius * 1.5, 0.012, radius * 1.5)),
    ]}
    # The flame and smoke blow out of the tail (their emitters face -x).
    vfx = {"name": "vfx", "id": "vfx", "active": False, "position": [tail - 0.01, 0, 0], "children": [
        # The flame rides with the tube (a fast car would outrun world-space flames); sparks and smoke
        # stay behind where they were born.
        particles("flame", (0, 0, 0), (0, -90, 0), startLifetime=0.2, startSpeed=3.0 + level * 0.3,
                  startSize=0.4 * s, endSize=0.08, startColor=[1, 0.9, 0.35, 1], endColor=[1, 0.3, 0.05, 0],
                  rateOverTime=120, coneAngle=6, shapeRadius=0.03, additive=True, sprite="particle",
                  worldSpace=False),
        particles("sparks", (0, 0, 0), (0, -90, 0), startLifetime=0.45, startSpeed=3.0, startSize=0.06,
                  endSize=0.01, startColor=[1, 0.95, 0.6, 1], endColor=[1, 0.6, 0.2, 0], rateOverTime=30 + 6 * level,
                  coneAngle=25, shapeRadius=0.03, additive=True, sprite="spark"),
        particles("smoke", (0, 0, 0), (0, -90, 0), startLifetime=1.2, startSpeed=1.4, startSize=0.3 * s,
                  endSize=1.1 * s, startColor=[0.75, 0.74, 0.72, 0.65], endColor=[0.6, 0.6, 0.6, 0],
                  rateOverTime=28, coneAngle=15, shapeRadius=0.05, gravity=-0.04),
    ]}
    collider = {"name": "collider", "id": "collider", "active": False,
                "behaviours": [{"type": "CapsuleCollider", "radius": radius * 1.2, "height": length, "direction": 0}]}
    return root("firework", level, 0.4, [{"type": "Firework", "force": force, "vfx": "vfx"}],
                [model, vfx, collider], 0.08)


def umbrella(level):
    colour, mass, s = UMBRELLA[level]
    canopy = f"gadget_umbrella_{level}"
    height, r = 0.3, 0.2
    # The canopy hangs from a unit frame at the top of the shaft, so one pair of looks serves every level.
    model = {"name": "model", "id": "model", "scale": [s, s, s],
             "behaviours": [{"type": "Animator"}],
             "children": [
                 mesh("shaft", "cylinder", "gadget_metal", position=(0, height / 2, 0),
                      scale=(0.014, height / 2, 0.014)),
                 mesh("handle", "capsule", "gadget_umbrella_handle", position=(0, 0.0, 0),
                      scale=(0.03, 0.05, 0.03)),
                 {"name": "canopy", "position": [0, height, 0], "children": [
                     mesh("dome", "gadget_canopy", canopy, position=(0, -0.06, 0), scale=(r, r, r)),
                     mesh("tip", "sphere", "gadget_metal", position=(0, 0.035, 0), scale=(0.022, 0.04, 0.022)),
                 ]},
             ]}
    looks = [{"name": "open", "id": "open", "behaviours": [{"type": "AnimatorController", "clip": "umbrella_open"}]},
             {"name": "close", "id": "close", "behaviours": [{"type": "AnimatorController", "clip": "umbrella_close"}]}]
    collider = {"name": "collider", "id": "collider", "active": False,
                "behaviours": [{"type": "CapsuleCollider", "center": [0, height * s / 2, 0], "radius": 0.03,
                                "height": height * s, "direction": 1}]}
    return root("umbrella", level, mass,
                [{"type": "Umbrella", "myAnimator": "model", "open": "open", "close": "close"}],
                [model, *looks, collider], 0.1)


def propeller(level):
    colour, mass, s, rotors = PROPELLER[level]
    blade = f"gadget_propeller_{level}"
    height, span = 0.2, 0.19 * s

    def rotor(name, y):
        # Each rotor turns as Euler (-90, angle, 0): its blades lie in its own x-y plane.
        return {"name": name, "id": name, "position": [0, y, 0], "rotation": [-90, 0, 0], "children": [
            mesh("blade_a", "cube", blade, scale=(span * 2, 0.045 * s, 0.01)),
            mesh("blade_b", "cube", blade, scale=(0.045 * s, span * 2, 0.01)),
            mesh("hub", "cylinder", "gadget_metal", rotation=(90, 0, 0), scale=(0.04, 0.012, 0.04)),
        ]}

    parts = [rotor("rotor", height)]
    if rotors > 1:
        parts.append(rotor("rotor_under", height - 0.035))
    model = {"name": "model", "children": [
        mesh("mast", "cylinder", "gadget_metal", position=(0, height / 2, 0), scale=(0.018, height / 2, 0.018)),
        mesh("base", "cube", "gadget_propeller_base", position=(0, 0.01, 0), scale=(0.07, 0.03, 0.05)),
        *parts]}
    wind = particles("wind", (0, height - 0.03, 0), (90, 0, 0), startLifetime=0.5, startSpeed=3.0,
                     startSize=0.12, endSize=0.4 * s, startColor=[1, 1, 1, 0.5], endColor=[1, 1, 1, 0],
                     rateOverTime=24, coneAngle=20, shapeRadius=span * 1.6, playOnAwake=False)
    collider = {"name": "collider", "id": "collider", "active": False,
                "behaviours": [{"type": "CapsuleCollider", "center": [0, height / 2, 0], "radius": 0.03,
                                "height": height, "direction": 1}]}
    return root("propeller", level, mass,
                [{"type": "Propeller", "rotator": ["rotor"], "reverse_rotator": ["rotor_under"] if rotors > 1 else [],
                  "vfx": ["wind"]}],
                [model, wind, collider], 0.1)


def materials():
    m = CONTENT / "materials"
    for level in LEVELS:
        write(m / f"gadget_firework_{level}.json", {"shader": "lit", "color": FIREWORK[level][0]})
        write(m / f"gadget_umbrella_{level}.json", {"shader": "lit", "color": UMBRELLA[level][0]})
        write(m / f"gadget_propeller_{level}.json", {"shader": "lit", "color": PROPELLER[level][0]})
    write(m / "gadget_firework_band.json", {"shader": "lit", "color": "#f1faee"})
    write(m / "gadget_metal.json", {"shader": "lit", "color": "#6c757d"})
    write(m / "gadget_umbrella_handle.json", {"shader": "lit", "color": "#5e3023"})
    write(m / "gadget_propeller_base.json", {"shader": "lit", "color": "#343a40"})


def animations():
    closed = [0.28, 1.9, 0.28]
    write(CONTENT / "animations" / "umbrella_open.json", {"length": 0.25, "tracks": [
        {"path": "canopy", "keys": [{"time": 0, "scale": closed}, {"time": 0.25, "scale": [1, 1, 1]}]}]})
    write(CONTENT / "animations" / "umbrella_close.json", {"length": 0.25, "tracks": [
        {"path": "canopy", "keys": [{"time": 0, "scale": [1, 1, 1]}, {"time": 0.25, "scale": closed}]}]})


def main():
    materials()
    animations()
    for level in LEVELS:
        for kind, build in (("firework", firework), ("umbrella", umbrella), ("propeller", propeller)):
            write(CONTENT / "templates" / f"{kind}_{level}.json", build(level))


if __name__ == "__main__":
    main()
