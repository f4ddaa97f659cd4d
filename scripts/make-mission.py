#!/usr/bin/env python3
"""Writes the mission's data: the 20 levels (assets/levels/levels.json) and the mission scene
(assets/scenes/game_play.json) with its vehicle templates, the kit's camera rig and controls, the
traffic and the set-up, and each level's objects (assets/scenes/parts/levels/), of which the scene
reads the chosen level's.

A level is its road and what stands along it; the game builds the road, the land, the props and
the wrecking volumes from levels.json when the scene loads (LevelBuilder). The JSON files are what
the game reads; this script is how they are made. Edit the tables here, run it again, and commit
both. Standard library only; the output is the same on every run. It prints each road's length
and how close it comes to itself (roads closer than about 30 m would share their land).
Usage: scripts/make-mission.py [ASSETS_DIR]
"""
import json
import math
import textwrap
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets")

# --- Levels: the road as pieces (S straight, L/R turn degrees/radius, ^rise in metres), bridges
# [from, to, depth] and drops [from, to, side, depth, "water"?] in metres along the road.
LEVELS = [
 dict(name="Old Town", theme="town", roadWidth=9, route="S120 R90/25 S140 L90/25 S160 L90/25 S100 R90/25 S150 R45/40 S120"),
 dict(name="Station Hill", theme="hills", hills=6, route="S100^2 R30/80^2 S150^10 L60/70^5 S120^-4 R40/90^-6 S200^8 L30/100 S120^-5"),
 dict(name="River Bridge", theme="fields", hills=2, route="S250 R30/120 S60 S100 S60 L30/120 S200", bridges=[[390, 490, 8]]),
 dict(name="Pine Forest", theme="forest", hills=4, route="S80 L40/60 R60/60 L50/70 S80 R70/50 L40/80 S100^5 R50/60 L60/60 S120^-3 R30/80 S100"),
 dict(name="Harbour", theme="port", route="S150 R90/30 S320 R90/30 S150 L90/30 S160", drops=[[210, 480, "left", 4, "water"]]),
 dict(name="Night Outskirts", theme="night", hills=2, route="S200 R60/60 S150 L60/60 S200 R30/80 S150 L30/80 S100"),
 dict(name="Market Square", theme="town", roadWidth=9, route="S100 L90/26 S80 R90/26 S120 R90/26 S80 L90/26 S120 L90/26 S100 R90/26 S150 R45/30 S100"),
 dict(name="Quarry Cliffs", theme="hills", hills=3, route="S120 R40/70^3 S200^8 L50/70 S160 R30/80 S120", drops=[[220, 400, "right", 18], [470, 610, "left", 16]]),
 dict(name="Twin Bridges", theme="fields", hills=1.5, route="S150 S100 S60 R60/80 S150 S100 S60 L60/80 S160", bridges=[[160, 240, 7], [470, 550, 9]]),
 dict(name="Valley Farms", theme="fields", hills=5, route="S200^4 L30/120 S150^-3 R50/90 S200^6 L20/150 S150^-4 R20/120 S100"),
 dict(name="Industrial Zone", theme="port", route="S120 L90/30 S200 R90/30 S120 R90/30 S200 L90/30 S140 R45/50 S80"),
 dict(name="Lakeside", theme="fields", hills=2, route="S100 R20/100 S320 L40/90 S200 R20/100 S120", drops=[[150, 440, "left", 4, "water"]]),
 dict(name="Mountain Pass", theme="hills", hills=8, route="S120^6 R120/40^6 S130^10 L120/40^6 S130^10 R90/45^4 S160 L30/90 S100"),
 dict(name="Night Town", theme="night", route="S150 L90/25 S120 R90/25 S150 R90/25 S100 L90/25 S200 L45/40 S100"),
 dict(name="Forest Creek", theme="forest", hills=3, route="S150 R30/80 S50 S90 S50 L45/70 S150 R30/90 S200 L30/90 S80", bridges=[[210, 310, 7]]),
 dict(name="Docks at Night", theme="night", route="S100 L90/30 S260 L90/30 S150 R90/30 S150 R45/50 S120", drops=[[160, 400, "right", 4, "water"]]),
 dict(name="Ridge Road", theme="hills", hills=6, route="S150^5 R30/100 S200^4 L30/100 S200 S150^-3 R30/100 S100", drops=[[220, 400, "left", 20], [460, 650, "right", 20]]),
 dict(name="Suburbs", theme="town", route="S180 R90/30 S120 L90/30 S160 L90/30 S120 R90/30 S180"),
 dict(name="Canyon Bridge", theme="hills", hills=5, route="S200^6 S40 S120 S40 R45/80 S200^-6 L45/80 S200", bridges=[[250, 360, 25]]),
 dict(name="City Centre", theme="town", roadWidth=10, route="S150 R90/25 S120 L90/25 S180 L90/25 S120 R90/25 S150 R90/25 S120 L90/25 S120"),
]

# The same walk along the pieces as the game's planLevel, for the table printed below.
def plan(l, step=4):
    x=z=y=0; h=0; pts=[(0,0,0)]; along=[0]; a=0
    for tok in l["route"].split():
        rise=0
        body=tok[1:]
        if '^' in body: body,r=body.split('^'); rise=float(r)
        k=tok[0]
        if k=='S': length=float(body); ang=0
        else:
            ang,rad=map(float,body.split('/')); length=math.radians(ang)*rad
            if k=='L': ang=-ang
        n=max(1,math.ceil(length/step)); ds=length/n; y0=y
        for i in range(1,n+1):
            h+=ang/n/2; x+=math.sin(math.radians(h))*ds; z+=math.cos(math.radians(h))*ds; h+=ang/n/2
            t=i/n; y=y0+rise*t*t*(3-2*t); a+=ds; pts.append((x,y,z)); along.append(a)
    return pts, along

def write_levels():
    doc = []
    for l in LEVELS:
        e = {"name": l["name"], "theme": l["theme"], "start": [0, 0, 0], "heading": 0}
        for k in ("roadWidth", "hills"):
            if k in l: e[k] = l[k]
        e["route"] = l["route"]
        for k in ("bridges", "drops"):
            if k in l: e[k] = l[k]
        doc.append(e)
    note = ("The 20 levels of the mission: where each road starts, how it runs (S straight, L/R "
            "turns of degrees/radius, ^rise in metres), its bridges [from, to, depth] and drops "
            "[from, to, side, depth, water?] in metres along the road. Made by "
            "scripts/make-mission.py.")
    os.makedirs(os.path.join(ASSETS, "levels"), exist_ok=True)
    with open(os.path.join(ASSETS, "levels", "levels.json"), "w") as f:
        f.write('{\n "note": ' + json.dumps(note) + ',\n "levels": [\n')
        f.write(',\n'.join('  ' + json.dumps(e) for e in doc))
        f.write('\n ]\n}\n')
    for i, l in enumerate(LEVELS):
        pts, along = plan(l)
        closest = min((math.hypot(pts[p][0] - pts[q][0], pts[p][2] - pts[q][2])
                       for p in range(0, len(pts), 2) for q in range(p + 1, len(pts), 2)
                       if along[q] - along[p] > 80), default=0)
        print(f"level {i + 1:2d} {l['name']:16s} {along[-1]:5.0f} m, comes within {closest:5.1f} m of itself")

write_levels()

# --- What each level tells: the description of its call, whether the opening is a car or
# helicopter shot (no vibration at its end), whether the 15 s intro with the description runs,
# and how the mission ends: "fire" (the firefighter puts out the fire) or "rescue" (completed
# through the finish point's Delay once the casualty is reached; no fire).
STORY = [
 dict(call="A kitchen fire in the old town. Get the engine there before it spreads.", intro=True),
 dict(call="A barn is burning on Station Hill. Mind the falling stones.", heli=True),
 dict(call="A lorry caught fire across the river. Cross the bridge carefully."),
 dict(call="A hiker is hurt deep in the pine forest. Reach her fast.", end="rescue"),
 dict(call="A warehouse is burning at the harbour. Keep off the quay's edge."),
 dict(call="A shed fire on the outskirts at night. Lights on!", intro=True),
 dict(call="A market stall is ablaze. The square is full of people: drive with care.", heli=True),
 dict(call="A digger burns at the quarry. The cliffs are close to the road."),
 dict(call="Two bridges to a burning farmhouse. Do not miss either."),
 dict(call="A tractor overturned in the valley. The farmer is trapped.", end="rescue"),
 dict(call="A factory fire in the industrial zone.", intro=True),
 dict(call="A boathouse is burning by the lake.", heli=True),
 dict(call="A cabin fire high on the mountain pass. Steep climbs and falling rocks."),
 dict(call="A shop is on fire in the town centre at night."),
 dict(call="A camper is stranded by the creek after a flood.", end="rescue"),
 dict(call="Containers are burning at the docks. Stay off the water's edge.", intro=True),
 dict(call="A wildfire starts on the ridge road. Cliffs on both sides.", heli=True),
 dict(call="A house fire in the suburbs."),
 dict(call="A coach burns beyond the canyon bridge. The drop is deep."),
 dict(call="The city centre's tower block is on fire. The biggest call of all."),
]
assert len(STORY) == len(LEVELS)

# The countdown per level in seconds (the HUD's LevelTime), chosen from the autopilot's measured
# drives with vehicle 1 (README): three stars (50 s or more left) on levels 1 to 5, at least two
# everywhere, tighter as the game goes on.
LEVEL_TIME = [190, 180, 165, 175, 180, 180, 205, 150, 165, 170, 145, 140, 145, 175, 140, 145, 135, 160, 135, 185]

# Pay per level (README "Game design"): entry + 5 x the seconds left.
THREE_STAR = [850 + 50 * i for i in range(20)]
TWO_STAR = [750 + 35 * i for i in range(20)]
ONE_STAR = [650 + 25 * i for i in range(20)]

DEVELOPER_ADDRESS = "https://firelane.example/games"

# The guidance arrow's height above a vehicle's origin: over the tallest body (Heavy Rescue,
# 3.4 m on its wheels) and its roof gear.
ARROW_LIFT = 5.6
ARROW_TILT = -40  # degrees about its right axis; negative lifts the tip

# Durations of the three cutscene states, seconds.
OPENING, STATION, FINAL = 4.0, 5.0, 12.0
WALK = 3.0  # the firefighter reaches the fire zone this long into the final cutscene

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vehicles import VEHICLES, gear_ratio  # noqa: E402

# --- The mission scene.
objs = []
def obj(id, name=None, **kw):
    o = {"id": id}
    if name: o["name"] = name
    o.update(kw)
    objs.append(o)
    return o

def comp(type_, **fields):
    c = {"type": type_}
    if fields: c["fields"] = fields
    return c

def mesh(shape, size, color, offset=None, texture=None):
    f = {"mesh": shape, "size": [round(x, 3) for x in size], "color": list(color)}
    if offset: f["offset"] = [round(x, 3) for x in offset]
    if texture: f["texture"] = texture
    return {"type": "MeshRenderer", "fields": f}

def rnd(v):
    return [round(x, 3) for x in v]

def bind(target, cls, op, arg=None):
    b = {"target": target, "class": cls, "op": op}
    if arg is not None: b["arg"] = arg
    return b

def image(rect, sprite, color=None, blocks=None, decoration=False):
    f = {"rect": list(rect), "sprite": sprite}
    if color: f["color"] = list(color)
    if blocks is not None: f["blocksInput"] = blocks
    if decoration: f["decoration"] = True  # nothing a player needs: it may lie under an advert
    return comp("Image", **f)

def label(rect, text, size=40):
    return comp("Label", rect=list(rect), text=text, fontSize=size)

CLICK = bind("soundManager", "SoundManager", "PlayClickSound")

def button(id, name, rect, text, binds, parent=None, active=True, sprite="button", size=40):
    kw = {"components": [image(rect, sprite), comp("Button", rect=list(rect), onClick=binds + [CLICK]),
                         label(rect, text, size)]}
    if parent: kw["parent"] = parent
    if not active: kw["active"] = False
    return obj(id, name, **kw)

GOLD, RED, WHITE, GREY = (1, 0.8, 0.1, 1), (0.8, 0.1, 0.1, 1), (1, 1, 1, 1), (0.5, 0.5, 0.5, 1)

def along_at(pts, along, a):
    """Centre point, forward and right of the road `a` metres from its start."""
    for k in range(1, len(along)):
        if along[k] >= a: break
    p = pts[k]; q = pts[k - 1]
    fx, fz = p[0] - q[0], p[2] - q[2]
    n = math.hypot(fx, fz) or 1
    fwd = (fx / n, 0, fz / n)
    return p, fwd, (fwd[2], 0, -fwd[0])

def add(a, b, s=1.0):
    return (a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s)

def yaw(f):
    return round(math.degrees(math.atan2(f[0], f[2])), 2)

def in_stretch(l, a, pad=10):
    for st in l.get("bridges", []) + l.get("drops", []):
        if st[0] - pad <= a <= st[1] + pad: return True
    return False

levels = [f"level{i}" for i in range(1, 21)]
obj("levelBuilder", "Level Builder", note="Builds every level's road, land, props, volumes and route from levels/levels.json before the set-up runs.",
    components=[{"type": "LevelBuilder", "fields": {"levels": levels, "levelFile": "levels/levels.json"}}])

# Shared templates: pedestrians knocked over, the coin effect, stones, the wrecks.
obj("girlDown", "Girl Knocked Over", template=True, components=[mesh("model:pedestrian.gltf", (1, 1, 1), (0.9, 0.4, 0.6, 1), offset=(0, 0.2, 0))], rotation=[90, 0, 0])
obj("girl1Down", "Girl Knocked Over 2", template=True, components=[mesh("model:pedestrian.gltf", (0.95, 0.95, 0.95), (0.4, 0.6, 0.9, 1), offset=(0, 0.2, 0))], rotation=[90, 0, 0])
obj("manDown", "Man Knocked Over", template=True, components=[mesh("model:pedestrian.gltf", (1.05, 1.05, 1.05), (0.3, 0.5, 0.3, 1), offset=(0, 0.2, 0))], rotation=[90, 0, 0])
obj("coinEffect", "Coin Pick-up Effect", template=True, components=[
    comp("ParticleSystem", effect="sparkle", rate=80, lifetime=0.6, speed=3, size=0.3, color=list(GOLD), loop=False, duration=0.3)])
for k, (r, col) in enumerate(((1.4, (0.45, 0.4, 0.35, 1)), (1.0, (0.55, 0.5, 0.45, 1)), (2.2, (0.4, 0.38, 0.35, 1)))):
    obj(f"stone{k}", f"Falling Stone {k + 1}", template=True, tag="Stone", components=[
        comp("RigidBody", mass=round(2500 * r ** 3), angularDrag=0.3),
        comp("SphereCollider", radius=r), mesh("sphere", (2 * r, 2 * r, 2 * r), col)])

for i, lv in enumerate(levels):
    obj(lv, f"Level {i+1} {LEVELS[i]['name']}", tag="Level", active=False)
    obj(f"{lv}Start", "Start Point", parent=lv)
    obj(f"{lv}Finish", "Finish Place", parent=lv)

# --- The vehicles (the shared table) with their wrecks.
vids = []
for i, v in enumerate(VEHICLES):
    name, price, mass, (w, h, l), vmax, water, handling, wb, tr, r, pull = v
    vid = f"vehicle{i+1}"
    vids.append(vid)
    model = f"model:vehicle_{i + 1:02d}.gltf"
    clearance = r + 0.2
    body_c = [0, round(clearance + h / 2, 3), 0]
    obj(f"wreck{i+1}", f"Wreck of Vehicle {i+1}", template=True, components=[
        comp("RigidBody", mass=mass, centerOfMassOffset=[0, round(r, 3), 0], angularDrag=0.5),
        comp("BoxCollider", size=[w, h, l], center=body_c),
        mesh(model, (1, 1, 1), (0.2, 0.18, 0.16, 1))])
    obj(f"wreck{i+1}Smoke", "Smoke", parent=f"wreck{i+1}", position=[0, h + clearance, 0], components=[
        comp("ParticleSystem", effect="smoke", rate=20, lifetime=3, speed=2, size=1.5, color=[0.2, 0.2, 0.2, 0.8])])
    obj(f"wreck{i+1}Camera", "Wreck Camera", parent=f"wreck{i+1}", position=[6, 4, -10], rotation=[15, -30, 0], components=[
        comp("Camera", fieldOfView=60), comp("CameraShake")])
    obj(vid, f"Vehicle {i+1} {name}", template=True, tag="Player", components=[
        comp("RigidBody", mass=mass, centerOfMassOffset=[0, round(r + 0.05, 3), 0], neverSleep=True, angularDrag=0.1),
        comp("BoxCollider", size=[w, h, l], center=body_c),
        comp("VehicleController", engineTorque=1000, maxEngineTorque=4000, gearRatio=gear_ratio(v),
             maxSpeed=vmax, brakeTorque=round(mass * 6 * r), handbrakeTorque=round(mass * 8 * r),
             wheelRadius=r, wheelBase=wb, trackWidth=tr, maxSteerAngle=38 if wb > 4.5 else 34),
        comp("vehicleanglecheck", MaxAngle=20),
        comp("vehiclehitcheck", girl="girlDown", girl1="girl1Down", man="manDown"),
        comp("HandleTyreGrip", tireGrip=round(mass * 0.5), downforce=mass, MaxAngle=20),
        comp("vehiclesoundmanager"),
        comp("VehicleWheels"),
        comp("AudioSource", clip="engine", loop=True, volume=0.4, output="sounds", playOnEnabled=True),
        mesh(model, (1, 1, 1), (1, 1, 1, 1))])  # the model carries its own colours
    obj(f"{vid}Trigger", "Trigger", parent=vid, components=[
        comp("BoxCollider", isTrigger=True, size=[w + 0.2, h, l + 0.2], center=body_c),
        comp("trigger", vehicleRagdollPrefab=f"wreck{i+1}", coinParticle="coinEffect")])
    obj(f"{vid}CheckCollider", "Checkpoint Collider", parent=vid, tag="player", components=[
        comp("BoxCollider", isTrigger=True, size=[w * 0.8, h * 0.8, l * 0.8], center=body_c)])
    obj(f"{vid}Siren", "Siren Light", parent=vid, tag="SirenLight", position=[0, round(clearance + h + 0.1, 3), round(l * 0.3, 3)], components=[
        {"type": "AudioSource", "enabled": False, "fields": {"clip": "siren", "loop": True, "volume": 0.6, "output": "sounds", "playOnEnabled": True}},
        mesh("box", (w * 0.7, 0.2, 0.3), (0.2, 0.3, 1, 1))])
    obj(f"{vid}SirenBlink", "Siren Blink", parent=f"{vid}Siren", components=[comp("trucklightsonoff"), mesh("box", (w * 0.3, 0.22, 0.32), (1, 0.1, 0.1, 1), offset=(w * 0.2, 0, 0))])
    obj(f"{vid}Headlights", "Headlights", parent=vid, position=[0, round(clearance + 0.4, 3), round(l / 2 + 0.05, 3)], components=[
        comp("jeeplightscript"), mesh("box", (w * 0.8, 0.25, 0.1), (1, 1, 0.8, 1))])
    obj(f"{vid}Props", "Props", parent=vid, position=[0, round(clearance + h, 3), round(-l * 0.2, 3)])
    obj(f"{vid}Ladder", "Roof Ladder", parent=f"{vid}Props", components=[comp("propsscript"), mesh("box", (0.6, 0.15, l * 0.5), (0.8, 0.8, 0.8, 1))])
    obj(f"{vid}Hose", "Hose Reel", parent=f"{vid}Props", position=[round(w * 0.3, 3), 0.2, 0], components=[comp("propsscript"), mesh("cylinder", (0.5, 0.3, 0.5), (0.9, 0.8, 0.2, 1))])

# The kit's camera rig: root -> pivot -> camera (the traffic spawner follows the camera). High and
# far enough back to see over a car ahead and the road beyond the tallest vehicle.
obj("rccCamera", "RCC Camera", components=[{"type": "VehicleCamera", "fields": {"distance": 11.5, "height": 5, "lookHeight": 2}}])
obj("rccPivot", "Pivot", parent="rccCamera")
obj("mainCamera", "Main Camera", parent="rccPivot", tag="MainCamera", components=[{"type": "Camera", "fields": {"fieldOfView": 60}}])

# The kit's controls canvas, right- and left-handed sets; children 2..6 and 11 are the controls.
obj("mobileControls", "RCC Canvas", components=[{"type": "MobileControls", "fields": {
    "rightHandControls": "rightHandControls", "leftHandControls": "leftHandControls",
    "touchBrakeRight": [-200, 0, 0], "touchBrakeLeft": [200, 0, 0]}}])
layout = {  # child index: (name, rect in the right-handed set)
    0: ("Panel", None), 1: ("Pause Space", None),
    2: ("Accelerate", [1700, 760, 180, 260]), 3: ("Handbrake", [1480, 640, 180, 140]),
    4: ("Brake", [1480, 860, 180, 160]), 5: ("Steer Right", [340, 820, 200, 200]),
    6: ("Steer Left", [100, 820, 200, 200]), 7: ("Gear Space", None), 8: ("Lights Space", None),
    9: ("Horn Space", None), 10: ("Camera Space", None), 11: ("Steering Wheel", [80, 620, 400, 400]),
}
def mirrored(k):
    """The left-handed place of control k: the whole layout mirrored, except that the steer
    buttons keep their order (left one on the left), or their arrows would point outwards."""
    swap = {5: 6, 6: 5}
    rect = layout[swap.get(k, k)][1]
    return [1920 - rect[0] - rect[2]] + rect[1:]

for hand, setid in (("Right", "rightHandControls"), ("Left", "leftHandControls")):
    obj(setid, f"{hand} Hand Controls", parent="mobileControls", active=(hand == "Right"))
    for k in range(12):
        name, rect = layout[k]
        o = {"id": f"{setid}{k}", "name": name, "parent": setid}
        if rect:
            if hand == "Left": rect = mirrored(k)
            # The bottom banner and the loading ad come only with the pause menu and on leaving,
            # whose veils cover the controls; the top banner of the drive must leave them clear.
            comps = [{"type": "Image", "fields": {"rect": rect, "sprite": name.lower().replace(' ', '_'), "coveredWhenPaused": True}}]
            if k == 11:
                comps.append({"type": "SteeringWheel"})
            else:
                comps.append({"type": "Button", "fields": {"rect": rect, "coveredWhenPaused": True}})
            o["components"] = comps
        objs.append(o)

# Traffic: three kinds of car. The level script puts the spawner on the level's start point and
# later hangs it on the camera. Cars within yieldRange metres ahead of the fire engine along its
# road give way to it.
tids = []
for name, size, col in (("Sedan", (1.8, 1.4, 4.4), (0.2, 0.4, 0.8, 1)), ("Delivery Van", (2.0, 2.2, 5.2), WHITE), ("Bus", (2.5, 3.0, 11.0), (0.9, 0.7, 0.1, 1))):
    tid = "traffic" + name.replace(' ', '')
    tids.append(tid)
    obj(tid, f"Traffic {name}", template=True, tag="TrafficCar", components=[
        {"type": "RigidBody", "fields": {"mass": 1500, "isKinematic": True}},
        {"type": "BoxCollider", "fields": {"size": list(size), "center": [0, round(0.3 + size[1] / 2, 3), 0]}},
        mesh("model:traffic_car.gltf", (1, 1, 1), col) if name == "Sedan" else mesh("box", (size[0], size[1], size[2]), col, offset=(0, 0.3 + size[1] / 2, 0))])
obj("trafficSpawner", "Traffic Spawner", components=[
    {"type": "TrafficSpawner", "fields": {"carTemplates": tids, "maxCars": 20, "radius": 160, "spacing": 18, "yieldRange": 40}}])

obj("finishPoint", "Finish Point", components=[
    {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [8, 4, 8], "center": [0, 2, 0]}},
    comp("finishpoint"),
    mesh("cylinder", (7, 0.05, 7), (0.1, 0.9, 0.2, 0.5))])
obj("finishBeacon", "Finish Beacon", parent="finishPoint", components=[
    comp("ParticleSystem", effect="sparkle", rate=20, lifetime=1.5, speed=3, size=0.4, color=[0.2, 1, 0.3, 1])])

obj("gamePlayManager", "Game Play Manager", components=[{"type": "GamePlayManager", "fields": {
    "levels": levels, "players_Array": vids, "rccCanvas": "mobileControls", "rccCamera": "rccCamera",
    "TraficSpaw": "trafficSpawner", "finishPoint": "finishPoint"}}])

# The sky turns slowly.
obj("sky", "Sky", components=[comp("skyboxrotate")])

# --- The HUD canvas. The top banner (320 x 50 dp: x 540..1380, y 0..131 on the canvas) and the
# pause menu's bottom banner (the full width, y 949..1080) cover the middle top and the bottom,
# so what the player reads while driving sits in the top corners: level, time, hits and the map
# on the left; coins, distance and speed on the right, clear of both hands' controls.
U = "uiManager"
obj("hud", "HUD")
obj("hudTop", "Top Panel", parent="hud", components=[image((30, 96, 320, 110), "time_panel", blocks=False)])
obj("timeLabel", "Time", parent="hudTop", components=[label((110, 96, 240, 110), "00:00", 72)])
obj("timeCaption", "Time Caption", parent="hudTop", components=[label((40, 96, 90, 110), "TIME", 26)])
obj("levelLabel", "Level", parent="hud", components=[image((30, 16, 320, 70), "level_panel", blocks=False), label((30, 16, 320, 70), "LEVEL 1", 44)])
obj("coinPanel", "Coin Panel", parent="hud", components=[image((1440, 16, 300, 80), "coin_panel", blocks=False)])
obj("coinIcon", "Coin Icon", parent="coinPanel", components=[image((1452, 26, 60, 60), "coin", blocks=False)])
obj("coinLabel", "Coin Total", parent="coinPanel", components=[label((1520, 16, 210, 80), "0", 44), comp("CurrencyManager", CurrencyText="coinLabel")])
obj("hitsPanel", "Hits Panel", parent="hud", components=[image((30, 216, 320, 70), "hits_panel", blocks=False)])
obj("hitsLeftCaption", "Hits Caption", parent="hitsPanel", components=[label((40, 216, 130, 70), "HITS LEFT", 26)])
obj("hitsLabel", "Hits Left", parent="hitsPanel", components=[label((170, 216, 170, 70), "15000", 40)])
obj("drivePanel", "Drive Panel", parent="hud", components=[image((1440, 106, 300, 150), "level_panel", blocks=False)])
obj("distanceLabel", "Distance Left", parent="drivePanel", components=[label((1450, 110, 280, 70), "", 48)])
obj("speedLabel", "Speed", parent="drivePanel", components=[label((1450, 180, 280, 70), "", 40)])
obj("keyHint", "Key Hint", parent="hud", components=[
    image((800, 560, 600, 120), "info_panel", blocks=False),
    label((810, 565, 580, 110), "ARROWS / WASD drive    SPACE handbrake\nR reset    ESC pause", 30),
    comp("HandOverPanel", untilControl=False, showSeconds=10, onceKey="KeyHintShown")])
button("pauseButton", "Pause Button", (1770, 16, 120, 120), "", [bind(U, "UIManager", "PauseBtnFun")], parent="hud", sprite="pause")
button("lightsOnButton", "Lights On Button", (1770, 160, 120, 100), "", [bind(U, "UIManager", "LightsOnBtnFun")], parent="hud", sprite="lights_on", size=32)
button("lightsOffButton", "Lights Off Button", (1770, 270, 120, 100), "", [bind(U, "UIManager", "LightsOffBtnFun")], parent="hud", sprite="lights_off", size=32)
# Back on the route when stuck or tipped over (also the R key).
obj("vehicleRecovery", "Vehicle Recovery", components=[comp("VehicleRecovery")])
# Under the damage counter: clear of the map and of both hands' driving controls.
button("resetButton", "Reset Button", (30, 296, 220, 80), "RESET (R)", [bind("vehicleRecovery", "VehicleRecovery", "Reset")], parent="hud", size=32)
obj("lightsOnMark", "Lights On Mark", parent="hud", active=False, components=[image((1740, 190, 24, 24), "lamp", blocks=False)])
captions = [("timeUpCaption", "TIME UP!"), ("wreckCaption", "WRECKED!"), ("hitsCaption", "TOO MANY HITS!")]
for cid, text in captions:
    obj(cid, text.title(), parent="hud", active=False, components=[image((800, 300, 620, 200), "caption", blocks=False), label((800, 300, 620, 200), text, 80)])
obj("extraCanvas", "Emergency Call Overlay", active=False, components=[image((0, 0, 1920, 1080), "overlay", color=(0, 0, 0, 0.35), blocks=False, decoration=True), label((800, 420, 800, 120), "EMERGENCY CALL!", 72)])
obj("fade2", "Go Overlay", active=False, components=[image((0, 0, 1920, 1080), "overlay", color=(0, 0, 0, 0.2), blocks=False, decoration=True), label((800, 420, 800, 120), "GO! GO! GO!", 80)])

# The pause menu: its settings tabs come from parts/settings_mission.json; the general page gets
# the menu's own buttons.
# Paused, the mission shows the bottom banner and the loading ad at the bottom left (and the top
# banner before and after): the tabs and small links take the band under the top banner, the main
# buttons and the dialogs the column right of the loading ad.
obj("pauseMenu", "Pause Menu", active=False, components=[image((0, 0, 1920, 1080), "overlay", color=(0, 0, 0, 0.8), decoration=True)])
obj("pauseTitle", "Paused", parent="pauseGeneral", components=[label((1000, 140, 840, 110), "PAUSED", 80)])
button("resumeButton", "Resume", (900, 270, 460, 110), "RESUME", [bind(U, "UIManager", "Resume")], parent="pauseGeneral")
button("restartButton", "Restart", (900, 400, 460, 110), "RESTART", [bind(U, "UIManager", "Restart")], parent="pauseGeneral")
button("homeButton", "Home", (900, 530, 460, 110), "HOME", [bind("homeConfirmSwitch", "PanelSwitch", "Show")], parent="pauseGeneral")
button("rateButton", "Rate Us", (60, 290, 340, 100), "RATE US", [bind(U, "UIManager", "RateUs")], parent="pauseGeneral")
button("moreGamesButton", "More Games", (430, 290, 340, 100), "MORE GAMES", [bind(U, "UIManager", "MoreGames")], parent="pauseGeneral", size=34)
button("videoButton", "Video 500", (1420, 270, 420, 110), "+500 COINS", [bind(U, "UIManager", "WatchVideo"), bind(U, "UIManager", "RequestVideo")], parent="pauseGeneral", sprite="video_button", size=34)
button("video1000Button", "Video 1000", (1420, 400, 420, 110), "+1000 COINS", [bind(U, "UIManager", "WatchVideo1000"), bind(U, "UIManager", "RequestVideo")], parent="pauseGeneral", sprite="video_button", size=34)
# A root of its own, drawn over the whole pause menu (tabs included), whose veil takes the taps
# meant for the menu under it.
obj("homeConfirm", "Home Confirm", active=False, components=[image((0, 0, 1920, 1080), "overlay", color=(0, 0, 0, 0.5), decoration=True), image((900, 250, 900, 420), "dialog")])
obj("homeConfirmSwitch", "Home Confirm Switch", components=[comp("PanelSwitch", panel="homeConfirm")])
obj("homeConfirmText", "Question", parent="homeConfirm", components=[label((940, 290, 820, 120), "LEAVE THE MISSION?", 56)])
button("yesButton", "Yes", (980, 520, 320, 110), "YES", [bind(U, "UIManager", "Yes"), bind(U, "UIManager", "Home")], parent="homeConfirm")
button("noButton", "No", (1400, 520, 320, 110), "NO", [bind(U, "UIManager", "No"), bind("homeConfirmSwitch", "PanelSwitch", "Hide")], parent="homeConfirm")
obj("rateUsPanel", "Rate Us Panel", active=False, components=[image((900, 250, 900, 420), "dialog")])
obj("rateUsSwitch", "Rate Us Switch", components=[comp("PanelSwitch", panel="rateUsPanel")])
obj("rateUsText", "Rate Us Text", parent="rateUsPanel", components=[label((940, 290, 820, 120), "ENJOYING FIRELANE?", 56)])
button("rateLaterButton", "Later", (1190, 520, 320, 110), "LATER", [bind("rateUsSwitch", "PanelSwitch", "Hide")], parent="rateUsPanel")
obj("loadingfadeIn", "Restart Loading", active=False, components=[image((0, 0, 1920, 1080), "loading", color=(0, 0, 0, 1), decoration=True)])
obj("homeloadingfadeIn", "Home Loading", active=False, components=[image((0, 0, 1920, 1080), "loading", color=(0, 0, 0, 1), decoration=True)])

# Escape (a phone's back key) closes a dialog, else resumes from the pause menu (or goes back to
# its general page from the settings), else pauses.
obj("backKey", "Back Key", components=[comp("BackKey", buttons=["noButton", "rateLaterButton", "resumeButton", "pauseSettingsTabGeneral", "pauseButton"])])

obj(U, "UI Manager", components=[comp("UIManager",
    pauseMenu="pauseMenu", loadingfadeIn="loadingfadeIn", homeloadingfadeIn="homeloadingfadeIn",
    timeText="timeLabel", levelText="levelLabel", totalEarningText="coinLabel",
    LevelTime=[float(t) for t in LEVEL_TIME], comFailTextImage=[c for c, _ in captions],
    threeStarEarning=THREE_STAR, twoStarEarning=TWO_STAR, oneStarEarning=ONE_STAR,
    controls=["pauseButton", "lightsOnButton", "lightsOffButton", "resetButton", "mobileControls"],
    LightsOnBtn="lightsOnMark", rateUsBG="rateUsPanel", hitCounterText="hitsLabel",
    developerPageAddress=DEVELOPER_ADDRESS)])

obj("loader", "Loading Manager", components=[{"type": "LoadingManager", "fields": {"loadingBar": "loadingBar", "LoadingWindow": "loadingWindow", "loadingText": "loadingText"}}])
obj("loadingWindow", "Loading Window", active=False, components=[{"type": "Image", "fields": {"rect": [0, 0, 1920, 1080], "sprite": "loading", "color": [0, 0, 0, 1], "decoration": True}}])
obj("loadingBar", "Loading Bar", parent="loadingWindow", components=[{"type": "Image", "fields": {"rect": [840, 660, 1000, 40], "sprite": "bar", "fillAmount": 0.0}}])
obj("loadingText", "Loading Text", parent="loadingWindow", components=[{"type": "Label", "fields": {"rect": [1220, 720, 240, 60], "text": "", "fontSize": 40}}])

# --- The content of each level, placed along its road (the same walk as the game's level plan).
def track(id, parent, target, **keys):
    obj(id, None, parent=parent, components=[comp("AnimationTrack", target=target, **keys)])
    return id

def animator(anim_id, data_id, state, length, tracks, extra_states=()):
    """An animation controller on `anim_id` with one state that plays once from the start."""
    sid = f"{data_id}State"
    obj(sid, state, parent=data_id, components=[comp("AnimationState", stateName=state, length=length, tracks=tracks)])
    return sid

fire_levels = 0
for i, lv in enumerate(levels):
    l, story = LEVELS[i], STORY[i]
    pts, along = plan(l)
    L = along[-1]
    half = l.get("roadWidth", 9) / 2
    lane = l.get("roadWidth", 9) / 4
    P, F, R = along_at(pts, along, L)
    S, SF, SR = along_at(pts, along, 4)
    end_kind = story.get("end", "fire")
    heli = story.get("heli", False)
    n = i + 1
    data = f"{lv}Data"
    obj(data, "Animation Data", parent=lv, active=False, note="the states and tracks of this level's animation controllers")

    # The destination: the burning building (or the casualty), the fire zone, two fires and the
    # water jet.
    B = add(add(P, F, 26), (0, 0, 0))
    obj(f"{lv}Destination", "Destination", parent=lv, position=rnd(B), rotation=[0, yaw(F), 0],
        components=[mesh("box", (16, 9, 12), (0.55, 0.45, 0.4, 1), offset=(0, 4.5, 0))])
    fires = []
    zone = add(P, F, 12)
    if end_kind == "fire":
        fire_levels += 1
        obj(f"{lv}FireZone", "Fire Zone", parent=lv, position=rnd(zone), components=[
            comp("BoxCollider", isTrigger=True, size=[6, 4, 6], center=[0, 2, 0]), comp("firefightertrigger")])
        for k, side in enumerate((-4, 4)):
            fid = f"{lv}Fire{k}"
            fires.append(fid)
            obj(fid, f"Fire {k + 1}", parent=lv, position=rnd(add(add(B, F, -6.5), R, side)), components=[
                comp("ParticleSystem", effect="fire", rate=60, lifetime=1.4, speed=3, size=1.6, color=[1, 0.5, 0.1, 1])])
            obj(f"{fid}Smoke", "Smoke", parent=fid, position=[0, 4, 0], components=[
                comp("ParticleSystem", effect="smoke", rate=25, lifetime=4, speed=2, size=2.5, color=[0.25, 0.25, 0.25, 0.7])])
    else:
        obj(f"{lv}Casualty", "Casualty", parent=lv, position=rnd(add(zone, F, 2)), rotation=[90, yaw(F), 0],
            components=[mesh("capsule", (0.6, 1.7, 0.6), (0.9, 0.6, 0.2, 1), offset=(0, 0.3, 0))])
    water_at = add(zone, (0, 1.2, 0))
    obj(f"{lv}Water", "Water Jet", parent=lv, active=False, position=rnd(water_at), rotation=[80, yaw(F), 0],
        components=[comp("ParticleSystem", effect="water", rate=120, lifetime=1.0, speed=14, size=0.4, color=[0.6, 0.8, 1, 0.8])])

    # The opening cutscene: the camera flies from above the call's destination to the start.
    first = f"{lv}Opening"
    obj(first, "Opening Cutscene", parent=lv, active=False)
    cam = f"{lv}OpeningCamera"
    obj(f"{first}Anim", "Opening Animation", parent=first, components=[comp("Animator", states=[f"{data}Opening"], defaultStates=["Opening"])])
    obj(cam, "Opening Camera", parent=first, components=[comp("Camera", fieldOfView=55)])
    obj(f"{cam}Look", "Look Around", parent=cam, components=[comp("newcamrotate")])
    tracks = [track(f"{data}OpeningCam", data, cam,
                    positionTimes=[0, OPENING], positions=[rnd(add(B, (0, 45, 0))), rnd(add(add(S, SF, -18), (0, 7, 0)))],
                    rotationTimes=[0, OPENING], rotations=[[70, yaw(F), 0], [15, yaw(SF), 0]])]
    if heli:
        obj(f"{lv}Helicopter", "News Helicopter", parent=first, components=[mesh("capsule", (2.4, 2.4, 8), (0.9, 0.9, 0.95, 1))])
        obj(f"{lv}HelicopterRotor", "Rotor", parent=f"{lv}Helicopter", position=[0, 1.6, 0], components=[
            comp("helifanrotate", Speed=10, rotation=[0, 20, 0]), mesh("box", (10, 0.1, 0.4), GREY)])
        tracks.append(track(f"{data}OpeningHeli", data, f"{lv}Helicopter",
                            positionTimes=[0, OPENING], positions=[rnd(add(add(B, (0, 40, 0)), F, 20)), rnd(add(add(S, SF, 10), (0, 25, 0)))],
                            rotationTimes=[0], rotations=[[0, yaw(F) + 180, 0]]))
    obj(f"{data}Opening", "Opening", parent=data, components=[comp("AnimationState", stateName="Opening", length=OPENING, tracks=tracks)])

    # The station cutscene: the doors of the station open and the chase camera follows the
    # vehicle out; it ends by handing over to the player.
    station = f"{lv}Station"
    st_at = add(add(S, SR, -(half + 14)), SF, 6)
    obj(station, "Station Cutscene", parent=lv, active=False)
    obj(f"{station}Anim", "Station Animation", parent=station, components=[comp("Animator", states=[f"{data}Station"], defaultStates=["Station"])])
    obj(f"{station}Building", "Fire Station", parent=station, position=rnd(st_at), rotation=[0, yaw(SF) + 90, 0],
        components=[mesh("model:fire_station.gltf", (1, 1, 1), (0.75, 0.2, 0.15, 1))])
    obj(f"{station}Door", "Station Door", parent=station, position=rnd(add(st_at, SR, 7.1)), rotation=[0, yaw(SF), 0],
        components=[mesh("box", (0.2, 5, 6), (0.85, 0.85, 0.8, 1), offset=(0, 2.5, 0))])
    obj(f"{station}Camera", "Chase Camera", parent=station, position=rnd(add(add(S, SF, -10), (0, 4, 0))),
        components=[comp("Camera", fieldOfView=60), comp("SmoothFollowCamera", distance=10, height=4)])
    obj(f"{data}Station", "Station", parent=data, components=[comp("AnimationState", stateName="Station", length=STATION, tracks=[
        track(f"{data}StationDoor", data, f"{station}Door", scaleTimes=[0, 2], scales=[[1, 1, 1], [1, 0.1, 1]])])])

    # The final cutscene: the firefighter walks from the vehicle into the fire zone; its own
    # controller turns to spraying ("nextanim") and stops when the fire is out ("epmt").
    final = f"{lv}Final"
    obj(final, "Final Cutscene", parent=lv, active=False)
    obj(f"{final}Anim", "Final Animation", parent=final, components=[comp("Animator", states=[f"{data}Final"], defaultStates=["Final"])])
    ff = f"{lv}FireFighter"
    obj(ff, "Firefighter", parent=final, tag="FireFighter", position=rnd(add(P, R, 3)), components=[
        comp("RigidBody", mass=80, isKinematic=True),
        comp("CapsuleCollider", radius=0.35, height=1.8, center=[0, 0.9, 0]),
        comp("Animator", states=[f"{data}FFWalk", f"{data}FFSpray", f"{data}FFDone"], defaultStates=["Walk"]),
        mesh("model:firefighter.gltf", (1, 1, 1), (0.95, 0.75, 0.1, 1))])
    obj(f"{ff}Arm", "Hose Arm", parent=ff, position=[0.3, 1.3, 0.2], components=[mesh("cylinder", (0.15, 0.8, 0.15), RED)])
    obj(f"{data}FFWalk", "Walk", parent=data, components=[comp("AnimationState", stateName="Walk", length=1, loop=True, triggers=["nextanim"], triggerTargets=["Spray"],
        tracks=[track(f"{data}FFWalkArm", data, f"{ff}Arm", rotationTimes=[0, 0.5, 1], rotations=[[20, 0, 0], [-20, 0, 0], [20, 0, 0]])])])
    obj(f"{data}FFSpray", "Spray", parent=data, components=[comp("AnimationState", stateName="Spray", length=1, loop=True, triggers=["epmt"], triggerTargets=["Done"],
        tracks=[track(f"{data}FFSprayArm", data, f"{ff}Arm", rotationTimes=[0], rotations=[[80, 0, 0]])])])
    obj(f"{data}FFDone", "Done", parent=data, components=[comp("AnimationState", stateName="Done", length=1,
        tracks=[track(f"{data}FFDoneArm", data, f"{ff}Arm", rotationTimes=[0], rotations=[[0, 0, 0]])])])
    ftracks = [track(f"{data}FinalWalk", data, ff, positionTimes=[0, 0.5, WALK], positions=[rnd(add(P, R, 3)), rnd(add(P, R, 3)), rnd(add(zone, F, -1))],
                     rotationTimes=[0], rotations=[[0, yaw(F), 0]])]
    jig = f"{final}Jig"
    obj(jig, "Camera Jig", parent=final, position=rnd(zone))
    obj(f"{final}Camera", "Fire Camera", parent=final, position=rnd(add(add(zone, R, -18), (0, 8, 0))), rotation=[18, yaw(R), 0],
        components=[comp("Camera", fieldOfView=55), comp("CutSceneOrbitCam", cameraJig=jig, rotateSpeed=12)])
    obj(f"{final}VehicleCamera", "Vehicle Orbit Camera", parent=final, active=False, position=rnd(add(add(P, R, 12), (0, 5, 0))),
        components=[comp("Camera", fieldOfView=55), comp("GamPlayCamRotate")])
    ftracks.append(track(f"{data}FinalCams", data, f"{final}VehicleCamera", activeTimes=[0, FINAL - 2], actives=[0, 1]))
    if end_kind == "rescue":
        obj(f"{final}Rescued", "Casualty Reached", parent=final, active=False, components=[
            comp("CutSceneEvent", delay=1.0, onFire=[bind("finishPoint", "finishpoint", "Delay")])])
        ftracks.append(track(f"{data}FinalRescued", data, f"{final}Rescued", activeTimes=[0, WALK + 1], actives=[0, 1]))
    obj(f"{data}Final", "Final", parent=data, components=[comp("AnimationState", stateName="Final", length=FINAL, tracks=ftracks)])

    # Water under the bridges (a river flowing across the road) and beside the quays.
    for k, b in enumerate(l.get("bridges", [])):
        c, f, r = along_at(pts, along, (b[0] + b[1]) / 2)
        obj(f"{lv}River{k}", "River Surface", parent=lv, position=rnd(add(c, (0, -b[2] + 1.0, 0))), rotation=[0, yaw(f), 0], components=[
            mesh("plane", (130, 1, b[1] - b[0] + 6), (0.2, 0.45, 0.7, 0.9)), comp("doomoffset", scrollSpeed=0.3)])
    for k, d in enumerate(l.get("drops", [])):
        if len(d) < 5 or d[4] != "water": continue
        c, f, r = along_at(pts, along, (d[0] + d[1]) / 2)
        side = -1 if d[2] == "left" else 1
        obj(f"{lv}Sea{k}", "Water Surface", parent=lv, position=rnd(add(add(c, r, side * (half + 2.5 + 60)), (0, -d[3] + 0.5, 0))), rotation=[0, yaw(f), 0], components=[
            mesh("plane", (120, 1, d[1] - d[0] + 60), (0.15, 0.35, 0.6, 0.9)), comp("water", scrollSpeed=0.2)])

    # The map and the barriers of the drive.
    # Right, under the distance and speed: clear of both hands' controls and of the loading ad
    # the pause shows at the bottom left.
    m = f"{lv}Map"
    obj(m, "Map", parent=lv, active=False, components=[image((1440, 266, 300, 300), "level_panel", blocks=False),
        comp("MiniMap", routeLine=f"{m}Route", leftLine=f"{m}Left", playerMarker=f"{m}Player", finishMarker=f"{m}Finish",
             distanceText="distanceLabel", speedText="speedLabel")])
    obj(f"{m}Route", "Route", parent=m, components=[comp("Polyline", rect=[1440, 266, 300, 300], width=10, color=[0.35, 0.38, 0.45, 1])])
    obj(f"{m}Left", "Route Left", parent=m, components=[comp("Polyline", rect=[1440, 266, 300, 300], width=6, color=[1, 0.75, 0.15, 1])])
    obj(f"{m}Finish", "Finish Marker", parent=m, components=[comp("Polyline", rect=[1440, 266, 300, 300], filled=True, color=[0.15, 0.9, 0.3, 1])])
    obj(f"{m}Player", "Vehicle Marker", parent=m, components=[comp("Polyline", rect=[1440, 266, 300, 300], filled=True, color=[1, 0.2, 0.15, 1])])
    # The arrow rides over the tallest vehicle's roof gear and glows, so the chase camera
    # always sees it.
    obj(f"{lv}Arrow", "Guidance Arrow", parent=m, components=[
        comp("ArrowFollowTarget", Target="finishPoint", lift=ARROW_LIFT)])
    # A flat arrowhead and shaft, tilted tip-up so the camera behind sees its face, not its edge.
    tilt = f"{lv}ArrowTilt"
    obj(tilt, "Tilt", parent=f"{lv}Arrow", rotation=[ARROW_TILT, 0, 0])
    glow = {"color": [0.1, 1, 0.25, 1], "emission": 0.8, "castShadows": False}
    obj(f"{lv}ArrowTip", "Tip", parent=tilt, position=[0, 0, 0.7], rotation=[90, 0, 0], components=[
        {"type": "MeshRenderer", "fields": dict(mesh="cone", size=[2.0, 1.6, 0.3], **glow)}])
    obj(f"{lv}ArrowShaft", "Shaft", parent=tilt, position=[0, 0, -0.7], components=[
        {"type": "MeshRenderer", "fields": dict(mesh="box", size=[0.8, 0.25, 1.4], **glow)}])
    barriers = f"{lv}Barriers"
    obj(barriers, "Barriers", parent=lv, active=False)
    for k, side in enumerate((-1, 1)):
        at = add(add(S, SF, -14), SR, side * half / 2)
        obj(f"{barriers}{k}", "Road Barrier", parent=barriers, position=rnd(at), rotation=[0, yaw(SF), 0], components=[
            comp("BoxCollider", size=[half, 1.2, 0.5], center=[0, 0.6, 0]),
            mesh("box", (half, 1.2, 0.5), (1, 0.45, 0.05, 1), offset=(0, 0.6, 0))])

    obj(f"{lv}Script", "Level Script", parent=lv, components=[comp("levelscript",
        firstCutScene=first, StationCutScene=station, FinalCutScene=final, firstCutCamera=cam,
        extraCanvas="extraCanvas", fade2="fade2", map=f"{lv}Map", barriers=barriers,
        fire=fires, water=f"{lv}Water", carorheliLevel=heli)])

    # Coins on the driving lane, checkpoints across the road, pedestrians beside it.
    k = 0
    for a in range(40, int(L) - 40, 55):
        c, f, r = along_at(pts, along, a)
        obj(f"{lv}Coin{k}", "Coin", parent=lv, tag="Coin", position=rnd(add(add(c, r, lane), (0, 1.1, 0))), rotation=[0, yaw(f), 0], components=[
            comp("BoxCollider", isTrigger=True, size=[1.6, 1.6, 1.6]), comp("AxisRotator", Axis=[0, 120, 0])])
        obj(f"{lv}Coin{k}Disc", "Disc", parent=f"{lv}Coin{k}", rotation=[0, 0, 90], components=[mesh("cylinder", (1.0, 0.15, 1.0), GOLD)])
        k += 1
    for k, frac in enumerate((0.25, 0.5, 0.75)):
        c, f, r = along_at(pts, along, L * frac)
        obj(f"{lv}CheckPoint{k}", f"Checkpoint {k + 1}", parent=lv, tag="CheckPoint", position=rnd(c), rotation=[0, yaw(f), 0], components=[
            comp("BoxCollider", isTrigger=True, size=[2 * half + 1, 5, 2], center=[0, 2.5, 0]),
            comp("TrackCheckPoints"), mesh("box", (2 * half + 1, 5, 0.3), (0.2, 0.9, 0.3, 0.35), offset=(0, 2.5, 0))])
    tags = ["ItsGirl", "ItsGirl1", "ItsMan"]
    colours = [(0.9, 0.4, 0.6, 1), (0.4, 0.6, 0.9, 1), (0.3, 0.5, 0.3, 1)]
    k = 0
    for a in range(70, int(L) - 60, 90):
        if in_stretch(l, a): continue
        c, f, r = along_at(pts, along, a)
        side = 1 if k % 2 == 0 else -1
        t = k % 3
        obj(f"{lv}Pedestrian{k}", "Pedestrian", parent=lv, tag=tags[t], position=rnd(add(c, r, side * (half + 2.2))), rotation=[0, yaw(f) + 90 * side, 0], components=[
            comp("CapsuleCollider", radius=0.35, height=1.7, center=[0, 0.85, 0]),
            mesh("model:pedestrian.gltf", (1, 1, 1), colours[t])])
        k += 1

    # Stones on the hill roads: two falls, each with two or more stones to choose from.
    if l["theme"] == "hills":
        for k, frac in enumerate((0.35, 0.65)):
            c, f, r = along_at(pts, along, L * frac)
            zid = f"{lv}StoneFall{k}"
            obj(zid, "Stone Fall Zone", parent=lv, position=rnd(c), rotation=[0, yaw(f), 0], components=[
                comp("BoxCollider", isTrigger=True, size=[2 * half, 5, 3], center=[0, 2.5, 0]),
                comp("stonefalltrigger", stonePrefab=["stone0", "stone1", "stone2"], stoneInstPos=f"{zid}Drop")])
            obj(f"{zid}Drop", "Stone Drop", parent=zid, position=[round(half + 9, 2), 12, 14])

    # Things parked at the destination: a new arrangement every mission.
    rp = f"{lv}Parked"
    obj(rp, "Parked Vehicles", parent=lv, components=[comp("randomprops", props=[f"{rp}{k}" for k in range(3)])])
    for k in range(3):
        obj(f"{rp}{k}", f"Variant {k + 1}", parent=rp, active=False)
        for j in range(k + 1):
            at = add(add(B, R, -14 + 5 * j), F, -8)
            obj(f"{rp}{k}Car{j}", "Parked Car", parent=f"{rp}{k}", position=rnd(at), rotation=[0, yaw(F) + 90, 0], components=[
                mesh("box", (1.8, 1.4, 4.4), ((0.3 * j) % 1, 0.5, 0.7, 1), offset=(0, 0.7, 0))])

    # The 15 s intro with the description of the call and a skip button.
    if story.get("intro"):
        intro = f"{lv}Intro"
        obj(intro, "Intro", parent=lv, components=[comp("cutscene", gameThings=["hudTop", "pauseButton"],
            cutSceneThings=[f"{intro}Title", f"{intro}Skip"], Discription=f"{intro}Description")])
        obj(f"{intro}Title", "Intro Title", parent=intro, components=[label((380, 140, 1040, 110), f"LEVEL {n}: {l['name'].upper()}", 64)])
        button(f"{intro}Skip", "Skip Button", (810, 260, 300, 80), "SKIP", [bind(intro, "cutscene", "SkipButton")], parent=intro)
        obj(f"{intro}Description", "Description", parent=intro, active=False, components=[image((800, 600, 560, 210), "info_panel", blocks=False),
            comp("HandOverPanel", untilControl=True)])
        obj(f"{intro}DescriptionText", "Description Text", parent=f"{intro}Description", components=[
            label((815, 610, 530, 190), "\n".join(textwrap.wrap(story["call"], 30)), 32), comp("UiTextAnimatorScript")])

assert fire_levels >= 15

# Each level's objects go to a part of their own, which the scene reads only for the level the
# save data chooses ("chosenBy"): the scene itself keeps what every level shares.
by_id = {o["id"]: o for o in objs}
def level_of(o):
    while o.get("parent") in by_id: o = by_id[o["parent"]]
    return o["id"] if o["id"] in levels else None
shared = [o for o in objs if level_of(o) is None]
level_part = [f"parts/levels/level{i:02d}.json" for i in range(1, 21)]
os.makedirs(os.path.join(ASSETS, 'scenes', 'parts', 'levels'), exist_ok=True)
def write_objects(f, objects):
    f.write(' "objects": [\n')
    f.write(',\n'.join('  ' + json.dumps(o) for o in objects))
    f.write('\n ]\n}\n')
for i, lv in enumerate(levels):
    with open(os.path.join(ASSETS, 'scenes', level_part[i]), 'w') as f:
        note = f"Level {i + 1} ({LEVELS[i]['name']}): its root with the start and finish places, the content along its road, its script and cutscenes. Read into the mission when it is the chosen level. Made by scripts/make-mission.py."
        f.write('{\n "note": ' + json.dumps(note) + ',\n "part": ' + json.dumps(f"Level {i + 1}") + ',\n')
        write_objects(f, [o for o in objs if level_of(o) == lv])

scene = {"note": "The mission. The Level Builder fills the chosen level's root from levels/levels.json (the scene reads the part of the level \"CurrentLevel\" names); the Game Play Manager switches it on and places the chosen vehicle; the level's script plays its cutscenes and hands over the drive; the UI Manager counts down and ends the mission. Made by scripts/make-mission.py."}
choices = [{"part": level_part[i], "root": lv} for i, lv in enumerate(levels)]
with open(os.path.join(ASSETS, 'scenes', 'game_play.json'), 'w') as f:
    f.write('{\n "note": ' + json.dumps(scene["note"]) + ',\n "scene": "Game Play",\n "chosenBy": "CurrentLevel",\n')
    f.write(' "choices": [\n' + ',\n'.join('  ' + json.dumps(c) for c in choices) + '\n ],\n')
    f.write(' "includes": ["parts/mission_sound.json", "parts/settings_mission.json"],\n')
    write_objects(f, shared)
