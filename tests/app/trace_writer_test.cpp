// The headless trace's writer: who hears a record, and records that go nowhere.
#include <gtest/gtest.h>

#include "app/trace_writer.hpp"
#include "engine/engine.hpp"
#include "engine/platform/trace.hpp"

using namespace pf;

namespace {

using Types = std::vector<std::string>;

// An observer of some types hears only those; a record no one takes is not built
// (Trace::Wanted says so before the caller builds it) and a board record still counts for the
// state dumps; an observer may unsubscribe itself while it hears a record.
TEST(TraceWriter, ObserversHearTheirTypesAndUnheardRecordsGoNowhere) {
  Engine engine;
  app::TraceWriter w;
  w.Attach();
  Types levels, every;
  auto type = [](const app::TraceWriter::Record& r) { return r["type"].get<std::string>(); };
  int levelObserver = w.Observe([&](const auto& r) { levels.push_back(type(r)); }, {"level", "hazard"});
  EXPECT_TRUE(Trace::Wanted("level"));
  EXPECT_FALSE(Trace::Wanted("sound"));
  Trace::Record("sound", {{"cue", "pop"}});
  Trace::Record("level", {{"event", "completed"}, {"level", 3}});
  Trace::Record("board", {{"action", "create"}, {"level", 3}, {"y", 0}});
  EXPECT_EQ(levels, Types{"level"});
  EXPECT_EQ(w.boards().size(), 1u);

  int all = w.Observe([&](const auto& r) { every.push_back(type(r)); });
  EXPECT_TRUE(Trace::Wanted("sound"));
  Trace::Record("sound", {{"cue", "pop"}});
  EXPECT_EQ(every, Types{"sound"});
  w.Unobserve(all);
  w.Unobserve(levelObserver);
  EXPECT_FALSE(Trace::Wanted("level"));

  w.KeepLines(true);
  EXPECT_TRUE(Trace::Wanted("sound"));
  Trace::Record("sound", {{"cue", "pop"}});
  ASSERT_EQ(w.lines().size(), 1u);
  EXPECT_NE(w.lines()[0].find("\"cue\":\"pop\""), std::string::npos);

  int calls = 0, once = 0;
  once = w.Observe([&](const auto&) {
    ++calls;
    w.Unobserve(once);
  });
  Trace::Record("sound", {{"cue", "pop"}});
  Trace::Record("sound", {{"cue", "pop"}});
  EXPECT_EQ(calls, 1);
  w.Detach();
  EXPECT_FALSE(Trace::Wanted("sound"));
}

}  // namespace
