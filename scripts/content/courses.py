"""Course pieces ("patterns"). A pattern's local origin is where it joins the previous piece (the
previous piece's "END"); the course runs along +Z; the player's lane is x = 0.

Conventions every piece keeps (docs/content.md):
  - the first roof starts at z = 1.5 with its top at y = 0 and is at least 30 long (the start line of
    a race lies on the first piece's first roof only through the scene's start building, but the
    chased runners' markers "Blocks" sit on it);
  - the last roof ends 1.5 before "END", so every joint is a 3-unit gap (boxes never touch
    end to end: a seam makes runners bump);
  - each rooftop is one tall box (the whole building), named "Building...";
  - obstacles the runner passes (slides, vaults, pads, gates) are trigger volumes tall enough to
    hold the runner's centre while it passes, so the ground ray never sees their top;
  - spawn points are placed by `build()` from the piece's gaps: one on the first roof, one
    SPAWN_BACK before each gap whose falls it can take (the nearest spawn point from anywhere in
    the gap must lie behind it), so a fall always puts the runner back before the gap;
  - roofs and walkways carry railings (layer 2: solid, never seen by a runner's rays) along their
    sides, solid in one piece along each line of them and across its gaps, so runners leave their
    lane only where a piece opens a side on purpose (holding a steering key presses a runner
    against a railing).
"""
from common import obj, shape, box

ROOF_W = 9.0
ROOF_DEPTH = 40.0
FOG_Y = -7.0
LIP_H = 1.3  # height of a climbing lip above the wall top
WALL_X = 0.95  # inner face of wall-run walls: within 1 of the player's lane
SPAWN_FIRST = 20.0  # the first spawn point of a piece: far enough past the joint before it
SPAWN_BACK = 10.0   # a gap's spawn point stands this far before it: a fall costs the run back
RAIL_H = 2.4
# A railing's solid part is this thick and stands on the building's edge (the building is wider
# than the lane by it): holding a steering key moves a runner into the railing every frame, and a
# thin one, or one with no roof under it, lets it through. It reaches RAIL_WALL above the highest
# roof of its stretch, unseen above the drawn rail: a runner climbing a wall or a prop beside it
# stays inside, and none comes down on its top, where no ray would find ground under it.
RAIL_T = 1.0
RAIL_WALL = 6.0
RAIL_LOW_T = 0.3  # between walkways side by side, and beside a catch roof (a thick top there is a ledge)

PALETTE = {
    "slide": [0.95, 0.38, 0.2],
    "post": [0.35, 0.35, 0.38],
    "vault": [0.25, 0.62, 0.7],
    "vault_top": [0.8, 0.85, 0.88],
    "pad": [0.3, 1.0, 0.55],
    "gate": [0.3, 0.8, 1.0],
    "edge": [0.95, 0.2, 0.2],
    "rail": [0.72, 0.74, 0.78],
}


class Pattern:
    def __init__(self, name, comment):
        self.name = name
        self.comment = comment
        self.items = []
        self.spawns = []
        self.extra_spawns = []
        self.blocks = []
        self.kill_left = []   # children of "Left": the zone on the runner's right (+X)
        self.kill_right = []  # children of "Right": the zone on the runner's left (-X)
        self.end = None
        self.z_min = 0
        self.z_max = 0
        self.surfaces = []  # (z0, z1, top, x, width, low): what runners stand on
        self.railed = []    # (z0, z1, top, rail line x, side index): drawn railings made solid by lane_rails()
        self.count = {}

    def _n(self, base):
        k = self.count.get(base, 0)
        self.count[base] = k + 1
        return base if k == 0 else f"{base}_{k}"

    # --- rooftops and walls ---------------------------------------------------------------
    def roof(self, z0, z1, top=0.0, width=ROOF_W, name="Building", x=0.0, climb=False, rails=(True, True)):
        """One building: a single tall box whose top face is the rooftop. `climb`: its front face is
        a wall the runners climb from a lower roof (it gets a climbing lip). `rails`: railings on
        the (left, right) sides."""
        h = ROOF_DEPTH
        thick = self._rail_sides(x, width, rails, name == "Building_Low")
        bx, bw = self._under_rails(x, width, thick)
        self.items.append(obj(self._n(name), pos=[bx, top - h / 2, (z0 + z1) / 2], comps=[box([bw, h, z1 - z0])]))
        if climb:
            self.lip(name, z0, top, bw, bx)
        self.rails(z0, z1, top, x, width, rails, thick)
        self.surfaces.append((z0, z1, top, x, width, name == "Building_Low"))
        self.z_max = max(self.z_max, z1)
        return self

    @staticmethod
    def _rail_sides(x, width, sides, low=False):
        """Each side's railing thickness (0: none): thick along the course's outer edges, thin
        between side-by-side walkways (a thick one's end would stand in a runner's lane) and
        beside a catch roof."""
        out = []
        for on, edge in zip(sides, (x - width / 2, x + width / 2)):
            outer = abs(edge) >= ROOF_W / 2 - 0.01
            out.append(0.0 if not on else RAIL_T if outer and not low else RAIL_LOW_T)
        return tuple(out)

    @staticmethod
    def _under_rails(x, width, thick):
        """The building's centre and width: the lane plus the edges that thick railings stand on."""
        left, right = (t if t == RAIL_T else 0.0 for t in thick)
        return x + (right - left) / 2, width + left + right

    def rails(self, z0, z1, top, x, width, sides=(True, True), thick=None):
        """Railings along a roof's sides: solid for bodies, on layer 2 so no runner ray sees them.
        The rail is drawn at the inner face of its solid part."""
        thick = thick or self._rail_sides(x, width, sides)
        for si, side in enumerate((-1, 1)):
            t = thick[si]
            if not t:
                continue
            line = x + side * (width / 2 + t / 2)
            if t == RAIL_T:  # drawn and made solid by lane_rails(), one piece per stretch
                self.railed.append((z0, z1, top, line, si))
                continue
            self.items.append(obj("Railing", layer=2, pos=[line, top + RAIL_H / 2, (z0 + z1) / 2],
                                  comps=[box([t, RAIL_H, z1 - z0])] +
                                  self._rail_look(z1 - z0, -side * (t / 2 - 0.15), 1.1 - RAIL_H / 2, 0)))

    @staticmethod
    def _rail_look(length, x, y, z):
        """The drawn rail, `length` long: a bar 1.1 above the roof (at `y` from the object) and a foot."""
        return [shape("box", [0.08, 0.08, length], PALETTE["rail"], center=[x, y, z]),
                shape("box", [0.3, 0.16, length], PALETTE["post"], center=[x, y - 1.02, z])]

    def lane_rails(self):
        """The railings' solid parts: one unbroken piece along each line of railings, across the
        gaps on it and the joint before the piece (the piece before ends 1.5 short of it), down to a
        catch roof in a gap and RAIL_WALL above the highest roof. A seam between two pieces stops a
        runner pressed against them; a railing that ends at a gap lets it come down beside the next
        roof, and one that ends at a wall's foot lets it climb out over it."""
        for si, side in enumerate((-1, 1)):
            groups = []
            for r in sorted(q for q in self.railed if q[4] == si):
                g = groups[-1] if groups else None
                if g and abs(r[3] - g[0][3]) < 0.01 and r[0] <= max(q[1] for q in g) + 12:
                    g.append(r)
                else:
                    groups.append([r])
            for g in groups:
                z0, z1 = g[0][0], max(r[1] for r in g)
                if z0 <= 1.51:
                    z0 = -1.5
                low = [c[2] for c in self.surfaces if c[5] and c[0] < z1 and c[1] > z0]
                lo, hi = min([r[2] for r in g] + low), max(r[2] for r in g) + RAIL_WALL
                cy, cz = (lo + hi) / 2, (z0 + z1) / 2
                look = []
                for r in g:
                    look += self._rail_look(r[1] - r[0], -side * (RAIL_T / 2 - 0.15), r[2] + 1.1 - cy, (r[0] + r[1]) / 2 - cz)
                self.items.append(obj("Railing", layer=2, pos=[g[0][3], cy, cz],
                                      comps=[box([RAIL_T, hi - lo, z1 - z0])] + look))

    def lip(self, name, z, top, width=ROOF_W, x=0.0):
        """A climbing lip: a climbable trigger standing on a wall's top edge. The climb ends when the
        climb-top ray clears what is ahead; without the lip that happens with the runner's feet still
        below the edge, so it would slide back down the face. Runners pass through it."""
        self.items.append(obj(self._n(name + "_Lip"), pos=[x, top + LIP_H / 2, z + 0.15],
                              comps=[box([width, LIP_H, 0.3], trigger=True)]))

    def prop(self, kind, z0, z1, height, top=0.0, width=ROOF_W):
        """A climbable prop standing on a roof: "SC_Prop_Construction" or "SC_Prop_Roof_Entrance". A
        narrow one (`width=PILLAR`) stands on the centre line: a climb for whoever keeps to it."""
        self.items.append(obj(self._n(kind), pos=[0, top + height / 2, (z0 + z1) / 2],
                              comps=[box([width, height, z1 - z0])]))
        self.lip(kind, z0, top + height, width)
        return self

    def grill(self, z0, z1, top=0.0, width=ROOF_W, x=0.0):
        """A "grilling" walkway (a steel grate bridge); leaving it throws the runner into a jump."""
        thick = self._rail_sides(x, width, (True, True))
        bx, bw = self._under_rails(x, width, thick)
        self.items.append(obj(self._n("grilling"), pos=[bx, top - 0.2, (z0 + z1) / 2],
                              comps=[box([bw, 0.4, z1 - z0])]))
        self.rails(z0, z1, top, x, width, (True, True), thick)
        self.surfaces.append((z0, z1, top, x, width, False))
        return self

    def side_wall(self, side, z0, z1, top, bottom):
        """A "Building" wall beside the lane for wall runs: side +1 right (+X), -1 left."""
        x = side * (WALL_X + 0.5)
        self.items.append(obj(self._n("Building_Wall"), pos=[x, (top + bottom) / 2, (z0 + z1) / 2],
                              comps=[box([1, top - bottom, z1 - z0])]))
        return self

    # --- pass-through obstacles -------------------------------------------------------------
    def _volume(self, name, layer, z, top, depth, height, visuals, x=0.0, width=ROOF_W):
        self.items.append(obj(name, layer=layer, pos=[x, top + 0.2 + height / 2, z + depth / 2],
                              comps=[box([width, height, depth], trigger=True)],
                              children=[obj("Look", pos=[0, -(0.2 + height / 2), 0], comps=visuals)]))

    def slide(self, z, top=0.0, name="Slide", x=0.0, width=ROOF_W):
        """Slide group (layer 12): a bar at head height the runner slides under. A narrow one off
        the centre line speeds up only those who steer under it."""
        c = PALETTE["slide"] if name == "Slide" else [0.95, 0.75, 0.2]
        w = width - 1 if width >= ROOF_W else width - 0.2
        self._volume(name, 12, z, top, 0.6, 3.6, [
            shape("box", [w, 0.3, 0.3], c, center=[0, 1.55, 0]),
            shape("box", [0.2, 1.7, 0.2], PALETTE["post"], center=[-w / 2, 0.85, 0]),
            shape("box", [0.2, 1.7, 0.2], PALETTE["post"], center=[w / 2, 0.85, 0])], x=x, width=width)
        return self

    def vault(self, z, top=0.0, x=0.0, width=ROOF_W):
        """Vault obstacle "MeshCollider" (layer 13): a low block the runner vaults over."""
        w = width - 1 if width >= ROOF_W else width - 0.2
        self._volume("MeshCollider", 13, z, top, 0.8, 3.2, [
            shape("box", [w, 0.8, 0.8], PALETTE["vault"], center=[0, 0.4, 0]),
            shape("box", [w, 0.08, 0.9], PALETTE["vault_top"], center=[0, 0.84, 0])], x=x, width=width)
        return self

    def pad(self, z, top=0.0, x=0.0, width=ROOF_W):
        """Boost pad "JumpBoost" (layer 11): the forward ray meets its arch. A narrow pad off the
        centre line is a prize for those who steer to it."""
        w = min(width, ROOF_W) - (2 if width >= ROOF_W else 0.4)
        self._volume("JumpBoost", 11, z, top, 0.4, 2.8, [
            shape("box", [w, 0.06, 1.6], PALETTE["pad"], center=[0, 0.03, 0.6], emissive=0.6),
            shape("box", [w, 0.15, 0.15], PALETTE["pad"], center=[0, 2.6, 0], emissive=0.6)], x=x, width=width)
        return self

    def gate(self, z, top=0.0, x=0.0, width=ROOF_W - 1):
        """Speed gate "billboard_mesh": a trigger the runner passes through."""
        self.items.append(obj("billboard_mesh", pos=[x, top + 0.2 + 2.1, z + 0.15],
                              comps=[box([width, 4.2, 0.3], trigger=True)],
                              children=[obj("Frame", pos=[0, -2.3, 0], comps=[
                                  shape("box", [0.3, 4.6, 0.3], PALETTE["gate"], center=[-width / 2, 2.3, 0], emissive=0.4),
                                  shape("box", [0.3, 4.6, 0.3], PALETTE["gate"], center=[width / 2, 2.3, 0], emissive=0.4),
                                  shape("box", [width, 0.3, 0.3], PALETTE["gate"], center=[0, 4.5, 0], emissive=0.4)])]))
        return self

    def kill_edges(self, z0, z1, top=0.0, sides=(-1, 1)):
        """Side kill zones along the roof's edges (player only; `sides`: -1 left, +1 right): beyond
        them is the drop."""
        for side, group in ((1, self.kill_left), (-1, self.kill_right)):
            if side not in sides:
                continue
            group.append(obj("Edge", pos=[side * (ROOF_W / 2 + 0.35), top + 1.5, (z0 + z1) / 2],
                             comps=[box([0.3, 3, z1 - z0], trigger=True),
                                    shape("box", [0.3, 0.12, z1 - z0], PALETTE["edge"], center=[0, -1.44, 0], emissive=0.3)]))
        return self

    def kill_lane(self, z0, z1, x=0.0, half=0.9, top=0.0):
        """A hot lane (player only): a runner within `half` of x is put back. It is two strips, a
        child of "Left" on the lane's +X side (it catches a runner whose right ray meets it within
        1) and a child of "Right" on its -X side; beyond either strip the lane beside is safe."""
        for side, group in ((1, self.kill_left), (-1, self.kill_right)):
            group.append(obj("Edge", pos=[x + side * (half + 0.15), top + 1.5, (z0 + z1) / 2],
                             comps=[box([0.3, 3, z1 - z0], trigger=True),
                                    shape("box", [0.3, 0.12, z1 - z0], PALETTE["edge"], center=[0, -1.44, 0], emissive=0.3)]))
        self.kill_right[-1]["children"] = [obj("Look", pos=[half + 0.15, -1.5, 0], comps=[
            shape("box", [2 * half, 0.03, z1 - z0], PALETTE["edge"] + [0.35], center=[0, 0.02, 0], emissive=0.2)])]
        return self

    # --- markers ------------------------------------------------------------------------------
    def spawn(self, z, top=0.0, x=0.0):
        """A spawn point of its own, beside those `build()` places: off the centre line it puts a
        runner caught in a hot lane back beside it, so it does not run into the same lane again."""
        self.extra_spawns.append((z, top, x))
        return self

    def block(self, x, z, top=0.0):
        """A chased runner's marker: the runner is set 2 below it, standing on the roof."""
        self.blocks.append((x, z, top))
        return self

    def finish(self, z, y=0.0):
        self.end = (z, y)
        return self

    def auto_spawns(self):
        """The first roof's spawn point, then one SPAWN_BACK before each gap (the joint to the next
        piece included), moved closer to the gap where the gap before it must still have the
        earlier spawn point as its nearest; dropped when even 3 before the gap is too close."""
        main = sorted((s for s in self.surfaces if not s[5]), key=lambda s: s[0])
        spawns = [(SPAWN_FIRST, main[0][2])]
        covered_to = None  # far end of the last gap whose falls the last spawn point takes
        nexts = [(s[0], s[2]) for s in main[1:]] + [(self.end[0] + 1.5, 0.0)]
        for (z0, z1, top, x, w, low), (n0, ntop) in zip(main, nexts):
            if n0 <= z1 + 0.01 and ntop >= top - 0.6:
                continue  # roofs that join: no gap
            if any(s[5] and s[0] <= z1 + 1.5 and s[1] >= n0 - 0.01 for s in self.surfaces):
                continue  # a lower roof under the gap catches those who miss
            prev = spawns[-1][0]
            cand = z1 - SPAWN_BACK
            if covered_to is not None:
                cand = max(cand, 2 * covered_to - prev + 3)
            if cand >= prev + 5 and cand <= z1 - 3 and cand >= z0 + 2:
                spawns.append((cand, top))
            covered_to = n0
        return spawns

    def build(self):
        assert self.end is not None, self.name
        if not self.spawns:
            self.spawns = [(z, top, 0.0) for z, top in self.auto_spawns()]
        self.spawns = sorted(self.spawns + self.extra_spawns)
        self.lane_rails()
        ch = list(self.items)
        ch.append(obj("Respawns", tag="Respawn", children=[
            obj(f"Spawn_{i}", pos=[x, top + 1.2, z]) for i, (z, top, x) in enumerate(self.spawns)]))
        ch.append(obj("Spawns", children=[
            obj(f"AISpawn_{i}", pos=[x, top + 1.2, z]) for i, (z, top, x) in enumerate(self.spawns)]))
        if self.blocks:
            ch.append(obj("Blocks", children=[
                obj(f"Block_{i}", pos=[x, top, z], children=[obj("Mark", pos=[0, 3.05, 0])])
                for i, (x, z, top) in enumerate(self.blocks)]))
        if self.kill_left:
            ch.append(obj("Left", children=self.kill_left))
        if self.kill_right:
            ch.append(obj("Right", children=self.kill_right))
        zc = (self.z_min + self.z_max) / 2
        ch.append(obj("VerticalFog", pos=[0, FOG_Y - 1, zc], comps=[box([80, 2, self.z_max - self.z_min + 40], trigger=True)]))
        ch.append(obj("END", pos=[0, self.end[1], self.end[0]]))
        return obj(self.name, comment=self.comment, children=ch)


def std_blocks(p):
    return p.block(-2.2, 14).block(2.2, 22).block(0, 30)


def stage1():
    p = Pattern("Stage1_Course", "Stage 1: roofs, one gap, one wall to climb.")
    p.roof(1.5, 40)
    p.roof(43, 72)
    p.roof(72, 104, top=2.5, climb=True)
    return p.finish(105.5, 2.5).build()


def stage2():
    p = Pattern("Stage2_Course", "Stage 2: adds a slide and vaults.")
    p.roof(1.5, 48).slide(16).vault(30)
    p.roof(51, 90).vault(66).slide(78)
    p.roof(93, 125)
    return p.finish(126.5).build()


L, R = -3.0, 3.0  # the side lanes where the prizes stand: off the centre line, where no idle runner goes
NARROW = 2.0       # width of a prize in a side lane
CATCH = 1.4        # a hot lane's or slot's own spawn point stands this far aside: in no prize's lane
PILLAR = 1.4       # width of a prop on the centre line: the AI runners' lanes (1.2 and out) pass it


def pool_gaps():
    p = Pattern("Pool_Gaps", "Three gaps, one a drop to a lower roof; a gate and a pad in the side lanes.")
    std_blocks(p).roof(1.5, 40).gate(24, x=R, width=NARROW)
    p.roof(43, 72).pad(58, x=L, width=NARROW)
    p.roof(75.5, 100, top=-1.5).gate(88, -1.5, x=R, width=NARROW)
    p.roof(103, 130, top=-1.5).slide(116, -1.5, x=L, width=NARROW)
    return p.finish(131.5, -1.5).build()


def pool_climb():
    p = Pattern("Pool_Climb", "Climbs: a roof entrance, a taller building, a construction scaffold; gates beside the climbs.")
    std_blocks(p).roof(1.5, 60).gate(22, x=L, width=NARROW)
    p.prop("SC_Prop_Roof_Entrance", 40, 46, 2.6, width=PILLAR)
    p.roof(60, 95, top=3, climb=True).gate(72, 3, x=R, width=NARROW)
    p.prop("SC_Prop_Construction", 82, 86, 2.2, top=3, width=PILLAR)
    p.roof(98, 130).pad(112, x=L, width=NARROW)
    return p.finish(131.5).build()


def pool_wallrun():
    p = Pattern("Pool_WallRun", "Wall runs: a wall beside a wide gap on the right, then one on the left; "
                                "a lower roof catches those who miss the wall; a gate before each wall on its side.")
    std_blocks(p).roof(1.5, 40).gate(20, x=R, width=NARROW)
    p.side_wall(1, 38, 44, 3, -6)
    p.roof(40, 49, top=-3, name="Building_Low")
    p.roof(47, 80).gate(58, x=R, width=NARROW)
    p.side_wall(-1, 78, 84, 3, -6)
    p.roof(80, 89, top=-3, name="Building_Low", rails=(False, False))  # a railing here would hold a runner thrown off the wall
    p.roof(87, 124).gate(104, x=R, width=NARROW)
    # The second lower roof's open sides need a spawn point before its gap, nearer than the one past it.
    p.spawns = [(20, 0.0, 0.0), (71, 0.0, 0.0), (114, 0.0, 0.0)]
    return p.finish(125.5).build()


def pool_grill():
    p = Pattern("Pool_Grill", "A steel grate bridge over a wide gap, vaults in the side lanes on both sides.")
    std_blocks(p).roof(1.5, 42).vault(24, x=L, width=NARROW)
    p.grill(44, 58)
    p.roof(61, 100).vault(74, x=R, width=NARROW).gate(88, x=L, width=NARROW)
    p.roof(103, 130)
    return p.finish(131.5).build()


def pool_boost():
    p = Pattern("Pool_Boost", "Narrow boost pads and speed gates off the centre line, on alternate sides: "
                              "a runner who steers takes them all.")
    std_blocks(p).roof(1.5, 40).gate(20, x=L, width=NARROW).pad(34, x=R, width=NARROW)
    p.roof(43, 75).gate(52, x=R, width=NARROW).pad(66, x=L, width=NARROW)
    p.roof(78, 105).gate(88, x=L, width=NARROW).pad(98, x=R, width=NARROW)
    p.roof(108, 132)
    return p.finish(133.5).build()


def pool_construction():
    p = Pattern("Pool_Construction", "Scaffolds to climb and the boosted slides, each in a side lane.")
    std_blocks(p).roof(1.5, 70).slide(18, name="SliderBoost", x=R, width=NARROW)
    p.prop("SC_Prop_Construction", 34, 38, 2.4, width=PILLAR)
    p.slide(48, name="SliderBoost 1", x=L, width=NARROW).slide(62, name="SliderBoost 2", x=R, width=NARROW)
    p.roof(73, 110).prop("SC_Prop_Construction", 90, 94, 2.0, width=PILLAR)
    p.roof(113, 136)
    return p.finish(137.5).build()


def pool_edges():
    p = Pattern("Pool_Edges", "Open roof edges with side kill zones, a gap, and a slide and a gate beside them.")
    # A strip puts the runner back on the spawn point behind it, so each starts 18 past it (the run
    # back costs a few seconds) and ends before half-way to the next one; a gap's falls keep the
    # spawn point behind it as their nearest, so the piece has one gap and two spawn points. Each
    # side has one stretch: a runner that drifts along an edge meets no second one further on.
    std_blocks(p).roof(1.5, 66).kill_edges(38, 50, sides=(-1,)).slide(44, x=L, width=NARROW)
    p.kill_edges(54, 65.5, sides=(1,)).gate(60, x=R, width=NARROW)
    p.roof(69, 134)
    p.spawns = [(20, 0.0, 0.0), (131, 0.0, 0.0)]
    return p.finish(135.5).build()


def pool_mixed():
    p = Pattern("Pool_Mixed", "A bit of everything: slide, gap, wall run, climb, pad, vault; the prizes in the side lanes.")
    std_blocks(p).roof(1.5, 40).slide(20, x=L, width=NARROW)
    p.roof(43, 66)
    p.side_wall(1, 64, 70, 3, -6)
    p.roof(66, 75, top=-3, name="Building_Low")
    p.roof(73, 98)
    p.roof(98, 124, top=2.5, climb=True).pad(118, 2.5, x=R, width=NARROW)
    p.roof(127, 150, top=1.0).vault(140, 1.0, x=L, width=NARROW)
    p.roof(153, 172)
    return p.finish(173.5).build()


def pool_long_jumps():
    p = Pattern("Pool_Steps", "Stepping down and up again: drops and short walls; a gate and a pad aside.")
    std_blocks(p).roof(1.5, 36).gate(22, x=R, width=NARROW)
    p.roof(39, 60, top=-1.5)
    p.roof(60, 84, top=0.5, climb=True).gate(74, 0.5, x=L, width=NARROW)
    p.roof(87, 110, top=-1.0).pad(100, -1.0, x=R, width=NARROW)
    p.roof(110, 132, top=1.5, climb=True)
    p.roof(135, 165)
    return p.finish(166.5).build()


def pool_split():
    p = Pattern("Pool_Split", "A split roof: two buildings with an open slot between them; the left one has "
                              "the pads, the right one runs plain; whoever keeps to the centre drops into the slot.")
    std_blocks(p).roof(1.5, 40).gate(26, x=L, width=NARROW)
    w = 3.6
    p.roof(43, 66, x=-(4.5 - w / 2), width=w, rails=(True, False)).pad(50, x=L, width=NARROW).gate(60, x=L, width=NARROW)
    p.roof(43, 66, x=4.5 - w / 2, width=w, rails=(False, True))
    p.roof(69, 140).pad(84, x=L, width=NARROW).gate(100, x=R, width=NARROW)
    # The slot's spawn point stands beside it on the first roof; none other until well past the
    # slot, so a runner that drops in is never put back further on.
    p.spawns = [(20, 0.0, 0.0), (30, 0.0, CATCH), (130, 0.0, 0.0)]
    return p.finish(141.5).build()


def pool_hot_lanes():
    p = Pattern("Pool_HotLanes", "Hot lanes on one long roof: a red lane down the middle, then one just left of it "
                                 "where the first put the runner back; the gates stand in the safe lanes.")
    std_blocks(p).roof(1.5, 150).kill_lane(42, 46).gate(34, x=L, width=NARROW).gate(56, x=R, width=NARROW)
    p.kill_lane(96, 100, x=-CATCH).gate(88, x=R, width=NARROW).gate(118, x=L, width=NARROW)
    # A lane's spawn point stands 20 before it (the run back costs a couple of seconds) and 1.4
    # aside; each lane ends less than half-way from its spawn point to the next one.
    p.spawns = [(20, 0.0, 0.0), (22, 0.0, -CATCH), (76, 0.0, CATCH), (140, 0.0, 0.0)]
    return p.finish(151.5).build()


def pool_gates():
    p = Pattern("Pool_Gates", "A gate slalom: speed gates in the side lanes, one after another from side to side.")
    std_blocks(p).roof(1.5, 60)
    for i, z in enumerate((20, 32, 44)):
        p.gate(z, x=L if i % 2 == 0 else R, width=NARROW)
    p.roof(63, 112)
    for i, z in enumerate((72, 84, 96)):
        p.gate(z, x=R if i % 2 == 0 else L, width=NARROW)
    p.roof(115, 140).gate(124, x=L, width=NARROW)
    return p.finish(141.5).build()


def pool_bridges():
    p = Pattern("Pool_Bridges", "Two grate bridges in the side lanes over a wide gap; in between lies a lower roof "
                                "and a wall to climb back up.")
    std_blocks(p).roof(1.5, 40).gate(26, x=R, width=NARROW)
    for x in (L, R):  # out to the building's edge: the outer railing runs on unbroken across the gap
        p.grill(42, 54, x=x, width=3.0)
    p.roof(40, 59, top=-3, name="Building_Low")
    p.roof(56, 100).vault(74, x=L, width=NARROW).gate(88, x=R, width=NARROW)
    p.lip("Building", 56, 0.0, width=2.4)  # the climb from the lower roof, between the bridges
    p.roof(103, 130)
    p.spawns = [(20, 0.0, 0.0), (92, 0.0, 0.0), (120, 0.0, 0.0)]
    return p.finish(131.5).build()


def pool_vaults():
    p = Pattern("Pool_Vaults", "Vaults and slides in the side lanes, left and right in turn, over three roofs.")
    std_blocks(p).roof(1.5, 50).vault(20, x=L, width=NARROW).slide(34, x=R, width=NARROW)
    p.roof(53, 100).vault(64, x=R, width=NARROW).slide(78, x=L, width=NARROW).vault(90, x=R, width=NARROW)
    p.roof(103, 130).slide(116, x=L, width=NARROW)
    return p.finish(131.5).build()


def pool_shortcut():
    p = Pattern("Pool_Shortcut", "A split roof with a side choice: the right building carries a pad and a gate but "
                                 "has a gap to jump; the left one runs on unbroken; the slot between takes the undecided.")
    std_blocks(p).roof(1.5, 40).vault(24, x=R, width=NARROW)
    w = 3.6
    p.roof(43, 66, x=-(4.5 - w / 2), width=w, rails=(True, False))
    p.roof(43, 54, x=4.5 - w / 2, width=w, rails=(False, True)).pad(48, x=R, width=NARROW)
    p.roof(57, 66, x=4.5 - w / 2, width=w, rails=(False, True)).gate(61, x=R, width=NARROW)
    p.roof(69, 140).slide(86, x=L, width=NARROW).gate(104, x=R, width=NARROW)
    p.spawns = [(20, 0.0, 0.0), (30, 0.0, -CATCH), (130, 0.0, 0.0)]
    return p.finish(141.5).build()


def pool_slalom():
    p = Pattern("Pool_Slalom", "A slalom of short hot lanes, in the middle and then just left of it, each with a pad "
                               "beside it in a lane it leaves open.")
    std_blocks(p).roof(1.5, 44).pad(30, x=L, width=NARROW)
    p.roof(47, 167).kill_lane(79, 83).pad(81, x=R, width=NARROW)
    p.kill_lane(128, 132, x=-CATCH).pad(130, x=L, width=NARROW).gate(148, x=R, width=NARROW)
    # Each lane's spawn point stands 20 before it, far enough past the gap that the gap's falls
    # keep the one before it.
    p.spawns = [(20, 0.0, 0.0), (36, 0.0, 0.0), (59, 0.0, -CATCH), (108, 0.0, CATCH), (157, 0.0, 0.0)]
    return p.finish(168.5).build()


def templates():
    pats = [stage1(), stage2(), pool_gaps(), pool_climb(), pool_wallrun(), pool_grill(), pool_boost(),
            pool_construction(), pool_edges(), pool_mixed(), pool_long_jumps(), pool_split(), pool_hot_lanes(),
            pool_gates(), pool_bridges(), pool_vaults(), pool_slalom(), pool_shortcut()]
    return {p["name"]: p for p in pats}


def pattern_names():
    return list(templates().keys())
