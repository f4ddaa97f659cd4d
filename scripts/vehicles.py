"""The ten vehicles, one table for the garage (scripts/make-scenes.py) and the mission
(scripts/make-mission.py), so the garage shows the vehicle the player then drives.

Each row: name, price in coins, mass in kg, body size (width, height, length) in metres, top
speed in km/h, water tank in litres, handling out of 5, and the running gear: wheel base, track
and wheel radius in metres. The drive: the tyre grip handler sets the engine torque to 1000 N m
(450 on a steep climb) on every vehicle, so each vehicle's gear ratio turns that into its own
pull: `pull` is its full-throttle acceleration in m/s^2.
"""

VEHICLES = [
    # name,            price, mass,  (w,   h,   l),    vmax, water, hand, base, track, radius, pull
    ("Pump Engine",        0, 3000, (2.2, 2.4, 6.0),   110,  2000, 3, 3.6, 1.9, 0.46, 6.0),
    ("Rapid Pickup",    2000, 1800, (2.0, 1.6, 4.9),   140,   600, 5, 3.0, 1.7, 0.42, 7.0),
    ("Water Tender",    2250, 7500, (2.5, 3.0, 8.5),   100,  8000, 2, 4.8, 2.0, 0.55, 5.0),
    ("Ladder Truck",    2500, 7000, (2.5, 3.0, 9.5),   105,  1500, 2, 5.2, 2.0, 0.55, 5.0),
    ("Rescue Van",      2750, 2400, (2.1, 2.3, 5.4),   125,  1000, 4, 3.4, 1.8, 0.42, 6.5),
    ("Brush Truck",     3000, 3200, (2.3, 2.5, 6.0),   120,  2500, 4, 3.6, 1.9, 0.50, 6.0),
    ("Airport Tender",  3250, 9000, (2.9, 3.2, 9.0),   115, 12000, 2, 5.0, 2.3, 0.62, 5.0),
    ("Hazmat Unit",     3500, 5000, (2.5, 2.9, 7.6),   110,  3000, 3, 4.4, 2.0, 0.52, 5.5),
    ("Heavy Rescue",    3750, 12000, (2.6, 3.4, 10.5), 100,  4000, 3, 5.8, 2.1, 0.60, 4.5),
    ("Aerial Platform", 4000, 8000, (2.5, 3.2, 10.0),  105,  2000, 3, 5.4, 2.0, 0.55, 5.0),
]

ENGINE_TORQUE = 1000  # what the tyre grip handler writes on level ground

def garage_rows():
    """The garage's view: name, price, top speed, water, handling."""
    return [(v[0], v[1], v[4], v[5], v[6]) for v in VEHICLES]

def gear_ratio(v):
    mass, radius, pull = v[2], v[9], v[10]
    return round(pull * mass * radius / ENGINE_TORQUE, 2)
