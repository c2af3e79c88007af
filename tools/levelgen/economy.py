"""The level scene's coin economy and menus: the coin counter, the win, lose and skip panels, the duel
end panels, the rate panel, the skin offer, the corner settings button with its menu, the draw
screen's menu buttons and the splash fade. Laid out on the 720 x 1280 portrait canvas (origin at the
centre, y up); every button is a thumb's size and darkens while pressed.

    add_economy(scene)     adds the canvases, templates and panel references to one level scene
    write_templates(root)  writes the coin icon template the sprays instantiate
"""
import json
import pathlib

# Panels that carry buttons stand in front of the camera (a press reaches a button through its
# collider); nearer canvases draw over farther ones.
COUNTER_DISTANCE = 2.0   # the coin counter and the corner button, over every panel
PANEL_DISTANCE = 2.2     # end panels and offers

GREEN, ORANGE, BLUE, PURPLE, RED, GREY = "#2fb35a", "#f28c28", "#2f86e0", "#8a55d6", "#e0453a", "#7a8191"
GOLD = "#ffd23f"
PANEL_BACK = [0.09, 0.11, 0.2, 0.94]
OUTLINE = [0, 0, 0, 0.55]
# The banner, when shown, stands on the canvas's bottom this high (content/scenes/loading.json): no
# panel puts a button or a text under it.
BANNER_TOP = -540

# The draw screen's menu: type, sprite, colour, label, id.
MENU = [(0, "icon_shop", ORANGE, "SHOP", "menu_shop"), (5, "icon_wrench", BLUE, "WORKSHOP", "menu_workshop"),
        (7, "menu_spin", PURPLE, "SPIN", "menu_spin"), (1, "menu_race", RED, "RACE", "menu_race"),
        (2, "menu_eye", GREY, "PREVIEW", "menu_preview")]

# Panels other parts of the game author; referenced only when the scene has them.
OPTIONAL_PANELS = ["shop_canvas", "workshop_canvas", "ws_numbers_canvas", "spinCanvas", "PVP_UI_canvas",
                   "leaderboardCanvas"]


def text(name, value, pos, size=40, colour=None, box=(600, 90), ident=None, outline=True, **extra):
    t = {"type": "Text", "text": value, "fontSize": size, "size": list(box)}
    if colour:
        t["color"] = colour
    if outline:
        t["outlineColor"] = OUTLINE
    t.update(extra)
    o = {"name": name, "layer": "UI", "position": [pos[0], pos[1], 0], "behaviours": [t]}
    if ident:
        o["id"] = ident
    return o


def image(name, sprite, pos, size, colour=None, ident=None, enabled=True, children=None, rotation=None):
    i = {"type": "Image", "sprite": sprite, "size": list(size)}
    if colour:
        i["color"] = colour
    if not enabled:
        i["enabled"] = False
    o = {"name": name, "layer": "UI", "position": [pos[0], pos[1], 0], "behaviours": [i]}
    if rotation is not None:
        o["rotation"] = [0, 0, rotation]
    if ident:
        o["id"] = ident
    if children:
        o["children"] = children
    return o


def ad_checker(ready, not_ready):
    """Shows whether a rewarded ad is ready: the object's sprite is `ready` or `not_ready`."""
    return {"type": "AdChecker", "activatedSprite": ready, "deactivatedSprite": not_ready}


def ad_badge(name, pos, size, ident=None, active=True):
    """The play mark of a rewarded ad, orange while an ad is ready and grey while none is."""
    o = image(name, "ad_badge", pos, (size, size), ident=ident)
    o["behaviours"].append(ad_checker("ad_badge", "ad_badge_off"))
    if not active:
        o["active"] = False
    return o


def rewarded_button(name, pos, size, sprite, behaviours, **extra):
    """A button that plays a rewarded ad: its own colour while an ad is ready, grey while none is."""
    return button(name, pos, size, None, behaviours + [ad_checker(sprite, "button_grey")], sprite=sprite, **extra)


def button(name, pos, size, colour, behaviours, label=None, icon=None, ident=None, label_size=48, children=None,
           sprite="button"):
    """A tappable button: an image with a collider, the press feedback and its own behaviours."""
    kids = []
    if icon:
        ix = -size[0] / 2 + size[1] / 2 + 6 if label else 0
        kids.append(image("Icon", icon, (ix, 0), (size[1] * 0.6, size[1] * 0.6)))
    if label:
        lx = size[1] * 0.3 if icon else 0
        kids.append(text("Label", label, (lx, 0), label_size, box=(size[0] - 20, size[1])))
    kids += children or []
    o = image(name, sprite, pos, size, colour, ident=ident, children=kids)
    o["behaviours"] += [{"type": "BoxCollider", "size": [size[0], size[1], 2]}, {"type": "ButtonImpact"}] + behaviours
    return o


def text_button(name, value, pos, behaviours, size=40, box=(380, 96), fade=True):
    """A text-only choice ("no, thanks"); it fades in after a second when `fade` is set."""
    o = text(name, value, pos, size, box=box)
    o["behaviours"] += [{"type": "BoxCollider", "size": [box[0], box[1], 2]}, {"type": "ButtonImpact"}] + behaviours
    if fade:
        o["behaviours"].append({"type": "NoThanksFader"})
    return o


def camera_canvas(name, distance, children, active=False, ident=None):
    return {"name": name, "id": ident or name, "active": active, "layer": "UI",
            "behaviours": [{"type": "Canvas", "renderMode": 1, "planeDistance": distance}], "children": children}


def backdrop(size=(640, 900), pos=(0, 20)):
    return image("Backdrop", "rounded", pos, size, PANEL_BACK)


def pops(o, steps=10):
    """Lets an object pop in with a small overshoot when its panel is first shown."""
    o["behaviours"].append({"type": "SIZE", "appear_steps": steps})
    return o


# ---------------------------------------------------------------- the coin counter and the corner

def counter_canvas():
    return camera_canvas("coins_canvas", COUNTER_DISTANCE, [
        image("Pill", "rounded", (245, 572), (220, 84), [0, 0, 0, 0.35]),
        image("CoinIcon", "coin", (170, 572), (70, 70), ident="coin_counter_icon"),
        # The amount grows rightwards from a gap after the icon, so no balance touches it.
        {"name": "Amount", "layer": "UI", "position": [216, 572, 0], "id": "coin_counter_text",
         "behaviours": [{"type": "Text", "text": "0", "fontSize": 46, "size": [138, 80], "color": GOLD,
                         "outlineColor": OUTLINE, "alignment": 0, "pivot": [0.0, 0.5]},
                        {"type": "CurrencyController", "coins": "coin_counter_text"}]},
    ], active=True)


def corner_canvas():
    """The settings button in the top left corner, its menu opening to its right, the level caption."""
    sound = image("Sound", "icon_sound_on", (-160, 572), (92, 92), ident="switch_sound", enabled=False)
    sound["tag"] = "free_tag_1"
    sound["behaviours"].append({"type": "sound_vibro", "i_am_sound": True, "on": "icon_sound_on",
                                "off": "icon_sound_off"})
    vibro = image("Vibration", "icon_vibro", (-45, 572), (92, 92), ident="switch_vibro", enabled=False)
    vibro["tag"] = "free_tag_2"
    vibro["behaviours"].append({"type": "sound_vibro", "i_am_sound": False, "on": "icon_vibro",
                                "off": "icon_vibro_off"})
    corner = image("Corner", "icon_gear", (-290, 572), (100, 100), ident="corner_button")
    corner["behaviours"].append({"type": "Settings_button", "level": "level_caption", "settings": "icon_gear",
                                 "restart": "icon_restart",
                                 "imgs": ["settings_menu_back", "switch_sound", "switch_vibro"]})
    return camera_canvas("corner_canvas", COUNTER_DISTANCE, [
        image("MenuBack", "rounded", (-100, 572), (250, 116), [0, 0, 0, 0.45], ident="settings_menu_back",
              enabled=False),
        sound, vibro,
        image("CornerBack", "circle", (-290, 572), (124, 124), [0, 0, 0, 0.3]),
        corner,
        text("LevelCaption", "", (0, 470), 52, ident="level_caption", box=(360, 80)),
    ], active=True)


def menu_buttons(existing=()):
    """The draw screen's row of menu buttons; the ones not yet reached remove themselves, and a kind
    the scene already has a button for (`existing`) keeps that one."""
    row = []
    for i, (kind, icon, colour, label, ident) in enumerate(MENU):
        if kind in existing:
            continue
        x = -264 + 132 * i
        b = button(ident, (x, 330), (112, 112), colour, [{"$type": "FeatureButton", "type": kind}], icon=icon,
                   ident=ident, children=[text("Caption", label, (0, -84), 20, box=(130, 40))])
        row.append(b)
    return row


# ---------------------------------------------------------------- end panels

def multiply_gauge():
    """The swinging arrow over five multiplier zones, 2 3 5 3 2 from left to right."""
    pivot_y, radius = -210, 340
    zones, labels = [], []
    import math
    for i, (angle, mult, colour) in enumerate([(16.3, 2, "#3e7be0"), (8.6, 3, "#2fb35a"), (0, 5, "#e0553a"),
                                               (-8.6, 3, "#2fb35a"), (-16.3, 2, "#3e7be0")]):
        a = math.radians(angle)
        x, y = -radius * math.sin(a), pivot_y + radius * math.cos(a)
        zones.append(image(f"Zone{i}", "rounded", (round(x, 1), round(y, 1)), (44, 76), colour, rotation=angle))
        labels.append(text(f"X{i}", f"x{mult}", (round(x, 1), round(y, 1)), 30, box=(42, 44),
                           ident=f"multiplier_{i}"))
    needle = {"name": "Arrow", "layer": "UI", "position": [0, pivot_y, 0], "id": "multiply_arrow",
              "behaviours": [{"type": "MultiplyArrow", "speed": 0.8, "textColor": GOLD,
                              "texts": [f"multiplier_{i}" for i in range(5)], "getText": "multiply_amount"}],
              "children": [image("Needle", "white", (0, 135), (10, 270), "#ffffff"),
                           image("Tip", "icon_arrow", (0, 268), (54, 54), "#ffffff", rotation=90)]}
    hub = image("Hub", "circle", (0, pivot_y), (40, 40), "#ffffff")
    return zones + labels + [needle, hub]


def win_panel():
    coins_row = [image("CoinIcon", "coin", (-60, 220), (84, 84)),
                 text("Coins", "0", (50, 220), 66, GOLD, box=(140, 90), ident="win_coins"),
                 {"name": "Spring", "layer": "UI", "position": [-60, 220, 0],
                  "behaviours": [{"type": "CoinsGiver", "target": "coin_counter_icon",
                                  "coinPrefab": {"template": "ui_coin"}}]}]
    # The multiply choice plays an ad: the play badge says so.
    multiply = rewarded_button("Multiply", (0, -310), (480, 124), "button_green",
                      [{"type": "VictoryButton", "watchAd": True, "arrow": "multiply_arrow"}],
                      children=[image("Ad", "icon_play", (-180, 0), (62, 62)),
                                text("Get", "GET", (-60, 0), 48, box=(130, 90)),
                                text("Amount", "0", (70, 0), 52, GOLD, box=(130, 90), ident="multiply_amount"),
                                image("Coin", "coin", (180, 0), (58, 58))])
    no_thanks = text_button("NoThanks", "NO, THANKS", (0, -430), [{"type": "VictoryButton", "noThanks": True}])
    panel = camera_canvas("win_UI_canvas", PANEL_DISTANCE, [
        backdrop((640, 900), (0, -30)),
        text("Title", "LEVEL COMPLETED!", (0, 335), 54, box=(600, 140), ident="win_level", lineSpacing=0.95),
        *coins_row, *multiply_gauge(), multiply, no_thanks])
    panel["behaviours"].append({"type": "WinTextLink", "level": "win_level", "coins": "win_coins"})
    return panel


def lose_panel():
    return camera_canvas("lose_UI_canvas", PANEL_DISTANCE, [
        backdrop((620, 560), (0, 40)),
        text("Title", "OOPS!", (0, 220), 80, "#ff7a6e"),
        text("Hint", "TRY ANOTHER SHAPE", (0, 120), 38, box=(560, 70)),
        pops(button("Restart", (0, -60), (420, 130), GREEN, [{"type": "RestartButton", "standardRestart": True}],
                    label="RESTART", icon="icon_restart")),
    ])


def skip_panel():
    return camera_canvas("skip_UI_canvas", PANEL_DISTANCE, [
        backdrop((620, 700), (0, 20)),
        text("Title", "TOO HARD?", (0, 270), 76, "#ffb25c"),
        text("Hint", "SKIP TO THE NEXT LEVEL", (0, 175), 36, box=(560, 70)),
        pops(rewarded_button("Skip", (0, 30), (440, 130), "button_orange", [{"type": "RestartButton", "skipLevel": True}],
                             label="SKIP", icon="icon_play")),
        button("Restart", (0, -150), (440, 120), GREEN, [{"type": "RestartButton", "standardRestart": True}],
               label="RESTART", icon="icon_restart", label_size=44),
    ])


def duel_win_panel():
    return camera_canvas("winPVP_UI_canvas", PANEL_DISTANCE, [
        backdrop((620, 640), (0, 40)),
        text("Title", "YOU WON THE DUEL!", (0, 270), 48, GOLD, box=(600, 90)),
        image("CoinIcon", "coin", (-70, 140), (84, 84)),
        text("Reward", "0", (30, 140), 66, GOLD, box=(200, 90), ident="duel_reward", alignment=0, pivot=[0.0, 0.5]),
        {"name": "Spring", "layer": "UI", "position": [-70, 140, 0],
         "behaviours": [{"type": "CoinsGiver", "target": "coin_counter_icon", "coinPrefab": {"template": "ui_coin"}}]},
        pops(button("Claim", (0, -60), (420, 130), GREEN,
                    [{"type": "VictoryButton", "getReward": True, "pvpCoins": "duel_reward"}], label="CLAIM",
                    icon="icon_check")),
    ])


def duel_lose_panel():
    return camera_canvas("losePVP_UI_canvas", PANEL_DISTANCE, [
        backdrop((620, 640), (0, 40)),
        text("Title", "DUEL LOST", (0, 260), 72, "#ff7a6e"),
        text("Hint", "A NEW RIVAL IS WAITING", (0, 165), 36, box=(560, 70)),
        pops(rewarded_button("TryAgain", (0, 10), (440, 130), "button_orange",
                             [{"type": "RestartButton", "pvpRestart": True}], label="TRY AGAIN", icon="icon_play",
                             label_size=44)),
        text_button("NoThanks", "NO, THANKS", (0, -160), [{"type": "RestartButton", "pvpNoThanks": True}]),
    ])


def rate_panel():
    stars, filled = [], []
    for i in range(5):
        x = -220 + 110 * i
        filled.append(image(f"Filled{i + 1}", "star", (0, 0), (96, 96), GOLD, ident=f"rate_star_{i + 1}"))
        filled[-1]["active"] = False
    for i in range(5):
        x = -220 + 110 * i
        stars.append(button(f"Star{i + 1}", (x, 90), (104, 104), "#5a6594", [
            {"type": "StartScript", "myID": i + 1, "allStars": [f"rate_star_{k + 1}" for k in range(5)],
             "rateButton": "rate_send"}], sprite="star", children=[filled[i]]))
    send = button("Send", (0, -110), (400, 124), GREEN,
                  [{"type": "RateUsButton", "activeSprite": "button", "thanksText": "rate_message"}],
                  label="RATE", ident="rate_send", sprite="rounded_outline")
    later = text_button("Later", "LATER", (0, -250), [{"type": "RateUsButton", "noThanks": True}])
    return camera_canvas("rateCanvas", PANEL_DISTANCE, [
        backdrop((640, 700), (0, 20)),
        text("Title", "ENJOYING THE GAME?", (0, 290), 48, box=(600, 80)),
        text("Message", "TAP A STAR TO RATE US", (0, 210), 34, "#c9d3ff", box=(600, 60), ident="rate_message"),
        *stars, send, later])


def skin_offer_panel():
    """A driver skin for an ad; the previews of skins 1 to 8 wait hidden under the preview frame, each
    the driver figure the shop shows for that skin."""
    from levelgen import shop
    content = pathlib.Path(__file__).resolve().parents[2] / "content"
    previews = []
    for i in range(1, 9):
        p = shop.figure(f"Skin{i}", shop.ragdoll_colours(content, i), 1.9, active=False)
        p["id"] = f"skin_preview_{i}"
        p["position"] = [0, 6, 0]
        previews.append(p)
    return camera_canvas("skinOfferCanvas", PANEL_DISTANCE, [
        backdrop((620, 820), (0, 20)),
        text("Title", "NEW DRIVER!", (0, 350), 64, GOLD),
        image("Glow", "circle", (0, 130), (300, 300), [1, 1, 1, 0.12], children=previews),
        pops(rewarded_button("Get", (0, -130), (440, 130), "button_orange", [], label="GET IT", icon="icon_play",
                             ident="skin_offer_get")),
        text_button("NoThanks", "NO, THANKS", (0, -290), [{"type": "RestartButton", "pvpNoThanks": True}]),
    ])


def splash_canvas():
    """The first level after launch opens from white: the splash fades out in a quarter second."""
    return {"name": "splashCanvas", "id": "splashCanvas", "active": False, "layer": "UI",
            "behaviours": [{"type": "Canvas", "renderMode": 0, "sortingOrder": 50}],
            "children": [{"name": "Splash", "layer": "UI", "behaviours": [
                {"type": "Image", "sprite": "white", "size": [1600, 2400], "color": [1, 1, 1, 1]},
                {"type": "ImageFader"}]}]}


# ---------------------------------------------------------------- the scene

def _find(objects, name):
    for o in objects:
        if o.get("name") == name:
            return o
    return None


def _ids(objects, found=None):
    found = set() if found is None else found
    for o in objects:
        if "id" in o:
            found.add(o["id"])
        _ids(o.get("children", []), found)
    return found


def add_economy(scene):
    objects = scene["objects"]
    # The generic end panels give way to the ones with buttons.
    replaced = {"win_UI_canvas", "lose_UI_canvas", "skip_UI_canvas", "winPVP_UI_canvas", "losePVP_UI_canvas"}
    objects[:] = [o for o in objects if o.get("name") not in replaced]
    # The touch dispatcher serves the corner button while drawing too, so it lives outside the
    # in-play panel.
    game_ui = _find(objects, "game_UI_canvas")
    if game_ui:
        game_ui["children"] = [c for c in game_ui.get("children", []) if c.get("name") != "Controls"]
    objects.append({"name": "Controls", "behaviours": [{"type": "InputManager"}]})
    draw_ui = _find(objects, "draw_UI_canvas")
    if draw_ui:
        existing = {b.get("type") for c in draw_ui.get("children", []) for b in c.get("behaviours", [])
                    if b.get("$type") == "FeatureButton"}
        draw_ui["children"] = draw_ui.get("children", []) + menu_buttons(existing)
    objects += [splash_canvas(), win_panel(), lose_panel(), skip_panel(), duel_win_panel(), duel_lose_panel(),
                rate_panel(), skin_offer_panel(), counter_canvas(), corner_canvas()]
    camera = _find(objects, "Main Camera")
    controller = next(b for b in camera["behaviours"] if b.get("type") == "CAMERA_OBJECT")
    controller.update({"splashCanvas": "splashCanvas", "rateCanvas": "rateCanvas",
                       "skinOfferCanvas": "skinOfferCanvas"})
    # Panels of other parts of the game are wired when the scene has them; a missing one stays unset.
    present = _ids(objects)
    for ident in OPTIONAL_PANELS:
        if ident in present:
            controller[ident] = ident


def write_templates(root):
    coin = {"name": "ui_coin", "layer": "UI", "behaviours": [{"type": "Image", "sprite": "coin", "size": [64, 64]}]}
    path = pathlib.Path(root) / "templates" / "ui_coin.json"
    path.write_text(json.dumps(coin, indent=2) + "\n")
