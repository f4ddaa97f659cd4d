#!/usr/bin/env python3
"""Writes the game's 3D models (assets/models/*.gltf) and generated textures (assets/textures/*.png).

Every model is a glTF 2.0 file with its buffer inside (base64), so a modeller can replace any of
them with a Blender export of the same name. Vehicles are built in the game's axes (+X right,
+Y up, +Z forward, the origin where the wheels stand) and written in glTF's (+X is the model's
left), and their wheels are separate nodes named wheel_RL, wheel_FL, wheel_RR and wheel_FR, which
the renderer turns and steers. Standard library only; the output is the same on every run.
Usage: scripts/make-models.py [ASSETS_DIR]
"""
import base64
import json
import math
import os
import struct
import sys
import zlib

# --- Vehicles ---------------------------------------------------------------------------------
# Measures come from the one vehicle table the garage and the mission use (scripts/vehicles.py):
# body width, height and length, wheel base, track and wheel radius, so the model stands where the
# physics puts the vehicle. The look is this table's: file, body colour, stripe colour, and what
# the vehicle carries.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vehicles import VEHICLES as TABLE  # noqa: E402

LOOKS = [
    ("vehicle_01", (0.78, 0.06, 0.05), (0.95, 0.95, 0.92), "pump"),
    ("vehicle_02", (0.86, 0.12, 0.08), (0.12, 0.12, 0.14), "pickup"),
    ("vehicle_03", (0.92, 0.62, 0.08), (0.75, 0.08, 0.06), "tank"),
    ("vehicle_04", (0.70, 0.04, 0.04), (0.98, 0.82, 0.18), "ladder"),
    ("vehicle_05", (0.95, 0.93, 0.88), (0.95, 0.35, 0.05), "van"),
    ("vehicle_06", (0.22, 0.42, 0.16), (0.96, 0.82, 0.15), "brush"),
    ("vehicle_07", (0.66, 0.82, 0.12), (0.95, 0.95, 0.95), "turret"),
    ("vehicle_08", (0.93, 0.93, 0.95), (0.95, 0.55, 0.05), "hazmat"),
    ("vehicle_09", (0.28, 0.05, 0.06), (0.95, 0.78, 0.12), "crane"),
    ("vehicle_10", (0.85, 0.25, 0.05), (0.98, 0.98, 0.98), "platform"),
]
VEHICLES = []
for (file, body, stripe, kind), row in zip(LOOKS, TABLE):
    _name, _price, _mass, (w, h, l), _vmax, _water, _hand, base, track, radius, _pull = row
    VEHICLES.append((file, body, stripe, l, w, h, radius, base, track, kind))

GLASS = (0.12, 0.2, 0.3)
DARK = (0.12, 0.12, 0.13)
METAL = (0.62, 0.64, 0.66)
TYRE = (0.07, 0.07, 0.08)
HUB = (0.72, 0.72, 0.74)
LIGHT = (1.0, 0.95, 0.75)
RED_LIGHT = (1.0, 0.1, 0.08)
BLUE_LIGHT = (0.15, 0.35, 1.0)


# --- Mesh building in the game's axes -----------------------------------------------------------

class Mesh:
    """Triangles of one material; faces wind so that cross(b - a, c - a) points out."""

    def __init__(self):
        self.pos, self.nrm, self.idx = [], [], []

    def quad(self, a, b, c, d, n):
        base = len(self.pos)
        self.pos += [a, b, c, d]
        self.nrm += [n] * 4
        self.idx += [base, base + 1, base + 2, base, base + 2, base + 3]

    def box(self, cx, cy, cz, sx, sy, sz):
        x0, x1 = cx - sx / 2, cx + sx / 2
        y0, y1 = cy - sy / 2, cy + sy / 2
        z0, z1 = cz - sz / 2, cz + sz / 2
        self.quad((x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1), (1, 0, 0))
        self.quad((x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0), (-1, 0, 0))
        self.quad((x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0), (0, 1, 0))
        self.quad((x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (0, -1, 0))
        self.quad((x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1), (0, 0, 1))
        self.quad((x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0), (0, 0, -1))
        return self

    def cylinder(self, centre, radius, length, axis="y", segments=16, caps=True):
        """A cylinder along an axis through `centre`."""
        def place(r, t, along):
            # r, t: the two coordinates round the axis; along: the coordinate along it.
            if axis == "y":
                return (centre[0] + r, centre[1] + along, centre[2] + t)
            if axis == "x":
                return (centre[0] + along, centre[1] + t, centre[2] + r)
            return (centre[0] + t, centre[1] + r, centre[2] + along)

        h = length / 2
        ring = []
        for s in range(segments + 1):
            a = 2 * math.pi * s / segments
            ring.append((math.sin(a), math.cos(a)))
        base = len(self.pos)
        for (sn, cs) in ring:
            for along in (-h, h):
                self.pos.append(place(radius * sn, radius * cs, along))
                self.nrm.append(place(sn, cs, 0) if False else _dir(axis, sn, cs))
        for s in range(segments):
            i0, i1 = base + 2 * s, base + 2 * s + 1  # bottom, top at this angle
            j0, j1 = i0 + 2, i1 + 2
            self.idx += _wind([i0, j0, i1, j0, j1, i1], self.pos, self.nrm)
        if caps:
            for along, sign in ((h, 1), (-h, -1)):
                n = _axis(axis, sign)
                centre_i = len(self.pos)
                self.pos.append(place(0, 0, along))
                self.nrm.append(n)
                for (sn, cs) in ring:
                    self.pos.append(place(radius * sn, radius * cs, along))
                    self.nrm.append(n)
                for s in range(segments):
                    tri = [centre_i, centre_i + 1 + s, centre_i + 2 + s]
                    self.idx += _wind(tri, self.pos, self.nrm)
        return self

    def cone(self, centre, radius, height, segments=12):
        """A cone standing on `centre` (its base), tip up."""
        base = len(self.pos)
        tip = (centre[0], centre[1] + height, centre[2])
        for s in range(segments):
            a0 = 2 * math.pi * s / segments
            a1 = 2 * math.pi * (s + 1) / segments
            p0 = (centre[0] + radius * math.sin(a0), centre[1], centre[2] + radius * math.cos(a0))
            p1 = (centre[0] + radius * math.sin(a1), centre[1], centre[2] + radius * math.cos(a1))
            am = (a0 + a1) / 2
            n = _norm((math.sin(am) * height, radius, math.cos(am) * height))
            i = len(self.pos)
            self.pos += [p0, p1, tip]
            self.nrm += [n, n, n]
            self.idx += _wind([i, i + 1, i + 2], self.pos, self.nrm)
        del base
        return self


def _norm(v):
    l = math.sqrt(sum(c * c for c in v)) or 1
    return tuple(c / l for c in v)


def _dir(axis, sn, cs):
    if axis == "y":
        return (sn, 0, cs)
    if axis == "x":
        return (0, cs, sn)
    return (cs, sn, 0)


def _axis(axis, sign):
    return {"x": (sign, 0, 0), "y": (0, sign, 0), "z": (0, 0, sign)}[axis]


def _wind(tris, pos, nrm):
    """Orders each triangle so that cross(b - a, c - a) agrees with its first corner's normal."""
    out = []
    for k in range(0, len(tris), 3):
        a, b, c = tris[k:k + 3]
        pa, pb, pc = pos[a], pos[b], pos[c]
        u = [pb[i] - pa[i] for i in range(3)]
        v = [pc[i] - pa[i] for i in range(3)]
        cr = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        n = [nrm[a][i] + nrm[b][i] + nrm[c][i] for i in range(3)]
        if sum(cr[i] * n[i] for i in range(3)) < 0:
            b, c = c, b
        out += [a, b, c]
    return out


# --- glTF writing --------------------------------------------------------------------------------

class Gltf:
    def __init__(self, name):
        self.name = name
        self.buf = bytearray()
        self.doc = {"asset": {"version": "2.0", "generator": "firelane make-models.py"},
                    "scene": 0, "scenes": [{"name": name, "nodes": [0]}],
                    "nodes": [{"name": name, "children": []}],
                    "meshes": [], "materials": [], "accessors": [], "bufferViews": [],
                    "buffers": []}
        self.materials = {}

    def material(self, color, emissive=0.0):
        key = (tuple(round(c, 4) for c in color), emissive)
        if key not in self.materials:
            m = {"name": "m%d" % len(self.materials),
                 "pbrMetallicRoughness": {"baseColorFactor": [round(c, 4) for c in color] + [1.0],
                                          "metallicFactor": 0.0, "roughnessFactor": 0.7}}
            if emissive:
                m["emissiveFactor"] = [round(c * emissive, 4) for c in color]
            self.materials[key] = len(self.doc["materials"])
            self.doc["materials"].append(m)
        return self.materials[key]

    def _view(self, data, target):
        while len(self.buf) % 4:
            self.buf.append(0)
        off = len(self.buf)
        self.buf += data
        self.doc["bufferViews"].append({"buffer": 0, "byteOffset": off, "byteLength": len(data),
                                        "target": target})
        return len(self.doc["bufferViews"]) - 1

    def primitive(self, mesh, material):
        # Into glTF's axes: X mirrored, so every triangle's winding turns too.
        pos = [(-round(p[0], 5), round(p[1], 5), round(p[2], 5)) for p in mesh.pos]
        nrm = [(-round(n[0], 5), round(n[1], 5), round(n[2], 5)) for n in mesh.nrm]
        idx = []
        for k in range(0, len(mesh.idx), 3):
            idx += [mesh.idx[k], mesh.idx[k + 2], mesh.idx[k + 1]]
        pv = self._view(b"".join(struct.pack("<3f", *p) for p in pos), 34962)
        nv = self._view(b"".join(struct.pack("<3f", *n) for n in nrm), 34962)
        iv = self._view(b"".join(struct.pack("<I", i) for i in idx), 34963)
        acc = self.doc["accessors"]
        lo = [min(p[i] for p in pos) for i in range(3)]
        hi = [max(p[i] for p in pos) for i in range(3)]
        acc.append({"bufferView": pv, "componentType": 5126, "count": len(pos), "type": "VEC3",
                    "min": lo, "max": hi})
        acc.append({"bufferView": nv, "componentType": 5126, "count": len(nrm), "type": "VEC3"})
        acc.append({"bufferView": iv, "componentType": 5125, "count": len(idx), "type": "SCALAR"})
        n = len(acc)
        return {"attributes": {"POSITION": n - 3, "NORMAL": n - 2}, "indices": n - 1,
                "material": material}

    def node(self, name, parts, translation=None):
        """parts: list of (Mesh, material index). A child of the root node."""
        prims = [self.primitive(m, mat) for m, mat in parts if m.idx]
        if not prims:
            return
        self.doc["meshes"].append({"name": name, "primitives": prims})
        node = {"name": name, "mesh": len(self.doc["meshes"]) - 1}
        if translation:
            node["translation"] = [-round(translation[0], 5), round(translation[1], 5),
                                   round(translation[2], 5)]
        self.doc["nodes"].append(node)
        self.doc["nodes"][0]["children"].append(len(self.doc["nodes"]) - 1)

    def write(self, folder):
        self.doc["buffers"] = [{"byteLength": len(self.buf),
                                "uri": "data:application/octet-stream;base64," +
                                       base64.b64encode(bytes(self.buf)).decode("ascii")}]
        path = os.path.join(folder, self.name + ".gltf")
        with open(path, "w") as f:
            json.dump(self.doc, f, indent=1, sort_keys=True)
            f.write("\n")


class Parts:
    """Meshes gathered by colour, so each material is one primitive."""

    def __init__(self, g):
        self.g = g
        self.by = {}

    def mesh(self, color, emissive=0.0):
        key = (color, emissive)
        if key not in self.by:
            self.by[key] = Mesh()
        return self.by[key]

    def emit(self, name):
        self.g.node(name, [(m, self.g.material(c, e)) for (c, e), m in self.by.items()])


# --- The vehicles -------------------------------------------------------------------------------

def vehicle(row):
    name, body, stripe, length, width, height, wr, base, track_width, kind = row
    g = Gltf(name)
    p = Parts(g)
    floor = wr * 0.8 - 0.15  # chassis bottom; the body sits on it at the wheel radius + 0.2
    cab_len = 1.9 if kind not in ("van", "hazmat") else length * 0.32
    front = length / 2
    rear = -length / 2
    # Chassis and bumpers.
    top = wr + 0.2
    p.mesh(DARK).box(0, (floor + top) / 2, 0, width * 0.86, top - floor, length * 0.96)
    p.mesh(METAL).box(0, top - 0.1, front - 0.05, width * 0.98, 0.3, 0.2)
    p.mesh(METAL).box(0, top - 0.1, rear + 0.05, width * 0.98, 0.3, 0.2)
    # Cab at the front with its windows.
    cab_h = height * (0.8 if kind == "pickup" else 0.95)
    cz = front - 0.1 - cab_len / 2
    p.mesh(body).box(0, top + cab_h / 2, cz, width, cab_h, cab_len)
    p.mesh(GLASS).box(0, top + cab_h * 0.68, front - 0.09, width * 0.86, cab_h * 0.42, 0.04)
    for side in (-1, 1):
        p.mesh(GLASS).box(side * (width / 2 + 0.01), top + cab_h * 0.68, cz + cab_len * 0.12,
                          0.04, cab_h * 0.38, cab_len * 0.55)
    # Headlights, tail lights, and the light bar on the cab roof.
    for side in (-1, 1):
        p.mesh(LIGHT, 1.5).box(side * width * 0.36, top + 0.35, front + 0.02, 0.36, 0.2, 0.06)
        p.mesh(RED_LIGHT, 1.2).box(side * width * 0.4, top + 0.35, rear - 0.02, 0.25, 0.2, 0.06)
    bar_y = top + cab_h + 0.08
    p.mesh(RED_LIGHT, 1.6).box(-width * 0.22, bar_y, cz, width * 0.36, 0.16, 0.3)
    p.mesh(BLUE_LIGHT, 1.6).box(width * 0.22, bar_y, cz, width * 0.36, 0.16, 0.3)
    # The rear body.
    body_len = length - cab_len - 0.35
    bz = rear + body_len / 2 + 0.05
    if kind == "pickup":
        p.mesh(body).box(0, top + 0.35, bz, width, 0.7, body_len)
        p.mesh(METAL).cylinder((0, top + 0.95, bz), 0.45, body_len * 0.7, axis="z")
    elif kind in ("tank", "turret"):
        p.mesh(body).box(0, top + 0.4, bz, width, 0.8, body_len)
        p.mesh(stripe).cylinder((0, top + 0.8 + height * 0.32, bz), height * 0.42,
                                body_len * 0.95, axis="z", segments=20)
        if kind == "turret":
            p.mesh(METAL).box(0, top + cab_h + 0.25, cz - 0.2, 0.4, 0.3, 0.4)
            p.mesh(METAL).cylinder((0, top + cab_h + 0.35, cz + 0.5), 0.09, 1.4, axis="z")
    else:
        bh = height * (1.0 if kind in ("van", "hazmat") else 0.9)
        p.mesh(body).box(0, top + bh / 2, bz, width, bh, body_len)
        # Locker doors and a stripe along both sides.
        for side in (-1, 1):
            p.mesh(stripe).box(side * (width / 2 + 0.015), top + bh * 0.42, bz, 0.03, 0.22,
                               body_len * 0.98)
            p.mesh(stripe).box(side * (width / 2 + 0.015), top + cab_h * 0.42, cz, 0.03, 0.22,
                               cab_len * 0.98)
            for k in range(3):
                z = bz - body_len / 2 + body_len * (k + 0.5) / 3
                p.mesh(METAL).box(side * (width / 2 + 0.012), top + bh * 0.72, z, 0.02,
                                  bh * 0.3, body_len / 3 * 0.85)
        if kind == "pump":
            p.mesh(METAL).cylinder((0, top + bh + 0.3, bz), 0.3, width * 0.8, axis="x")
        if kind == "ladder" or kind == "platform":
            # The ladder: two rails with rungs, resting over the cab.
            lz = bz + 0.6
            llen = length * 0.9
            ly = top + bh + 0.35
            for side in (-1, 1):
                p.mesh(METAL).box(side * 0.45, ly, lz, 0.08, 0.16, llen)
            for k in range(int(llen / 0.45)):
                p.mesh(METAL).box(0, ly, lz - llen / 2 + 0.2 + k * 0.45, 0.9, 0.05, 0.06)
            p.mesh(DARK).cylinder((0, top + bh + 0.12, bz - body_len * 0.3), 0.5, 0.25)
            if kind == "platform":
                p.mesh(stripe).box(0, ly + 0.35, lz + llen / 2 + 0.3, 1.4, 0.7, 1.0)
        if kind == "crane":
            p.mesh(stripe).box(0, top + bh + 0.4, bz - 0.6, 0.5, 0.5, body_len * 0.8)
            p.mesh(DARK).cylinder((0, top + bh + 0.2, bz - body_len * 0.35), 0.6, 0.4)
        if kind == "brush":
            p.mesh(METAL).box(0, top + bh + 0.2, bz, width * 0.9, 0.08, body_len * 0.9)
            p.mesh(DARK).box(0, floor + 0.3, front + 0.25, width * 0.9, 0.5, 0.2)
        if kind == "hazmat":
            for side in (-1, 1):
                p.mesh(stripe).box(side * (width / 2 + 0.02), top + bh * 0.2, bz, 0.03, 0.35,
                                   body_len * 0.98)
    p.emit("body")
    # Wheels: a tyre and a hub, about the wheel's centre.
    track = track_width / 2
    for wname, x, z in (("wheel_RL", -track, -base / 2), ("wheel_FL", -track, base / 2),
                        ("wheel_RR", track, -base / 2), ("wheel_FR", track, base / 2)):
        tyre = Mesh().cylinder((0, 0, 0), wr, 0.36, axis="x", segments=18)
        side = 1 if x > 0 else -1
        hub = Mesh().cylinder((side * 0.1, 0, 0), wr * 0.55, 0.18, axis="x", segments=10)
        hub.box(side * 0.2, 0, 0, 0.02, wr * 0.9, 0.12)  # a spoke, so the turning shows
        g.node(wname, [(tyre, g.material(TYRE)), (hub, g.material(HUB))], translation=(x, wr, z))
    return g


# --- Props --------------------------------------------------------------------------------------

def traffic_car():
    g = Gltf("traffic_car")
    p = Parts(g)
    colour = (0.2, 0.35, 0.7)
    p.mesh(colour).box(0, 0.6, 0, 1.8, 0.6, 4.2)
    p.mesh(colour).box(0, 1.15, -0.2, 1.6, 0.55, 2.2)
    p.mesh(GLASS).box(0, 1.15, 0.92, 1.45, 0.42, 0.04)
    p.mesh(GLASS).box(0, 1.15, -1.32, 1.45, 0.42, 0.04)
    for side in (-1, 1):
        p.mesh(GLASS).box(side * 0.81, 1.15, -0.2, 0.04, 0.4, 1.9)
        p.mesh(LIGHT, 1.2).box(side * 0.62, 0.65, 2.11, 0.35, 0.15, 0.04)
        p.mesh(RED_LIGHT, 1.0).box(side * 0.65, 0.68, -2.11, 0.3, 0.15, 0.04)
    p.emit("body")
    for wname, x, z in (("wheel_RL", -0.78, -1.35), ("wheel_FL", -0.78, 1.35),
                        ("wheel_RR", 0.78, -1.35), ("wheel_FR", 0.78, 1.35)):
        tyre = Mesh().cylinder((0, 0, 0), 0.34, 0.26, axis="x", segments=14)
        g.node(wname, [(tyre, g.material(TYRE))], translation=(x, 0.34, z))
    return g


def fire_station():
    g = Gltf("fire_station")
    p = Parts(g)
    brick = (0.62, 0.2, 0.14)
    trim = (0.9, 0.88, 0.82)
    door = (0.85, 0.1, 0.08)
    p.mesh(brick).box(0, 3.5, 0, 16, 7, 10)
    p.mesh(trim).box(0, 7.2, 0, 16.6, 0.4, 10.6)
    p.mesh(DARK).box(0, 7.6, 0, 15.8, 0.4, 9.8)
    for k, x in enumerate((-5, 0, 5)):
        p.mesh(door).box(x, 2.1, 5.02, 3.8, 4.2, 0.06)
        for r in range(4):
            p.mesh(trim).box(x, 0.9 + r * 1.0, 5.06, 3.8, 0.06, 0.04)
    for x in (-6, -2, 2, 6):
        p.mesh(GLASS).box(x, 5.6, 5.02, 1.6, 1.2, 0.05)
        p.mesh(trim).box(x, 4.9, 5.05, 1.8, 0.12, 0.1)
    # The hose tower.
    p.mesh(brick).box(-9.5, 6, -2, 3, 12, 3)
    p.mesh(trim).box(-9.5, 12.2, -2, 3.4, 0.4, 3.4)
    p.mesh(RED_LIGHT, 1.2).box(-9.5, 12.6, -2, 0.6, 0.4, 0.6)
    p.emit("station")
    return g


def firefighter():
    g = Gltf("firefighter")
    p = Parts(g)
    coat = (0.85, 0.65, 0.15)
    band = (0.85, 0.9, 0.4)
    p.mesh(DARK).box(-0.13, 0.45, 0, 0.22, 0.9, 0.26)
    p.mesh(DARK).box(0.13, 0.45, 0, 0.22, 0.9, 0.26)
    p.mesh(coat).box(0, 1.2, 0, 0.56, 0.7, 0.32)
    p.mesh(band, 0.4).box(0, 1.0, 0, 0.58, 0.06, 0.34)
    for side in (-1, 1):
        p.mesh(coat).box(side * 0.36, 1.2, 0, 0.15, 0.65, 0.16)
    p.mesh((0.86, 0.68, 0.55)).box(0, 1.7, 0, 0.24, 0.26, 0.24)
    p.mesh((0.85, 0.12, 0.08)).box(0, 1.86, -0.02, 0.32, 0.12, 0.38)
    p.emit("firefighter")
    return g


def pedestrian():
    g = Gltf("pedestrian")
    p = Parts(g)
    shirt = (0.25, 0.55, 0.72)
    trousers = (0.2, 0.22, 0.3)
    p.mesh(trousers).box(-0.11, 0.42, 0, 0.18, 0.84, 0.2)
    p.mesh(trousers).box(0.11, 0.42, 0, 0.18, 0.84, 0.2)
    p.mesh(shirt).box(0, 1.12, 0, 0.46, 0.6, 0.26)
    for side in (-1, 1):
        p.mesh(shirt).box(side * 0.3, 1.12, 0, 0.12, 0.56, 0.14)
    p.mesh((0.78, 0.6, 0.48)).box(0, 1.58, 0, 0.22, 0.26, 0.22)
    p.mesh((0.25, 0.16, 0.1)).box(0, 1.73, -0.02, 0.24, 0.07, 0.25)
    p.emit("pedestrian")
    return g


def tree():
    g = Gltf("tree")
    p = Parts(g)
    p.mesh((0.4, 0.27, 0.16)).cylinder((0, 1.0, 0), 0.18, 2.0, segments=8)
    p.mesh((0.16, 0.42, 0.16)).cone((0, 1.4, 0), 1.6, 2.6)
    p.mesh((0.2, 0.5, 0.18)).cone((0, 2.6, 0), 1.25, 2.2)
    p.mesh((0.24, 0.56, 0.2)).cone((0, 3.7, 0), 0.85, 1.8)
    p.emit("tree")
    return g


# --- Textures (PNG, written with zlib) -------------------------------------------------------

def png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows += bytes(pixel(x, y))
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def noise(x, y, seed):
    n = (x * 374761393 + y * 668265263 + seed * 1442695041) & 0xFFFFFFFF
    n = ((n ^ (n >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFF) / 255.0


def clamp8(v):
    return max(0, min(255, int(v)))


def textures(folder):
    def asphalt(x, y):
        g = 62 + 22 * noise(x, y, 1)
        # Lane edges and a dashed centre line across the road's width (u runs across).
        if x < 4 or x >= 124:
            g = 215
        if 62 <= x < 66 and (y // 16) % 2 == 0:
            return (230, 196, 60)
        return (clamp8(g), clamp8(g), clamp8(g + 4))
    png(os.path.join(folder, "asphalt.png"), 128, 128, asphalt)

    def grass(x, y):
        n = noise(x, y, 2) * 0.6 + noise(x // 4, y // 4, 3) * 0.4
        return (clamp8(70 + 40 * n), clamp8(118 + 50 * n), clamp8(48 + 20 * n))
    png(os.path.join(folder, "grass.png"), 128, 128, grass)

    def concrete(x, y):
        g = 160 + 30 * noise(x, y, 4) - (40 if x % 64 == 0 or y % 64 == 0 else 0)
        return (clamp8(g), clamp8(g), clamp8(g - 6))
    png(os.path.join(folder, "concrete.png"), 128, 128, concrete)

    def tiles(x, y):
        dark = ((x // 32) + (y // 32)) % 2 == 0
        g = (70 if dark else 110) + 12 * noise(x, y, 5)
        if x % 32 == 0 or y % 32 == 0:
            g = 45
        return (clamp8(g), clamp8(g), clamp8(g + 8))
    png(os.path.join(folder, "garage_floor.png"), 128, 128, tiles)

    def brick(x, y):
        row = y // 8
        off = 8 if row % 2 else 0
        if y % 8 == 0 or (x + off) % 16 == 0:
            return (200, 196, 188)
        n = noise((x + off) // 16, row, 6)
        return (clamp8(150 + 40 * n), clamp8(52 + 20 * n), clamp8(38 + 12 * n))
    png(os.path.join(folder, "brick.png"), 64, 64, brick)

    def stripes(x, y):
        return (235, 190, 30) if ((x + y) // 16) % 2 == 0 else (30, 30, 30)
    png(os.path.join(folder, "hazard.png"), 64, 64, stripes)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..",
                                                                 "assets")
    models = os.path.join(assets, "models")
    tex = os.path.join(assets, "textures")
    os.makedirs(models, exist_ok=True)
    os.makedirs(tex, exist_ok=True)
    for row in VEHICLES:
        vehicle(row).write(models)
    for make in (traffic_car, fire_station, firefighter, pedestrian, tree):
        make().write(models)
    textures(tex)


if __name__ == "__main__":
    main()
