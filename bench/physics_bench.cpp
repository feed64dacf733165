// Physics cost: one ray cast on a course of 300 boxes, and physics steps with N runners each
// casting the runners' six rays, through our layer (World + PhysicsWorld + components) and
// written on raw Bullet, tuned the way a careful user would (no per-step bounds of statics, the
// broadphase tree rebuilt after the statics, runners never paired with runners, a ray callback
// that skips the caster's own body). The step cases run both sides in lockstep: the same number
// of steps from the same start, in alternating blocks, so a loaded machine slows both alike;
// each reports min/median/max of the block times. BM_LockstepCamera moves one more object every
// frame on our side, as the game moves its camera (poses were set: the physics looks at which).
// BM_LoadLongCourse times building a long course, first step included.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace {
using namespace engine;
constexpr float kDt = 0.02f;

// --- the course ---------------------------------------------------------------------------

struct BoxSpec {
  Vec3 pos, size;
};
struct Course {
  std::vector<BoxSpec> boxes;  // 100 roofs, each with a wall on either side
  std::vector<Vec3> starts;    // runner capsule centres, on roofs
};

uint32_t lcg(uint32_t& s) { return s = s * 1664525u + 1013904223u; }
float unit(uint32_t& s) { return float(lcg(s) >> 8) / float(1u << 24); }

Course makeCourse(int runners, int roofs = 100) {
  Course c;
  uint32_t s = 12345;
  std::vector<float> tops;
  for (int i = 0; i < roofs; ++i) {
    const float h = 4 + 6 * unit(s), len = 12 + 6 * unit(s), z = float(i) * 22;
    c.boxes.push_back({Vec3(0, h / 2, z), Vec3(12, h, len)});
    c.boxes.push_back({Vec3(-7.5f, h, z), Vec3(1, 2 * h, len)});
    c.boxes.push_back({Vec3(7.5f, h, z), Vec3(1, 2 * h, len)});
    tops.push_back(h);
  }
  for (int k = 0; k < runners; ++k) {
    const int seg = (k * 37) % roofs;
    const float x = float(k % 5 - 2) * 2.2f, z = float(seg) * 22 + float((k / 5) % 5 - 2) * 2.f;
    c.starts.push_back(Vec3(x, tops[size_t(seg)] + 1.02f, z));
  }
  return c;
}

// The runners' six rays from P: forward, ground, look-ahead, climb top, right, left.
struct RaySpec {
  Vec3 offset, dir;
  float len;
};
const RaySpec kSix[6] = {
    {Vec3(0), Vec3(0, 0, 1), 200},         {Vec3(0), Vec3(0, -1, 0), 200},
    {Vec3(0, 0, 1), Vec3(0, -1, 0), 200},  {Vec3(0, -0.1f, 0), Vec3(0, 0, 1), 200},
    {Vec3(0), Vec3(1, 0, 0), 400},         {Vec3(0), Vec3(-1, 0, 0), 400},
};

// --- our layer ----------------------------------------------------------------------------

class BenchRunner : public Component {
 public:
  Rigidbody* rb = nullptr;
  int sign = 1;
  float sink = 0;
  static void reflect(TypeBuilder<BenchRunner>&) {}
  void fixedUpdate() override {
    Physics::ignoreLayerCollision(8, 8);
    const Vec3 p = object().position();
    for (const RaySpec& r : kSix) {
      RaycastHit h;
      if (Physics::raycast(p + r.offset, r.dir, r.len, h)) sink += h.distance;
    }
    sign = -sign;  // a push that averages out keeps the runners on their roofs
    rb->addForce(Vec3(0, 0, 5.f * float(sign)));
  }
};

struct OurWorld {
  World world;
  std::vector<SceneObject*> runners;
  explicit OurWorld(const Course& c) {
    Log::setEcho(false);
    // Registered as the game registers its types: the frame loops then pass by the colliders,
    // which have no steps of their own.
    registerPhysicsTypes();
    registerType<BenchRunner>("BenchRunner");
    world.addSystem(std::make_unique<PhysicsWorld>());
    int i = 0;
    for (const BoxSpec& b : c.boxes) {
      SceneObject& o = world.createObject("Building_" + std::to_string(i++));
      o.setPosition(b.pos);
      o.add<BoxCollider>().size = b.size;
    }
    for (const Vec3& p : c.starts) {
      SceneObject& o = world.createObject("Enemy");
      o.setLayer(8);
      o.setPosition(p);
      o.add<CapsuleCollider>();
      auto& rb = o.add<Rigidbody>();
      o.add<BenchRunner>().rb = &rb;
      runners.push_back(&o);
    }
  }
  // The game moves some object every frame (its camera, at least), which tells the physics that
  // poses were set: `camera` stands in for it.
  SceneObject* camera = nullptr;
  void step() {
    if (camera) camera->setPosition(camera->position() + Vec3(0, 0, 0.1f));
    world.frame(kDt);
  }
};

// --- raw Bullet, tuned ----------------------------------------------------------------------

constexpr int kRunnerGroup = 64;  // a filter group of its own: runners never pair with runners

// The stock closest-hit callback, skipping the caster's own body.
struct SkipSelfRay : btCollisionWorld::ClosestRayResultCallback {
  const btCollisionObject* self;
  SkipSelfRay(const btVector3& from, const btVector3& to, const btCollisionObject* s)
      : ClosestRayResultCallback(from, to), self(s) {}
  bool needsCollision(btBroadphaseProxy* p) const override {
    return p->m_clientObject != self && ClosestRayResultCallback::needsCollision(p);
  }
};

struct RawWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btRigidBody*> runners;
  float sink = 0;
  int sign = 1;

  explicit RawWorld(const Course& c) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    // Statics in a shuffled order (a course in order makes the tree a chain), then the tree rebuilt.
    std::vector<size_t> order(c.boxes.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    uint32_t s = 7;
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[lcg(s) % i]);
    for (size_t i : order) {
      const BoxSpec& b = c.boxes[i];
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
      btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shapes.back().get());
      ci.m_startWorldTransform.setOrigin(btVector3(b.pos.x, b.pos.y, b.pos.z));
      bodies.push_back(std::make_unique<btRigidBody>(ci));
      world.addRigidBody(bodies.back().get());
    }
    broadphase.optimize();
    shapes.push_back(std::make_unique<btCapsuleShape>(0.5f, 1.f));
    btCollisionShape* capsule = shapes.back().get();
    for (const Vec3& p : c.starts) {
      btVector3 inertia;
      capsule->calculateLocalInertia(1, inertia);
      btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, capsule, inertia);
      ci.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
      bodies.push_back(std::make_unique<btRigidBody>(ci));
      btRigidBody* b = bodies.back().get();
      b->setAngularFactor(0);
      b->setActivationState(DISABLE_DEACTIVATION);
      world.addRigidBody(b, kRunnerGroup, btBroadphaseProxy::AllFilter & ~kRunnerGroup);
      runners.push_back(b);
    }
  }
  bool ray(const btVector3& from, const btVector3& to, float& d, const btCollisionObject* self = nullptr) {
    SkipSelfRay cb(from, to, self);
    world.rayTest(from, to, cb);
    if (cb.hasHit()) d = cb.m_hitPointWorld.distance(from);
    return cb.hasHit();
  }
  void step() {
    sign = -sign;
    for (btRigidBody* b : runners) {
      const btVector3 p = b->getWorldTransform().getOrigin();
      for (const RaySpec& r : kSix) {
        const btVector3 from = p + btVector3(r.offset.x, r.offset.y, r.offset.z);
        float d;
        if (ray(from, from + btVector3(r.dir.x, r.dir.y, r.dir.z) * r.len, d, b)) sink += d;
      }
      b->applyCentralForce(btVector3(0, 0, 5.f * float(sign)));
    }
    world.stepSimulation(kDt, 0);  // one step of kDt, as our layer runs it
  }
};

// --- results ------------------------------------------------------------------------------

std::map<std::string, double>& results() {
  static std::map<std::string, double> r;
  return r;
}

template <class Fn>
void timed(benchmark::State& state, const std::string& key, double perIterationUnits, Fn&& fn) {
  int64_t n = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    fn();
    ++n;
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
  if (n > 0) results()[key] = ns / double(n) / perIterationUnits;  // the last (longest) run wins
}

// 1024 rays of the six kinds from random points above the course.
std::vector<RaySpec> randomRays() {
  std::vector<RaySpec> rays;
  uint32_t s = 99;
  for (int i = 0; i < 1024; ++i) {
    const RaySpec& k = kSix[lcg(s) % 6];
    rays.push_back({Vec3(-5 + 10 * unit(s), 8 + 6 * unit(s), 2200 * unit(s)), k.dir, k.len});
  }
  return rays;
}

void BM_RayOurs(benchmark::State& state) {
  OurWorld w(makeCourse(0));
  for (int i = 0; i < 50; ++i) w.step();  // both trees settle before timing
  const auto rays = randomRays();
  size_t i = 0;
  float sink = 0;
  timed(state, "ray ours", 1, [&] {
    const RaySpec& r = rays[i++ & 1023];
    RaycastHit h;
    if (Physics::raycast(r.offset, r.dir, r.len, h)) sink += h.distance;
  });
  benchmark::DoNotOptimize(sink);
}

void BM_RayRaw(benchmark::State& state) {
  RawWorld w(makeCourse(0));
  for (int i = 0; i < 50; ++i) w.world.stepSimulation(kDt, 0);
  const auto rays = randomRays();
  size_t i = 0;
  float sink = 0;
  timed(state, "ray raw", 1, [&] {
    const RaySpec& r = rays[i++ & 1023];
    const btVector3 from(r.offset.x, r.offset.y, r.offset.z);
    float d;
    if (w.ray(from, from + btVector3(r.dir.x, r.dir.y, r.dir.z) * r.len, d)) sink += d;
  });
  benchmark::DoNotOptimize(sink);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Both sides from the same start over the same steps, in alternating blocks of `block` steps.
// Counters: microseconds per step (min/median/max over the blocks) and the ratio of the medians.
void lockstep(benchmark::State& state, int runners, int roofs, int blocks, int block, bool camera = false) {
  const Course c = makeCourse(runners, roofs);
  OurWorld ours(c);
  if (camera) ours.camera = &ours.world.createObject("Camera");
  RawWorld raw(c);
  for (int i = 0; i < 25; ++i) {  // settle onto the roofs
    ours.step();
    raw.step();
  }
  std::vector<double> o, r;
  auto time = [&](auto& w) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < block; ++i) w.step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / block;
  };
  for (auto _ : state)
    for (int b = 0; b < blocks; ++b) {
      if (b % 2) {
        r.push_back(time(raw));
        o.push_back(time(ours));
      } else {
        o.push_back(time(ours));
        r.push_back(time(raw));
      }
    }
  std::vector<double> ratio;
  for (size_t i = 0; i < o.size(); ++i) ratio.push_back(o[i] / r[i]);
  const std::string key =
      std::to_string(runners) + " runners, " + std::to_string(c.boxes.size()) + " boxes" + (camera ? ", camera" : "");
  results()[key + " ours"] = median(o);
  results()[key + " raw"] = median(r);
  state.counters["ours_us_min"] = *std::min_element(o.begin(), o.end());
  state.counters["ours_us_med"] = median(o);
  state.counters["ours_us_max"] = *std::max_element(o.begin(), o.end());
  state.counters["raw_us_min"] = *std::min_element(r.begin(), r.end());
  state.counters["raw_us_med"] = median(r);
  state.counters["raw_us_max"] = *std::max_element(r.begin(), r.end());
  state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
  state.counters["ratio_med"] = median(ratio);
  state.counters["ratio_max"] = *std::max_element(ratio.begin(), ratio.end());
  benchmark::DoNotOptimize(raw.sink);
}

// Ten blocks of 1,000 steps in all (400 on the long course, whose raw side is slow), fewer with crowds.
void lockstepCase(benchmark::State& state, bool camera) {
  const int n = int(state.range(0)), roofs = int(state.range(1));
  const int steps = roofs > 1000 ? 400 : 1000;
  lockstep(state, n, roofs, 10, std::max(1, steps / 10 / std::max(1, n / 20)), camera);
}
void BM_Lockstep(benchmark::State& state) { lockstepCase(state, false); }
// The same with an object moved every frame on our side, as the game's camera is.
void BM_LockstepCamera(benchmark::State& state) { lockstepCase(state, true); }

// A long course built (objects, colliders) and its first step run: milliseconds.
void BM_LoadLongCourse(benchmark::State& state) {
  const Course c = makeCourse(20, int(state.range(0)));
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      OurWorld w(c);
      w.step();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
  }
  state.counters["boxes"] = double(c.boxes.size());
  state.counters["ms_min"] = *std::min_element(ms.begin(), ms.end());
  state.counters["ms_med"] = median(ms);
  state.counters["ms_max"] = *std::max_element(ms.begin(), ms.end());
}

BENCHMARK(BM_RayOurs);
BENCHMARK(BM_RayRaw);
// {runners, roofs}: three boxes per roof (300 boxes; 19,200 on the long course).
BENCHMARK(BM_Lockstep)
    ->Args({1, 100})
    ->Args({20, 100})
    ->Args({100, 100})
    ->Args({500, 100})
    ->Args({1000, 100})
    ->Args({20, 1000})
    ->Args({20, 6400})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockstepCamera)->Args({20, 100})->Args({20, 6400})->Iterations(1)->Unit(benchmark::kMillisecond);
// 20,001 boxes, and shorter courses for the growth curve.
BENCHMARK(BM_LoadLongCourse)->Arg(100)->Arg(1000)->Arg(6667)->Iterations(5)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& r = results();
  if (r.count("ray ours") && r.count("ray raw"))
    std::printf("\n| ray cast, 300 boxes | ours ns | raw ns | ours / raw |\n|---|---|---|---|\n| one ray | %.0f | %.0f | %.2f |\n",
                r["ray ours"], r["ray raw"], r["ray ours"] / r["ray raw"]);
  std::printf("\n| case | ours us/step | raw us/step | ours / raw |\n|---|---|---|---|\n");
  for (auto& [k, v] : r) {
    if (k.size() < 5 || k.compare(k.size() - 5, 5, " ours") != 0) continue;
    const std::string base = k.substr(0, k.size() - 5);
    if (r.count(base + " raw")) std::printf("| %s | %.1f | %.1f | %.3f |\n", base.c_str(), v, r[base + " raw"], v / r[base + " raw"]);
  }
  return 0;
}
