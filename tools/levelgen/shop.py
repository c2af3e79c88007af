"""The level scene's shop, spin wheel and ranking board panels, and the ranking board's row templates.

All three are overlay panels on the 720 x 1280 portrait canvas (origin at the centre, y up), hidden
until the draw screen's menu buttons (or, for the ranking board, a claimed duel win) show them.

    add_shop(scene, body_colours, content)   adds the panels to a level scene and wires them
    write_templates(write, content)          writes the wheel's coin and the ranking board's templates
"""
import json
import math

# Coins of each wheel sector, clockwise from the pointer; the spin button pays the same table.
WHEEL_PRIZES = [50, 150, 50, 100, 50, 150, 50, 100]
WHEEL_COLOURS = {0: "#3d7bff", 1: "#e8413c", 2: "#6c3fc4", 3: "#1f9e45",
                 4: "#3d7bff", 5: "#e8413c", 6: "#6c3fc4", 7: "#1f9e45"}
SHOP_PRICE = 100
# The panels stand in front of the drawing screen's canvases (4.6 to 5.2 from the camera), so that a
# coin spray's world-unit burst reads at the size of the panel.
PLANE = 3
RANKING_PLANE = 2.4
# A full panel's backdrop reaches past the 720 x 1280 canvas, so no screen shape shows the level around it.
FULL = [1600, 3400]
# The banner, when shown, stands on the canvas's bottom up to here: no button or text goes under it.
BANNER_TOP = -540
# The always-on coin counter's icon (over every panel, top right; the corner button is top left):
# where the wheel's coins land.
COUNTER_ICON = "coin_counter_icon"
OUTLINE = [0, 0, 0, 0.55]
WHITE = [1, 1, 1, 1]
YELLOW = [1, 1, 0, 1]


def image(sprite, colour, size, **extra):
    b = {"type": "Image", "color": colour, "size": size}
    if sprite:
        b["sprite"] = sprite
    b.update(extra)
    return b


def text(value, size, box, colour=WHITE, **extra):
    b = {"type": "Text", "text": value, "fontSize": size, "size": box, "color": colour, "outlineColor": OUTLINE}
    b.update(extra)
    return b


def node(name, position=(0, 0), behaviours=(), children=(), **extra):
    o = {"name": name, "layer": "UI", "position": [position[0], position[1], 0],
         "behaviours": list(behaviours), "children": list(children)}
    o.update(extra)
    return o


def button(name, position, size, sprite, colour, behaviours, children, **extra):
    """A tappable image: the press darkens it and completes a tap (ButtonImpact)."""
    return node(name, position, [image(sprite, colour, size), {"type": "BoxCollider", "size": [size[0], size[1], 2]},
                                 {"type": "ButtonImpact"}, *behaviours], children, **extra)


def ad_checker(ready, not_ready):
    """Shows whether a rewarded ad is ready: the object's sprite is `ready` or `not_ready`."""
    return {"type": "AdChecker", "activatedSprite": ready, "deactivatedSprite": not_ready}


def ad_badge(name, position, size, active=True):
    """The play mark of a rewarded ad, orange while an ad is ready and grey while none is."""
    return node(name, position, [image("ad_badge", WHITE, [size, size]), ad_checker("ad_badge", "ad_badge_off")],
                active=active)


def ragdoll_colours(content, i):
    def colour(part):
        return json.loads((content / "materials" / f"ragdoll_{i}_{part}.json").read_text())["color"]
    return {p: colour(p) for p in ("hair", "shirt", "skin", "trousers", "shoes")}


def figure(name, c, scale, active=True, extra_children=()):
    """A driver drawn flat: hair, head, shirt, arms, trousers and shoes in its skin's colours."""
    s = scale

    def part(n, pos, sprite, colour, size):
        return node(n, (pos[0] * s, pos[1] * s), [image(sprite, colour, [size[0] * s, size[1] * s])])
    return node(name, (0, 0), [], [
        part("LegL", (-13, -58), "rounded", c["trousers"], (22, 56)),
        part("LegR", (13, -58), "rounded", c["trousers"], (22, 56)),
        part("ShoeL", (-16, -90), "rounded", c["shoes"], (30, 16)),
        part("ShoeR", (16, -90), "rounded", c["shoes"], (30, 16)),
        part("ArmL", (-38, -4), "rounded", c["shirt"], (18, 58)),
        part("ArmR", (38, -4), "rounded", c["shirt"], (18, 58)),
        part("Body", (0, -4), "rounded", c["shirt"], (60, 70)),
        part("Head", (0, 52), "circle", c["skin"], (54, 54)),
        part("Hair", (0, 70), "rounded", c["hair"], (56, 24)),
        part("EyeL", (-10, 52), "circle", "#2b2b2b", (7, 7)),
        part("EyeR", (10, 52), "circle", "#2b2b2b", (7, 7)),
        *extra_children,
    ], active=active)


def burst(name, count, speed, size, lifetime):
    """Sparks flying up and out in the panel's plane: the emitter sends along its +z, turned to point
    up, under a holder that flattens the depth so that no spark flies at the camera."""
    emitter = {"name": "Emitter", "layer": "UI", "rotation": [-90, 0, 0], "behaviours": [
        {"type": "ParticleSystem", "looping": False, "duration": 0.2, "startLifetime": lifetime,
         "startSpeed": speed, "startSize": size, "endSize": 4, "startColor": [1, 0.88, 0.3, 1],
         "endColor": [1, 1, 1, 0], "rateOverTime": 0, "burstCount": count, "coneAngle": 70,
         "shapeRadius": 20, "additive": True, "sprite": "spark", "worldSpace": False}]}
    return {"name": name, "layer": "UI", "scale": [1, 1, 0.001], "behaviours": [], "children": [emitter]}


def shop_slot(tab, i, icon, skins):
    keys = {"myKey": "skin_item_current", "mySlotKey": "skin_item_"} if skins else {}
    x, y = (i % 3 - 1) * 180, (1 - i // 3) * 160
    return button(f"{tab}Slot{i}", (x, y), [148, 148], "frame_locked", WHITE,
                  [{"type": "ShopSlot", "id": i, **keys}], [
                      icon,
                      node("Effect", (0, 0), [image("spark", [1, 0.95, 0.5, 0.9], [260, 260])],
                           [burst("Burst", 28, 380, 34, 0.6)], active=False),
                  ])


def shop_tab(name, position, label, on, refs):
    """A tab button under a holder of scale 0.01: the tab's own scale (95 chosen, 85 not) sizes it."""
    size = [337, 105]
    tab = button(name, (0, 0), size, "tab_on" if on else "tab_off", WHITE,
                 [{"type": "ShopTab", **refs, "selected": "tab_on", "unselected": "tab_off"}],
                 [node("Label", (0, 0), [text(label, 42, [330, 90], YELLOW if on else WHITE)])],
                 id=name, scale=[95 if on else 85] * 3)
    return node(f"{name}Holder", position, [], [tab], scale=[0.01, 0.01, 0.01])


def shop_canvas(body_colours, content):
    colour_slots = []
    for i, (a, b) in enumerate(body_colours):
        icon = node("Icon", (0, 0), [image("circle", a, [96, 96])], [
            node("Inner", (0, 0), [image("circle", b, [52, 52])]),
            node("Shine", (-18, 20), [image("circle", [1, 1, 1, 0.45], [20, 20])]),
        ], active=False)
        colour_slots.append(shop_slot("Colour", i, icon, False))
    skin_slots = []
    for i in range(9):
        c = ragdoll_colours(content, i)
        icon = node("Icon", (0, 0), [], [
            ad_badge("AdBadge", (52, 52), 48, active=False),
            node("Figure", (0, 6), [], [figure("Driver", c, 1.05)], scale=[0.8, 0.8, 0.8]),
        ], active=False)
        skin_slots.append(shop_slot("Skin", i, icon, True))

    frames = {"unselectedLocked": "frame_locked", "unselected": "frame_owned",
              "selectedLocked": "frame_highlight", "selected": "frame_selected", "ragdollParent": "shop_figures"}
    stripes = {"A": [], "B": []}
    pieces = []
    for k in range(12):
        x = -215 + k * 39
        y = 30 + 30 * math.sin(k / 11 * math.pi)
        shade = "B" if (k // 3) % 2 else "A"
        pid = f"shop_body_piece_{k}"
        stripes[shade].append(pid)
        pieces.append(node(f"Piece{k}", (x, y), [image("circle", WHITE, [52, 52])], id=pid))
    body_preview = node("BodyPreview", (0, 310), [{"type": "ShopBodyPreview", "stripesA": stripes["A"],
                                                   "stripesB": stripes["B"]}], [
        *pieces,
        *[node(f"Wheel{s}", (x, -30), [image("circle", "#2b2b2b", [96, 96])], [
            node("Hub", (0, 0), [image("circle", "#c8ccd8", [40, 40])])]) for s, x in (("L", -150), ("R", 150))],
    ], id="shop_body_preview")
    figures = [figure(f"Skin{i}", ragdoll_colours(content, i), 1.1, active=(i == 6)) for i in range(9)]
    skin_preview = node("SkinPreview", (0, 310), [{"type": "ShopHatChanger", "hat": None, "vipHat": "shop_vip_hat"}], [
        node("Figures", (0, -4), [], figures, id="shop_figures"),
        node("VipHat", (0, 100), [image("star", "#ffd43b", [70, 70])], id="shop_vip_hat", active=False),
    ], id="shop_skin_preview", active=False)

    colour_tab_refs = {"anotherTab": "shop_tab_skins", "mySlots": "shop_colour_slots",
                       "otherSlots": "shop_skin_slots", "myPreview": "shop_body_preview",
                       "otherPreview": "shop_skin_preview"}
    skin_tab_refs = {"anotherTab": "shop_tab_colours", "mySlots": "shop_skin_slots",
                     "otherSlots": "shop_colour_slots", "myPreview": "shop_skin_preview",
                     "otherPreview": "shop_body_preview"}
    return {
        "name": "shop_canvas", "id": "shop_canvas", "active": False, "layer": "UI",
        "behaviours": [{"type": "Canvas", "renderMode": 1, "planeDistance": PLANE}],
        "children": [
            node("Backdrop", (0, 0), [image(None, "#1b2140", FULL), {"type": "BoxCollider", "size": [*FULL, 1]}]),
            header(),
            node("Title", (0, 572), [text("SHOP", 60, [240, 90])]),
            button("Exit", (292, 468), [92, 92], "circle", "#e8413c", [{"$type": "FeatureButton", "type": 4}],
                   [node("Icon", (0, 0), [image("icon_close", WHITE, [54, 54])])]),
            node("PreviewFrame", (0, 310), [image("rounded", "#2c3566", [640, 220])]),
            body_preview,
            skin_preview,
            shop_tab("shop_tab_colours", (-165, 145), "COLOURS", True, colour_tab_refs),
            shop_tab("shop_tab_skins", (165, 145), "DRIVERS", False, skin_tab_refs),
            node("ColourSlots", (0, -150), [{"type": "ShopController", **frames}], colour_slots,
                 id="shop_colour_slots"),
            node("SkinSlots", (0, -150), [{"type": "ShopController", "skins": True, "myKey": "skin_item_current",
                                           "mySlotKey": "skin_item_", **frames}], skin_slots,
                 id="shop_skin_slots", active=False),
            button("BuyButton", (-170, BUTTON_Y), [320, 110], "button_green", WHITE,
                   [{"type": "ShopButton", "unlock": True, "touchable": "button_green",
                     "not_touchable": "button_grey"}], [
                       node("Label", (0, 24), [text("RANDOM", 34, [300, 44])]),
                       node("Coin", (-42, -20), [image("coin", WHITE, [40, 40])]),
                       node("Price", (22, -20), [text(str(SHOP_PRICE), 38, [110, 40])]),
                   ], id="shop_buy"),
            button("BonusButton", (170, BUTTON_Y), [320, 110], "button_purple", WHITE,
                   [{"type": "ShopButton", "unlock": False}, ad_checker("button_purple", "button_grey")], [
                       ad_badge("Ad", (-100, 4), 64),
                       node("Amount", (4, 4), [text(f"+{SHOP_PRICE}", 44, [130, 60])]),
                       node("Coin", (98, 4), [image("coin", WHITE, [48, 48])]),
                   ], id="shop_bonus"),
        ],
    }


# The shop's and the wheel's bottom buttons stand clear of the banner.
BUTTON_Y = BANNER_TOP + 15 + 55


def header():
    """The band behind a full panel's title, reaching up past the top of any screen."""
    return node("Header", (0, 480 + FULL[1] / 4), [image(None, "#262e57", [FULL[0], FULL[1] / 2])])


def spin_canvas():
    radius = 290
    wedges, overlays, labels = [], [], []
    for k in range(8):
        rot = [0, 0, -45 * k]
        wedges.append(node(f"Sector{k}", (0, 0), [image("wedge", WHEEL_COLOURS[k], [2 * radius, 2 * radius])],
                           rotation=rot))
        overlays.append(node(f"Glow{k}", (0, 0), [image("wedge", [1, 1, 1, 0], [2 * radius, 2 * radius])],
                             rotation=rot, id=f"spin_glow_{k}"))
        a = math.radians(45 * k)
        labels.append(node(f"Prize{k}", (round(200 * math.sin(a), 2), round(200 * math.cos(a), 2)),
                           [text(str(WHEEL_PRIZES[k]), 58, [120, 70], outlineColor=[0, 0, 0, 0.8])],
                           rotation=rot, id=f"spin_prize_{k}"))
    wheel = node("Wheel", (0, 0), [{"type": "CoinsGiver", "target": COUNTER_ICON,
                                    "coinPrefab": {"template": "spray_coin"}}],
                 [*wedges, *overlays, *labels,
                  *[node(f"Peg{k}", (round(276 * math.sin(math.radians(45 * k + 22.5)), 2),
                                     round(276 * math.cos(math.radians(45 * k + 22.5)), 2)),
                         [image("circle", "#fff1a8", [18, 18])]) for k in range(8)]],
                 id="spin_wheel")
    return {
        "name": "spinCanvas", "id": "spinCanvas", "active": False, "layer": "UI",
        "behaviours": [{"type": "Canvas", "renderMode": 1, "planeDistance": PLANE}],
        "children": [
            node("Backdrop", (0, 0), [image(None, "#2a1846", FULL), {"type": "BoxCollider", "size": [*FULL, 1]}]),
            node("Title", (-40, 572), [text("LUCKY WHEEL", 36, [280, 70])]),
            button("Close", (292, 478), [92, 92], "circle", "#e8413c",
                   [{"type": "SpinButton", "noThanks": True}],
                   [node("Icon", (0, 0), [image("icon_close", WHITE, [54, 54])])]),
            node("WheelHolder", (0, 75), [], [
                node("Rim", (0, 0), [image("circle", "#ffd43b", [2 * radius + 36, 2 * radius + 36])]),
                node("RimShade", (0, 0), [image("circle", "#b8860b", [2 * radius + 8, 2 * radius + 8])]),
                wheel,
                node("Hub", (0, 0), [image("circle", "#ffd43b", [110, 110])], [
                    node("HubInner", (0, 0), [image("coin", WHITE, [74, 74])])]),
                node("Pointer", (0, radius + 22), [image("pointer", WHITE, [84, 104])], id="spin_pointer"),
            ]),
            button("SpinButton", (0, -310), [380, 130], "button_green", WHITE,
                   [{"type": "SpinButton", "timerText": "spin_timer", "adIcon": "spin_ad_icon",
                     "wheel": "spin_wheel", "sectors": [f"spin_glow_{k}" for k in range(8)],
                     "texts": [f"spin_prize_{k}" for k in range(8)]}], [
                       node("Label", (22, 4), [text("SPIN", 62, [200, 90])]),
                       ad_badge("AdIcon", (-132, 4), 66, active=False) | {"id": "spin_ad_icon"},
                   ]),
            node("Timer", (0, BANNER_TOP + 10 + 58), [image("rounded", [0, 0, 0, 0.3], [560, 116])], [
                node("Text", (0, 0), [text("FREE SPIN AVAILABLE!", 38, [540, 108], lineSpacing=1.05)], id="spin_timer"),
            ]),
        ],
    }


def leader_row(name, highlight=False, ident=""):
    """One row of the ranking board, in the board's row units (45 a row; the rows' parent doubles them)."""
    p = ident

    def oid(s):
        return f"{p}{s}" if p else s
    return {
        "name": name, "layer": "UI", "id": oid("row"),
        "behaviours": [image("rounded", "#ffb400" if highlight else "#2c3566", [320, 40], borderScale=0.3),
                       {"type": "LeaderSlot", "flag": oid("flag"), "placeText": oid("place"),
                        "nameText": oid("name"), "valueText": oid("cups")}],
        "children": [
            node("Place", (-118, 0), [text("#0", 17, [76, 36], alignment="left")], id=oid("place")),
            node("Flag", (-64, 0), [image("flag_0", WHITE, [30, 20])], id=oid("flag")),
            node("Name", (8, 0), [text("Player", 17, [100, 36], alignment="left")], id=oid("name")),
            node("Cup", (100, 0), [image("star", "#ffd43b", [20, 20])]),
            node("Cups", (132, 0), [text("0", 17, [40, 36], alignment="left")], id=oid("cups")),
        ],
    }


def leaderboard_canvas():
    board = node("Board", (0, 20), [{"type": "LeaderBoard", "mySlot": "leader_my_row",
                                    "slotPrefab": {"template": "leader_row"}, "slotParent": "leader_rows",
                                    "vfxPrefab": {"template": "leader_splash"}}], [
        node("Window", (0, 0), [image("rounded", "#202a52", [680, 740])]),
        node("Rows", (0, -315), [], [], id="leader_rows", scale=[2, 2, 2]),
        node("MyRowHolder", (0, -315), [], [
            leader_row("MyRow", highlight=True, ident="leader_my_") | {"position": [0, 180, 0]},
        ], scale=[2, 2, 2]),
        # Rows outside the window pass behind these.
        node("TopCover", (0, 360 + FULL[1] / 4), [image(None, "#16213e", [FULL[0], FULL[1] / 2])]),
        node("BottomCover", (0, -360 - FULL[1] / 4), [image(None, "#16213e", [FULL[0], FULL[1] / 2])]),
        node("Frame", (0, 0), [image("rounded_outline", "#ffd43b", [700, 760])]),
    ])
    board["children"][2]["children"][0]["id"] = "leader_my_slot"
    board["behaviours"][0]["mySlot"] = "leader_my_slot"
    return {
        "name": "leaderboardCanvas", "id": "leaderboardCanvas", "active": False, "layer": "UI",
        # Nearer than the other full panels: the duel's cars and road come close to the camera.
        "behaviours": [{"type": "Canvas", "renderMode": 1, "planeDistance": RANKING_PLANE}],
        "children": [
            node("Backdrop", (0, 0), [image(None, "#16213e", FULL), {"type": "BoxCollider", "size": [*FULL, 1]}]),
            board,
            node("Title", (0, 455), [text("RANKING", 56, [400, 80])]),
            button("Next", (0, BUTTON_Y), [320, 110], "button_green", WHITE, [{"type": "LeaderboardNextButton"}],
                   [node("Label", (0, 4), [text("NEXT", 56, [260, 80])])]),
        ],
    }


def _find(objects, ident):
    for o in objects:
        if o.get("id") == ident:
            return o
        found = _find(o.get("children", []), ident)
        if found:
            return found
    return None


def add_shop(scene, body_colours, content):
    """Adds the three panels to a level scene and wires them to the level controller; the skin offer
    panel's button (authored with the other end panels) gets its offer behaviour."""
    objects = scene["objects"]
    objects += [shop_canvas(body_colours, content), spin_canvas(), leaderboard_canvas()]
    camera = next(o for o in objects if o.get("name") == "Main Camera")
    controller = next(b for b in camera["behaviours"] if b.get("type") == "CAMERA_OBJECT")
    controller.update({"shop_canvas": "shop_canvas", "spinCanvas": "spinCanvas",
                       "leaderboardCanvas": "leaderboardCanvas"})
    if not _find(objects, COUNTER_ICON):
        # A scene without the counter: the coins fly to the wheel's pointer.
        _find(objects, "spin_wheel")["behaviours"][0]["target"] = "spin_pointer"
    get = _find(objects, "skin_offer_get")
    if get is not None and not any(b.get("type") == "GetSkinButton" for b in get["behaviours"]):
        get["behaviours"].append({"type": "GetSkinButton", "skins": [f"skin_preview_{i}" for i in range(1, 9)]})


def write_templates(write, content):
    write(content / "templates" / "spray_coin.json", {
        "name": "spray_coin", "layer": "UI", "behaviours": [image("coin", WHITE, [58, 58])]})
    row = leader_row("leader_row")
    row["position"] = [0, 0, 0]
    write(content / "templates" / "leader_row.json", row)
    splash = burst("leader_splash", 60, 700, 46, 1.0)
    splash["position"] = [0, 45, 0]  # on the player's row
    write(content / "templates" / "leader_splash.json", splash)
