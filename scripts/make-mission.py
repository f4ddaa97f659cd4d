#!/usr/bin/env python3
"""Writes the mission's data: the 20 levels (assets/levels/levels.json) and the mission scene
(assets/scenes/game_play.json) with its level roots, vehicle templates, the kit's camera rig and
controls, the traffic and the set-up.

A level is its road and what stands along it; the game builds the road, the land, the props and
the wrecking volumes from levels.json when the scene loads (LevelBuilder). The JSON files are what
the game reads; this script is how they are made. Edit the tables here, run it again, and commit
both. Standard library only; the output is the same on every run. It prints each road's length
and how close it comes to itself (roads closer than about 30 m would share their land).
Usage: scripts/make-mission.py [ASSETS_DIR]
"""
import json
import math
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
 dict(name="Market Square", theme="town", roadWidth=8, route="S100 L90/20 S80 R90/20 S120 R90/20 S80 L90/20 S120 L90/20 S100 R90/20 S150 R45/30 S100"),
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

# --- The mission scene.
objs = []
def obj(id, name=None, **kw):
    o = {"id": id}
    if name: o["name"] = name
    o.update(kw)
    objs.append(o)
    return o

levels = [f"level{i}" for i in range(1, 21)]
obj("levelBuilder", "Level Builder", note="Builds every level's road, land, props, volumes and route from levels/levels.json before the set-up runs.",
    components=[{"type": "LevelBuilder", "fields": {"levels": levels, "levelFile": "levels/levels.json"}}])
names = LEVELS
for i, lv in enumerate(levels):
    obj(lv, f"Level {i+1} {names[i]['name']}", tag="Level", active=False)
    obj(f"{lv}Start", "Start Point", parent=lv)
    obj(f"{lv}Finish", "Finish Place", parent=lv)

vehicles = [
 # name, mass, body (w,h,l), wheelBase, track, radius, torque, maxSpeed
 ("Rescue Pickup", 1800, (2.0, 1.5, 4.8), 3.0, 1.7, 0.42, 1600, 110),
 ("Fire Jeep", 1500, (1.9, 1.6, 4.2), 2.6, 1.6, 0.40, 1400, 115),
 ("Rapid Van", 2200, (2.1, 2.2, 5.2), 3.3, 1.8, 0.42, 1900, 105),
 ("Brush Truck", 3200, (2.3, 2.4, 6.0), 3.6, 1.9, 0.48, 2600, 100),
 ("Pumper", 5200, (2.5, 2.8, 7.6), 4.4, 2.0, 0.52, 4000, 95),
 ("Ladder Truck", 7000, (2.5, 3.0, 9.5), 5.2, 2.0, 0.55, 5200, 90),
 ("Crash Tender", 9000, (2.9, 3.2, 9.0), 5.0, 2.3, 0.62, 6500, 95),
 ("Water Tanker", 8000, (2.5, 3.0, 8.5), 4.8, 2.0, 0.55, 6000, 90),
 ("Command Car", 1600, (1.9, 1.5, 4.7), 2.8, 1.6, 0.40, 1700, 130),
 ("Heavy Rescue", 12000, (2.6, 3.4, 10.5), 5.8, 2.1, 0.60, 8000, 90),
]
vids = []
for i, (name, mass, (w, h, l), wb, tr, r, tq, vmax) in enumerate(vehicles):
    vid = f"vehicle{i+1}"
    vids.append(vid)
    clearance = r + 0.2
    obj(vid, f"Vehicle {i+1} {name}", template=True, tag="Player", components=[
        {"type": "RigidBody", "fields": {"mass": mass, "centerOfMassOffset": [0, round(r + 0.05, 3), 0], "neverSleep": True, "angularDrag": 0.1}},
        {"type": "BoxCollider", "fields": {"size": [w, h, l], "center": [0, round(clearance + h / 2, 3), 0]}},
        {"type": "VehicleController", "fields": {
            "engineTorque": tq, "maxEngineTorque": max(4000, tq), "maxSpeed": vmax,
            "brakeTorque": round(mass * 6 * r), "handbrakeTorque": round(mass * 8 * r),
            "wheelRadius": r, "wheelBase": wb, "trackWidth": tr,
            "maxSteerAngle": 38 if wb > 4.5 else 34}}])

# The kit's camera rig: root -> pivot -> camera (the traffic spawner follows the camera).
obj("rccCamera", "RCC Camera", components=[{"type": "VehicleCamera", "fields": {"distance": 9, "height": 3.5}}])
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
for hand, setid in (("Right", "rightHandControls"), ("Left", "leftHandControls")):
    obj(setid, f"{hand} Hand Controls", parent="mobileControls", active=(hand == "Right"))
    for k in range(12):
        name, rect = layout[k]
        o = {"id": f"{setid}{k}", "name": name, "parent": setid}
        if rect:
            if hand == "Left": rect = [1920 - rect[0] - rect[2]] + rect[1:]
            comps = [{"type": "Image", "fields": {"rect": rect, "sprite": name.lower().replace(' ', '_')}}]
            if k == 11:
                comps.append({"type": "SteeringWheel"})
            else:
                comps.append({"type": "Button", "fields": {"rect": rect}})
            o["components"] = comps
        objs.append(o)

# Traffic: three kinds of car; the spawner waits far below until the level script hangs it on the camera.
tids = []
for name, size in (("Sedan", (1.8, 1.4, 4.4)), ("Delivery Van", (2.0, 2.2, 5.2)), ("Bus", (2.5, 3.0, 11.0))):
    tid = "traffic" + name.replace(' ', '')
    tids.append(tid)
    obj(tid, f"Traffic {name}", template=True, tag="TrafficCar", components=[
        {"type": "RigidBody", "fields": {"mass": 1500, "isKinematic": True}},
        {"type": "BoxCollider", "fields": {"size": list(size), "center": [0, round(0.3 + size[1] / 2, 3), 0]}}])
obj("trafficSpawner", "Traffic Spawner", position=[0, -500, 0], components=[
    {"type": "TrafficSpawner", "fields": {"carTemplates": tids, "maxCars": 20, "radius": 160, "spacing": 18}}])

obj("finishPoint", "Finish Point", position=[0, -500, 0], components=[
    {"type": "BoxCollider", "fields": {"isTrigger": True, "size": [8, 4, 8], "center": [0, 2, 0]}}])

obj("gamePlayManager", "Game Play Manager", components=[{"type": "GamePlayManager", "fields": {
    "levels": levels, "players_Array": vids, "rccCanvas": "mobileControls", "rccCamera": "rccCamera",
    "TraficSpaw": "trafficSpawner", "finishPoint": "finishPoint"}}])

# Scaffolding until the mission HUD exists: a control to the results screen, and home.
obj("links", "Scene Links", components=[{"type": "SceneLink"}])
for id, name, rect, target, text in (("finish", "Finish Button", [760, 60, 400, 120], "Game Over", "FINISH"),
                                     ("home", "Home Button", [1560, 60, 300, 120], "Vehicle Selection", "HOME")):
    obj(id, name, components=[
        {"type": "Image", "fields": {"rect": rect, "sprite": "button"}},
        {"type": "Button", "fields": {"rect": rect, "onClick": [{"target": "links", "class": "SceneLink", "op": "Go", "arg": target}]}},
        {"type": "Label", "fields": {"rect": rect, "text": text, "fontSize": 40}}])
obj("pauseMenu", "Pause Menu", active=False, note="Scaffolding: the mission HUD's pause menu will own this; the settings tabs of parts/settings_mission.json hang under it.")
obj("loader", "Loading Manager", components=[{"type": "LoadingManager", "fields": {"loadingBar": "loadingBar", "LoadingWindow": "loadingWindow", "loadingText": "loadingText"}}])
obj("loadingWindow", "Loading Window", active=False, components=[{"type": "Image", "fields": {"rect": [0, 0, 1920, 1080], "sprite": "loading", "color": [0, 0, 0, 1]}}])
obj("loadingBar", "Loading Bar", parent="loadingWindow", components=[{"type": "Image", "fields": {"rect": [460, 900, 1000, 40], "sprite": "bar", "fillAmount": 0.0}}])
obj("loadingText", "Loading Text", parent="loadingWindow", components=[{"type": "Label", "fields": {"rect": [860, 820, 200, 60], "text": "", "fontSize": 40}}])

scene = {"note": "The mission. The Level Builder fills the 20 level roots from levels/levels.json; the Game Play Manager switches the chosen one on and places the chosen vehicle. The FINISH and HOME buttons are scaffolding until the mission HUD (which ends a mission and loads \"Game Over\") exists. Made by scripts/make-mission.py.",
         "scene": "Game Play", "includes": ["parts/mission_sound.json", "parts/settings_mission.json"], "objects": objs}
with open(os.path.join(ASSETS, 'scenes', 'game_play.json'), 'w') as f:
    f.write('{\n "note": ' + json.dumps(scene["note"]) + ',\n "scene": "Game Play",\n "includes": ["parts/mission_sound.json", "parts/settings_mission.json"],\n "objects": [\n')
    f.write(',\n'.join('  ' + json.dumps(o) for o in objs))
    f.write('\n ]\n}\n')
