#include "platform/render/UiRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/gfx/Presentation.h"
#include "platform/physics/Physics.h"
#include "platform/render/LabelStack.h"
#include "platform/render/Sprites.h"
#include "platform/ui/Widgets.h"

namespace engine {
namespace {
ImU32 toU32(const Vec4& c, float alpha) {
  auto b = [](float v) { return int(clampf(v, 0, 1) * 255.f + 0.5f); };
  return IM_COL32(b(c.x), b(c.y), b(c.z), b(c.w * alpha));
}
uint64_t keyOf(const Component& c) { return (uint64_t(c.handleId().serial) << 32) | c.handleId().index; }
uint64_t keyOf(const SceneObject& o) { return (uint64_t(o.handleId().serial) << 32) | o.handleId().index; }
bool inside(const Vec4& r, float x, float y) { return x >= r.x && x <= r.z && y >= r.y && y <= r.w; }
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }
}  // namespace

Vec4 UiRenderer::toScreen(const Frame& f, const Vec2& mn, const Vec2& sz) const {
  const float x0 = f.off.x + f.k * mn.x, x1 = f.off.x + f.k * (mn.x + sz.x);
  const float yb = f.off.y + f.k * mn.y, yt = f.off.y + f.k * (mn.y + sz.y);
  return {x0, float(winH_) - yt, x1, float(winH_) - yb};
}

float UiRenderer::animScale(SceneObject& o) {
  auto* a = o.get<Animator>();
  if (!a || !a->enabled()) return 1;
  AnimSeen& s = anims_[keyOf(*a)];
  // A UI element pops when its animator changes state or raises or drops a flag.
  std::string st = a->state();
  for (const auto& [name, p] : a->params())
    if (p.kind == Animator::Param::Bool && p.b) st += "|" + name;
  if (s.state.empty()) {
    s.state = st;
    s.since = -10;  // no pop for what was already so when first seen
  } else if (st != s.state) {
    s.state = st;
    s.since = time_;
  }
  const float t = time_ - s.since;
  if (t < 0 || t > 0.45f) return 1;
  return 1 + 0.3f * std::sin(3.14159f * t / 0.45f);
}

void UiRenderer::drawLabels(const DrawList& list, ImDrawList& dl, int w, int h) {
  // World-space labels (places and names above the characters), under the screen UI. The labels
  // of one parent form one block of lines, so a character never shows two. A block is hidden when
  // its point or the body under it is behind the camera or off the screen, when it is too close (a
  // character passing the camera), or so low on the screen that what it hangs over is out of
  // view. Overlapping blocks are stacked (LabelStack); one with no room left fades. The character the
  // camera follows keeps its spot: no block is stacked over it. A blank text is never drawn.
  const CameraView* main = nullptr;
  for (const CameraView& c : list.cameras)
    if (c.full()) main = &c;
  if (!main || !fonts_.font()) return;
  // A label shrinks with distance down to a readable size (kMinPx at the reference resolution),
  // never below; past kFadeFrom it fades out and by kFar it is gone: any farther, a label of that
  // size would dwarf the body it names.
  constexpr float kNear = 4, kFadeIn = 3, kFadeFrom = 30, kFar = 45, kMinPx = 14, kLowest = -0.55f, kOverlapAlpha = 0.22f;
  const Mat4 vp = main->viewProj(float(w) / float(h));
  auto onScreen = [&](const Vec3& p, Vec2& ndc) {
    const Vec4 clip = vp * Vec4(p, 1);
    if (clip.w < 0.3f) return false;
    ndc = Vec2(clip) / clip.w;
    return std::fabs(ndc.x) <= 1 && ndc.y <= 1 && ndc.y >= kLowest;
  };
  struct Line {
    const Text* text;
    float px;
    ImVec2 size;
  };
  struct Block {
    const SceneObject* parent;
    float dist, fade, cx, top;  // top: screen y of the block's first line
    std::vector<Line> lines;
  };
  std::vector<Block> blocks;
  for (const WorldLabel& l : list.labels) {
    if (!l.text || blank(l.text->shown()) || !l.text->enabled()) continue;
    const float dist = glm::length(l.position - main->position);
    Vec2 ndc;
    if (dist > kFar || dist < kNear || !onScreen(l.position, ndc)) continue;
    const SceneObject* parent = l.text->object().parent();
    // The body the label hangs over (its nearest ancestor with a rigid body) must be in view too.
    const SceneObject* body = parent;
    while (body && !body->get<Rigidbody>()) body = body->parent();
    Vec2 base;
    if (body && !onScreen(body->position(), base)) continue;
    const float px = std::max(kMinPx * scale_, l.text->fontSize * scale_ * clampf(14.f / dist, 0.4f, 1.1f));
    const ImVec2 ts = fonts_.font()->CalcTextSizeA(px, FLT_MAX, 0, l.text->shown().c_str());
    const float fade = l.alpha * clampf((kFar - dist) / (kFar - kFadeFrom), 0, 1) * clampf((dist - kNear) / kFadeIn, 0, 1);
    const float x = (ndc.x * 0.5f + 0.5f) * w, y = (0.5f - ndc.y * 0.5f) * h;
    Block* b = nullptr;
    for (Block& e : blocks)
      if (parent && e.parent == parent) b = &e;
    if (!b) {
      blocks.push_back({parent, dist, fade, x, y - ts.y * 0.5f, {}});
      b = &blocks.back();
    }
    b->top = std::min(b->top, y - ts.y * 0.5f);
    b->dist = std::min(b->dist, dist);
    b->lines.push_back({l.text, px, ts});
  }
  std::vector<LabelBlock> boxes;
  boxes.reserve(blocks.size());
  for (const Block& b : blocks) {
    float hgt = 0, wid = 0;
    for (const Line& ln : b.lines) hgt += ln.size.y, wid = std::max(wid, ln.size.x + ln.px * 0.6f);
    boxes.push_back({b.cx - wid * 0.5f, b.top, b.cx + wid * 0.5f, b.top + hgt, b.dist});
  }
  // The followed character's box on the screen: the bounds of its corners, when all are in front.
  std::vector<LabelBlock> keep;
  for (const Aabb& a : list.keepClear) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool front = true;
    for (int k = 0; k < 8 && front; ++k) {
      const Vec3 p((k & 1) ? a.hi.x : a.lo.x, (k & 2) ? a.hi.y : a.lo.y, (k & 4) ? a.hi.z : a.lo.z);
      const Vec4 clip = vp * Vec4(p, 1);
      front = clip.w > 0.3f;
      const float sx = (clip.x / clip.w * 0.5f + 0.5f) * w, sy = (0.5f - clip.y / clip.w * 0.5f) * h;
      x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy), y1 = std::max(y1, sy);
    }
    if (front) keep.push_back({x0, y0, x1, y1, 0});
  }
  const std::vector<LabelPlace> places = stackLabels(boxes, 2 * scale_, 150 * scale_, 0, keep);
  // Faded blocks first, then the stacked ones farthest first, so nearer blocks draw on top.
  std::vector<size_t> order(blocks.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (places[a].stacked != places[b].stacked) return !places[a].stacked;
    return blocks[a].dist > blocks[b].dist;
  });
  for (size_t i : order) {
    const Block& b = blocks[i];
    const float fade = places[i].stacked ? b.fade : b.fade * kOverlapAlpha;
    float y = boxes[i].y0 + places[i].dy;
    shown_.push_back({boxes[i].x0, y, boxes[i].x1, boxes[i].y1 + places[i].dy, fade, places[i].stacked, {}});
    if (places[i].dy < -6 * scale_) {  // a stacked block keeps a thin line down to its body
      const float bottom = boxes[i].y1 + places[i].dy;
      dl.AddLine(ImVec2(b.cx, bottom), ImVec2(b.cx, boxes[i].y1), IM_COL32(255, 255, 255, int(120 * fade)),
                 std::max(1.f, 1.5f * scale_));
    }
    for (const Line& ln : b.lines) {
      const ImVec2 p(b.cx - ln.size.x * 0.5f, y);
      // The pill from the atlas's corner masks: a third of the triangles of ImGui's rounded fill.
      fonts_.corners().fill(dl, p.x - ln.px * 0.3f, p.y - ln.px * 0.05f, p.x + ln.size.x + ln.px * 0.3f,
                            p.y + ln.size.y + ln.px * 0.05f, IM_COL32(10, 16, 30, int(110 * fade)), ln.px * 0.5f);
      const std::string& said = ln.text->shown();
      dl.AddText(fonts_.font(), ln.px, p, toU32(ln.text->color, fade), said.c_str());
      fonts_.noteShown(said);
      shown_.back().lines.push_back(said);
      y += ln.size.y;
    }
  }
}

void UiRenderer::draw(World& world, const DrawList& list, ImDrawList& labels, ImDrawList& dl, int w, int h,
                      float unscaledTime, const std::vector<const CameraView*>& overlayCams, const CameraHook& hook) {
  time_ = unscaledTime;
  winH_ = h;
  hits_.clear();
  // Rectangles are kept from frame to frame (no allocation per object each frame), stamped with
  // the frame that placed them; those of objects no longer drawn go once they outnumber the rest.
  ++frame_;
  if (rects_.size() > 2 * placed_ + 64)
    for (auto it = rects_.begin(); it != rects_.end();) it = it->second.frame + 1 < frame_ ? rects_.erase(it) : std::next(it);
  placed_ = 0;
  shown_.clear();
  portrait_ = isPortrait(w, h);
  scale_ = referenceScale(w, h);

  // The world's labels follow a running world: with its clock stopped (a finished round, whose
  // outcome the screen UI shows) they would only repeat stale figures.
  if (world.clock().timeScale() > 0) drawLabels(list, labels, w, h);

  // Top-level canvases by order, with the overlay cameras slotted in by depth: the enabled
  // canvases met walking down from the roots, not inside one another. The scene walk that
  // filled `list` met every object with a canvas; only below a disabled one is there more to find.
  std::vector<std::pair<int, SceneObject*>> canvases;
  auto walk = [&](SceneObject* from, bool below) {
    std::vector<SceneObject*> stack;
    auto push = [&](SceneObject* o) {
      for (auto it = o->children().rbegin(); it != o->children().rend(); ++it) stack.push_back(*it);
    };
    if (below) push(from);
    else stack.push_back(from);
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (!o->activeSelf() || o->isRemoving()) continue;
      if (auto* c = o->get<Canvas>(); c && c->enabled()) {
        canvases.push_back({c->order, o});
        continue;
      }
      push(o);
    }
  };
  if (list.canvasesWalked) {
    for (SceneObject* o : list.canvases)
      if (auto* c = o->get<Canvas>(); c && c->enabled()) canvases.push_back({c->order, o});
      else walk(o, true);
  } else {
    for (SceneObject* r : world.roots()) walk(r, false);
  }
  std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
  size_t cam = 0;
  for (auto& [order, o] : canvases) {
    while (cam < overlayCams.size() && overlayCams[cam]->depth < order) hook(*overlayCams[cam++]);
    const Vec2 ref = o->get<Canvas>()->reference(portrait_);
    Frame f;
    f.k = std::min(w / ref.x, h / ref.y);
    f.min = Vec2(0);
    f.size = Vec2(w / f.k, h / f.k);
    visit(*o, f, dl);
  }
  while (cam < overlayCams.size()) hook(*overlayCams[cam++]);
}

void UiRenderer::visit(SceneObject& o, const Frame& parent, ImDrawList& dl) {
  if (!o.activeSelf() || o.isRemoving()) return;
  Frame f = parent;
  if (auto* g = o.get<CanvasGroup>()) f.alpha *= clampf(g->alpha, 0, 1);
  if (auto* rect = o.get<UIRect>()) {
    const UIRect::Placement r = rect->placement(portrait_);
    const Vec2 anchorPt = parent.min + Vec2(r.anchor) * parent.size;
    const Vec2 pivotPt = anchorPt + Vec2(r.pos);
    const float s = o.localScale().x * animScale(o);
    if (std::fabs(s - 1) > 1e-4f) {  // scale about the pivot, for this object and its children
      f.off = parent.off + parent.k * pivotPt * (1 - s);
      f.k = parent.k * s;
    }
    f.size = Vec2(r.size);
    f.min = pivotPt - Vec2(r.pivot) * f.size;
  } else if (o.get<Animator>()) {
    const float s = animScale(o);
    if (s != 1) {
      const Vec2 c = parent.min + parent.size * 0.5f;
      f.off = parent.off + parent.k * c * (1 - s);
      f.k = parent.k * s;
    }
  }
  const Vec4 rect = toScreen(f, f.min, f.size);
  rects_[keyOf(o)] = {rect, frame_};
  ++placed_;
  auto* img = o.get<Image>();
  auto* btn = o.get<Button>();
  if (img && img->enabled() && f.alpha > 0.001f) {
    Vec4 col = img->color;
    if (btn) {
      const bool over = inside(rect, px_, py_);
      if (!btn->interactable)
        col *= Vec4(0.78f, 0.78f, 0.78f, 0.5f);
      else if (over && pdown_)
        col *= Vec4(0.78f, 0.78f, 0.78f, 1);
      else if (over)
        col *= Vec4(1.08f, 1.08f, 1.08f, 1);
    }
    Vec4 r = rect;
    if (img->filled) r.z = r.x + (r.z - r.x) * img->shownFill();
    const ImU32 c32 = toU32(col, f.alpha);
    if (r.z - r.x > 0.5f) {
      // The game's sprite swaps (gfx/Presentation.h) pick the sprite by the animator's flags.
      const std::string& shown = presentation().spriteShown(img->sprite, o.get<Animator>());
      const bool sprite = !img->sprite.empty() && drawSprite(dl, shown, r.x, r.y, r.z, r.w, c32);
      if (!sprite) {
        const float corner = std::min(img->corner * f.k, std::min(r.z - r.x, r.w - r.y) * 0.5f);
        if (btn && btn->interactable)  // a soft drop shadow lifts buttons off the panel
          dl.AddRectFilled(ImVec2(r.x, r.y + 3 * f.k), ImVec2(r.z, r.w + 3 * f.k), IM_COL32(0, 0, 0, int(60 * f.alpha * col.w)), corner);
        dl.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.z, r.w), c32, corner);
        if (btn) {  // a light top edge
          const float hgt = std::min((r.w - r.y) * 0.45f, 40 * f.k);
          dl.AddRectFilled(ImVec2(r.x, r.y), ImVec2(r.z, r.y + hgt), IM_COL32(255, 255, 255, int(28 * f.alpha * col.w)),
                           corner, ImDrawFlags_RoundCornersTop);
        }
      }
    }
    if (f.alpha * col.w > 0.01f) hits_.push_back({rect, o.ref()});
  } else if (btn && f.alpha > 0.001f) {
    hits_.push_back({rect, o.ref()});
  }
  if (auto* t = o.get<Text>(); t && t->enabled() && f.alpha > 0.001f) drawText(o, f, rect, dl);
  for (size_t i = 0; i < o.childCount(); ++i) visit(*o.child(i), f, dl);
}

void UiRenderer::drawText(SceneObject& o, const Frame& f, const Vec4& r, ImDrawList& dl) {
  const Text* t = o.get<Text>();
  const std::string& said = t->shown();
  if (said.empty() || !fonts_.font()) return;
  fonts_.noteShown(said);
  ImFont* font = fonts_.font();
  const float px = t->fontSize * f.k;
  if (px < 1) return;
  const float boxW = r.z - r.x;
  ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, 0, said.c_str());
  float wrap = 0;
  if (ts.x > boxW && boxW > px * 2) {
    wrap = boxW;
    ts = font->CalcTextSizeA(px, FLT_MAX, wrap, said.c_str());
  }
  float x = r.x;
  if (t->align == "center") x = (r.x + r.z - ts.x) * 0.5f;
  else if (t->align == "right") x = r.z - ts.x;
  const float y = (r.y + r.w - ts.y) * 0.5f;
  const float a = f.alpha;
  dl.AddText(font, px, ImVec2(x, y + px * 0.06f), IM_COL32(0, 0, 0, int(90 * a * t->color.w)), said.c_str(), nullptr, wrap);
  dl.AddText(font, px, ImVec2(x, y), toU32(t->color, a), said.c_str(), nullptr, wrap);
}

Button* UiRenderer::buttonAt(float x, float y) const {
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    if (!inside(it->rect, x, y)) continue;
    for (SceneObject* o = it->obj.get(); o; o = o->parent()) {
      if (auto* b = o->get<Button>(); b && b->isLive()) return b;
      if (o->get<Canvas>()) break;
    }
    return nullptr;  // the topmost picture under the point is no button: it takes the click
  }
  return nullptr;
}

std::vector<std::array<float, 4>> UiRenderer::buttonRects() const {
  std::vector<std::array<float, 4>> out;
  for (const Hit& h : hits_)
    if (SceneObject* o = h.obj.get())
      if (auto* b = o->get<Button>(); b && b->isLive() && !covered(*b))
        out.push_back({h.rect.x, h.rect.y, h.rect.z, h.rect.w});
  return out;
}

bool UiRenderer::covered(const Button& b) const {
  Vec4 r;
  return rectOf(b.object(), r) && buttonAt((r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f) != &b;
}

bool UiRenderer::clickAt(float x, float y) {
  Button* b = buttonAt(x, y);
  return b && b->click();
}

bool UiRenderer::rectOf(const SceneObject& o, Vec4& out) const {
  auto it = rects_.find(keyOf(o));
  if (it == rects_.end() || it->second.frame != frame_) return false;
  out = it->second.rect;
  return true;
}
}  // namespace engine
