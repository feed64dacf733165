// The World's event channel: stamping, filtered delivery, the bounded record, handlers that
// publish or unsubscribe while an event is delivered, one channel per world, and the dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Dump.h"
#include "platform/core/Events.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

using engine::GameEvent;
using engine::EventChannel;
using engine::World;

TEST(EventChannel, DeliversByNameAndStampsFrameAndTime) {
  World w;
  w.frame(0.5f);
  w.frame(0.5f);
  std::vector<std::string> all, ended;
  w.events().subscribe([&](const GameEvent& e) { all.push_back(e.name); });
  w.events().subscribe([&](const GameEvent& e) { ended.push_back(e.name + ":" + std::to_string(e.intField("place"))); },
                       "stageEnded");
  w.events().publish(GameEvent("raceStarted").with("stage", 3));
  w.events().publish(GameEvent("stageEnded").with("won", true).with("place", 2).with("stage", 3));
  EXPECT_EQ(all, (std::vector<std::string>{"raceStarted", "stageEnded"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"stageEnded:2"}));
  ASSERT_EQ(w.events().recorded().size(), 2u);
  // Refers to an entry inside the record, so it is read before anything else is published.
  const GameEvent& e = w.events().recorded().back();
  EXPECT_EQ(e.frame, 2u);
  EXPECT_DOUBLE_EQ(e.time, 1.0);
  // A bool field reads as a whole number, true as 1.
  EXPECT_EQ(e.intField("won"), 1);
}

TEST(EventChannel, FieldsKeepTheirKindAndOrder) {
  GameEvent e("runnerRespawned");
  // Four calls but three fields: the second x takes over the first one's entry instead of adding
  // its own.
  e.with("runner", "Player").with("x", 1.5f).with("n", 4).with("x", 2.0);  // a repeated key replaces
  ASSERT_EQ(e.fields.size(), 3u);
  EXPECT_EQ(e.fields[0].first, "runner");
  EXPECT_EQ(e.stringField("runner"), "Player");
  EXPECT_DOUBLE_EQ(e.floatField("x"), 2.0);
  EXPECT_DOUBLE_EQ(e.floatField("n"), 4.0);      // whole numbers read as reals
  EXPECT_EQ(e.intField("x", -1), -1);            // a real is not read as a whole number
  EXPECT_EQ(e.stringField("missing", "none"), "none");
  EXPECT_EQ(e.field("missing"), nullptr);
}

TEST(EventChannel, RecordIsBoundedButCountKeepsGoing) {
  EventChannel ch;
  // Ten events more than fit: those numbered 0 to 9 drop out, so the front of the record is number
  // 10, while the count still covers all n.
  const size_t n = EventChannel::capacity() + 10;
  for (size_t i = 0; i < n; ++i) ch.publish(GameEvent("tick").with("i", int(i)));
  EXPECT_EQ(ch.recorded().size(), EventChannel::capacity());
  EXPECT_EQ(ch.publishedCount(), n);
  EXPECT_EQ(ch.recorded().front().intField("i"), 10);  // the oldest went first
}

TEST(EventChannel, HandlersMayUnsubscribeAndSubscribeDuringDelivery) {
  EventChannel ch;
  int first = 0, second = 0, late = 0;
  // Declared before the subscription because the handler captures it by reference. It gets its
  // value when subscribe returns, and the handler first runs at a later publish, so it then sees
  // the real id.
  int id1 = 0;
  id1 = ch.subscribe([&](const GameEvent&) {
    ++first;
    ch.unsubscribe(id1);
    ch.subscribe([&](const GameEvent&) { ++late; });
  });
  ch.subscribe([&](const GameEvent&) { ++second; });
  ch.publish(GameEvent("a"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(late, 0);  // added during delivery: waits for the next event
  // The first handler is gone and had added just one late handler, so this event reaches second
  // and late once each.
  ch.publish(GameEvent("b"));
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(late, 1);
}

// Each handler call publishes before it returns, so the deliveries nest. The publish made by the
// deepest call is still recorded but not delivered, which gives one more record than calls: with a
// limit of 3 there would be 3 calls and 4 records. That one stopped delivery also leaves the
// single log line.
TEST(EventChannel, ACycleOfHandlersStopsAtTheDepthLimit) {
  engine::Log::clear();
  EventChannel ch;
  int calls = 0;
  ch.subscribe([&](const GameEvent& e) {
    ++calls;
    ch.publish(GameEvent(e.name));  // echoes itself forever if nothing stops it
  });
  ch.publish(GameEvent("echo"));
  EXPECT_EQ(calls, EventChannel::kMaxDepth);
  EXPECT_EQ(ch.recorded().size(), size_t(EventChannel::kMaxDepth) + 1);
  EXPECT_EQ(engine::Log::tail().size(), 1u);
}

TEST(EventChannel, EachWorldHasItsOwnAndTheDumpListsThem) {
  World a;
  a.events().publish(GameEvent("chestOpened").with("index", 4).with("prize", "coins"));
  {
    World b;
    EXPECT_TRUE(b.events().recorded().empty());
    // Published while a is still alive and b is about to go: neither this event nor the end of b
    // may change what a has on record.
    b.events().publish(GameEvent("other"));
  }
  ASSERT_EQ(a.events().recorded().size(), 1u);
  const nlohmann::json d = engine::dumpWorld(a);
  ASSERT_EQ(d["events"].size(), 1u);
  EXPECT_EQ(d["events"][0]["name"], "chestOpened");
  EXPECT_EQ(d["events"][0]["fields"]["index"], 4);
  EXPECT_EQ(d["events"][0]["fields"]["prize"], "coins");
  // No frame has run in a, so the event carries frame 0.
  EXPECT_EQ(d["events"][0]["frame"], 0);
}
