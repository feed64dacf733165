#pragma once
// Named events with a few fields, published by game code on a channel that its World owns.
// The host loop and presentation subscribe (sound, camera, overlays); tools and tests wait on
// them (the simulator's `afterEvent`, dumps). The log is for people; events are for programs.
//
// Delivery is synchronous, in subscription order, inside publish(). Every event is also kept in
// a bounded list of the most recent ones, stamped with the frame and game time it happened at.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

/// A field value: whole number, real number or text.
using EventValue = std::variant<int64_t, double, std::string>;

struct GameEvent {
  GameEvent() = default;
  explicit GameEvent(std::string n) : name(std::move(n)) {}
  std::string name;
  /// Fields in the order they were added (names unique).
  std::vector<std::pair<std::string, EventValue>> fields;
  uint64_t frame = 0;  // the world's frame count when published
  double time = 0;     // game time when published (the fixed step's time inside physics), s

  GameEvent& with(std::string key, int v) { return set(std::move(key), EventValue(int64_t(v))); }
  GameEvent& with(std::string key, int64_t v) { return set(std::move(key), EventValue(v)); }
  GameEvent& with(std::string key, bool v) { return set(std::move(key), EventValue(int64_t(v ? 1 : 0))); }
  GameEvent& with(std::string key, double v) { return set(std::move(key), EventValue(v)); }
  GameEvent& with(std::string key, float v) { return set(std::move(key), EventValue(double(v))); }
  GameEvent& with(std::string key, std::string v) { return set(std::move(key), EventValue(std::move(v))); }
  GameEvent& with(std::string key, const char* v) { return set(std::move(key), EventValue(std::string(v))); }

  /// The field's value, or nullptr.
  const EventValue* field(const std::string& key) const;
  /// Convenience readers: the fallback when the field is missing or of another kind.
  int64_t intField(const std::string& key, int64_t fallback = 0) const;
  double floatField(const std::string& key, double fallback = 0) const;  // whole numbers too
  std::string stringField(const std::string& key, const std::string& fallback = "") const;

 private:
  GameEvent& set(std::string key, EventValue v);
};

class Clock;

class EventChannel {
 public:
  using Handler = std::function<void(const GameEvent&)>;
  /// `clock` stamps each event; may be null (stamps 0).
  explicit EventChannel(const Clock* clock = nullptr) : clock_(clock) {}

  /// Calls `h` for every event named `name` (empty: every event). Returns an id for unsubscribe.
  int subscribe(Handler h, std::string name = "");
  void unsubscribe(int id);

  /// Stamps, records and delivers the event. A handler may publish in turn; past a nesting
  /// depth of kMaxDepth the event is recorded but not delivered (one log line), so a cycle of
  /// handlers cannot exhaust the stack.
  void publish(GameEvent e);

  /// The most recent events, oldest first (at most capacity()).
  const std::deque<GameEvent>& recorded() const { return recorded_; }
  /// Events published since the channel was made (including those no longer recorded).
  uint64_t publishedCount() const { return published_; }
  void clearRecorded() { recorded_.clear(); }
  static constexpr size_t capacity() { return 4096; }
  static constexpr int kMaxDepth = 16;

 private:
  struct Sub {
    int id;
    std::string name;
    Handler fn;
  };
  const Clock* clock_;
  std::vector<Sub> subs_;
  std::deque<GameEvent> recorded_;
  uint64_t published_ = 0;
  int nextId_ = 1;
  int depth_ = 0;
};

}  // namespace engine
