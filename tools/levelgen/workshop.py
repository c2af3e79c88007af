"""The workshop panel, its item templates and the item-level labels of every level scene.

    workshop.write_templates(content)   item templates ws_<kind>_<level>, the label, the merge effect
    workshop.canvases()                 the workshop_canvas and ws_numbers_canvas objects of a level
    workshop.controller_refs()          the level controller's references to both panels
"""
import json

KINDS = ["wheel", "firework", "glove", "umbrella", "propeller"]
LEVELS = range(1, 6)

SLOT = 130                     # a board slot's side, canvas units
BOARD_X = [-225, -75, 75, 225]
BOARD_Y = [20, -130, -280, -430]
EQUIP_Y = 240
EQUIP_X = [-272, -136, 0, 136, 272]
EQUIP_SCALE = 0.25             # equip slots are authored 4x and scaled down, so an icon at scale 4 fits
PANEL_DISTANCE = 4.0
# The layout keeps the top of the screen clear for the coin counter, the corner button and the level
# caption, which stay in view over every panel.
EXIT_WORKSHOP = 6              # the FeatureButton type of the panel's exit           # in front of every other camera canvas of the level

DARK = [0.16, 0.18, 0.24, 0.96]
SLOT_COLOUR = [0.27, 0.3, 0.38, 1]
EQUIP_COLOUR = [0.34, 0.38, 0.48, 1]


def _write(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(data, indent=2) + "\n")


def item_name(kind, level):
    return f"ws_{kind}_{level}"


def item_template(kind, level):
    return {
        "name": item_name(kind, level), "layer": "WorkshopItem",
        "behaviours": [
            {"type": "Image", "sprite": f"item_{kind}_{level}", "size": [116, 116]},
            {"type": "BoxCollider", "size": [116, 116, 2]},
            {"type": "WorkshopItem", "myType": kind, "myLevel": level,
             "myDefaultPos": [0, 175, -2], "myDefaultRot": [0, 0, 0]},
        ],
    }


def write_templates(content):
    for kind in KINDS:
        for level in LEVELS:
            _write(content / "templates" / f"{item_name(kind, level)}.json", item_template(kind, level))
    _write(content / "templates" / "ws_number.json", {
        "name": "ws_number", "layer": "UI",
        "behaviours": [
            {"type": "Image", "sprite": "circle", "color": [0.12, 0.13, 0.18, 0.9], "size": [40, 40]},
            {"type": "ItemLevelText", "myText": "ws_number/text"}],
        "children": [{"name": "text", "layer": "UI", "behaviours": [
            {"type": "Text", "text": "1", "fontSize": 28, "size": [40, 40], "color": [1, 0.95, 0.6, 1]}]}],
    })
    _write(content / "templates" / "ws_vfx.json", {
        "name": "ws_vfx", "layer": "UI",
        "behaviours": [{"type": "ParticleSystem", "looping": False, "duration": 0.3, "startLifetime": 0.45,
                        "startSpeed": 420, "startSize": 40, "endSize": 6, "startColor": [1, 0.95, 0.6, 1],
                        "endColor": [1, 1, 1, 0], "rateOverTime": 0, "burstCount": 18, "coneAngle": 180,
                        "shapeRadius": 20, "additive": True, "worldSpace": False, "sprite": "spark"}],
    })


def _image(sprite, size, colour=None):
    b = {"type": "Image", "sprite": sprite, "size": size}
    if colour is not None:
        b["color"] = colour
    return b


def _text(text, size, font_size, colour=(1, 1, 1, 1)):
    return {"type": "Text", "text": text, "fontSize": font_size, "size": size, "color": list(colour)}


def _board_slot(i):
    x, y = BOARD_X[i % 4], BOARD_Y[i // 4]
    return {
        "name": f"slot_{i}", "id": f"ws_slot_{i}", "tag": "workshopSlot", "layer": "UI", "position": [x, y, -1],
        "behaviours": [_image("rounded", [SLOT, SLOT], SLOT_COLOUR),
                       {"type": "BoxCollider", "size": [SLOT, SLOT, 2]}, {"type": "WorkshopSlot"}],
        # The lock cover: the first child. Its collider wakes up when the slot is offered for unlocking.
        "children": [{"name": "lock", "layer": "UI", "position": [0, 0, -6],
                      "behaviours": [_image("ws_lock", [SLOT, SLOT]),
                                     {"type": "BoxCollider", "size": [SLOT, SLOT, 2], "enabled": False}]}],
    }


def _equip_slot(k):
    s = 1 / EQUIP_SCALE
    kind = KINDS[k]
    shown = [f"ws_equip_{k}_level", f"ws_equip_{k}_bar_back", f"ws_equip_{k}_bar", f"ws_equip_{k}_desc"]
    return {
        "name": f"equip_{kind}", "id": f"ws_equip_{k}", "layer": "UI", "position": [EQUIP_X[k], EQUIP_Y, -1],
        "scale": [EQUIP_SCALE, EQUIP_SCALE, 1],
        "behaviours": [
            _image("ws_lock", [124 * s, 224 * s], [0.75, 0.78, 0.85, 1]),
            {"type": "BoxCollider", "size": [124 * s, 224 * s, 2]},
            {"type": "WorkshopUiSlot", "ID": k + 1, "levelText": f"ws_equip_{k}_level",
             "descText": f"ws_equip_{k}_desc", "progressBar": f"ws_equip_{k}_bar",
             "activateObjects": shown, "unlockedSprite": "rounded"}],
        "children": [
            {"name": "level", "id": f"ws_equip_{k}_level", "layer": "UI", "active": False,
             "position": [0, -44 * s, -2], "behaviours": [_text("1", [120 * s, 40 * s], 34 * s, (1, 0.95, 0.6, 1))]},
            {"name": "bar_back", "id": f"ws_equip_{k}_bar_back", "layer": "UI", "active": False,
             "position": [0, -70 * s, -1],
             "behaviours": [_image("rounded", [104 * s, 16 * s], [0.15, 0.16, 0.2, 1])]},
            {"name": "bar", "id": f"ws_equip_{k}_bar", "layer": "UI", "active": False,
             "position": [0, -70 * s, -2], "scale": [40 * s, 40 * s, 1],
             "behaviours": [{"type": "SpriteRenderer", "sprite": "white", "color": [0.3, 0.85, 0.4, 1],
                             "size": [0.5, 0.3]}]},  # 20 units a level, 12 high
            {"name": "desc", "id": f"ws_equip_{k}_desc", "layer": "UI", "active": False,
             "position": [0, -94 * s, -2], "behaviours": [_text("", [124 * s, 30 * s], 17 * s)]},
        ],
    }


def _finger(name, position, tip_down=False):
    # The picture's fingertip sits at the finger's origin; a finger pointing down stands above it.
    hand = {"name": "hand", "layer": "UI", "position": [-3, 52, -1] if tip_down else [3, -52, -1],
            "rotation": [0, 0, 180 if tip_down else 0],
            "behaviours": [_image("icon_finger", [110, 110])]}
    return {"name": name, "id": f"ws_{name}", "layer": "UI", "active": False, "position": position,
            "children": [hand]}


def _tutorial():
    """The workshop tutorial and its five fingers, drawn over the board (the tutorial sits on a child
    of the panel, so removing it for good leaves the panel alone)."""
    fingers = [_finger("merge_finger", [0, 0, -12]), _finger("equip_finger", [0, 0, -12]),
               _finger("buy_finger", [-150, -580, -12]), _finger("unlock_finger", [0, 0, -12], tip_down=True),
               _finger("coins_finger", [150, -580, -12])]
    return {"name": "tutorial", "layer": "UI",
            "behaviours": [{"type": "WorkshopTutorial", "mergeFinger": "ws_merge_finger",
                            "equipFinger": "ws_equip_finger", "buyFinger": "ws_buy_finger",
                            "watchAdUnlockFinger": "ws_unlock_finger", "watchAdCoinsFinger": "ws_coins_finger"}],
            "children": fingers}


def canvases():
    """The workshop panel and the labels panel, both hidden until the workshop button opens them."""
    board = [_board_slot(i) for i in range(16)]
    equip = [_equip_slot(k) for k in range(5)]
    controller = {
        "type": "WorkshopController",
        "slots": [f"ws_slot_{i}" for i in range(16)],
        "uiSlots": [f"ws_equip_{k}" for k in range(5)],
        **{f"{kind}s": [{"template": item_name(kind, lv)} for lv in LEVELS] for kind in KINDS},
        "numberPrefab": {"template": "ws_number"}, "vfxPrefab": {"template": "ws_vfx"},
        "watchAdSprite": "ws_unlock_ad",
    }
    buttons = [
        {"name": "buy", "id": "ws_buy", "layer": "UI", "position": [-150, -570, -1],
         "behaviours": [_image("button", [270, 110], [0.3, 0.75, 0.35, 1]),
                        {"type": "BoxCollider", "size": [270, 110, 2]}, {"type": "ButtonImpact"},
                        {"type": "BuyToolButton", "unlock": True, "touchable": "button", "not_touchable": "rounded"}],
         "children": [
             {"name": "caption", "layer": "UI", "position": [0, 18, -1], "behaviours": [_text("BUY", [250, 50], 38)]},
             {"name": "coin", "layer": "UI", "position": [-30, -24, -1], "behaviours": [_image("coin", [34, 34])]},
             {"name": "price", "layer": "UI", "position": [20, -24, -1], "behaviours": [_text("50", [100, 40], 32)]}]},
        {"name": "coins_for_ad", "id": "ws_coins_ad", "layer": "UI", "position": [150, -570, -1],
         "behaviours": [_image("button", [270, 110], [0.95, 0.6, 0.15, 1]),
                        {"type": "BoxCollider", "size": [270, 110, 2]}, {"type": "ButtonImpact"},
                        {"type": "BuyToolButton", "unlock": False}],
         "children": [
             {"name": "play", "layer": "UI", "position": [-70, 0, -1], "behaviours": [_image("icon_play", [56, 56])]},
             {"name": "coin", "layer": "UI", "position": [-12, 0, -1], "behaviours": [_image("coin", [40, 40])]},
             {"name": "amount", "layer": "UI", "position": [62, 0, -1], "behaviours": [_text("+100", [120, 50], 34)]}]},
    ]
    workshop = {
        "name": "workshop_canvas", "id": "workshop_canvas", "active": False, "layer": "UI",
        "behaviours": [{"type": "Canvas", "renderMode": 1, "planeDistance": PANEL_DISTANCE}, controller],
        "children": [
            # The backdrop catches the drag ray everywhere else, so a dragged item follows the pointer
            # over the whole panel and a drop there sends it home.
            {"name": "backdrop", "layer": "UI", "position": [0, 0, 0],
             "behaviours": [_image("white", [720, 1280], DARK), {"type": "BoxCollider", "size": [720, 1280, 2]}]},
            {"name": "title", "layer": "UI", "position": [0, 410, -1], "behaviours": [_text("WORKSHOP", [500, 70], 56)]},
            {"name": "equip_caption", "layer": "UI", "position": [0, 365, -1],
             "behaviours": [_text("EQUIPPED", [500, 40], 28, (0.75, 0.8, 0.9, 1))]},
            *equip,
            {"name": "board_caption", "layer": "UI", "position": [0, 110, -1],
             "behaviours": [_text("MERGE TWO EQUAL ITEMS", [600, 40], 28, (0.75, 0.8, 0.9, 1))]},
            *board,
            *buttons,
            _tutorial(),
            {"name": "exit", "layer": "UI", "position": [296, 500, -1],
             "behaviours": [_image("circle", [96, 96], [0.9, 0.3, 0.3, 1]),
                            {"type": "BoxCollider", "size": [96, 96, 2]}, {"type": "ButtonImpact"},
                            {"$type": "FeatureButton", "type": EXIT_WORKSHOP}],
             "children": [{"name": "icon", "layer": "UI", "position": [0, 0, -1],
                           "behaviours": [_image("icon_close", [52, 52])]}]},
        ],
    }
    numbers = {
        "name": "ws_numbers_canvas", "id": "ws_numbers_canvas", "active": False, "layer": "UI",
        "behaviours": [{"type": "Canvas", "renderMode": 0, "sortingOrder": 5}], "children": [],
    }
    return [workshop, numbers]


def controller_refs():
    return {"workshop_canvas": "workshop_canvas", "ws_numbers_canvas": "ws_numbers_canvas"}


def extend_case_bar(objects, content):
    """Gives the case bar the gadget templates of every level the content holds (firework_1 ... 5 and
    so on), so it hands out the level equipped in the workshop; wheels are authored in the bar."""
    lists = {}
    for kind in KINDS[1:]:
        names = [f"{kind}_{lv}" for lv in LEVELS]
        have = [n for n in names if (content / "templates" / f"{n}.json").exists()]
        # Levels are found by position: keep the run from level 1 up to the first gap.
        run = []
        for n in names:
            if n not in have:
                break
            run.append({"template": n})
        if run:
            lists[f"{kind}s"] = run
    for o in objects:
        if o.get("name") != "draw_UI_canvas":
            continue
        for child in o["children"]:
            if child.get("template") == "case_bar":
                child["override"]["UI_Controller"].update(lists)

