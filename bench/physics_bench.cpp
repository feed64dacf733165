// Physics cost on a course of 300 boxes: one ray cast, and one physics step with N runners
// each casting the runners' six rays. Every case runs twice: through our layer (World +
// PhysicsWorld + components) and written the usual way with raw Bullet (stepSimulation plus
// rayTest with the stock closest-hit callback). The table at the end gives the ratio.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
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

Course makeCourse(int runners) {
  Course c;
  uint32_t s = 12345;
  std::vector<float> tops;
  for (int i = 0; i < 100; ++i) {
    const float h = 4 + 6 * unit(s), len = 12 + 6 * unit(s), z = float(i) * 22;
    c.boxes.push_back({Vec3(0, h / 2, z), Vec3(12, h, len)});
    c.boxes.push_back({Vec3(-7.5f, h, z), Vec3(1, 2 * h, len)});
    c.boxes.push_back({Vec3(7.5f, h, z), Vec3(1, 2 * h, len)});
    tops.push_back(h);
  }
  for (int k = 0; k < runners; ++k) {
    const int seg = (k * 37) % 100;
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
  void step() { world.frame(kDt); }
};

// --- raw Bullet, the usual way ------------------------------------------------------------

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
    for (const BoxSpec& b : c.boxes) {
      shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
      btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, shapes.back().get());
      ci.m_startWorldTransform.setOrigin(btVector3(b.pos.x, b.pos.y, b.pos.z));
      bodies.push_back(std::make_unique<btRigidBody>(ci));
      world.addRigidBody(bodies.back().get());
    }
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
      world.addRigidBody(b);
      runners.push_back(b);
    }
  }
  bool ray(const btVector3& from, const btVector3& to, float& d) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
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
        if (ray(from, from + btVector3(r.dir.x, r.dir.y, r.dir.z) * r.len, d)) sink += d;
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

void BM_StepOurs(benchmark::State& state) {
  const int n = int(state.range(0));
  OurWorld w(makeCourse(n));
  for (int i = 0; i < 25; ++i) w.step();  // settle onto the roofs
  timed(state, "step ours " + std::to_string(n), 1000, [&] { w.step(); });
}

void BM_StepRaw(benchmark::State& state) {
  const int n = int(state.range(0));
  RawWorld w(makeCourse(n));
  for (int i = 0; i < 25; ++i) w.step();
  timed(state, "step raw " + std::to_string(n), 1000, [&] { w.step(); });
  benchmark::DoNotOptimize(w.sink);
}

BENCHMARK(BM_RayOurs);
BENCHMARK(BM_RayRaw);
BENCHMARK(BM_StepOurs)->Arg(1)->Arg(20)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepRaw)->Arg(1)->Arg(20)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);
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
  std::printf("\n| runners | ours us/step | raw us/step | ours / raw |\n|---|---|---|---|\n");
  for (int n : {1, 20, 100, 500}) {
    const std::string o = "step ours " + std::to_string(n), w = "step raw " + std::to_string(n);
    if (r.count(o) && r.count(w)) std::printf("| %d | %.1f | %.1f | %.2f |\n", n, r[o], r[w], r[o] / r[w]);
  }
  return 0;
}
