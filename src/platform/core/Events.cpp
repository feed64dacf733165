/*
 * Builds events with typed fields and delivers them to subscribers. publish stamps an event,
 * records it, and then calls the matching handlers in order on the caller's stack. Handlers may
 * publish, subscribe or unsubscribe meanwhile, so depth_ counts nested deliveries, and entries are
 * erased from the list only when it is zero.
 */
#include "platform/core/Events.h"

#include <algorithm>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"

namespace engine {

GameEvent& GameEvent::set(std::string key, EventValue v) {
  for (auto& [k, old] : fields)
    if (k == key) {
      // An existing key keeps its place and takes the new value, which keeps names unique.
      old = std::move(v);
      return *this;
    }
  fields.emplace_back(std::move(key), std::move(v));
  return *this;
}

const EventValue* GameEvent::field(const std::string& key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return &v;
  return nullptr;
}

int64_t GameEvent::intField(const std::string& key, int64_t fallback) const {
  const EventValue* v = field(key);
  // No conversion is made: a field holding the real 3.0 gives the fallback.
  return v && std::holds_alternative<int64_t>(*v) ? std::get<int64_t>(*v) : fallback;
}

double GameEvent::floatField(const std::string& key, double fallback) const {
  const EventValue* v = field(key);
  if (!v) return fallback;
  if (std::holds_alternative<double>(*v)) return std::get<double>(*v);
  if (std::holds_alternative<int64_t>(*v)) return double(std::get<int64_t>(*v));
  return fallback;
}

std::string GameEvent::stringField(const std::string& key, const std::string& fallback) const {
  const EventValue* v = field(key);
  return v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : fallback;
}

int EventChannel::subscribe(Handler h, std::string name) {
  // Ids count up and are not reused, so unsubscribing twice does no harm.
  const int id = nextId_++;
  subs_.push_back({id, std::move(name), std::move(h)});
  return id;
}

void EventChannel::unsubscribe(int id) {
  for (auto& s : subs_)
    if (s.id == id) s.fn = nullptr;  // erased when no delivery is walking the list
  if (depth_ == 0) subs_.erase(std::remove_if(subs_.begin(), subs_.end(), [](const Sub& s) { return !s.fn; }), subs_.end());
}

void EventChannel::publish(GameEvent e) {
  if (clock_) {
    // Without a clock, the event keeps the frame and time it came with.
    e.frame = clock_->frameCount();
    e.time = clock_->time();
  }
  ++published_;
  recorded_.push_back(e);
  // With 4096 events held, the next one pushes out the oldest.
  if (recorded_.size() > capacity()) recorded_.pop_front();
  if (depth_ >= kMaxDepth) {
    Log::write("events: '" + e.name + "' published " + std::to_string(kMaxDepth) +
               " handlers deep (a cycle?); recorded, not delivered");
    return;
  }
  ++depth_;
  // Subscribers added during delivery wait for the next event.
  const size_t n = subs_.size();
  // Walking by index stays valid when a handler subscribes and the vector reallocates. Entries
  // cannot shift either, since erasing waits for the outermost delivery.
  for (size_t i = 0; i < n; ++i) {
    if (!subs_[i].fn || (!subs_[i].name.empty() && subs_[i].name != e.name)) continue;
    Handler fn = subs_[i].fn;  // the handler may unsubscribe itself
    fn(e);
  }
  --depth_;
  if (depth_ == 0) subs_.erase(std::remove_if(subs_.begin(), subs_.end(), [](const Sub& s) { return !s.fn; }), subs_.end());
}

}  // namespace engine
