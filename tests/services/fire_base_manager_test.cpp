/*
 * Runs the Firebase manager in a bare engine and compares what it leaves in three places: the
 * analytics records in the trace, the log lines and the text of its label. A test chooses the
 * result of the dependency check through AnalyticsSdk::Configure, places the manager and runs a
 * few frames for the check to finish. Success must give the settings and then one event; failure
 * must give only the message. The log, the trace and the SDK configuration are global, so the
 * fixture hooks them when built and resets them when destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/engine.hpp"
#include "engine/platform/trace.hpp"
#include "engine/sdk/analytics_sdk.hpp"
#include "engine/ui/ui.hpp"
#include "services/fire_base_manager.hpp"

using namespace pf;
namespace sdk = pf::analytics_sdk;

namespace {

class FireBaseManagerTest : public ::testing::Test {
 protected:
  FireBaseManagerTest() {
    Log::SetQuiet(true);
    sink = Log::AddSink([this](LogLevel l, const std::string& t) { log.push_back(LogLevelName(l) + (": " + t)); });
    Trace::SetSink([this](const std::string& type, nlohmann::json f) {
      // A record becomes its name, a space and its parameters as JSON, such as session_timeout
      // {"seconds":1800}, so one string comparison covers both.
      if (type == "analytics") sdkRecords.push_back(f["name"].get<std::string>() + " " + f["params"].dump());
    });
  }
  ~FireBaseManagerTest() override {
    // Both sinks capture this fixture, so they must be gone before its vectors are destroyed.
    Trace::SetSink({});
    Log::RemoveSink(sink);
    AnalyticsSdk::Configure({});
  }
  FireBaseManager* place(bool withLabel = true) {
    auto* o = engine.scene().CreateObject("FireBase");
    auto* m = o->AddComponent<FireBaseManager>();
    if (withLabel) {
      label = engine.scene().CreateObject("ErrorText")->AddComponent<ui::Text>();
      // The label is attached after the component is added but before the first frame, so the
      // manager finds it when the check ends.
      m->errorText = label;
    }
    return m;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.Frame(1.0 / 60);
  }
  int sink = 0;
  std::vector<std::string> log, sdkRecords;
  ui::Text* label = nullptr;
  Engine engine;
};

TEST_F(FireBaseManagerTest, CheckSucceedsThenSettingsAndOneEventInOrder) {
  AnalyticsSdk::Configure({sdk::DependencyStatus::Available});
  auto* m = place();
  EXPECT_EQ(m->dependencyStatus, sdk::DependencyStatus::UnavailableOther) << "before the check";
  frames(3);
  EXPECT_EQ(m->dependencyStatus, sdk::DependencyStatus::Available);
  EXPECT_TRUE(m->isFirebaseInitialized());
  EXPECT_EQ(sdkRecords, (std::vector<std::string>{
                            R"(analytics_collection_enabled {"enabled":true})",
                            R"(user_property {"name":"sign_up_method","value":"Google"})",
                            R"(user_property {"name":"campaign","value":"Google"})",
                            R"(session_timeout {"seconds":1800})",
                            "successIntegration {}",
                        }));
  EXPECT_EQ(std::count(log.begin(), log.end(), "info: successIntegration"), 1);
  EXPECT_EQ(label->text, "successIntegration");
}

TEST_F(FireBaseManagerTest, CheckFailsWithTheStatusNameInTheLogTwiceAndTheLabel) {
  for (auto status : {sdk::DependencyStatus::UnavailableMissing, sdk::DependencyStatus::UnavailableOther}) {
    SCOPED_TRACE(sdk::StatusName(status));
    log.clear();
    sdkRecords.clear();
    // Each pass adds another manager and label to the same scene. The exact log comparison below
    // therefore also requires the manager of the earlier pass to stay quiet.
    AnalyticsSdk::Configure({status});
    auto* m = place();
    frames(2);
    const std::string msg = std::string("Could not resolve all Firebase dependencies: ") + sdk::StatusName(status);
    EXPECT_EQ(log, (std::vector<std::string>{"error: " + msg, "info: " + msg}));
    EXPECT_EQ(label->text, msg);
    EXPECT_TRUE(sdkRecords.empty()) << "no SDK setting, no SDK event";
    EXPECT_FALSE(m->isFirebaseInitialized());
  }
}

TEST_F(FireBaseManagerTest, WithoutItsLabelTheRestIsStillDone) {
  place(/*withLabel=*/false);
  frames(2);
  // Four settings and one event, as in the successful check. This test configures nothing, so it
  // relies on the default configuration passing the check.
  EXPECT_EQ(sdkRecords.size(), 5u);
  EXPECT_EQ(std::count(log.begin(), log.end(), "info: successIntegration"), 1);
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](auto& l) { return l.rfind("error: ", 0) == 0; }))
      << "the missing label is reported by the engine";
}

TEST_F(FireBaseManagerTest, TestButton) {
  auto* m = place();
  frames(2);
  // Drops the five records of the start-up, leaving only what the button sends.
  sdkRecords.clear();
  m->OnButtonPress();
  EXPECT_EQ(label->text, "FireBase Button Pressed");
  EXPECT_EQ(sdkRecords, std::vector<std::string>{"FireBase Button Pressed {}"});
  EXPECT_EQ(log.back(), "info: FireBaseButtonPressed");
  m->errorText.reset();
  size_t lines = log.size();
  m->OnButtonPress();  // the missing label ends it, silently
  // Neither a log line nor an event is added, so the method must reach the label before it does
  // either.
  EXPECT_EQ(log.size(), lines);
  EXPECT_EQ(sdkRecords.size(), 1u);
}

}  // namespace
