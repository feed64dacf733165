#!/usr/bin/env python3
"""Writes tests/render/scenes/dev_race.json: a small race scene built only from engine components
(shapes, colliders, cameras, animators, particles, UI) to develop and test the renderer against."""
import json, math, os, random

random.seed(4)

def shape(mesh, size, color, center=(0, 0, 0), emissive=0, shadow=False):
    return {"type": "Shape", "mesh": mesh, "size": list(size), "center": list(center), "color": list(color),
            "emissive": emissive, "castShadow": shadow}

def obj(name, pos=(0, 0, 0), comps=None, children=None, **kw):
    o = {"name": name, "position": list(pos)}
    if comps: o["components"] = comps
    if children: o["children"] = children
    o.update(kw)
    return o

RUNNER_STATES = [
    {"from": "*", "to": "Climb", "when": ["Climb"]},
    {"from": "*", "to": "WallRunL", "when": ["Wall Run L"]},
    {"from": "*", "to": "WallRunR", "when": ["Wall Run R"]},
    {"from": "*", "to": "Jump", "when": ["Jump"]},
    {"from": "*", "to": "JumpOver", "when": ["Jump Over"]},
    {"from": "Climb", "to": "Run", "when": ["!Climb"]},
    {"from": "WallRunL", "to": "Air", "when": ["!Wall Run L"]},
    {"from": "WallRunR", "to": "Air", "when": ["!Wall Run R"]},
    {"from": "Jump", "to": "Run", "when": ["!On Air", "StateTime>0.3"]},
    {"from": "Jump", "to": "Air", "when": ["StateTime>0.9"]},
    {"from": "JumpOver", "to": "Run", "when": ["StateTime>0.8"]},
    {"from": "Air", "to": "Run", "when": ["!On Air"]},
    {"from": "Run", "to": "Air", "when": ["On Air"]},
    {"from": "Idle", "to": "Run", "when": ["Move>0"]},
]

def animator(state="Idle", move=0.0):
    return {"type": "Animator", "controller": "runner", "defaultState": state,
            "bools": ["On Air", "Climb", "Wall Run L", "Wall Run R"],
            "floats": ["Jump Float", "Jump Over Float", "Move"],
            "triggers": ["Jump", "Jump Over", "PreviewSkin", "PreviewTrail"],
            "transitions": RUNNER_STATES}

def humanoid(name, shirt, pants, skin=(0.96, 0.78, 0.62, 1), shoes=(0.15, 0.15, 0.18, 1), hair=(0.2, 0.12, 0.08, 1),
             state="Run", bracelet=(1, 0.8, 0.1, 1)):
    def b(n, pos, comps=None, children=None):
        return obj("mixamorig:" + n, pos, comps, children)
    def arm(side):
        s = -1 if side == "Left" else 1
        ring = obj("Bracelet", (0, -0.02, 0), [shape("cylinder", (0.13, 0.05, 0.13), bracelet, emissive=0.3)])
        hand = b(side + "Hand", (0, -0.27, 0), [shape("sphere", (0.1, 0.1, 0.1), skin, center=(0, -0.04, 0))], [ring])
        fore = b(side + "ForeArm", (0, -0.28, 0), [shape("capsule", (0.095, 0.29, 0.095), skin, center=(0, -0.13, 0))], [hand])
        upper = b(side + "Arm", (s * 0.12, 0, 0), [shape("capsule", (0.11, 0.31, 0.11), shirt, center=(0, -0.14, 0))], [fore])
        return b(side + "Shoulder", (s * 0.07, 0.12, 0), None, [upper])
    def leg(side):
        s = -1 if side == "Left" else 1
        foot = b(side + "Foot", (0, -0.44, 0), [shape("box", (0.12, 0.08, 0.25), shoes, center=(0, -0.03, 0.05))])
        low = b(side + "Leg", (0, -0.45, 0), [shape("capsule", (0.12, 0.46, 0.12), pants, center=(0, -0.21, 0))], [foot])
        return b(side + "UpLeg", (s * 0.1, -0.04, 0), [shape("capsule", (0.16, 0.48, 0.16), pants, center=(0, -0.22, 0))], [low])
    head = b("Head", (0, 0.1, 0), [shape("sphere", (0.25, 0.27, 0.25), skin, center=(0, 0.12, 0))],
             [obj("Hair", (0, 0.2, -0.02), [shape("sphere", (0.27, 0.27, 0.27), hair, center=(0, 0.0, 0))])])
    neck = b("Neck", (0, 0.16, 0), [shape("cylinder", (0.09, 0.1, 0.09), skin, center=(0, 0.04, 0))], [head])
    spine2 = b("Spine2", (0, 0.14, 0), [shape("box", (0.38, 0.24, 0.21), shirt, center=(0, 0.06, 0))], [neck, arm("Left"), arm("Right")])
    spine1 = b("Spine1", (0, 0.13, 0), [shape("box", (0.33, 0.16, 0.19), shirt, center=(0, 0.06, 0))], [spine2])
    spine = b("Spine", (0, 0.09, 0), [shape("box", (0.31, 0.12, 0.18), shirt)], [spine1])
    hips = b("Hips", (0, 0.98, 0), [shape("box", (0.32, 0.18, 0.2), pants)], [spine, leg("Left"), leg("Right")])
    return obj(name, (0, 0, 0), [animator(state)], [hips])

def runner(name, pos, shirt, pants, state, label=None, place=None):
    marker = obj("FirstMarker", (0, 2.35, 0), [shape("sphere", (0.28, 0.28, 0.28), (1, 0.85, 0.1, 1), emissive=0.6)],
                 active=(place == 1))
    model = humanoid("Model", shirt, pants, state=state)
    holder = obj("ModelHolder", (0, -1.0, 0), None, [marker, model])
    kids = [holder,
            obj("Dust", (0, -0.95, 0), [{"type": "ParticleEffect", "kind": "dust", "looping": True,
                                          "playOnAwake": True, "duration": 1, "count": 14,
                                          "color": [0.85, 0.8, 0.72, 1]}])]
    if label:
        kids.append(obj("Labels", (0, 1.6, 0), None, [
            obj("Place", (0, 0.45, 0), [{"type": "Text", "text": f"{place} 号", "fontSize": 30, "color": [1, 0.9, 0.3, 1]}]),
            obj("Name", (0, 0, 0), [{"type": "Text", "text": label, "fontSize": 24}])]))
    return obj(name, pos, [{"type": "Rigidbody", "isKinematic": True, "mass": 1},
                           {"type": "CapsuleCollider", "radius": 0.35, "height": 2}], kids, layer=8)

objects = []
objects.append(obj("Environment", comps=[{"type": "Environment", "sunDirection": [-0.45, -0.8, 0.35],
                                          "fogStart": 50, "fogEnd": 260,
                                          "skyTop": [0.27, 0.52, 0.9, 1], "skyHorizon": [0.86, 0.9, 0.96, 1],
                                          "fogColor": [0.8, 0.86, 0.94, 1]}]))
# Course: rooftops with gaps, a wall to climb, obstacles, pads, gates, finish.
course = []
z = -20
tops = []
for i in range(12):
    length = random.choice([26, 32, 40])
    height = 40 + random.choice([0, 0, 2, 4, -2])
    width = random.choice([14, 16, 18])
    course.append(obj(f"Building_{i}", (0, height / 2 - 40, z + length / 2),
                      [{"type": "BoxCollider", "size": [width, height, length]}]))
    tops.append((z, z + length, height - 40))
    z += length + random.choice([4, 5, 6])
# Background towers on both sides.
for i in range(40):
    side = random.choice([-1, 1])
    x = side * random.uniform(22, 70)
    h = random.uniform(30, 80)
    course.append(obj(f"Building (bg {i})", (x, h / 2 - 45, random.uniform(-40, z + 60)),
                      [{"type": "BoxCollider", "size": [random.uniform(10, 20), h, random.uniform(10, 24)]}]))
z0, z1, y = tops[1]
course.append(obj("Slide", (0, y + 1.6, z0 + 10), [{"type": "BoxCollider", "size": [5, 0.5, 0.6]}], layer=12))
course.append(obj("MeshCollider", (2, y + 0.5, z0 + 18), [{"type": "BoxCollider", "size": [3, 1, 1.2]}], layer=13))
course.append(obj("JumpBoost", (-2, y + 0.05, tops[2][1] - 6), [{"type": "BoxCollider", "size": [3, 0.1, 3]}], layer=11))
course.append(obj("grilling", (6.5, tops[0][2] + 0.6, 6), [{"type": "BoxCollider", "size": [0.15, 1.2, 24]}]))
course.append(obj("SC_Prop_Roof_Entrance", (-5, tops[0][2] + 1.5, 14), [{"type": "BoxCollider", "size": [3, 3, 3]}]))
course.append(obj("SC_Prop_Construction", (5, tops[2][2] + 1, tops[2][0] + 8), [{"type": "BoxCollider", "size": [2, 2, 4]}]))
course.append(obj("billboard_mesh", (0, tops[3][2] + 2, tops[3][0] + 10),
                  [{"type": "BoxCollider", "size": [6, 4, 0.3], "isTrigger": True}]))
course.append(obj("FinishLine", (0, tops[-1][2] + 1, tops[-1][1] - 8),
                  [{"type": "BoxCollider", "size": [16, 2, 1], "isTrigger": True}], layer=14))
course.append(obj("VerticalFog", (0, -60, 300), [{"type": "BoxCollider", "size": [400, 20, 900], "isTrigger": True}]))
objects.append(obj("Course", children=course))

y0 = tops[0][2] + 1.0
colors = [((0.9, 0.25, 0.3, 1), (0.2, 0.25, 0.4, 1)), ((0.2, 0.6, 0.95, 1), (0.15, 0.15, 0.2, 1)),
          ((0.98, 0.75, 0.2, 1), (0.3, 0.3, 0.35, 1)), ((0.35, 0.85, 0.45, 1), (0.25, 0.2, 0.2, 1)),
          ((0.7, 0.4, 0.9, 1), (0.2, 0.2, 0.25, 1)), ((1, 0.55, 0.2, 1), (0.1, 0.2, 0.3, 1))]
states = ["Run", "Run", "Jump", "JumpOver", "Run", "Air"]
objects.append(runner("Player", (0, y0, 4), colors[0][0], colors[0][1], "Run"))
names = ["小明", "阿杰", "Lina", "大伟", "Kai", "小红", "Max", "阿强", "Yui"]
enemies = []
for i in range(9):
    c = colors[(i + 1) % 6]
    enemies.append(runner(f"Enemy{i+1}", (((i % 5) - 2) * 2.2, y0, 8 + i * 2.5), c[0], c[1],
                          states[(i + 1) % 6], label=names[i], place=i + 2 if i else 1))
objects.append(obj("Enemies", children=enemies))
cam = obj("Main Camera", (0, 0, 0), [{"type": "Camera", "fieldOfView": 60, "farPlane": 500}], rotation=[14, 0, 0])
objects.append(obj("CameraRig", (0, y0 + 3.6, -4.5), None, [cam]))

def rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "UIRect", "anchor": [anchor[0], anchor[1], 0], "pivot": [pivot[0], pivot[1], 0],
            "pos": [pos[0], pos[1], 0], "size": [size[0], size[1], 0]}

def text(t, size=32, color=(1, 1, 1, 1), align="center"):
    return {"type": "Text", "text": t, "fontSize": size, "color": list(color), "align": align}

def image(color, sprite="", corner=0, filled=False, fill=1.0):
    return {"type": "Image", "color": list(color), "sprite": sprite, "corner": corner, "filled": filled, "fillAmount": fill}

panel = obj("GamePanel", children=[
    obj("TopBar", comps=[rect((0.5, 1), (0, -50), (1240, 80)), image((0.05, 0.08, 0.15, 0.45), corner=24)], children=[
        obj("CoinIcon", comps=[rect((0, 0.5), (50, 0), (48, 48)), image((1, 0.82, 0.2, 1), "coin")]),
        obj("Coins", comps=[rect((0, 0.5), (150, 0), (140, 60)), text("125", 34, align="left")]),
        obj("Stage", comps=[rect((0.5, 0.5), (0, 0), (300, 60)), text("比赛 3/100", 36)]),
        obj("Place", comps=[rect((1, 0.5), (-90, 0), (160, 60)), text("1 名", 40, (1, 0.9, 0.3, 1))]),
    ]),
    obj("ProgressBack", comps=[rect((0.5, 1), (0, -118), (520, 22)), image((0, 0, 0, 0.35), corner=11)], children=[
        obj("ProgressImage", comps=[rect((0.5, 0.5), (0, 0), (512, 14)),
                                    image((0.35, 0.9, 0.45, 1), corner=7, filled=True, fill=0.42)]),
    ]),
    obj("PlayButton", comps=[rect((0.5, 0), (0, 150), (300, 96)), image((1, 0.62, 0.12, 1), corner=30),
                             {"type": "Button"}],
        children=[obj("Label", comps=[rect((0.5, 0.5), (0, 0), (300, 96)), text("开始", 44)])]),
    obj("LeftButton", comps=[rect((0, 0), (110, 110), (150, 150)), image((1, 1, 1, 0.22), corner=75), {"type": "Button"}],
        children=[obj("Icon", comps=[rect((0.5, 0.5), (0, 0), (80, 80)), image((1, 1, 1, 0.9), "arrow_left")])]),
    obj("RightButton", comps=[rect((1, 0), (-110, 110), (150, 150)), image((1, 1, 1, 0.22), corner=75), {"type": "Button"}],
        children=[obj("Icon", comps=[rect((0.5, 0.5), (0, 0), (80, 80)), image((1, 1, 1, 0.9), "arrow_right")])]),
    obj("ShopButton", comps=[rect((1, 1), (-70, -150), (90, 90)), image((0.25, 0.55, 1, 1), corner=22),
                             {"type": "Button", "interactable": False}],
        children=[obj("Icon", comps=[rect((0.5, 0.5), (0, 0), (60, 60)), image((1, 1, 1, 1), "outfit")])]),
])
objects.append(obj("Canvas", comps=[{"type": "Canvas"}], children=[panel]))

out = {"objects": objects}
here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "scenes", "dev_race.json"), "w") as f:
    json.dump(out, f, ensure_ascii=False, indent=1)
print("wrote dev_race.json with", len(objects), "top-level objects")

# A row of figures, one per pose, seen from the front, plus a small viewport camera (as the
# shop's figure camera) looking at the first figure.
kinds = ["Idle", "Run", "Jump", "JumpOver", "Climb", "WallRunL", "WallRunR", "Air", "PreviewSkin", "PreviewTrail"]
figs = []
for i, k in enumerate(kinds):
    f = humanoid(f"Figure{i}", colors[i % 6][0], colors[i % 6][1], state=k)
    f["components"][0]["transitions"] = []  # hold the pose
    f["components"][0]["floats"] = ["Move", "Jump Float", "Jump Over Float"]
    f["position"] = [(i - 4.5) * 1.3, 0, 0]
    figs.append(f)
poses = [
    objects[0],
    obj("Floor", (0, -0.5, 0), [{"type": "BoxCollider", "size": [30, 1, 12]}], name_override=None),
    obj("Figures", children=figs),
    obj("Main Camera", (0, 1.5, 6.5), [{"type": "Camera", "fieldOfView": 60}], rotation=[6, 200, 0]),
    obj("FigureCamera", (-5.85, 1.2, 3), [{"type": "Camera", "fieldOfView": 40, "depth": 1,
                                           "viewport": [0.72, 0.62, 0.26], "clearColor": [0.2, 0.25, 0.4, 1]}],
        rotation=[0, 180, 0]),
]
poses[1].pop("name_override")
poses[1]["name"] = "Building_floor"
with open(os.path.join(here, "scenes", "dev_poses.json"), "w") as f:
    json.dump({"objects": poses}, f, ensure_ascii=False, indent=1)
