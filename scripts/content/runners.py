"""The runner set-ups: the player's runner and the AI runner, with the scene structure every runner
code relies on (root with component, body and capsule; child 0 model holder with the first-place
marker and the model; AI child 2 the label holder)."""
import math

from common import obj, shape, fx
from characters import CHARACTER_NAMES, BRACELET_NAMES, RIVAL_NAMES, RUNNER_ANIMATOR

# Tuning shared by every runner (see docs/content.md): the position is the capsule's centre, one
# unit above the feet.
PLAYER_SPEED = 500
AI_BASE_SPEED = 400
MASS = 1
DRAG = 1
RADIUS = 0.4
HEIGHT = 2

# Racer model lists for EnemyChange: the AI runners' own set, never a player character (whichever
# the player wears); the chased runners draw from the lighter builds (the ones the player hunts down).
ENEMY_MODELS = list(RIVAL_NAMES)
CHASED_MODELS = [RIVAL_NAMES[i] for i in (2, 4, 5, 0)]


def body():
    return [{"type": "Rigidbody", "mass": MASS, "drag": DRAG, "freezeRotation": True},
            {"type": "CapsuleCollider", "radius": RADIUS, "height": HEIGHT}]


def marker():
    # First place: a golden crown over the head, shown only while this runner leads. A band with
    # five points round its rim, a pearl on each tip and a ruby on the front.
    gold, pearl, ruby = [1.0, 0.8, 0.12], [1.0, 0.97, 0.85], [0.95, 0.12, 0.2]
    band_r, band_h, n = 0.17, 0.12, 5
    points, pearls = [], []
    for k in range(n):
        a = 2 * math.pi * k / n
        px, pz = math.sin(a) * (band_r - 0.02), math.cos(a) * (band_r - 0.02)
        # Facing out from the rim, stretched upwards: the square turned 45 degrees is a tall diamond
        # whose lower half sits in the band, so each point reads as a spike.
        points.append(obj(f"Point{k}", pos=[px, band_h / 2, pz], rot=[0, math.degrees(a), 0], scale=[1, 1.8, 1],
                          children=[obj("Spike", rot=[0, 0, 45], comps=[
                              shape("box", [0.11, 0.11, 0.03], gold, emissive=0.3)])]))
        tip = band_h / 2 + 0.11 * math.sqrt(0.5) * 1.8
        pearls.append(shape("sphere", [0.045] * 3, pearl, center=[px, tip, pz], emissive=0.4))
    return obj("FirstPlaceMarker", pos=[0, 1.3, 0], active=False, comps=[
        shape("cylinder", [band_r * 2, band_h, band_r * 2], gold, emissive=0.3),
        shape("cylinder", [band_r * 2 + 0.02, 0.03, band_r * 2 + 0.02], [0.85, 0.55, 0.08], center=[0, -band_h / 2, 0],
              emissive=0.2),
        shape("sphere", [0.07] * 3, ruby, center=[0, 0, -band_r], emissive=0.5)] + pearls,
        children=points)


def you_marker():
    # Only the player's runner has it: a glowing ring at the feet and a marker over the head.
    cyan = [0.2, 0.95, 1.0]
    return obj("YouMarker", children=[
        obj("Ring", pos=[0, -0.97, 0], comps=[shape("cylinder", [1.25, 0.03, 1.25], cyan + [0.55], emissive=0.8),
                                               shape("cylinder", [0.9, 0.035, 0.9], [1, 1, 1, 0.35], emissive=0.6)]),
        obj("Arrow", pos=[0, 1.75, 0], rot=[0, 0, 45], comps=[shape("box", [0.22, 0.22, 0.07], cyan, emissive=0.9)]),
    ])


def player_runner():
    fx_objs = [
        obj("Run", pos=[0, -0.95, -0.2], comps=[fx("dust", [0.85, 0.82, 0.76, 0.8], 0.5, 10, looping=True)]),
        obj("jump", pos=[0, -0.9, 0], comps=[fx("burst", [1, 1, 1, 0.9], 0.4, 14)]),
        obj("land", pos=[0, -0.95, 0], comps=[fx("dust", [0.8, 0.78, 0.72, 0.9], 0.45, 18)]),
        obj("jumpleft", pos=[-0.4, 0, 0], comps=[fx("burst", [0.6, 0.85, 1, 0.9], 0.4, 12)]),
        obj("jumpright", pos=[0.4, 0, 0], comps=[fx("burst", [0.6, 0.85, 1, 0.9], 0.4, 12)]),
        obj("Speedup", pos=[0, 0, 0], comps=[fx("ring", [0.3, 0.95, 1, 0.9], 0.5, 16)]),
        obj("speedlines", pos=[0, 0.3, 1.5], comps=[fx("lines", [1, 1, 1, 0.7], 0.6, 24)]),
        obj("bigjump", pos=[0, -0.8, 0], comps=[fx("sparkle", [0.4, 1, 0.55, 1], 0.7, 30)]),
    ]
    p = "Player/FX/"
    player = {"type": "Player", "Speed": PLAYER_SPEED,
              "Run": p + "Run", "jump": p + "jump", "land": p + "land", "jumpleft": p + "jumpleft",
              "jumpright": p + "jumpright", "Speedup": p + "Speedup", "speedlines": p + "speedlines",
              "bigjump": p + "bigjump",
              "players": CHARACTER_NAMES, "Breclets": BRACELET_NAMES}
    holder = obj("ModelHolder", children=[
        marker(),
        # Replaced at setup by the saved character (the runner's appearance routine).
        obj("Model", pos=[0, -1, 0], comps=[dict(RUNNER_ANIMATOR)]),
    ])
    # The sideways mover: the left and right controls move the whole runner.
    mover = {"type": "yidong", "speed": 6}
    return obj("Player", layer=8, comps=[player] + body() + [mover],
               children=[holder, obj("FX", children=fx_objs), you_marker()])


def runner_labels(name_text=""):
    """The place and name labels over an AI runner (its third child)."""
    return obj("Labels", pos=[0, 1.6, 0], children=[
        obj("Place", pos=[0, 0.32, 0], comps=[{"type": "Text", "text": "", "fontSize": 22,
                                                "color": [1, 0.9, 0.3, 1]}]),
        obj("Name", pos=[0, 0, 0], comps=[{"type": "Text", "text": name_text, "fontSize": 18,
                                             "color": [1, 1, 1, 0.95]}]),
    ])


def ai_runner(name, models, labels=True):
    """An AI runner; without `labels` each copy brings its own (scene.chased)."""
    holder = obj("ModelHolder", children=[
        marker(),
        # Placeholder, swapped at creation for a model drawn from the list (the holder's last child).
        obj("Placeholder", pos=[0, -1, 0], comps=[dict(RUNNER_ANIMATOR), {"type": "EnemyChange", "Enemies": models}]),
    ])
    kids = [holder, obj("Shadow")] + ([runner_labels()] if labels else [])
    return obj(name, layer=8, comps=[{"type": "Enemy", "Speed": AI_BASE_SPEED}] + body(), children=kids)


def templates():
    return {
        "PlayerRunner": player_runner(),
        "AIRunner": ai_runner("AIRunner", ENEMY_MODELS),
        "ChasedRunner": ai_runner("ChasedRunner", CHASED_MODELS, labels=False),
    }
