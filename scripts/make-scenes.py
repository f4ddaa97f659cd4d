#!/usr/bin/env python3
"""Writes the menu scenes that are too repetitive to keep by hand: the garage
(assets/scenes/garage.json), the level selection (level_selection.json) and the results screen
(game_over.json).

The JSON files are what the game reads; this script is how they are made. Edit the tables here,
run it again, and commit both. Standard library only; the output is the same on every run.
Usage: scripts/make-scenes.py [ASSETS_DIR]
"""
import json
import os
import sys

# --- Game design (the README's "Game design" table states the same values) --------------------

# The vehicles come from the one table the mission uses too.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vehicles import garage_rows  # noqa: E402
VEHICLES = garage_rows()  # name, price in coins, top speed km/h, water tank litres, handling out of 5

LEVELS = 20
LEVELS_PER_PAGE = 4  # one page of the level list is 1600 units wide
PAGE_WIDTH = 1600
STAR_DELAY = 0.3  # seconds between two stars on the level buttons (the results screen uses 0.5)
AVATARS = 6

# The daily-reward calendar: one prize a day, claimed in order (the README's game design table
# states the same values and rules). A vehicle already owned pays the extra coins instead.
DAILY_PRIZES = [
    # coins, vehicle number (0: none), coins instead of an owned vehicle
    (100, 0, 0),
    (150, 0, 0),
    (200, 5, 1000),
    (250, 0, 0),
    (300, 7, 1500),
    (400, 0, 0),
    (600, 10, 2000),
]

PRIVACY_ADDRESS = "https://firelane.example/privacy"
SECOND_PRIVACY_ADDRESS = "https://firelane.example/privacy/levels"
DEVELOPER_ADDRESS = "https://firelane.example/games"

# Parts shared with the settings screens: the settings panel and the scene's sound manager.
MENU_PARTS = ["parts/settings_menu.json", "parts/menu_sound.json"]


# --- Building blocks -------------------------------------------------------------------------

class Scene:
    def __init__(self, name, note):
        self.doc = {"note": note, "scene": name}
        self.objects = []
        self.ids = set()

    def add(self, id, name=None, parent=None, active=True, components=(), position=None,
            rotation=None, scale=None, tag=None, note=None):
        assert id not in self.ids, id
        self.ids.add(id)
        o = {"id": id}
        if note:
            o["note"] = note
        if name:
            o["name"] = name
        if parent:
            o["parent"] = parent
        if not active:
            o["active"] = False
        if tag:
            o["tag"] = tag
        if position is not None:
            o["position"] = list(position)
        if rotation is not None:
            o["rotation"] = list(rotation)
        if scale is not None:
            o["scale"] = list(scale)
        if components:
            o["components"] = list(components)
        self.objects.append(o)
        return id

    def write(self, path, includes=None):
        doc = dict(self.doc)
        if includes:
            doc["includes"] = includes
        doc["objects"] = self.objects
        with open(path, "w") as f:
            json.dump(doc, f, indent=1)
            f.write("\n")


def comp(type, **fields):
    c = {"type": type}
    if fields:
        c["fields"] = fields
    return c


def renderer(mesh, size=None, offset=None, color=None, texture=None, texture_scale=None):
    """What makes an object visible in the window (models live in assets/models)."""
    f = {"mesh": mesh}
    if size is not None:
        f["size"] = list(size)
    if offset is not None:
        f["offset"] = list(offset)
    if color is not None:
        f["color"] = list(color)
    if texture is not None:
        f["texture"] = texture
    if texture_scale is not None:
        f["textureScale"] = list(texture_scale)
    return comp("MeshRenderer", **f)


def image(rect, sprite, color=None, fill=None, blocks=None, enabled=None, decoration=False):
    """decoration: a background or ornament a player needs nothing from (it may lie under an
    advert)."""
    f = {"rect": list(rect), "sprite": sprite}
    if decoration:
        f["decoration"] = True
    if color is not None:
        f["color"] = list(color)
    if fill is not None:
        f["fillAmount"] = fill
    if blocks is not None:
        f["blocksInput"] = blocks
    if enabled is not None:
        f["enabled"] = enabled
    return comp("Image", **f)


def label(rect, text, size=36, color=None):
    f = {"rect": list(rect), "text": text, "fontSize": size}
    if color is not None:
        f["color"] = list(color)
    return comp("Label", **f)


def bind(target, cls, op, arg=None):
    b = {"target": target, "class": cls, "op": op}
    if arg is not None:
        b["arg"] = arg
    return b


def button(scene, id, rect, text, binds, parent=None, name=None, sprite="button", size=36,
           active=True, interactable=None, text_rect=None):
    """An icon button (an icon sprite) takes no text: the icon says it."""
    fields = {"rect": list(rect), "onClick": binds}
    if interactable is not None:
        fields["interactable"] = interactable
    comps = [image(rect, sprite), comp("Button", **fields)]
    if text:
        comps.append(label(text_rect or rect, text, size))
    return scene.add(id, name=name or id, parent=parent, active=active, components=comps)


def loader(scene, note="the loader of this scene"):
    """A LoadingManager with its window, bar and percentage label."""
    scene.add("loader", "Loading Manager", note=note, components=[
        comp("LoadingManager", loadingBar="loadingBar", LoadingWindow="loadingWindow",
             loadingText="loadingText")])
    scene.add("loadingWindow", "Loading Window", active=False, components=[
        image((0, 0, 1920, 1080), "loading", color=(0, 0, 0, 1), decoration=True)])
    scene.add("loadingBarBack", "Loading Bar Back", parent="loadingWindow", components=[
        image(LOADER_BAR, "bar_back", blocks=False)])
    scene.add("loadingBar", "Loading Bar", parent="loadingWindow", components=[
        image(LOADER_BAR, "bar", fill=0.0, blocks=False)])
    scene.add("loadingText", "Loading Text", parent="loadingWindow", components=[
        label(LOADER_TEXT, "", 40)])
    scene.add("loadingHint", "Loading Hint", parent="loadingWindow", components=[
        label((260, 200, 1400, 120), "Check your water tank before every call-out.", 44)])
    # Fades: the loading window's badge fades in and out while the bar fills; the scene itself
    # comes up from black (the veil lets presses through, and is gone after half a second).
    scene.add("loadingBadge", "Loading Badge", parent="loadingWindow", components=[
        image((1240, 420, 200, 160), "splash", blocks=False, decoration=True),
        comp("FadeIn", splashImage="loadingBadge", time=0.4)])
    scene.add("sceneFade", "Scene Fade", components=[
        image((0, 0, 1920, 1080), "fade", color=(0, 0, 0, 1), blocks=False, decoration=True),
        comp("FadeOut", splashImage="sceneFade", time=0.5)])


def overlay(scene, id, name, text, parent=None):
    """A full-screen fade shown while a screen is on its way out."""
    return scene.add(id, name, parent=parent, active=False, components=[
        image((0, 0, 1920, 1080), "fade", color=(0, 0, 0, 0.85), decoration=True),
        label((560, 280, 800, 80), text, 48)])


def sound(op):
    return bind("soundManager", "SoundManager", op)


def with_sound(binds, op="PlayClickSound", sounds=True):
    return ([sound(op)] if sounds else []) + binds


# --- Where adverts leave room ----------------------------------------------------------------
# Menus show the smart banner at the bottom (131 canvas px) and the loading ad, a 788x656 medium
# rectangle, at the bottom left (squareBannerPos 2 in splash.json). What a player needs stays in
# the band above the loading ad (y < 423) or right of it (x >= 788), and above the banner
# (y < 948); `firelane check-scenes` refuses anything else.
LOADER_BAR = (840, 660, 1000, 40)
LOADER_TEXT = (1220, 720, 240, 60)
WELCOME = (500, 140, 580, 110)
# Lines broken by hand: labels do not wrap.
PRIVACY_TEXT = ("We use your device's advertising\nidentifier to show adverts and count\n"
                "how the game is played. Read the\nprivacy policy to learn more.")


# --- Garage ----------------------------------------------------------------------------------

def garage(sounds):
    s = Scene("Vehicle Selection",
              "The garage and hub. Made by scripts/make-scenes.py; edit the script, not this file.")
    G = "garage"
    click = lambda binds, op="PlayClickSound": with_sound(binds, op, sounds)

    # The first-run switch starts before the garage, which marks the first run as seen.
    s.add("starter", "First Run Switch", components=[
        comp("gamestarter", cutSceneThings=["welcome"], gameThings=["welcomeBack"])])
    s.add(G, "Garage", components=[comp(
        "RobotSelection",
        startCutScene="buyCutscene", cam="garageCamera", geragePanal="garageUi",
        selectButton="playButton", player_buyWithDollerButton="buyControl",
        loadingFadeIn="loadingFadeIn", unloockDialogue_Player="unlockDialog",
        rightButton_P="rightArrow", leftButton_P="leftArrow",
        playerList=["vehicle%d" % (i + 1) for i in range(len(VEHICLES))],
        playerDetails=["details%d" % (i + 1) for i in range(len(VEHICLES))],
        playerPrice=[v[1] for v in VEHICLES],
        playerPriceText="buyPrice", totalEarningText="coinLabel",
        totalEarningText1="dialogCoinLabel", unlockdialoguePriceText="dialogPrice",
        ownedText="ownedCaption", lockImage="lockIcon", buyRefusedText="buyRefused",
        developerPageAddress=DEVELOPER_ADDRESS)])
    s.add("mainMenu", "Main Menu", components=[comp(
        "MainMenu", exitdlg="exitPrompt", privacyPanel="privacyPanel",
        privacyAddress=PRIVACY_ADDRESS)])

    # The 3D garage: camera, turntable and the ten vehicles (all off; the garage shows one).
    # The camera drifts round the turntable and follows a finger dragged across the screen.
    s.add("garageCamera", "Garage Camera", position=(0, 3.2, -10.5), rotation=(12, 0, 0),
          components=[comp("Camera", fieldOfView=62),
                      comp("CamRotate", vehicleRoot="turntable", cameraRotateSpeed=5)])
    s.add("showroom", "Showroom", components=[renderer(
        "plane", size=(60, 1, 60), texture="garage_floor.png", texture_scale=(15, 15))])
    s.add("showroomWalls", "Showroom Walls", parent="showroom", components=[renderer(
        "box", size=(80, 14, 0.5), offset=(0, 7, 14), texture="brick.png",
        texture_scale=(20, 3.5))])
    for side, x in (("Left", -20), ("Right", 20)):
        s.add("showroomWall" + side, "Showroom Wall " + side, parent="showroom",
              components=[renderer("box", size=(0.5, 14, 40), offset=(x, 7, -6),
                                   texture="brick.png", texture_scale=(10, 3.5))])
    s.add("showroomBanner", "Showroom Banner", parent="showroom", components=[renderer(
        "box", size=(16, 1.2, 0.2), offset=(0, 7.5, 13.6), texture="hazard.png")])
    s.add("turntable", "Turntable", parent="showroom", position=(0, 0, 0), components=[renderer(
        "cylinder", size=(7, 0.4, 7), offset=(0, 0.2, 0), color=(0.3, 0.32, 0.36, 1))])
    for i, (name, *_rest) in enumerate(VEHICLES):
        vid = "vehicle%d" % (i + 1)
        s.add(vid, name, parent="showroom", active=False, position=(0, 0.4, 0),
              rotation=(0, 210, 0))
        # The model is made to the vehicle table's measures; it stands on its wheels.
        s.add(vid + "body", "Body", parent=vid,
              components=[renderer("model:vehicle_%02d.gltf" % (i + 1))])
        s.add(vid + "cab", "Cab", parent=vid, position=(0, 0.8, 1.6))
        s.add(vid + "beacons", "Beacons", parent=vid, position=(0, 1.9, 1.4))

    # The garage's interface.
    s.add("garageUi", "Garage Interface")
    s.add("title", "Title", parent="garageUi", components=[label((860, 30, 460, 100), "GARAGE", 72)])
    # The first visit's greeting types itself in when the garage shows it.
    # On a panel of its own, so that the vehicles behind it never run through the letters.
    welcome_text = "Welcome to Firelane!\nPick your first engine."
    s.add("welcome", "Welcome", parent="garageUi", active=False, components=[
        image(WELCOME, "info_panel", blocks=False),
        label(WELCOME, "", 36),
        comp("Typing", message=welcome_text, startdelay=0.3, typingDelay=0.03),
        comp("CutSceneEvent", delay=0, onFire=[bind("welcome", "Typing", "TypeIn")])])
    s.add("welcomeBack", "Welcome Back", parent="garageUi", active=False, components=[
        image(WELCOME, "info_panel", blocks=False),
        label(WELCOME, "Welcome back, firefighter.", 36)])
    s.add("coinPanel", "Coin Panel", parent="garageUi", components=[
        image((1340, 30, 400, 90), "coin_panel")])
    s.add("coinIcon", "Coin Icon", parent="coinPanel", components=[
        image((1355, 45, 60, 60), "coin", blocks=False)])
    s.add("coinLabel", "Coin Label", parent="coinPanel", components=[
        label((1430, 40, 290, 70), "0", 44)])
    button(s, "videoButton", (1340, 140, 400, 90), "+500 COINS",
           click([bind(G, "RobotSelection", "WatchVideo")]), parent="garageUi",
           name="Video Button", sprite="video_button")
    button(s, "leftArrow", (40, 270, 140, 150), "",
           click([bind(G, "RobotSelection", "LeftFun")], "PlayTruckSelectionSound"),
           parent="garageUi", name="Left Arrow", sprite="arrow_left", size=72)
    button(s, "rightArrow", (1740, 270, 140, 150), "",
           click([bind(G, "RobotSelection", "RightFun")], "PlayTruckSelectionSound"),
           parent="garageUi", name="Right Arrow", sprite="arrow_right", size=72)
    for i, (name, price, speed, water, handling) in enumerate(VEHICLES):
        d = "details%d" % (i + 1)
        s.add(d, name + " Details", parent="garageUi", active=False, components=[
            image((1290, 410, 590, 340), "info_panel", blocks=False)])
        s.add(d + "name", "Name", parent=d, components=[label((1305, 418, 560, 66), name.upper(), 40)])
        # Each row: the figure on the left, its bar and percentage to the right of it. The
        # panel keeps right of the turntable, so the vehicle stays in view.
        rows = [(490, "Top speed  %d km/h" % speed, speed / 150),
                (572, "Water tank  %d l" % water, water / 12000),
                (654, "Handling  %d of 5" % handling, handling / 5)]
        for key, (y, text, _) in zip(("speed", "water", "handling"), rows):
            s.add(d + key, {"speed": "Top Speed", "water": "Water Tank",
                            "handling": "Handling"}[key], parent=d,
                  components=[label((1305, y, 290, 70), text, 26)])
        stat_bars(s, d, [(y, share) for y, _, share in rows])
    s.add("ownedCaption", "Owned Caption", parent="garageUi", components=[
        label((1290, 800, 180, 130), "OWNED", 36)])
    s.add("lockIcon", "Lock Icon", parent="garageUi", active=False, components=[
        image((900, 380, 120, 140), "lock", blocks=False)])
    button(s, "playButton", (1480, 790, 400, 140), "PLAY",
           click([bind(G, "RobotSelection", "Play")], "PlayNextClickSound"), parent="garageUi",
           name="Play Button", size=56)
    s.add("buyControl", "Buy Control", parent="garageUi", active=False)
    # The price sits in the button, under its word.
    button(s, "buyButton", (1480, 790, 400, 140), "BUY",
           click([bind(G, "RobotSelection", "Buy_Player")]), parent="buyControl",
           name="Buy Button", size=44, text_rect=(1480, 796, 400, 66))
    s.add("buyPrice", "Buy Price", parent="buyButton", components=[
        label((1480, 864, 400, 56), "0", 34)])
    # Shown when BUY is pressed with too few coins, with how many are missing: on a panel of its
    # own under the vehicle's details, clear of the loading ad.
    s.add("buyRefused", "Buy Refused", parent="garageUi", active=False, components=[
        image((820, 750, 650, 38), "info_panel", blocks=False),
        label((820, 750, 650, 38), "", 30, color=(1, 0.45, 0.35, 1))])
    button(s, "unlockOffer", (1290, 790, 180, 140), "UNLOCK\nFREE",
           click([bind(G, "RobotSelection", "WatchAdDialogue")], "PlayPopupSound"),
           parent="buyControl", name="Unlock Offer", sprite="video_button", size=32)
    button(s, "exitButton", (60, 30, 120, 90), "X",
           click([bind("mainMenu", "MainMenu", "ExitFun")], "PlayPopupSound"), parent="garageUi",
           name="Exit Button", size=48)
    button(s, "privacyButton", (200, 30, 200, 90), "PRIVACY",
           click([bind("mainMenu", "MainMenu", "PrivacyActiveBtn")], "PlayPopupSound"),
           parent="garageUi", name="Privacy Button", size=28)
    button(s, "rateButton", (420, 30, 200, 90), "RATE",
           click([bind(G, "RobotSelection", "RateUs")]), parent="garageUi", name="Rate Button",
           size=28)
    button(s, "moreGamesButton", (640, 30, 200, 90), "MORE",
           click([bind(G, "RobotSelection", "MoreGames")]), parent="garageUi",
           name="More Games Button", size=28)

    # The player's profile: the display opens the profile dialog.
    button(s, "profileButton", (60, 140, 420, 110), "",
           click([bind("profileSwitch", "PanelSwitch", "Show")], "PlayPopupSound"),
           parent="garageUi", name="Profile Button", sprite="profile_panel")
    s.add("profileAvatar", "Profile Avatar", parent="profileButton", components=[
        image((70, 150, 90, 90), "avatar_1", blocks=False)])
    s.add("profileName", "Profile Name", parent="profileButton", components=[
        label((175, 160, 290, 70), "You", 36)])
    s.add("profileSwitch", "Profile Display", parent="profileButton", components=[
        comp("user_Pref", avatarAll=["avatar%d" % i for i in range(AVATARS)],
             displayAvatar="profileAvatar", displayField="profileName"),
        comp("PanelSwitch", panel="profileDialog")])

    # Dialogs over the interface (later objects are drawn above earlier ones).
    s.add("unlockDialog", "Unlock Dialog", active=False, components=[
        image((0, 0, 1920, 1080), "dim", color=(0, 0, 0, 0.6), decoration=True),
        image((900, 150, 900, 480), "dialog", blocks=False)])
    s.add("dialogTitle", "Unlock Title", parent="unlockDialog", components=[
        label((940, 180, 740, 80), "UNLOCK THIS VEHICLE", 48)])
    s.add("dialogPriceCaption", "Price Caption", parent="unlockDialog", components=[
        label((940, 300, 400, 60), "Price", 36)])
    s.add("dialogPrice", "Dialog Price", parent="unlockDialog", components=[
        label((1360, 300, 400, 60), "0", 40)])
    s.add("dialogCoinCaption", "Coins Caption", parent="unlockDialog", components=[
        label((940, 380, 400, 60), "Your coins", 36)])
    s.add("dialogCoinLabel", "Dialog Coin Label", parent="unlockDialog", components=[
        label((1360, 380, 400, 60), "0", 40)])
    button(s, "dialogBuy", (940, 460, 380, 130), "BUY",
           click([bind(G, "RobotSelection", "Buy_Player")]), parent="unlockDialog",
           name="Dialog Buy Button", size=44)
    button(s, "dialogVideo", (1380, 460, 380, 130), "WATCH VIDEO",
           click([bind(G, "RobotSelection", "BuyWatchVideo")]), parent="unlockDialog",
           name="Dialog Video Button", sprite="video_button", size=36)
    button(s, "dialogClose", (1700, 165, 90, 90), "X",
           click([bind(G, "RobotSelection", "UnlockNo")]), parent="unlockDialog",
           name="Dialog Close Button", size=44)

    s.add("profileDialog", "Profile Dialog", active=False, components=[
        image((0, 0, 1920, 1080), "dim", color=(0, 0, 0, 0.6), decoration=True),
        image((820, 40, 1060, 880), "dialog", blocks=False),
        comp("loginScript", loginDialogue="profileDialog", inputField="nameInput",
             displayAvatar="profileAvatar", displayField="profileName",
             avatarAll=["avatar%d" % i for i in range(AVATARS)],
             avatarHovers=["avatarHover%d" % i for i in range(AVATARS)],
             okButton="profileOkButton")])
    s.add("profileTitle", "Profile Title", parent="profileDialog", components=[
        label((860, 70, 780, 80), "YOUR PROFILE", 48)])
    s.add("nameInput", "Name Input", parent="profileDialog", components=[
        image((900, 180, 900, 100), "input"),
        comp("InputField", rect=[900, 180, 900, 100], characterLimit=16, textLabel="nameInput"),
        label((920, 190, 860, 80), "", 40)])
    for i in range(AVATARS):
        x = 900 + i * 150
        button(s, "avatar%d" % i, (x, 360, 130, 130), "",
               click([bind("profileDialog", "loginScript", "avatar1", i)]),
               parent="profileDialog", name="Avatar %d" % i, sprite="avatar_%d" % i)
        s.add("avatarHover%d" % i, "Avatar Highlight %d" % i, parent="avatar%d" % i,
              components=[image((x - 10, 350, 150, 150), "avatar_frame", blocks=False,
                                enabled=False)])
    button(s, "profileOkButton", (900, 720, 420, 130), "SAVE",
           click([bind("profileDialog", "loginScript", "storeName")]), parent="profileDialog",
           name="Profile Save Button", size=44, interactable=False)
    button(s, "profileAvatarOnly", (1380, 720, 420, 130), "AVATAR ONLY",
           click([bind("profileDialog", "loginScript", "okAvatarDialogue")]),
           parent="profileDialog", name="Profile Avatar Only Button", size=36)
    button(s, "profileClose", (1660, 55, 90, 90), "X",
           click([bind("profileSwitch", "PanelSwitch", "Hide")]), parent="profileDialog",
           name="Profile Close Button", size=44)

    s.add("exitPrompt", "Exit Prompt", active=False, components=[
        image((0, 0, 1920, 1080), "dim", color=(0, 0, 0, 0.6), decoration=True),
        image((900, 180, 800, 440), "dialog", blocks=False)])
    s.add("exitText", "Exit Text", parent="exitPrompt", components=[
        label((940, 220, 720, 120), "Leave Firelane?", 52)])
    button(s, "exitYes", (960, 440, 300, 120), "YES",
           click([bind("mainMenu", "MainMenu", "Yes")]), parent="exitPrompt", name="Exit Yes",
           size=44)
    button(s, "exitNo", (1340, 440, 300, 120), "NO",
           click([bind("mainMenu", "MainMenu", "No")]), parent="exitPrompt", name="Exit No",
           size=44)

    s.add("privacyPanel", "Privacy Panel", active=False, components=[
        image((0, 0, 1920, 1080), "panel", color=(0, 0, 0, 0.8), decoration=True)])
    s.add("privacyText", "Privacy Text", parent="privacyPanel", components=[label(
        (820, 100, 1060, 400), PRIVACY_TEXT, 36)])
    button(s, "privacyLink", (840, 560, 480, 120), "Privacy Policy",
           click([bind("mainMenu", "MainMenu", "PrivacyLink")]), parent="privacyPanel",
           name="Privacy Policy Button")
    button(s, "privacyAccept", (1380, 560, 480, 120), "Accept",
           click([bind("mainMenu", "MainMenu", "PrivacySave")]), parent="privacyPanel",
           name="Privacy Accept Button")

    # The buy cutscene: the stage (child 0) rolls the new vehicle in on the turntable; its third
    # child, the cover sheet, makes way when the show begins.
    s.add("buyCutscene", "Buy Cutscene", active=False, components=[
        comp("Animator", states=["buyState"], defaultStates=["Buy Cutscene Car"]),
        comp("BuyCutsceneManager")])
    s.add("stage", "Cutscene Stage", parent="buyCutscene", active=False)
    s.add("stageTurntable", "Stage Turntable", parent="stage")
    s.add("stageVehicle", "Showcase Vehicle", parent="stage", position=(0, 0.4, -12))
    s.add("stageCover", "Cover Sheet", parent="stage")
    s.add("stageLights", "Spotlights", parent="stage", position=(0, 6, 0))
    s.add("stageConfetti", "Confetti", parent="stage", active=False, position=(0, 5, 0))
    s.add("cutsceneCamera", "Cutscene Camera", parent="buyCutscene", position=(0, 3, -11))
    s.add("cutsceneCaption", "Cutscene Caption", parent="buyCutscene", active=False,
          components=[label((460, 250, 1000, 120), "NEW VEHICLE IN THE GARAGE!", 60)])
    s.add("buyAnimation", "Buy Cutscene Animation", active=False,
          note="the states and tracks of the buy cutscene's animation controller")
    s.add("buyState", "Buy Cutscene Car", parent="buyAnimation", components=[comp(
        "AnimationState", stateName="Buy Cutscene Car", length=7.6,
        tracks=["trackVehicle", "trackTurntable", "trackCamera", "trackLights", "trackConfetti",
                "trackCaption"])])
    spin = [[0, 0, 0], [0, 120, 0], [0, 240, 0], [0, 360, 0]]
    s.add("trackVehicle", "Vehicle Track", parent="buyAnimation", components=[comp(
        "AnimationTrack", target="stageVehicle",
        positionTimes=[0, 2.5], positions=[[0, 0.4, -12], [0, 0.4, 0]],
        rotationTimes=[2.5, 3.8, 5.1, 6.4], rotations=spin)])
    s.add("trackTurntable", "Turntable Track", parent="buyAnimation", components=[comp(
        "AnimationTrack", target="stageTurntable",
        rotationTimes=[2.5, 3.8, 5.1, 6.4], rotations=spin)])
    s.add("trackCamera", "Camera Track", parent="buyAnimation", components=[comp(
        "AnimationTrack", target="cutsceneCamera",
        positionTimes=[0, 2.5, 5.0, 7.6],
        positions=[[0, 3, -11], [0, 2, -7], [4, 2, -5], [0, 2.5, -6]],
        rotationTimes=[0, 2.5, 5.0, 7.6],
        rotations=[[10, 0, 0], [8, 0, 0], [8, 320, 0], [10, 0, 0]])])
    s.add("trackLights", "Spotlights Track", parent="buyAnimation", components=[comp(
        "AnimationTrack", target="stageLights",
        scaleTimes=[0, 2.5, 3.0], scales=[[0.2, 0.2, 0.2], [0.2, 0.2, 0.2], [1, 1, 1]])])
    s.add("trackConfetti", "Confetti Track", parent="buyAnimation", components=[comp(
        "AnimationTrack", target="stageConfetti", activeTimes=[0, 3.0, 7.0], actives=[0, 1, 0])])
    s.add("trackCaption", "Caption Track", parent="buyAnimation", components=[comp(
        "AnimationTrack", target="cutsceneCaption", activeTimes=[0, 2.5], actives=[0, 1])])

    daily_calendar(s, click)

    overlay(s, "loadingFadeIn", "Loading Fade", "LOADING")
    loader(s)
    return s


def stat_bars(s, d, rows):
    """A vehicle's stat bars: each fills to its share when the details panel is shown."""
    for k, (y, share) in enumerate(rows):
        b = "%sbar%d" % (d, k)
        s.add(b + "back", "Stat Bar Back %d" % k, parent=d, components=[
            image((1600, y + 23, 170, 24), "bar_back", blocks=False)])
        s.add(b + "pct", "Stat Percent %d" % k, parent=d, components=[
            label((1776, y, 90, 70), "00", 26)])
        s.add(b, "Stat Bar %d" % k, parent=d, components=[
            image((1600, y + 23, 170, 24), "bar", fill=0.0, blocks=False),
            comp("specbaranimator", fillAmount=round(min(share, 1.0), 4), percentage=b + "pct")])


def daily_calendar(s, click):
    """The daily-reward panel and the button that opens it."""
    D = "dailyReward"
    days = len(DAILY_PRIZES)
    button(s, "calendarButton", (1100, 140, 220, 90), "DAILY",
           click([bind(D, "DailyReward", "Open")], "PlayPopupSound"), parent="garageUi",
           name="Calendar Button", size=32)
    # A lamp on the button blinks while the calendar is there to be opened.
    s.add("calendarLamp", "Calendar Lamp", parent="calendarButton", components=[
        image((1282, 132, 44, 44), "lamp", blocks=False), comp("imageonoff", awi=True)])
    s.add(D, "Daily Reward", components=[comp(
        "DailyReward", panel="dailyPanel",
        claimedMarks=["dayClaimed%d" % (i + 1) for i in range(days)],
        todayMarks=["dayToday%d" % (i + 1) for i in range(days)],
        prizeTexts=["dayPrize%d" % (i + 1) for i in range(days)],
        prizeCoins=[p[0] for p in DAILY_PRIZES], prizeVehicles=[p[1] for p in DAILY_PRIZES],
        ownedVehicleCoins=[p[2] for p in DAILY_PRIZES], vehicleNames=[v[0] for v in VEHICLES],
        statusText="dailyStatus", claimButton="dailyClaim", doubleButton="dailyDouble")])
    s.add("dailyPanel", "Daily Reward Panel", active=False, components=[
        image((0, 0, 1920, 1080), "dim", color=(0, 0, 0, 0.6), decoration=True),
        # The frame reaches round the loading ad's corner; what it holds stays clear of it.
        image((40, 30, 1840, 880), "dialog", blocks=False, decoration=True)])
    s.add("dailyTitle", "Daily Title", parent="dailyPanel", components=[
        label((300, 50, 1280, 90), "DAILY REWARDS", 56)])
    # The seven cards across the band above the loading ad; a prize with a vehicle takes two
    # lines ("200" and "+ Rescue Van").
    for i in range(days):
        n = i + 1
        x = 75 + i * 255
        t = "day%d" % n
        s.add(t, "Day %d" % n, parent="dailyPanel", components=[
            image((x, 150, 240, 262), "level_button", blocks=False)])
        s.add("dayToday%d" % n, "Today", parent=t, active=False, components=[
            image((x - 8, 144, 256, 274), "level_highlight", blocks=False)])
        s.add("dayName%d" % n, "Day Name", parent=t, components=[
            label((x, 158, 240, 54), "DAY %d" % n, 36)])
        s.add("dayPrize%d" % n, "Prize", parent=t, components=[
            label((x + 6, 214, 228, 120), str(DAILY_PRIZES[i][0]), 30)])
        s.add("dayClaimed%d" % n, "Claimed", parent=t, active=False, components=[
            image((x + 90, 342, 60, 60), "star", blocks=False)])
    s.add("dailyStatus", "Daily Status", parent="dailyPanel", components=[
        label((820, 440, 1040, 70), "", 36)])
    button(s, "dailyClaim", (840, 560, 400, 130), "CLAIM",
           click([bind(D, "DailyReward", "Claim")], "PlayNextClickSound"), parent="dailyPanel",
           name="Daily Claim Button", size=44)
    button(s, "dailyDouble", (1340, 560, 400, 130), "DOUBLE IT",
           click([bind(D, "DailyReward", "DoubleReward")]), parent="dailyPanel",
           name="Daily Double Button", sprite="video_button", size=36, active=False)
    button(s, "dailyClose", (1620, 50, 90, 90), "X",
           click([bind(D, "DailyReward", "Close")]), parent="dailyPanel",
           name="Daily Close Button", size=44)


# --- Level selection -------------------------------------------------------------------------

def level_selection(sounds):
    s = Scene("Level Selection",
              "The level selection. Made by scripts/make-scenes.py; edit the script, not this file.")
    M = "levelManager"
    click = lambda binds, op="PlayClickSound": with_sound(binds, op, sounds)
    pages = (LEVELS + LEVELS_PER_PAGE - 1) // LEVELS_PER_PAGE
    s.add(M, "Level Selection", components=[comp(
        "levelSelectionScript",
        levels=["level%d" % (i + 1) for i in range(LEVELS)],
        locks=["lock%d" % (i + 1) for i in range(LEVELS)],
        hover_Levels=["highlight%d" % (i + 1) for i in range(LEVELS)],
        Loading="loadingOverlay", StoreText="offerCoinLabel", cashText="coinLabel",
        scrolGroup="levelList",
        completedText=["caption%d" % (i + 1) for i in range(LEVELS)],
        scroller="scrollBar", pages=pages,
        developerPageAddress=DEVELOPER_ADDRESS, privacyAddress=SECOND_PRIVACY_ADDRESS)])

    s.add("ui", "Level Selection Interface")
    s.add("title", "Title", parent="ui", components=[label((560, 30, 760, 100), "SELECT LEVEL", 72)])
    s.add("coinPanel", "Coin Panel", parent="ui", components=[image((1340, 30, 400, 90), "coin_panel")])
    s.add("coinIcon", "Coin Icon", parent="coinPanel", components=[
        image((1355, 45, 60, 60), "coin", blocks=False)])
    s.add("coinLabel", "Coin Label", parent="coinPanel", components=[label((1430, 40, 290, 70), "0", 44)])

    # The level list: pages of four buttons side by side, 1600 units apart, in the band above
    # the loading ad. A locked level shows its padlock where its stars go, beside its number.
    s.add("levelList", "Level List", parent="ui")
    for i in range(LEVELS):
        n = i + 1
        page, slot = divmod(i, LEVELS_PER_PAGE)
        # The next page starts past the canvas's right edge, out of sight until scrolled to.
        x = 330 + slot * 370 + page * PAGE_WIDTH
        y = 140
        r = (x, y, 280, 270)
        lid = "level%d" % n
        s.add(lid, "Level %d" % n, parent="levelList", components=[
            image(r, "level_button"),
            comp("Button", rect=list(r), interactable=False,
                 onClick=click([bind(M, "levelSelectionScript", "LevelButtonClicked", n)],
                               "PlayLevelSelectionSound")),
            comp("levelstars", starFX=["star%d_%d" % (n, k) for k in range(3)], delay=STAR_DELAY,
                 lev=i)])
        s.add("highlight%d" % n, "Highlight", parent=lid, active=False, components=[
            image((x - 12, y - 12, 304, 294), "level_highlight", blocks=False)])
        s.add("number%d" % n, "Number", parent=lid, components=[
            label((x + 30, y + 10, 220, 118), str(n), 96)])
        s.add("caption%d" % n, "Caption", parent=lid, components=[
            label((x, y + 128, 280, 50), "LEVEL %d" % n, 32)])
        for k in range(3):
            s.add("star%d_%d" % (n, k), "Star %d" % (k + 1), parent=lid, active=False,
                  components=[image((x + 32 + k * 80, y + 186, 56, 56), "star", blocks=False)])
        s.add("lock%d" % n, "Lock", parent=lid, components=[
            image((x + 105, y + 178, 70, 80), "lock", blocks=False)])

    button(s, "leftArrow", (40, 175, 140, 200), "",
           click([bind(M, "levelSelectionScript", "LeftFun")]), parent="ui", name="Left Arrow",
           sprite="arrow_left", size=72)
    button(s, "rightArrow", (1740, 175, 140, 200), "",
           click([bind(M, "levelSelectionScript", "RightFun")]), parent="ui", name="Right Arrow",
           sprite="arrow_right", size=72)
    s.add("scrollBar", "Scroll Bar", parent="ui", components=[
        image((840, 440, 1000, 30), "scroll_track"),
        comp("ScrollBar", rect=[840, 440, 1000, 30], size=1.0 / pages, value=0.0,
             onValueChanged=[bind(M, "levelSelectionScript", "ScrollTo")])])
    button(s, "backButton", (60, 30, 240, 100), "BACK",
           click([bind(M, "levelSelectionScript", "BackButtonClicked")]), parent="ui",
           name="Back Button", size=44)
    button(s, "playButton", (1520, 500, 360, 250), "PLAY",
           click([bind(M, "levelSelectionScript", "playButtonClicked")], "PlayNextClickSound"),
           parent="ui", name="Play Button", size=48)
    s.add("videoOffer", "Video Offer", parent="ui", components=[image((840, 500, 640, 250), "offer_panel", blocks=False)])
    button(s, "videoButton", (870, 520, 580, 110), "+500 COINS",
           click([bind(M, "levelSelectionScript", "WatchVideo")]), parent="videoOffer",
           name="Video Button", sprite="video_button", size=40)
    s.add("offerCoinLabel", "Offer Coin Label", parent="videoOffer", components=[
        label((870, 650, 580, 70), "0", 36)])
    button(s, "rateButton", (840, 800, 240, 110), "RATE",
           click([bind(M, "levelSelectionScript", "RateUs")]), parent="ui", name="Rate Button",
           size=28)
    button(s, "moreGamesButton", (1110, 800, 240, 110), "MORE",
           click([bind(M, "levelSelectionScript", "MoreGames")]), parent="ui",
           name="More Games Button", size=28)
    button(s, "privacyButton", (1380, 800, 240, 110), "PRIVACY",
           click([bind(M, "levelSelectionScript", "PrivacyLink")]), parent="ui",
           name="Privacy Button", size=28)

    overlay(s, "loadingOverlay", "Loading Overlay", "LOADING")
    # Escape, a phone's back key: closes the settings, else back to the garage.
    keys = (["settingsClose"] if sounds else []) + ["backButton"]
    s.add("backKey", "Back Key", components=[comp("BackKey", buttons=keys)])
    loader(s)
    return s, pages


# --- Results screen --------------------------------------------------------------------------

def game_over():
    s = Scene("Game Over",
              "The results screen. Made by scripts/make-scenes.py; edit the script, not this file.")
    R = "results"
    s.add(R, "Results", components=[comp(
        "GameOver", crash="failurePanel", levelComplete="completionPanel",
        loading1="missionOverlay", loading2="garageOverlay", nextButton="nextButton",
        netEarningText="payLabel", doubleRewardBtn="doubleOffer", gameOverBtns="exitButtons",
        doubleRewardText="doublePayLabel", rewardSlider="payBar",
        doubleRewardSlider="doublePayBar", renderBg="progressPicture",
        renderFiller="progressFill", unlockPanalRender="grantPicture", unlockPanal="grantPanel",
        titleText="resultTitle", detailText="resultDetail", unlockedText="resultUnlocked",
        ambulancesSprites=["vehicle_%d" % (i + 1) for i in range(len(VEHICLES))],
        developerPageAddress=DEVELOPER_ADDRESS, privacyAddress=PRIVACY_ADDRESS)])
    s.add("background", "Background", components=[
        image((0, 0, 1920, 1080), "results_background", blocks=False, decoration=True)])

    # The outcome, the level with the time left or why it failed, and a level newly opened:
    # outside both panels, so the skip video (which closes the failure panel) leaves them.
    s.add("resultTitle", "Result Title", components=[label((560, 40, 800, 110), "", 72)])
    # Right of the loading ad (bottom left) and under the pay panel.
    s.add("resultDetail", "Result Detail", components=[label((860, 610, 480, 60), "", 32)])
    s.add("resultUnlocked", "Result Unlocked", components=[
        label((860, 675, 480, 60), "", 32, color=(1, 0.8, 0.1, 1))])

    s.add("completionPanel", "Completion Panel", active=False)
    lights = 9
    s.add("neonRow", "Neon Row", parent="completionPanel", components=[
        comp("NeonFinish", neonObject=["neon%d" % k for k in range(lights)])])
    for k in range(lights):
        s.add("neon%d" % k, "Neon %d" % k, parent="neonRow", active=False, components=[
            image((480 + k * 120, 150, 60, 16), "bar", color=(1, 0.55, 0.1, 1), blocks=False)])
    s.add("celebration", "Celebration", parent="completionPanel", position=(0, 3, 0),
          components=[comp("ParticleSystem", effect="sparkle", rate=60, lifetime=1.5,
                           loop=False, duration=2.5),
                      comp("ObjectOff")])
    s.add("stars", "Stars", parent="completionPanel", components=[
        comp("resultstars", starFX=["resultStar%d" % k for k in range(3)], delay=0.5)])
    for k in range(3):
        s.add("resultStarSlot%d" % k, "Star Slot %d" % (k + 1), parent="stars", components=[
            image((730 + k * 160, 170, 140, 140), "star_slot", blocks=False)])
        s.add("resultStar%d" % k, "Star %d" % (k + 1), parent="stars", active=False,
              components=[image((730 + k * 160, 170, 140, 140), "star", blocks=False)])
    s.add("progressPicture", "Vehicle Progress", parent="completionPanel", components=[
        image((80, 140, 360, 190), "vehicle_2", blocks=False)])
    s.add("progressBack", "Vehicle Progress Back", parent="progressPicture", components=[
        image((80, 338, 360, 30), "bar_back", blocks=False)])
    s.add("progressFill", "Vehicle Progress Fill", parent="progressPicture", components=[
        image((80, 338, 360, 30), "bar", fill=0.0, blocks=False), comp("myfade")])
    s.add("progressCaption", "Vehicle Progress Caption", parent="progressPicture", components=[
        label((80, 372, 360, 46), "FREE VEHICLE", 32)])
    s.add("doubleOffer", "Double Offer", parent="completionPanel", components=[
        image((1380, 300, 460, 420), "offer_panel", blocks=False)])
    s.add("doubleCaption", "Double Caption", parent="doubleOffer", components=[
        label((1400, 320, 420, 60), "DOUBLE YOUR PAY", 36)])
    s.add("doublePayBar", "Double Pay Bar", parent="doubleOffer", components=[
        image((1400, 400, 420, 40), "bar", blocks=False),
        comp("Slider", rect=[1400, 400, 420, 40], interactable=False, blocksInput=False,
             onValueChanged=[bind(R, "GameOver", "OnChangeDoubleRewardVal")])])
    s.add("doublePayLabel", "Double Pay Label", parent="doubleOffer", components=[
        label((1400, 450, 420, 60), "0", 44)])
    button(s, "doubleButton", (1400, 530, 420, 90), "WATCH VIDEO",
           [bind(R, "GameOver", "DoubleRewardFunction")], parent="doubleOffer",
           name="Double Button", sprite="video_button")
    button(s, "noThanksButton", (1400, 630, 420, 70), "NO THANKS",
           [bind(R, "GameOver", "OnClickNoThanks")], parent="doubleOffer",
           name="No Thanks Button", size=28)

    s.add("failurePanel", "Failure Panel", active=False)
    s.add("skipOffer", "Skip Offer", parent="failurePanel", components=[
        image((1380, 300, 460, 300), "offer_panel", blocks=False)])
    s.add("skipCaption", "Skip Caption", parent="skipOffer", components=[
        label((1400, 320, 420, 80), "SKIP THIS MISSION", 36)])
    # The control stores the reward kind, then asks for the video that pays it.
    button(s, "skipButton", (1400, 420, 420, 100), "WATCH VIDEO",
           [bind(R, "GameOver", "SkipMissionFunction"), bind(R, "GameOver", "RequestVideo")],
           parent="skipOffer", name="Skip Button", sprite="video_button")
    button(s, "coins1000Button", (80, 300, 420, 100), "+1000 COINS",
           [bind(R, "GameOver", "WatchVideo1000"), bind(R, "GameOver", "RequestVideo")],
           parent="failurePanel", name="1000 Coins Button", sprite="video_button")

    # The pay counts up on both outcomes.
    s.add("payPanel", "Pay Panel", components=[image((820, 330, 520, 260), "pay_panel", blocks=False)])
    s.add("payCaption", "Pay Caption", parent="payPanel", components=[label((840, 340, 480, 56), "PAY", 40)])
    s.add("payBar", "Pay Bar", parent="payPanel", components=[
        image((850, 406, 460, 40), "bar", blocks=False),
        comp("Slider", rect=[850, 406, 460, 40], interactable=False, blocksInput=False,
             onValueChanged=[bind(R, "GameOver", "OnChangeTotalRewardVal")])])
    s.add("payLabel", "Pay Label", parent="payPanel", components=[label((850, 460, 460, 100), "0", 56)])

    s.add("exitButtons", "Exit Buttons")
    button(s, "homeButton", (840, 770, 300, 130), "HOME", [bind(R, "GameOver", "HomeBtnFun")],
           parent="exitButtons", name="Home Button", size=40)
    button(s, "restartButton", (1170, 770, 300, 130), "RESTART",
           [bind(R, "GameOver", "RestartBtnFun")], parent="exitButtons", name="Restart Button",
           size=36)
    button(s, "nextButton", (1500, 770, 340, 130), "NEXT", [bind(R, "GameOver", "NextBtnFun")],
           parent="exitButtons", name="Next Button", size=40, active=False)
    button(s, "videoButton", (1480, 40, 400, 90), "+500 COINS", [bind(R, "GameOver", "WatchVideo")],
           name="Video Button", sprite="video_button")
    button(s, "rateButton", (60, 40, 200, 90), "RATE", [bind(R, "GameOver", "RateUsAwi")],
           name="Rate Button", size=28)
    button(s, "moreGamesButton", (280, 40, 200, 90), "MORE", [bind(R, "GameOver", "MoreGames")],
           name="More Games Button", size=28)
    button(s, "privacyButton", (1680, 150, 200, 90), "PRIVACY", [bind(R, "GameOver", "PrivacyLink")],
           name="Privacy Button", size=28)

    s.add("grantPanel", "Granted Vehicle Panel", active=False, components=[
        image((0, 0, 1920, 1080), "dim", color=(0, 0, 0, 0.7), decoration=True),
        image((820, 40, 1060, 880), "dialog", blocks=False)])
    s.add("grantTitle", "Granted Title", parent="grantPanel", components=[
        label((860, 70, 980, 90), "A NEW VEHICLE IS YOURS!", 56)])
    s.add("grantPicture", "Granted Picture", parent="grantPanel", components=[
        image((1050, 200, 600, 360), "vehicle_2", blocks=False)])
    button(s, "claimButton", (880, 700, 440, 130), "CLAIM",
           [bind(R, "GameOver", "OnClickClaimNow")], parent="grantPanel", name="Claim Button",
           sprite="video_button", size=44)
    button(s, "grantNoThanks", (1380, 700, 440, 130), "NO THANKS",
           [bind(R, "GameOver", "OnClickNoThanksAmbulance")], parent="grantPanel",
           name="Granted No Thanks Button", size=36)

    overlay(s, "missionOverlay", "Mission Loading Overlay", "NEXT CALL-OUT")
    overlay(s, "garageOverlay", "Garage Loading Overlay", "BACK TO THE GARAGE")
    # Escape, a phone's back key: turns down the granted vehicle's panel, else goes home.
    s.add("backKey", "Back Key", components=[comp("BackKey", buttons=["grantNoThanks", "homeButton"])])
    loader(s)
    return s


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    scenes = os.path.join(assets, "scenes")
    parts_ready = all(os.path.exists(os.path.join(scenes, p)) for p in MENU_PARTS)
    includes = MENU_PARTS if parts_ready else None
    garage(parts_ready).write(os.path.join(scenes, "garage.json"), includes)
    levels, _ = level_selection(parts_ready)
    levels.write(os.path.join(scenes, "level_selection.json"), includes)
    game_over().write(os.path.join(scenes, "game_over.json"))


if __name__ == "__main__":
    main()
