"""Small helpers shared by the content generators: scene objects and components as plain dicts."""


def _place(o, *, pos, rot, scale, layer, active):
    """The keys an object and a template copy share, in the files' key order."""
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if pos is not None:
        o["position"] = [r(v) for v in pos]
    if rot is not None:
        o["rotation"] = [r(v) for v in rot]
    if scale is not None:
        o["scale"] = [r(v) for v in scale] if isinstance(scale, (list, tuple)) else r(scale)


def obj(name, *, pos=None, rot=None, scale=None, layer=None, tag=None, active=None, comps=None, children=None,
        comment=None):
    o = {"name": name}
    if comment:
        o["comment"] = comment
    if tag:
        o["tag"] = tag
    _place(o, pos=pos, rot=rot, scale=scale, layer=layer, active=active)
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def inst(template, name=None, *, pos=None, rot=None, scale=None, active=None, set_=None, children=None, layer=None):
    o = {"instance": template}
    if name:
        o["name"] = name
    _place(o, pos=pos, rot=rot, scale=scale, layer=layer, active=active)
    if set_:
        o["set"] = set_
    if children:
        o["children"] = children
    return o


def r(v):
    """Rounds floats so the files stay readable and stable."""
    if isinstance(v, float):
        v = round(v, 4)
        if v == int(v):
            return int(v) if abs(v) < 1e9 else v
    return v


def rl(vals):
    return [r(v) for v in vals]


def shape(mesh, size, color, center=None, emissive=None, shadow=None):
    c = {"type": "Shape", "mesh": mesh, "size": rl(size), "color": rl(color)}
    if center is not None:
        c["center"] = rl(center)
    if emissive:
        c["emissive"] = r(emissive)
    if shadow:
        c["castShadow"] = True
    return c


def box(size, trigger=False, center=None):
    c = {"type": "BoxCollider", "size": rl(size)}
    if trigger:
        c["isTrigger"] = True
    if center is not None:
        c["center"] = rl(center)
    return c


def fx(kind, color, duration=0.6, count=20, looping=False, play_on_awake=False):
    c = {"type": "ParticleEffect", "kind": kind, "color": rl(color), "duration": r(duration), "count": count}
    if looping:
        c["looping"] = True
    if play_on_awake:
        c["playOnAwake"] = True
    return c
