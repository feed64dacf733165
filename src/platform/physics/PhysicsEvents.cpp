// Contact-ended and trigger-entered events, found by diffing this step's pairs with the last.
//
// Contacts: the dispatcher's manifolds with at least one point. A pair present after the last
// step and gone now has ended (this lags Bullet's contact breaking by one step).
// Triggers: after each step every trigger is tested against the bodies whose bounds overlap it
// with an exact pair test (penetration below 0); a (trigger, body) pair new since the last step
// is an entry, so each pass through a trigger gives exactly one event.
#include <algorithm>

#include "platform/physics/PhysicsInternal.h"

namespace engine {
using namespace physics;

namespace {
struct Event {
  ObjectRef target;  // the body's object
  ObjectRef other;
  bool trigger;
};

struct Penetrates : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() < 0) hit = true;
    return 0;
  }
};

bool carries(const SceneObject* ancestor, const SceneObject* o) {
  for (; o; o = o->parent())
    if (o == ancestor) return true;
  return false;
}

void sortUnique(std::vector<PairKey>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Pairs of `a` that are not in `b` (both sorted).
template <class Fn>
void missingFrom(const std::vector<PairKey>& a, const std::vector<PairKey>& b, Fn&& fn) {
  size_t j = 0;
  for (const PairKey& p : a) {
    while (j < b.size() && b[j].key < p.key) ++j;
    if (j == b.size() || b[j].key != p.key) fn(p);
  }
}
}  // namespace

void PhysicsWorld::Impl::collectAndDeliverEvents() {
  std::vector<Event> events;

  contactsNow.clear();
  const int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    Rec* a = recOf(m->getBody0());
    Rec* b = recOf(m->getBody1());
    if (!a || !b || (!a->isBody && !b->isBody)) continue;
    contactsNow.push_back({pairKey(a, b), a, b});
  }
  sortUnique(contactsNow);
  missingFrom(contacts, contactsNow, [&](const PairKey& p) {
    // The other party is the object carrying its body, else its collider: exactly Rec::object.
    if (p.a->isBody) events.push_back({ObjectRef(p.a->object), ObjectRef(p.b->object), false});
    if (p.b->isBody) events.push_back({ObjectRef(p.b->object), ObjectRef(p.a->object), false});
  });
  contacts.swap(contactsNow);

  insideNow.clear();
  // Candidates: the bodies whose broadphase bounds overlap the trigger's. There are few bodies, so
  // their bounds are compared directly rather than walking both broadphase trees per trigger; the
  // exact test decides, and the result is sorted, so the candidates' order does not matter.
  std::vector<BodyBounds>& live = bodyScratch;
  live.clear();
  for (auto& b : bodies)
    if (b->body)
      if (const btBroadphaseProxy* h = b->body->getBroadphaseHandle()) live.push_back({b.get(), h->m_aabbMin, h->m_aabbMax});
  for (ColliderRec* t : triggers) {
    btVector3 mn, mx;
    t->co->getCollisionShape()->getAabb(t->co->getWorldTransform(), mn, mx);
    for (const BodyBounds& bb : live) {
      if (!TestAabbAgainstAabb2(mn, mx, bb.mn, bb.mx)) continue;
      BodyRec* body = bb.body;
      btCollisionObject* co = body->body.get();
      if (carries(body->object, t->object)) continue;  // a body does not enter its own trigger
      if (layers.ignored(t->object->layer(), body->object->layer())) continue;
      Penetrates pen;
      dyn->contactPairTest(t->co.get(), co, pen);
      if (pen.hit) insideNow.push_back({pairKey(t, body), t, body});
    }
  }
  sortUnique(insideNow);
  missingFrom(insideNow, inside, [&](const PairKey& p) {
    const Rec* trig = p.a->isTrigger ? p.a : p.b;
    const Rec* body = p.a->isTrigger ? p.b : p.a;
    events.push_back({ObjectRef(body->object), ObjectRef(trig->object), true});
  });
  inside.swap(insideNow);

  // Handlers may switch things off, remove objects or cast rays: resolve everything anew.
  for (const Event& e : events) {
    SceneObject* target = e.target.get();
    SceneObject* other = e.other.get();
    if (!target || !other) continue;
    for (size_t i = 0; i < target->components().size(); ++i) {
      Component* c = target->components()[i].get();
      if (!c->isLive()) continue;
      if (e.trigger)
        c->onTriggerEntered(*other);
      else
        c->onContactEnded(*other);
    }
  }
}
}  // namespace engine
