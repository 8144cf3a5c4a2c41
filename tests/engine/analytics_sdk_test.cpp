/*
 * Checks the analytics SDK: the dependency check and its continuation, the records written for
 * settings and events, and the parser for its settings. A continuation is queued and then run by
 * Engine::Frame, so it needs a live engine. Records go to a JSON-lines file in the data directory,
 * which one test points at a temporary folder and reads back. Configuration, data directory and
 * run id are static and outlive a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/engine.hpp"
#include "engine/platform/analytics.hpp"
#include "engine/sdk/analytics_sdk.hpp"
#include "tests/support/scratch.hpp"

using namespace pf;
namespace sdk = pf::analytics_sdk;

namespace {

TEST(AnalyticsSdkTest, ContinuationRunsOnTheMainThreadAtTheNextFrameWithTheConfiguredStatus) {
  for (auto status : {sdk::DependencyStatus::Available, sdk::DependencyStatus::UnavailableUpdating}) {
    SCOPED_TRACE(sdk::StatusName(status));
    AnalyticsSdk::Configure({status});
    // Created before the check starts, because continuing without a scene throws, as the next test
    // shows.
    Engine engine;
    int calls = 0;
    const auto mainId = std::this_thread::get_id();
    sdk::App::CheckAndFixDependenciesAsync().ContinueWithOnMainThread([&, mainId](const sdk::DependencyTask& t) {
      ++calls;
      EXPECT_EQ(std::this_thread::get_id(), mainId);
      EXPECT_EQ(t.Result(), status);
    });
    EXPECT_EQ(calls, 0) << "nothing waits for the check";
    // Two frames with exactly one call expected: the continuation must run, and must not run
    // again.
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    EXPECT_EQ(calls, 1);
  }
  // Puts the default status back for later tests.
  AnalyticsSdk::Configure({});
}

TEST(AnalyticsSdkTest, ContinuingWithoutAScene) {
  EXPECT_THROW(sdk::App::CheckAndFixDependenciesAsync().ContinueWithOnMainThread([](const sdk::DependencyTask&) {}),
               std::logic_error);
}

TEST(AnalyticsSdkTest, SettingsAndEventsAreRecordedOnTheSdkChannel) {
  test::TempDir dir("pf_analytics_sdk_");
  Analytics::SetDataDir(dir.string());
  Analytics::SetRunId("run-7");
  sdk::Analytics::SetAnalyticsCollectionEnabled(true);
  sdk::Analytics::SetUserProperty(sdk::UserPropertySignUpMethod, "Google");
  sdk::Analytics::SetSessionTimeoutDuration(std::chrono::minutes(30));
  sdk::Analytics::LogEvent("FireBase Button Pressed");
  // This is the engine's own Analytics class, not the one in sdk. Both write to the same file, and
  // the channel tells them apart.
  Analytics::CustomEvent("level_start_1.1.1", {{"level_index", 3}});
  Analytics::SetDataDir("");

  std::ifstream in(dir / "analytics.jsonl");
  std::vector<nlohmann::json> recs;
  for (std::string line; std::getline(in, line);) recs.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(recs.size(), 5u);
  // Leaves out the run and the time, which are checked separately because the time differs on
  // every run.
  auto brief = [](const nlohmann::json& r) {
    return r["channel"].get<std::string>() + "/" + r["kind"].get<std::string>() + "/" + r["name"].get<std::string>() +
           "/" + r["params"].dump();
  };
  EXPECT_EQ(brief(recs[0]), "sdk/setting/analytics_collection_enabled/{\"enabled\":true}");
  EXPECT_EQ(brief(recs[1]), "sdk/setting/user_property/{\"name\":\"sign_up_method\",\"value\":\"Google\"}");
  // Thirty minutes are recorded in seconds: 30 * 60 = 1800.
  EXPECT_EQ(brief(recs[2]), "sdk/setting/session_timeout/{\"seconds\":1800}");
  EXPECT_EQ(brief(recs[3]), "sdk/event/FireBase Button Pressed/{}");
  EXPECT_EQ(brief(recs[4]), "engine/event/level_start_1.1.1/{\"level_index\":3}");
  for (auto& r : recs) {
    EXPECT_EQ(r["run"], "run-7");
    EXPECT_TRUE(r["time"].is_number());
  }
}

TEST(AnalyticsSdkTest, SettingsTakeAnyStatusByName) {
  AnalyticsSdkSettings s;
  std::string err;
  ASSERT_TRUE(s.Parse(R"({"analytics": {"dependencyStatus": "UnavailablePermission"}})", err)) << err;
  EXPECT_EQ(s.dependencyStatus, sdk::DependencyStatus::UnavailablePermission);
  // An unknown status name, an unknown key, a section of the wrong type and text that is not JSON
  // must all be refused and leave the default status.
  for (const char* bad : {R"({"analytics": {"dependencyStatus": "Fine"}})", R"({"analytics": {"x": 1}})",
                          R"({"analytics": []})", "nope"}) {
    SCOPED_TRACE(bad);
    AnalyticsSdkSettings t;
    EXPECT_FALSE(t.Parse(bad, err));
    EXPECT_EQ(t.dependencyStatus, sdk::DependencyStatus::Available);
  }
}

}  // namespace
