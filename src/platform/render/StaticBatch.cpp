/*
 * Bakes static boxes into world-space faces and, for each frame, streams only the faces that can
 * be seen. mergeBoxes does the costly part, grouping boxes into grid cells, and prepare caches its
 * results by box set and cut height. prepare then culls by cell, box and face, sorts what is left
 * by pattern and uploads it. draw replays the ranges of the latest prepare, so prepare has to come
 * first.
 */
#include "platform/render/StaticBatch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "platform/render/Gl.h"
#include "platform/render/MeshBuilder.h"

namespace engine {

// Shortens an upright box in place so that nothing lies under cutY; false means nothing is left to
// draw. A box 10 high centred at y = 0 and cut at 1 has top 5 and bottom -5: its up axis is scaled
// by 4 / 10 and its centre moves to 3, so it spans 1 to 5. Past the two early returns the top is
// above the cut and the bottom below it, so the division can't be by zero.
bool trimBoxBelow(Instance& in, float cutY) {
  Vec4& up = in.model[1];
  const float tilt = 1e-4f * std::fabs(up.y);
  if (std::fabs(up.x) > tilt || std::fabs(up.z) > tilt || std::fabs(in.model[0].y) > 1e-4f ||
      std::fabs(in.model[2].y) > 1e-4f)
    return true;  // not upright: drawn whole
  const float half = 0.5f * std::fabs(up.y), top = in.model[3].y + half, bottom = in.model[3].y - half;
  if (bottom >= cutY) return true;
  if (top <= cutY) return false;
  up *= (top - cutY) / (2 * half);
  in.model[3].y = 0.5f * (top + cutY);
  return true;
}

// 0.87 is just over half the diagonal of a unit cube (0.866), scaled by the longest axis, so the
// sphere may be too large for a flat box but not too small. A stretch in m[1].w moves an end from
// 0.5 to 0.5 + w, hence the factor 1 + 2w.
float cullRadius(const Instance& in) {
  const Mat4& m = in.model;
  const float sx = glm::dot(Vec3(m[0]), Vec3(m[0])), sy = glm::dot(Vec3(m[1]), Vec3(m[1])), sz = glm::dot(Vec3(m[2]), Vec3(m[2]));
  return 0.87f * std::sqrt(std::max({sx, sy, sz})) * (1 + 2 * std::fabs(m[1].w));
}

// `boxes` in the result runs parallel to the input, `members` lists input indices cell by cell,
// and face f owns planes[f] and four consecutive vertices. prepare relies on all three.
MergedBoxes mergeBoxes(const std::vector<Instance>& boxes, float cellSize, float cutY) {
  MergedBoxes out;
  const MeshData unit = buildPrimitive(MeshId::Box);  // six faces of four vertices each
  constexpr int kUnitFaces = 6;
  // Cells in column-major order: along a course that runs in z, the cells a camera sees in a
  // column are met one after another.
  std::map<std::pair<int, int>, std::vector<uint32_t>> grid;
  out.boxes.resize(boxes.size());
  for (uint32_t i = 0; i < boxes.size(); ++i) {
    const Vec3 c(boxes[i].model[3]);
    // floor rather than a cast, which would put -0.5 and 0.5 into the same cell 0. A box belongs
    // to the cell of its centre even if it reaches beyond it; the cell's sphere accounts for that.
    grid[{int(std::floor(c.x / cellSize)), int(std::floor(c.z / cellSize))}].push_back(i);
  }
  for (const auto& [at, members] : grid) {
    MergedBoxes::Cell cell;
    cell.firstMember = uint32_t(out.members.size());
    cell.members = uint32_t(members.size());
    Vec3 lo(1e30f), hi(-1e30f);
    for (uint32_t i : members) {
      out.members.push_back(i);
      MergedBoxes::Box& box = out.boxes[i];
      box.cell = uint32_t(out.cells.size());
      Instance in = boxes[i];
      box.firstFace = uint32_t(out.planes.size());
      // A cutY of -1e29 or lower means no cut. A box cut away entirely adds no faces but keeps its
      // entry, so the indices still match the input.
      if (cutY > -1e29f && !trimBoxBelow(in, cutY)) continue;
      const Mat4& m = in.model;
      box.centre = Vec3(m[3]);
      box.radius = cullRadius(in);
      box.faces = kUnitFaces;
      box.pattern = int(std::floor(in.extra.y + 0.5f));
      if (std::find(out.patterns.begin(), out.patterns.end(), box.pattern) == out.patterns.end())
        out.patterns.push_back(box.pattern);
      lo = glm::min(lo, box.centre - box.radius);
      hi = glm::max(hi, box.centre + box.radius);
      const glm::mat3 m3(m);
      // The lit shader's normal: the model's axes over their squared lengths (normalised later).
      const Vec3 s2(glm::dot(m3[0], m3[0]), glm::dot(m3[1], m3[1]), glm::dot(m3[2], m3[2]));
      const bool mirrored = glm::determinant(m3) < 0;  // turns the winding: the corners go the other way
      for (int f = 0; f < kUnitFaces; ++f) {
        Vec3 centre(0);
        Vec3 n(0);
        for (int k = 0; k < 4; ++k) {
          // Mirrored, the corners go 0, 3, 2, 1.
          const int corner = mirrored && k ? 4 - k : k;
          const float* u = &unit.vertices[size_t(f * 4 + corner) * 6];
          const Vec3 p(m * Vec4(u[0], u[1], u[2], 1));
          n = m3 * (Vec3(u[3], u[4], u[5]) / glm::max(s2, Vec3(1e-8f)));
          centre += 0.25f * p;
          out.vertices.insert(out.vertices.end(), {p.x, p.y, p.z, n.x, n.y, n.z, in.color.x, in.color.y, in.color.z,
                                                   in.color.w, in.extra.x, in.extra.y, in.extra.z, in.extra.w});
        }
        // A point is in front of the face when dot(n, point) + w is above 0. n isn't of unit
        // length, which is enough because only the sign is used.
        out.planes.push_back(Vec4(n, -glm::dot(n, centre)));
      }
      cell.any = true;
    }
    if (cell.any) {
      // The sphere sits in the middle of the bounds and reaches the farthest box sphere: boxes of
      // radius 1 at x = 0 and 10 give centre 5 and radius 6.
      cell.centre = 0.5f * (lo + hi);
      for (uint32_t i : members)
        if (out.boxes[i].faces)
          cell.radius = std::max(cell.radius, glm::length(out.boxes[i].centre - cell.centre) + out.boxes[i].radius);
    }
    // Pushed even when it has no geometry, since its boxes already hold this index.
    out.cells.push_back(cell);
  }
  return out;
}

StaticBatch::~StaticBatch() {
  // makeBuffers creates all the objects together, so one name tells whether there is anything to
  // delete.
  if (!ibo_) return;
  glDeleteVertexArrays(kRing, vao_);
  glDeleteBuffers(kRing, vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &instance_);
}

void StaticBatch::makeBuffers() {
  glGenVertexArrays(kRing, vao_);
  glGenBuffers(kRing, vbo_);
  glGenBuffers(1, &ibo_);
  glGenBuffers(1, &instance_);
  // The model: one identity instance (the positions are already in world space).
  const Mat4 identity(1);
  glBindBuffer(GL_ARRAY_BUFFER, instance_);
  glBufferData(GL_ARRAY_BUFFER, sizeof identity, &identity, GL_STATIC_DRAW);
  const int stride = MergedBoxes::kFloats * 4;
  for (int r = 0; r < kRing; ++r) {
    glBindVertexArray(vao_[r]);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_[r]);
    auto attrib = [&](int loc, int n, size_t offset) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    };
    attrib(0, 3, 0);   // position
    attrib(1, 3, 12);  // normal
    attrib(6, 4, 24);  // colour: the lit shader's per-instance input, here per vertex
    attrib(7, 4, 40);  // extras
    glBindBuffer(GL_ARRAY_BUFFER, instance_);
    for (int i = 0; i < 4; ++i) {
      glEnableVertexAttribArray(2 + i);
      glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, sizeof identity, reinterpret_cast<void*>(size_t(i) * 16));
      // The matrix advances per instance, and a plain draw has just one, so every vertex reads the
      // identity.
      glVertexAttribDivisor(2 + i, 1);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  }
  glBindVertexArray(0);
}

// Clears the last frame's ranges before anything else, so after an early return draw does nothing.
// set.key has to change whenever the boxes do, since their contents aren't compared.
void StaticBatch::prepare(const StaticBoxes& set, float cutY, const std::function<Sight(const Vec3&, float)>& sight,
                          const std::vector<Vec3>& eyes, bool allFaces) {
  frame_.clear();
  ranges_.clear();
  preparedBoxes_ = 0;
  current_ = -1;
  if (!set.boxes || set.boxes->empty() || set.shown.empty()) return;
  for (int i = 0; i < 2 && current_ < 0; ++i)
    if (slots_[i].built && slots_[i].key == set.key && slots_[i].cutY == cutY) current_ = i;
  if (current_ < 0) {
    // Overwrites the slot built longer ago, so two sets or two cut heights can alternate without
    // merging again.
    current_ = lastBuilt_ = 1 - lastBuilt_;
    slots_[current_] = {set.key, cutY, true, mergeBoxes(*set.boxes, kCellSize, cutY)};
  }
  const MergedBoxes& m = slots_[current_].merged;
  shown_.assign(m.boxes.size(), 0);
  shownPerCell_.assign(m.cells.size(), 0);
  for (uint32_t i : set.shown)
    if (i < m.boxes.size() && !shown_[i]) {
      shown_[i] = 1;
      ++shownPerCell_[m.boxes[i].cell];
    }
  // A cell wholly in a camera's view: each shown box of it goes; one partly in view box by box,
  // each by its own sphere as the instanced path culls it.
  chosen_.clear();
  for (size_t c = 0; c < m.cells.size(); ++c) {
    const MergedBoxes::Cell& cell = m.cells[c];
    if (!shownPerCell_[c] || !cell.any) continue;
    const Sight seen = sight(cell.centre, cell.radius);
    if (seen == Sight::None) continue;
    for (uint32_t k = cell.firstMember; k < cell.firstMember + cell.members; ++k) {
      const MergedBoxes::Box& b = m.boxes[m.members[k]];
      if (shown_[m.members[k]] && b.faces && (seen == Sight::Whole || sight(b.centre, b.radius) != Sight::None))
        chosen_.push_back(m.members[k]);
    }
  }
  preparedBoxes_ = chosen_.size();
  // Of each box the faces some eye looks at (the others a closed box hides behind its front),
  // pattern by pattern: each pattern is its own lit program.
  for (int pattern : m.patterns) {
    const uint32_t first = uint32_t(frame_.size() / MergedBoxes::kFaceFloats);
    for (uint32_t i : chosen_) {
      const MergedBoxes::Box& b = m.boxes[i];
      if (b.pattern != pattern) continue;
      for (uint32_t f = b.firstFace; f < b.firstFace + b.faces; ++f) {
        bool front = allFaces;
        // One eye in front is enough, so a single upload serves several cameras.
        for (size_t e = 0; e < eyes.size() && !front; ++e) front = glm::dot(Vec3(m.planes[f]), eyes[e]) + m.planes[f].w > 0;
        if (!front) continue;
        const float* v = &m.vertices[size_t(f) * MergedBoxes::kFaceFloats];
        frame_.insert(frame_.end(), v, v + MergedBoxes::kFaceFloats);
      }
    }
    const uint32_t quads = uint32_t(frame_.size() / MergedBoxes::kFaceFloats) - first;
    if (quads) ranges_.push_back({pattern, first, quads});
  }
  if (frame_.empty()) return;
  if (!ibo_) makeBuffers();
  // Moves on to the next buffer, so the upload needn't wait for draws still reading the last one.
  ringAt_ = (ringAt_ + 1) % kRing;
  const size_t quads = frame_.size() / MergedBoxes::kFaceFloats;
  glBindVertexArray(vao_[ringAt_]);  // the element buffer binding belongs to the vertex array
  // The index pattern is the same for any quads, so it is rebuilt only to grow: 100 quads reserve
  // 100 + 50 + 64 = 214. Quad 1 becomes 4, 5, 6 and 4, 6, 7.
  if (quads > iboQuads_) {
    iboQuads_ = quads + quads / 2 + 64;
    std::vector<uint32_t> idx;
    idx.reserve(iboQuads_ * 6);
    for (uint32_t q = 0; q < iboQuads_; ++q) idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, vbo_[ringAt_]);
  const size_t bytes = frame_.size() * 4;
  if (bytes > vboCap_[ringAt_]) {
    vboCap_[ringAt_] = bytes + bytes / 2 + 4096;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCap_[ringAt_]), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), frame_.data());
  glBindVertexArray(0);
}

// Changes no state of the batch, so it can run once per camera after one prepare. `use` has to
// make the pattern's program current.
long StaticBatch::draw(int& drawCalls, const std::function<void(int pattern)>& use) const {
  if (ranges_.empty() || current_ < 0) return 0;
  long triangles = 0;
  for (const Range& r : ranges_) {
    use(r.pattern);
    glBindVertexArray(vao_[ringAt_]);
    // The offset is in bytes: six 4-byte indices make 24 a quad, so quad 10 starts at 240.
    glDrawElements(GL_TRIANGLES, GLsizei(r.quads * 6), GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(r.firstQuad) * 24));
    ++drawCalls;
    triangles += long(r.quads) * 2;
  }
  return triangles;
}
}  // namespace engine
