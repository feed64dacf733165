"""Characters (humanoid bone trees built from Shape limbs), bracelets and the runner's animation
controller. Character k, bracelet k and trail icon k share their number across the game."""
from common import obj, shape, fx, rl

# The runner controller: every runner model offers these parameters; the states name the poses
# the renderer draws. Transitions are tried in order; the first that holds wins.
RUNNER_ANIMATOR = {
    "type": "Animator",
    "controller": "runner",
    "defaultState": "Idle",
    "bools": ["On Air", "Climb", "Wall Run L", "Wall Run R"],
    "floats": ["Move", "Jump Float", "Jump Over Float"],
    "triggers": ["Jump", "Jump Over"],
    "transitions": [
        {"to": "Climb", "when": ["Climb"]},
        {"to": "WallRunL", "when": ["Wall Run L"]},
        {"to": "WallRunR", "when": ["Wall Run R"]},
        {"to": "Jump", "when": ["Jump"]},
        {"to": "JumpOver", "when": ["Jump Over"]},
        {"from": "Climb", "to": "Air", "when": ["!Climb", "On Air"]},
        {"from": "Climb", "to": "Run", "when": ["!Climb"]},
        {"from": "WallRunL", "to": "Air", "when": ["!Wall Run L"]},
        {"from": "WallRunR", "to": "Air", "when": ["!Wall Run R"]},
        {"from": "Jump", "to": "Run", "when": ["!On Air", "Move>0"]},
        # A jump that outlasts its clip (a long drop) goes on as the air pose.
        {"from": "Jump", "to": "Air", "when": ["On Air", "StateTime>0.9"]},
        {"from": "Air", "to": "Run", "when": ["!On Air", "Move>0"]},
        # A slide or a vault runs on once its clip is over, or takes to the air.
        {"from": "JumpOver", "to": "Air", "when": ["On Air"]},
        {"from": "JumpOver", "to": "Run", "when": ["StateTime>0.8", "Move>0"]},
        {"from": "Idle", "to": "Run", "when": ["Move>0"]},
        {"from": "Run", "to": "Air", "when": ["On Air"]},
    ],
}

# Display figures of the shop and the loot panel: idle until a preview trigger.
FIGURE_ANIMATOR = {
    "type": "Animator",
    "controller": "figure",
    "defaultState": "Idle",
    "triggers": ["PreviewSkin", "PreviewTrail"],
    "transitions": [
        {"to": "PreviewSkin", "when": ["PreviewSkin"]},
        {"to": "PreviewTrail", "when": ["PreviewTrail"]},
    ],
}

# name, skin, top, bottom, shoes, hair, build (torso width, limb thickness, height scale), extra
CHARACTERS = [
    dict(name="Character0", title="Kai", skin=[0.96, 0.78, 0.62], top=[0.16, 0.55, 0.95], bottom=[0.18, 0.2, 0.3],
         shoes=[0.95, 0.95, 0.95], hair=[0.15, 0.1, 0.06], build=(1.0, 1.0, 1.0), extra="cap"),
    dict(name="Character1", title="Mira", skin=[0.88, 0.66, 0.5], top=[0.95, 0.3, 0.42], bottom=[0.25, 0.22, 0.45],
         shoes=[0.98, 0.85, 0.2], hair=[0.35, 0.16, 0.08], build=(0.9, 0.9, 0.96), extra="ponytail"),
    dict(name="Character2", title="Bo", skin=[0.55, 0.38, 0.26], top=[0.2, 0.75, 0.35], bottom=[0.12, 0.12, 0.12],
         shoes=[0.85, 0.2, 0.2], hair=[0.05, 0.05, 0.05], build=(1.18, 1.15, 1.04), extra="hood"),
    dict(name="Character3", title="Lin", skin=[0.98, 0.84, 0.7], top=[0.98, 0.62, 0.12], bottom=[0.3, 0.45, 0.7],
         shoes=[0.2, 0.2, 0.22], hair=[0.08, 0.06, 0.05], build=(0.86, 0.85, 0.92), extra="buns"),
    dict(name="Character4", title="Rex", skin=[0.74, 0.52, 0.38], top=[0.55, 0.25, 0.75], bottom=[0.55, 0.5, 0.45],
         shoes=[0.1, 0.6, 0.9], hair=[0.85, 0.8, 0.3], build=(1.08, 1.05, 1.08), extra="mohawk"),
    dict(name="Character5", title="Yue", skin=[0.93, 0.74, 0.6], top=[0.12, 0.12, 0.14], bottom=[0.85, 0.12, 0.15],
         shoes=[0.95, 0.95, 0.95], hair=[0.75, 0.75, 0.8], build=(0.95, 0.95, 1.0), extra="visor"),
]

# The AI runners' own set: muted kit colours (stone, olive, rust, slate, wine, khaki) far from every
# player character's bright top, so no AI runner is ever taken for the player.
RIVALS = [
    dict(name="Rival0", skin=[0.9, 0.72, 0.58], top=[0.78, 0.78, 0.74], bottom=[0.35, 0.33, 0.3],
         shoes=[0.3, 0.28, 0.26], hair=[0.2, 0.14, 0.1], build=(1.0, 1.0, 1.0), extra="cap"),
    dict(name="Rival1", skin=[0.7, 0.5, 0.36], top=[0.42, 0.45, 0.2], bottom=[0.25, 0.24, 0.18],
         shoes=[0.45, 0.4, 0.32], hair=[0.08, 0.06, 0.05], build=(1.1, 1.08, 1.03), extra="hood"),
    dict(name="Rival2", skin=[0.95, 0.8, 0.66], top=[0.5, 0.3, 0.2], bottom=[0.3, 0.3, 0.32],
         shoes=[0.2, 0.2, 0.2], hair=[0.45, 0.3, 0.15], build=(0.9, 0.9, 0.96), extra="ponytail"),
    dict(name="Rival3", skin=[0.6, 0.42, 0.3], top=[0.3, 0.4, 0.48], bottom=[0.55, 0.55, 0.5],
         shoes=[0.35, 0.35, 0.38], hair=[0.1, 0.1, 0.1], build=(1.05, 1.0, 1.06), extra="mohawk"),
    dict(name="Rival4", skin=[0.93, 0.76, 0.62], top=[0.45, 0.16, 0.22], bottom=[0.2, 0.2, 0.24],
         shoes=[0.55, 0.5, 0.45], hair=[0.3, 0.2, 0.12], build=(0.88, 0.86, 0.93), extra="buns"),
    dict(name="Rival5", skin=[0.8, 0.6, 0.45], top=[0.62, 0.56, 0.4], bottom=[0.36, 0.3, 0.26],
         shoes=[0.25, 0.22, 0.2], hair=[0.6, 0.6, 0.62], build=(0.98, 0.97, 1.0), extra="cap"),
]

# name, band colour, gem colour, trail hue (the sparkle the wrist leaves)
BRACELETS = [
    dict(name="Bracelet0", band=[0.85, 0.85, 0.88], gem=[0.3, 0.6, 1.0]),
    dict(name="Bracelet1", band=[0.95, 0.75, 0.2], gem=[1.0, 0.3, 0.2]),
    dict(name="Bracelet2", band=[0.2, 0.8, 0.45], gem=[0.9, 1.0, 0.4]),
    dict(name="Bracelet3", band=[0.85, 0.25, 0.65], gem=[1.0, 0.8, 1.0]),
    dict(name="Bracelet4", band=[0.15, 0.15, 0.18], gem=[0.2, 1.0, 1.0]),
    dict(name="Bracelet5", band=[1.0, 0.45, 0.1], gem=[1.0, 0.95, 0.3]),
]

BONE = "mixamorig:"


def b(name, pos, comps=None, children=None):
    return obj(BONE + name, pos=pos, comps=comps, children=children)


def arm(side, c, w, t):
    """Shoulder -> Arm -> ForeArm -> Hand, hanging down in the rest pose. side: -1 left, +1 right."""
    s = "Left" if side < 0 else "Right"
    hand = b(s + "Hand", [0, -0.25 * t, 0], [shape("sphere", [0.1 * w, 0.1, 0.1], c["skin"], center=[0, -0.04, 0])])
    fore = b(s + "ForeArm", [0, -0.27 * t, 0],
             [shape("capsule", [0.085 * w, 0.27 * t, 0.085 * w], c["skin"], center=[0, -0.12 * t, 0])], [hand])
    upper = b(s + "Arm", [side * 0.07 * w, -0.02, 0],
              [shape("capsule", [0.1 * w, 0.3 * t, 0.1 * w], c["top"], center=[0, -0.13 * t, 0])], [fore])
    return b(s + "Shoulder", [side * 0.1 * w, 0.13, 0],
             [shape("sphere", [0.12 * w, 0.12, 0.12 * w], c["top"], center=[side * 0.04, 0, 0])], [upper])


def leg(side, c, w, t):
    s = "Left" if side < 0 else "Right"
    foot = b(s + "Foot", [0, -0.41 * t, 0], [shape("box", [0.11 * w, 0.08, 0.24], c["shoes"], center=[0, -0.02, 0.05])])
    shin = b(s + "Leg", [0, -0.42 * t, 0],
             [shape("capsule", [0.11 * w, 0.42 * t, 0.11 * w], c["bottom"], center=[0, -0.2 * t, 0])], [foot])
    return b(s + "UpLeg", [side * 0.09 * w, -0.05, 0],
             [shape("capsule", [0.14 * w, 0.44 * t, 0.14 * w], c["bottom"], center=[0, -0.21 * t, 0])], [shin])


def head_extras(c):
    e, hair, top = c["extra"], c["hair"], c["top"]
    out = [shape("sphere", [0.25, 0.27, 0.26], c["skin"], center=[0, 0.12, 0]),
           shape("sphere", [0.27, 0.16, 0.27], hair, center=[0, 0.2, -0.02])]
    if e == "cap":
        out.append(shape("cylinder", [0.28, 0.08, 0.28], top, center=[0, 0.25, 0]))
        out.append(shape("box", [0.2, 0.03, 0.14], top, center=[0, 0.22, 0.15]))
    elif e == "ponytail":
        out.append(shape("capsule", [0.09, 0.3, 0.09], hair, center=[0, 0.08, -0.16]))
    elif e == "hood":
        out.append(shape("sphere", [0.31, 0.3, 0.3], top, center=[0, 0.14, -0.04]))
    elif e == "buns":
        out.append(shape("sphere", [0.11, 0.11, 0.11], hair, center=[-0.11, 0.27, -0.02]))
        out.append(shape("sphere", [0.11, 0.11, 0.11], hair, center=[0.11, 0.27, -0.02]))
    elif e == "mohawk":
        out.append(shape("box", [0.05, 0.12, 0.26], hair, center=[0, 0.3, -0.01]))
    elif e == "visor":
        out.append(shape("box", [0.24, 0.06, 0.06], [0.2, 0.9, 1.0], center=[0, 0.15, 0.12], emissive=0.6))
    return out


def humanoid(c, name=None, animator=None):
    """A humanoid model: the root carries the controller; the bone tree starts at "mixamorig:Hips".
    The root sits at the runner's feet (the runner's position is 1 above them)."""
    w, t, hs = c["build"]
    t = t  # limb thickness factor doubles as limb length factor below
    lt = 1.0  # limb length factor
    head = b("Head", [0, 0.09, 0], head_extras(c))
    neck = b("Neck", [0, 0.16, 0], [shape("capsule", [0.09, 0.1, 0.09], c["skin"], center=[0, 0.04, 0])], [head])
    spine2 = b("Spine2", [0, 0.13, 0],
               [shape("box", [0.36 * w, 0.2, 0.2 * w], c["top"], center=[0, 0.06, 0])],
               [neck, arm(-1, c, t, lt), arm(1, c, t, lt)])
    spine1 = b("Spine1", [0, 0.12, 0], [shape("box", [0.32 * w, 0.16, 0.18 * w], c["top"], center=[0, 0.06, 0])],
               [spine2])
    spine = b("Spine", [0, 0.08, 0], [shape("box", [0.3 * w, 0.12, 0.17 * w], c["top"], center=[0, 0.04, 0])],
              [spine1])
    hips = b("Hips", [0, 0.98, 0], [shape("box", [0.32 * w, 0.16, 0.18 * w], c["bottom"])],
             [spine, leg(-1, c, t, lt), leg(1, c, t, lt)])
    return obj(name or c["name"], pos=[0, -1, 0], scale=[hs, hs, hs], comps=[dict(animator or RUNNER_ANIMATOR)],
               children=[hips], comment=c.get("title"))


def bracelet(bd):
    return obj(bd["name"], pos=[0, -0.02, 0], comps=[
        shape("cylinder", [0.13, 0.05, 0.13], bd["band"]),
        shape("sphere", [0.05, 0.05, 0.05], bd["gem"], center=[0, 0, 0.065], emissive=0.7),
        fx("sparkle", bd["gem"] + [0.9], duration=0.5, count=6, looping=True, play_on_awake=True),
    ])


def templates():
    t = {}
    for c in CHARACTERS:
        t[c["name"]] = humanoid(c)
    for c in CHARACTERS:  # the shop's and the loot panel's display figures
        t["Figure" + c["name"][len("Character"):]] = humanoid(c, name="Figure" + c["name"][len("Character"):],
                                                              animator=FIGURE_ANIMATOR)
    for bd in BRACELETS:
        t[bd["name"]] = bracelet(bd)
    for c in RIVALS:
        t[c["name"]] = humanoid(c)
    return t


CHARACTER_NAMES = [c["name"] for c in CHARACTERS]
RIVAL_NAMES = [c["name"] for c in RIVALS]
BRACELET_NAMES = [bd["name"] for bd in BRACELETS]
TRAIL_COLORS = [bd["gem"] for bd in BRACELETS]
