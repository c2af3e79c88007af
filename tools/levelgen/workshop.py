"""The workshop panel, its item templates and the item-level labels of every level scene.

    workshop.write_templates(content)   item templates ws_<kind>_<level>, the label, the merge effect
    workshop.canvases()                 the workshop_canvas and ws_numbers_canvas objects of a level
    workshop.controller_refs()          the level controller's references to both panels
"""
import json

KINDS = ["wheel", "firework", "glove", "umbrella", "propeller"]
LEVELS = range(1, 6)

SLOT = 124                     # a board slot's side, canvas units
BOARD_X = [-225, -75, 75, 225]
BOARD_Y = [20, -116, -252, -388]
EQUIP_Y = 240
EQUIP_X = [-272, -136, 0, 136, 272]
EQUIP_SCALE = 0.25             # equip slots are authored 4x and scaled down, so an icon at scale 4 fits
PANEL_DISTANCE = 4.0
# The corner button and the coin counter stay in view over every panel, on the header band; the title
# and the close button stand under them.
EXIT_WORKSHOP = 6              # the FeatureButton type of the panel's exit
# The banner, when shown, stands on the canvas's bottom up to here: the buttons stay clear of it.
BANNER_TOP = -540
BUTTON_H = 84
BUTTON_Y = BANNER_TOP + 3 + BUTTON_H / 2
# A full panel's backdrop reaches past the 720 x 1280 canvas, so no screen shape shows the level around it.
FULL = [1600, 3400]

DARK = [0.16, 0.18, 0.24, 1]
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
    """The workshop tutorial and its five fingers. They stand on the labels panel, which shows with the
    board and draws over it, so a finger is never under the items created after it; both panels use
    the same canvas units, so a place on the board is the same place here. The tutorial sits on a
    child of the panel, so removing it for good leaves the panel alone."""
    fingers = [_finger("merge_finger", [0, 0, -12]), _finger("equip_finger", [0, 0, -12]),
               _finger("buy_finger", [-150, BUTTON_Y - 10, -12]), _finger("unlock_finger", [0, 0, -12], tip_down=True),
               _finger("coins_finger", [150, BUTTON_Y - 10, -12])]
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
        # Greyed while a purchase is not possible, as the shop's buy button is.
        {"name": "buy", "id": "ws_buy", "layer": "UI", "position": [-150, BUTTON_Y, -1],
         "behaviours": [_image("button_green", [270, BUTTON_H]),
                        {"type": "BoxCollider", "size": [270, BUTTON_H, 2]}, {"type": "ButtonImpact"},
                        {"type": "BuyToolButton", "unlock": True, "touchable": "button_green",
                         "not_touchable": "button_grey"}],
         "children": [
             {"name": "caption", "layer": "UI", "position": [-40, 2, -1], "behaviours": [_text("BUY", [110, 50], 36)]},
             {"name": "coin", "layer": "UI", "position": [30, 2, -1], "behaviours": [_image("coin", [34, 34])]},
             {"name": "price", "layer": "UI", "position": [78, 2, -1], "behaviours": [_text("50", [60, 50], 32)]}]},
        # Orange while a rewarded ad is ready, grey while none is.
        {"name": "coins_for_ad", "id": "ws_coins_ad", "layer": "UI", "position": [150, BUTTON_Y, -1],
         "behaviours": [_image("button_orange", [270, BUTTON_H]),
                        {"type": "BoxCollider", "size": [270, BUTTON_H, 2]}, {"type": "ButtonImpact"},
                        {"type": "BuyToolButton", "unlock": False},
                        {"type": "AdChecker", "activatedSprite": "button_orange", "deactivatedSprite": "button_grey"}],
         "children": [
             {"name": "play", "layer": "UI", "position": [-70, 0, -1], "behaviours": [_image("icon_play", [50, 50])]},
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
             "behaviours": [_image("white", FULL, DARK), {"type": "BoxCollider", "size": [*FULL, 2]}]},
            {"name": "header", "layer": "UI", "position": [0, 480 + FULL[1] / 4, -0.5],
             "behaviours": [_image("white", [FULL[0], FULL[1] / 2], [0.21, 0.24, 0.32, 1])]},
            {"name": "title", "layer": "UI", "position": [0, 440, -1], "behaviours": [_text("WORKSHOP", [400, 70], 56)]},
            {"name": "equip_caption", "layer": "UI", "position": [0, 365, -1],
             "behaviours": [_text("EQUIPPED", [500, 40], 28, (0.75, 0.8, 0.9, 1))]},
            *equip,
            {"name": "board_caption", "layer": "UI", "position": [0, 110, -1],
             "behaviours": [_text("MERGE TWO EQUAL ITEMS", [600, 40], 28, (0.75, 0.8, 0.9, 1))]},
            *board,
            *buttons,
            {"name": "exit", "layer": "UI", "position": [292, 468, -1],
             "behaviours": [_image("circle", [92, 92], [0.9, 0.3, 0.3, 1]),
                            {"type": "BoxCollider", "size": [92, 92, 2]}, {"type": "ButtonImpact"},
                            {"$type": "FeatureButton", "type": EXIT_WORKSHOP}],
             "children": [{"name": "icon", "layer": "UI", "position": [0, 0, -1],
                           "behaviours": [_image("icon_close", [52, 52])]}]},
        ],
    }
    numbers = {
        "name": "ws_numbers_canvas", "id": "ws_numbers_canvas", "active": False, "layer": "UI",
        "behaviours": [{"type": "Canvas", "renderMode": 0, "sortingOrder": 5}], "children": [_tutorial()],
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

