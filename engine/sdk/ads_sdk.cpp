/*
 * Simulates an ads SDK inside the process: ads load after a configured delay, appear as drawn
 * overlays and report back through callbacks. Each handle shares an AdState with the core; LoadAd
 * lists it as loading and Tick settles it once it is due. Callbacks run on a worker thread while
 * the main thread waits in Worker::Run, and trace records made there are written by the main
 * thread afterwards. Configure starts from a fresh core, and AdsSdkSystem then ticks the SDK each
 * frame and passes presses to the ad on screen.
 */
#include "engine/sdk/ads_sdk.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <thread>

#include <unistd.h>

#include "engine/core/context.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/platform.hpp"
#include "engine/platform/script_hooks.hpp"
#include "engine/platform/settings_file.hpp"
#include "engine/platform/trace.hpp"
#include "engine/render/backend.hpp"
#include "engine/render/screen.hpp"
#include "engine/sdk/ads_overlay.hpp"

namespace pf {
namespace ads {

enum class Format { Banner, Interstitial, Rewarded, MediationSuite };
const char* FormatName(Format f) {
  switch (f) {
    case Format::Banner: return "banner";
    case Format::Interstitial: return "interstitial";
    case Format::Rewarded: return "rewarded";
    case Format::MediationSuite: return "mediation_test_suite";
  }
  return "?";
}

// State of one ad, shared between its handle and the core. The loading list and the banner slot
// hold it weakly, so a load ends with its handle, while Core::screen owns it and lets an ad on
// screen outlive the handle.
struct AdState {
  enum class Load { Idle, Loading, Loaded, Failed };
  Format format;
  std::string unitId;
  Load load = Load::Idle;
  // On the clock given to Tick; it has meaning only while the state is Loading.
  double due = 0;
  // Decided when the load starts and acted on when it falls due.
  bool failThis = false;
  bool shown = false;      // banner: in the shown state
  bool used = false;       // full-window ads play once
  bool destroyed = false;  // banner
  // Cleared by the RewardedAd destructor, so a handler can be called with a null sender if the ad
  // closes after its handle is gone.
  RewardedAd* owner = nullptr;  // the handle, while it lives (the notifications' sender)
  std::vector<RewardedAd::EarnedHandler> earned;
  std::vector<RewardedAd::ClosedHandler> closed;
  std::vector<RewardedAd::FailedHandler> failed;
};

}  // namespace ads

namespace {
using ads::AdState;
using ads::Format;

// A notification handler's fault is logged as the game's error; the SDK goes on.
void RunHandler(const std::function<void()>& job) {
  // The catch surrounds a whole job: what followed the throw in that job is skipped, but the job
  // still counts as done and the caller in Run wakes.
  try {
    job();
  } catch (const std::exception& e) {
    Log::Error(std::string("ads: error in a notification handler: ") + e.what());
  }
}

// The SDK's own thread. Work handed to it runs there while the caller waits, so what the
// SDK raises happens off the main thread yet at a frame the run can reproduce.
class Worker {
 public:
  // stop_ is set under the lock so that the loop cannot miss it between testing its condition and
  // going to sleep. Jobs still queued are run before the thread ends.
  ~Worker() {
    {
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  // Returns once the job has finished. A job must not call Run itself: the worker would wait for a
  // ticket that only it can complete.
  void Run(std::function<void()> job) {
#ifdef __EMSCRIPTEN__
    // The page has one thread: the job runs here, at the same point of the frame.
    inJob_ = true;
    RunHandler(job);
    inJob_ = false;
    return;
#endif
    // Comes before the lock is taken, since a forked copy must not touch the mutex it inherited.
    if (owner_ != getpid()) adoptAfterFork();
    std::unique_lock lock(mu_);
    // The thread starts with the first job, so a game that gives the SDK no work has none.
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    // Jobs run in the order posted, so the fifth is finished once done_ reaches 5.
    uint64_t ticket = ++posted_;
    // The job runs in the caller's game (its log, trace, clock and store), which waits.
    jobs_.push_back([game = &EngineContext::Current(), job = std::move(job)] {
      EngineContext::Binding bind(*game);
      RunHandler(job);
    });
    cv_.notify_all();
    // Waiting releases the lock, which is what lets the loop take the job.
    cv_.wait(lock, [&] { return done_ >= ticket; });
  }
  bool onWorker() const {
#ifdef __EMSCRIPTEN__
    return inJob_;
#endif
    // Before the thread starts, thread_ has the id that stands for no thread, so the answer is
    // false.
    return std::this_thread::get_id() == thread_.get_id();
  }

 private:
  // A forked copy of the game (the solver starts each try from one) has no SDK thread: it
  // stayed behind in the parent, so the copy starts its own. Nothing is waiting or queued
  // then, since the main thread forks outside Run; the parent's lock, condition and thread
  // handle are left alone (not destroyed: they belong to the other process).
  void adoptAfterFork() {
    // Built over the old objects because assigning to a std::thread that still counts as joinable,
    // or destroying it, ends the process.
    new (&mu_) std::mutex;
    new (&cv_) std::condition_variable;
    new (&thread_) std::thread;
    jobs_.clear();
    posted_ = done_ = 0;
    stop_ = false;
    // Marks the objects as this process's own, so the next Run does not rebuild them.
    owner_ = getpid();
  }
  void loop() {
    std::unique_lock lock(mu_);
    for (;;) {
      cv_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      // Woken with nothing queued, so stop_ must be set; remaining jobs go first.
      if (jobs_.empty()) return;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      // The job runs unlocked, but its caller stays blocked because done_ only moves after the job
      // returns.
      lock.unlock();
      job();  // logs its own fault, in its game's log
      lock.lock();
      // Counted under the lock, so the caller that sees it also sees what the job wrote.
      ++done_;
      cv_.notify_all();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
  uint64_t posted_ = 0, done_ = 0;
  bool stop_ = false;
#ifdef __EMSCRIPTEN__
  bool inJob_ = false;  // the browser build's stand-in for "on the SDK's thread"
#endif
  std::thread thread_;
  pid_t owner_ = getpid();
};

// Main-thread state. The worker touches it only inside Worker::Run, while the main thread
// waits, so no lock is needed beyond the hand-over itself.
struct Core {
  AdsSettings settings;
  std::vector<std::weak_ptr<AdState>> loading;
  std::shared_ptr<AdState> screen;  // the full-window ad up now (kept alive while up)
  std::weak_ptr<AdState> banner;
  std::vector<ads::MobileAds::InitCallback> pendingInit;
  // Formats already warned about for a missing unit id, so that each is logged once and not at
  // every load.
  std::set<Format> warnedNoId;
  // One-shot: the next load to start takes it, whatever its format.
  bool failNext = false;
  // A negative lastTick means there has been no tick yet.
  double now = 0, lastTick = -1;
  // Seconds the ad on screen has been watched; advanced only for rewarded ads in interactive mode.
  double watched = 0;
  // Keeps the reward to one per showing, whether it comes from the watched time or from a script.
  bool earnedRaised = false;
  std::vector<nlohmann::json> records;  // trace records made on the worker, written after
};

// One SDK for each line of games (EngineContext::shared): two games on two threads have
// their own ads and their own SDK thread.
struct AdsSdkState {
  Core core;
  Worker worker;  // goes first: its thread may still hold the core
};
AdsSdkState& sdkState() { return EngineContext::Current().shared<AdsSdkState>(); }
Core& core() { return sdkState().core; }
Worker& worker() { return sdkState().worker; }

void record(nlohmann::json fields) {
  // Whoever calls Worker::Run must write out core().records afterwards, as Tick, AnswerScript and
  // Press do. In the browser build inJob_ leads through the same path.
  if (worker().onWorker()) core().records.push_back(std::move(fields));
  else Trace::Record("ads", std::move(fields));
}

std::shared_ptr<AdState> makeState(Format f, const std::string& unitId) {
  auto s = std::make_shared<AdState>();
  s->format = f;
  s->unitId = unitId;
  return s;
}

void startLoad(const std::shared_ptr<AdState>& s) {
  Core& c = core();
  if (s->destroyed) throw std::logic_error("ads: load on a destroyed banner view");
  // insert reports true only for a format not yet in the set.
  if (s->unitId.empty() && c.warnedNoId.insert(s->format).second)
    Log::Warning(std::string("ads: no ad unit identifier is configured for the ") +
                 (s->format == Format::Rewarded ? "rewarded video" : FormatName(s->format)) + "; it will not load");
  s->load = AdState::Load::Loading;
  // Loading again makes a handle that has already been shown ready for another showing.
  s->used = false;
  s->due = c.now + c.settings.loadDelay;
  // The failure shows only when Tick reaches the due time, so a missing unit id fails after the
  // same delay as other loads.
  s->failThis = c.failNext || c.settings.failLoads || s->unitId.empty();
  c.failNext = false;
  // Loading again before the first load settles lists the state twice. Tick settles one entry and
  // drops the other, which by then is no longer Loading.
  c.loading.push_back(s);
  record({{"action", "request"}, {"format", FormatName(s->format)}});
}

bool isLoaded(const AdState& s) { return s.load == AdState::Load::Loaded && !s.used; }

void showFullWindow(const std::shared_ptr<AdState>& s) {
  Core& c = core();
  // Showing an ad that is not ready does nothing, without a warning or a trace record.
  if (!isLoaded(*s)) return;
  if (c.screen) {
    Log::Warning(std::string("ads: ") + FormatName(s->format) + " not shown: another ad is on screen");
    return;
  }
  // IsLoaded turns false from here on, while the ad is still on screen.
  s->used = true;
  c.screen = s;
  c.watched = 0;
  c.earnedRaised = false;
  record({{"action", "show"}, {"format", FormatName(s->format)}});
}

// ---- raised on the worker ----
void raiseEarned(AdState& s) {
  Core& c = core();
  // Set before the handlers run, so a handler that throws does not cause the reward to be raised
  // again on the next tick.
  c.earnedRaised = true;
  record({{"action", "earned"}, {"format", FormatName(s.format)}});
  ads::Reward reward;
  // A copy, because a handler may register another one and so reallocate the vector being walked.
  auto handlers = s.earned;
  for (auto& h : handlers) h(s.owner, reward);
}
void closeScreen() {
  Core& c = core();
  // The screen is freed before the handlers run, so a closed handler can show the next ad at once.
  // The local pointer keeps this state alive until they return.
  auto s = std::move(c.screen);
  c.screen.reset();
  if (!s) return;
  record({{"action", "closed"}, {"format", FormatName(s->format)}});
  auto handlers = s->closed;
  for (auto& h : handlers) h(s->owner, ads::EventArgs{});
}

ads::OverlayRect closeButton(int w, int h) { return ads::OverlayCloseButton(w, h); }
}  // namespace

// ---- handles ----
namespace ads {

void MobileAds::Initialize(InitCallback onComplete) {
  // Only queued; the callback runs in a later Tick, once the loads due then have been settled.
  core().pendingInit.push_back(std::move(onComplete));
  record({{"action", "initialize"}});
}

void MobileAds::OpenMediationTestSuite() {
  Core& c = core();
  if (c.screen) return;
  // Goes straight on screen with no load, hence the empty unit id.
  c.screen = makeState(Format::MediationSuite, "");
  record({{"action", "show"}, {"format", FormatName(Format::MediationSuite)}});
}

BannerView::BannerView(const std::string& adUnitId, AdSize, AdPosition) : s_(makeState(Format::Banner, adUnitId)) {
  // The core knows one banner, the one constructed last; earlier ones are no longer drawn.
  core().banner = s_;
}
BannerView::~BannerView() = default;
void BannerView::LoadAd(const AdRequest&) { startLoad(s_); }
void BannerView::Show() {
  if (s_->destroyed) throw std::logic_error("ads: show on a destroyed banner view");
  // May come before the load has finished: bannerVisible waits for both shown and Loaded.
  s_->shown = true;
  record({{"action", "show"}, {"format", "banner"}});
}
void BannerView::Hide() {
  if (s_->destroyed) throw std::logic_error("ads: hide on a destroyed banner view");
  s_->shown = false;
  record({{"action", "hide"}, {"format", "banner"}});
}
void BannerView::Destroy() {
  // Final: Show, Hide and LoadAd throw from now on.
  s_->destroyed = true;
  s_->shown = false;
  record({{"action", "destroy"}, {"format", "banner"}});
}

InterstitialAd::InterstitialAd(const std::string& adUnitId) : s_(makeState(Format::Interstitial, adUnitId)) {}
void InterstitialAd::LoadAd(const AdRequest&) { startLoad(s_); }
bool InterstitialAd::IsLoaded() const { return isLoaded(*s_); }
void InterstitialAd::Show() { showFullWindow(s_); }

RewardedAd::RewardedAd(const std::string& adUnitId) : s_(makeState(Format::Rewarded, adUnitId)) { s_->owner = this; }
RewardedAd::~RewardedAd() { s_->owner = nullptr; }
void RewardedAd::OnUserEarnedReward(EarnedHandler handler) { s_->earned.push_back(std::move(handler)); }
void RewardedAd::OnAdClosed(ClosedHandler handler) { s_->closed.push_back(std::move(handler)); }
void RewardedAd::OnAdFailedToLoad(FailedHandler handler) { s_->failed.push_back(std::move(handler)); }
void RewardedAd::LoadAd(const AdRequest&) { startLoad(s_); }
bool RewardedAd::IsLoaded() const { return isLoaded(*s_); }
void RewardedAd::Show() { showFullWindow(s_); }

}  // namespace ads

// ---- settings ----
bool AdsSettings::Parse(const std::string& jsonText, std::string& error) {
  nlohmann::json a;
  if (!ReadSettingsSection(jsonText, "ads", a, error)) return false;
  // Without an "ads" section the settings stay as they were, and that counts as success.
  if (a.is_null()) return true;
  // Keys are read into a copy that replaces *this only at the end, so a bad value leaves the
  // settings untouched. Keys not given keep their current values.
  AdsSettings next = *this;
  for (auto it = a.begin(); it != a.end(); ++it) {
    const std::string& k = it.key();
    const auto& v = it.value();
    auto str = [&](std::string& out) {
      if (!v.is_string()) throw std::runtime_error("\"ads." + k + "\" must be a string");
      out = v.get<std::string>();
    };
    // Both limits are allowed values.
    auto num = [&](double& out, double lo, double hi) {
      if (!v.is_number() || v.get<double>() < lo || v.get<double>() > hi)
        throw std::runtime_error("\"ads." + k + "\" must be a number from " + nlohmann::json(lo).dump() + " to " +
                                 nlohmann::json(hi).dump());
      out = v.get<double>();
    };
    try {
      if (k == "interstitialUnitId") str(next.interstitialUnitId);
      else if (k == "bannerUnitId") str(next.bannerUnitId);
      else if (k == "rewardedUnitId") str(next.rewardedUnitId);
      else if (k == "loadDelay") num(next.loadDelay, 0, 3600);
      else if (k == "rewardSeconds") num(next.rewardSeconds, 0, 3600);
      else if (k == "failLoads") {
        if (!v.is_boolean()) throw std::runtime_error("\"ads.failLoads\" must be true or false");
        next.failLoads = v.get<bool>();
      } else if (k == "adapters") {
        if (!v.is_array()) throw std::runtime_error("\"ads.adapters\" must be an array");
        // A given list replaces the earlier adapters instead of adding to them.
        next.adapters.clear();
        for (const auto& e : v) {
          if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("ready") ||
              !e["ready"].is_boolean())
            throw std::runtime_error("each of \"ads.adapters\" must be {\"name\": string, \"ready\": bool}");
          next.adapters.emplace_back(e["name"].get<std::string>(), e["ready"].get<bool>());
        }
      } else {
        throw std::runtime_error("unknown setting \"ads." + k + "\"");
      }
    } catch (const std::exception& e) {
      error = e.what();
      return false;
    }
  }
  *this = std::move(next);
  return true;
}

// ---- the SDK as a whole ----
void AdsSdk::Configure(const AdsSettings& settings) {
  Core& c = core();
  // Drops the ad on screen, the loads under way and the queued initialisation callbacks without
  // notifying anyone. The worker is kept.
  c = Core{};
  c.settings = settings;
}
const AdsSettings& AdsSdk::settings() { return core().settings; }

void AdsSdk::Tick(double now, bool online) {
  Core& c = core();
  // The first tick counts no time, as there is no earlier one to measure from.
  double dt = c.lastTick < 0 ? 0 : now - c.lastTick;
  c.lastTick = now;
  c.now = now;
  // A cheap test on the main thread, so frames without loads, callbacks or a rewarded ad to time
  // skip the hand-over. It must cover each kind of work the job below does.
  bool due = !c.pendingInit.empty() || (c.screen && c.settings.interactive && c.screen->format == Format::Rewarded);
  for (auto& w : c.loading)
    if (auto s = w.lock(); s && s->load == AdState::Load::Loading && s->due <= now) due = true;
  if (!due) return;  // nothing for the SDK's thread this frame
  worker().Run([&c, now, online, dt] {
    std::vector<std::weak_ptr<AdState>> still;
    for (auto& w : c.loading) {
      auto s = w.lock();
      if (!s || s->load != AdState::Load::Loading) continue;
      if (s->due > now) {
        still.push_back(w);
        continue;
      }
      // The connection counts at the moment the load falls due, not when it was requested.
      bool fail = s->failThis || !online;
      s->load = fail ? AdState::Load::Failed : AdState::Load::Loaded;
      record({{"action", fail ? "load_failed" : "loaded"}, {"format", FormatName(s->format)}});
      if (fail) {
        auto handlers = s->failed;
        for (auto& h : handlers) h(s->owner, ads::EventArgs{});
      }
    }
    c.loading = std::move(still);
    // Taken out before the callbacks run, so one that calls Initialize again is queued for the
    // next tick.
    auto inits = std::move(c.pendingInit);
    c.pendingInit.clear();
    if (!inits.empty()) {
      ads::InitializationStatus status;
      for (auto& [name, ready] : c.settings.adapters)
        status.adapters.push_back(
            {name, {ready ? ads::AdapterState::Ready : ads::AdapterState::NotReady, ready ? "Ready" : "Timeout"}});
      for (auto& cb : inits)
        if (cb) cb(status);
    }
    // Tested again, because a callback above may just have shown a rewarded ad.
    if (c.screen && c.settings.interactive && c.screen->format == Format::Rewarded) {
      c.watched += dt;
      // watched goes on growing after the reward, and earnedRaised stops a repeat. With
      // rewardSeconds at 5 and ticks of 0.5 it is raised on the tenth.
      if (!c.earnedRaised && c.watched >= c.settings.rewardSeconds) raiseEarned(*c.screen);
    }
  });
  auto recs = std::move(c.records);
  // A moved-from vector is valid but not guaranteed to be empty.
  c.records.clear();
  for (auto& r : recs) Trace::Record("ads", std::move(r));
}

bool AdsSdk::AnswerScript(const std::string& action) {
  Core& c = core();
  // Handled before the screen test, since it concerns a load still to come.
  if (action == "fail_load") {
    c.failNext = true;
    Trace::Record("ads", {{"action", "fail_next_load"}});
    return true;
  }
  if (action != "earn" && action != "close") {
    Log::Warning("ads: unknown answer \"" + action + "\" (earn, close or fail_load)");
    return false;
  }
  if (!c.screen) {
    Log::Warning("ads: " + action + ": no ad is on screen");
    return false;
  }
  if (action == "earn" && c.screen->format != Format::Rewarded) {
    Log::Warning(std::string("ads: earn: the ad on screen is a ") + FormatName(c.screen->format) +
                 ", not a rewarded video");
    return false;
  }
  worker().Run([&c, action] {
    // "earn" also closes the ad, with the earned handlers called before the closed ones. If
    // watching has already brought the reward, it just closes.
    if (action == "earn" && !c.earnedRaised) raiseEarned(*c.screen);
    closeScreen();
  });
  auto recs = std::move(c.records);
  c.records.clear();
  for (auto& r : recs) Trace::Record("ads", std::move(r));
  return true;
}

bool AdsSdk::Press(float x, float y, int screenW, int screenH) {
  Core& c = core();
  if (!c.screen) return false;
  ads::OverlayRect b = closeButton(screenW, screenH);
  // Screen coordinates have their origin at the bottom left; the button rectangle is in
  // output pixels from the top left.
  float ty = static_cast<float>(screenH) - y;
  if (b.contains(x, ty)) {
    worker().Run([] { closeScreen(); });
    auto recs = std::move(c.records);
    c.records.clear();
    for (auto& r : recs) Trace::Record("ads", std::move(r));
  }
  // A press outside the button also counts as handled, since the ad covers the window.
  return true;
}

AdsSdk::OnScreen AdsSdk::onScreen() {
  const auto& s = core().screen;
  if (!s) return OnScreen::None;
  switch (s->format) {
    case Format::Interstitial: return OnScreen::Interstitial;
    case Format::Rewarded: return OnScreen::Rewarded;
    case Format::MediationSuite: return OnScreen::MediationSuite;
    // A banner is kept in its own slot and is never put on screen here.
    default: return OnScreen::None;
  }
}
bool AdsSdk::bannerVisible() {
  // The lock also fails once the banner's handle is gone, which takes it off the screen without a
  // call to Destroy.
  auto b = core().banner.lock();
  return b && !b->destroyed && b->shown && b->load == AdState::Load::Loaded;
}
double AdsSdk::watchedSeconds() { return core().watched; }

void AdsSdk::Draw(RenderBackend& backend) {
  Core& c = core();
  // The banner goes first, so that a full-window ad covers it.
  if (bannerVisible()) ads::DrawBanner(backend);
  if (!c.screen) return;
  switch (c.screen->format) {
    case Format::Interstitial: ads::DrawInterstitial(backend); break;
    case Format::Rewarded:
      // Outside interactive mode the watched time does not advance, so -1 asks for the text
      // without a countdown.
      ads::DrawRewarded(backend, c.settings.interactive ? c.settings.rewardSeconds - c.watched : -1,
                        c.settings.rewardSeconds, c.earnedRaised);
      break;
    case Format::MediationSuite: ads::DrawMediationSuite(backend, c.settings.adapters); break;
    default: break;
  }
}

AdsSdkSystem::AdsSdkSystem() {
  layer_ = RenderLayers::Add(300, [](RenderBackend& b) { AdsSdk::Draw(b); });
  ScriptHooks::Set("ad", [](const std::string& action) { return AdsSdk::AnswerScript(action); });
}
AdsSdkSystem::~AdsSdkSystem() {
  ScriptHooks::Set("ad", {});
  RenderLayers::Remove(layer_);
}

void AdsSdkSystem::BeginFrame() {
  // Ticks before looking at the screen, so an ad shown by a callback in this tick already takes
  // this frame's press.
  AdsSdk::Tick(Time::unscaledTimeD, Platform::InternetReachable());
  // In non-interactive mode the press is left to the game, and ads are closed through
  // AnswerScript.
  if (AdsSdk::onScreen() == AdsSdk::OnScreen::None || !AdsSdk::settings().interactive) return;
  if (Input::rawPointerDown()) {
    Vec2 p = Input::mousePosition();
    AdsSdk::Press(p.x, p.y, Screen::width, Screen::height);
  }
  // Done even when Press has just closed the ad, so that the same press does not reach the game
  // underneath.
  Input::ConsumePointerDown();
}

}  // namespace pf
