/*
 * Declares the whole command line with CLI11, parses it once and hands control to a single runner:
 * a tool's command function, the headless run or the window. Parsing writes through references
 * into locals and two option structs, so their values count only after cli.parse returns. The
 * dispatch then reads those values, and asks the option objects themselves where it must tell a
 * given flag from a default. Combinations not declared through needs() and excludes() are checked
 * after the parse. Usage faults found here share one message form and exit code 2; otherwise the
 * exit code is the runner's.
 */
#include "app/app.hpp"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>

#include "app/options.hpp"
#include "app/solve.hpp"
#include "app/tools.hpp"
#include "engine/sdk/analytics_sdk.hpp"

namespace pf::app {
namespace {

// The same number as kExitBadScript and the usage code of the prefs command, so 2 means bad input
// whichever layer found it.
constexpr int kExitUsage = 2;

// Prints and also returns the code, so a check can end Main with a single return statement.
int usageError(const std::string& message) {
  std::fprintf(stderr, "pinflow: %s\nRun 'pinflow --help' for usage.\n", message.c_str());
  return kExitUsage;
}

}  // namespace

// The steps have a fixed order: declare the options, parse, refuse mixed use, then dispatch. The
// variables bound to options must stay in this scope, because CLI11 keeps references to them and
// fills them during the parse.
int Main(int argc, char** argv) {
  CLI::App cli{"Pinflow: tap the pins, roll the balls into the cup.\n"
               "With no options the game opens in a window.",
               "pinflow"};
  cli.set_version_flag("--version", std::string("pinflow ") + PINFLOW_VERSION, "Print the version and exit");
  cli.set_help_flag("-h,--help", "Print this help and exit");
  // Between none and one subcommand: with none, the game itself runs.
  cli.require_subcommand(0, 1);

  // A field keeps its default when its flag is absent, so the value alone cannot show whether the
  // player typed it.
  RunOptions o;
  // Range checks compare, and NaN passes every comparison.
  const CLI::Validator finite(
      [](std::string& v) {
        double d = 0;
        // stod throws for text that is no number and for one out of range, such as 1e999; both are
        // left to the option's own conversion.
        try {
          d = std::stod(v);
        } catch (const std::exception&) {
          return std::string();  // the option's own parse reports it
        }
        // An empty string tells CLI11 that the value passed; any other text becomes the error
        // message.
        return std::isfinite(d) ? std::string() : "not a finite number: " + v;
      },
      "FINITE");
  // The pointer is kept for needs(): an option below that carries it is refused unless --headless
  // is given too.
  auto* headless = cli.add_flag("--headless", o.headless, "Run the game without a window (tests, replays, bots)");
  cli.add_option("--seed", o.seed, "Random seed of the run (default 1)");
  cli.add_option("--data-dir", o.dataDir, "Directory of the player's progress (default $XDG_DATA_HOME/pinflow)");
  cli.add_option("--content", o.contentDir, "Content directory (default: the built-in content)")
      ->check(CLI::ExistingDirectory);
  // The lower bound keeps the value above zero, so a frame time given here never reaches the
  // fallback to 1/60 in RunHeadless.
  cli.add_option("--frame-dt", o.frameDt, "Headless frame time in seconds (default 1/60)")
      ->check(finite)
      ->check(CLI::Range(1e-6, 1.0 / 3.0))
      ->needs(headless);
  // Zero is accepted and means no limit, the same as leaving the flag out.
  cli.add_option("--max-seconds", o.maxSeconds, "End a headless run after this many seconds of run time")
      ->check(finite)
      ->check(CLI::NonNegativeNumber)
      ->needs(headless);
  cli.add_option("--start-level", o.startLevel,
                 "Start a headless run at this level, as a player who has completed the ones before")
      ->check(CLI::PositiveNumber)
      ->needs(headless);
  // The default of -1 lies outside this range, so it can stand for the real clock and cannot be
  // typed by mistake.
  cli.add_option("--hour", o.hour, "Local hour the game reads (0-23; default: the real clock)")
      ->check(CLI::Range(0, 23));
  cli.add_flag("--offline", o.offline, "Report no internet connection");
  cli.add_option("--script", o.script, "Headless script to run (JSON Lines)")->needs(headless);
  cli.add_option("--trace", o.trace, "Write the headless trace here (JSON Lines)")->needs(headless);
  cli.add_flag("--fps", o.fps, "Show the frame-rate meter");
  cli.add_option("--ad-unit-interstitial", o.adUnitInterstitial, "Ad unit of the interstitial (else services.json)");
  cli.add_option("--ad-unit-banner", o.adUnitBanner, "Ad unit of the banner (else services.json)");
  cli.add_option("--ad-unit-rewarded", o.adUnitRewarded, "Ad unit of the rewarded video (else services.json)");
  cli.add_option("--analytics-status", o.analyticsStatus,
                 "Result of the analytics SDK's dependency check, e.g. Available or UnavailableOther")
      ->check(CLI::Validator(
          [](std::string& v) {
            // The parsed value is dropped: the call only tests the text, and the option stores the
            // string as typed.
            analytics_sdk::DependencyStatus s;
            return analytics_sdk::ParseStatus(v, s) ? std::string() : "unknown dependency status " + v;
          },
          "STATUS"));
  // Both size options are kept as pointers because RunOptions starts at the window's 540 by 960. A
  // headless run replaces that with 1080 by 1920 only where the flag was absent, so a typed
  // --width 540 stays 540.
  auto* width = cli.add_option("--width", o.width, "Window width in pixels (headless: screen width, default 1080)")
                    ->check(CLI::Range(1, 16384));
  auto* height = cli.add_option("--height", o.height, "Window height in pixels (headless: screen height, default 1920)")
                     ->check(CLI::Range(1, 16384));

  // Takes the verb and its operands in one list, since the number of operands depends on the verb.
  // The option is required, so prefsArgs[0] exists once the parse has passed.
  std::vector<std::string> prefsArgs;
  // Separate from o.dataDir, so --data-dir may stand before or after the word prefs. If both are
  // given, the one after it wins.
  std::string prefsDataDir;
  auto* prefs = cli.add_subcommand("prefs", "Show or change the player's stored progress");
  prefs->add_option("command", prefsArgs, "list | get KEY | set KEY VALUE")->required();
  prefs->add_option("--data-dir", prefsDataDir, "Directory of the player's progress");

  std::string lintContent;
  auto* lint = cli.add_subcommand("lint", "Check every content file and report each fault");
  lint->add_option("--content", lintContent, "Content directory")->check(CLI::ExistingDirectory);

  std::string renderContent, renderTemplate, renderOut;
  int renderLevel = 0;
  auto* render = cli.add_subcommand("render", "Draw one level board or template to a PNG file");
  auto* level = render->add_option("--level", renderLevel, "Level number")->check(CLI::PositiveNumber);
  auto* tmpl = render->add_option("--template", renderTemplate, "Template content path");
  // This refuses both together; the case of neither is caught after the parse.
  level->excludes(tmpl);
  render->add_option("--out", renderOut, "PNG file to write")->required();
  render->add_option("--content", renderContent, "Content directory")->check(CLI::ExistingDirectory);

  SolveOptions solveOpts;
  auto* solve = cli.add_subcommand("solve", "Find a winning and a failing sequence of each board; keep them as scripts");
  auto* solveLevel = solve->add_option("--level", solveOpts.level, "Level number")->check(CLI::PositiveNumber);
  // Only gives the flag something to bind to; the dispatch asks solveAll whether it was given.
  bool solveAllFlag = false;
  auto* solveAll = solve->add_flag("--all", solveAllFlag, "Every level board");
  solveLevel->excludes(solveAll);
  solve->add_option("--content", solveOpts.contentDir, "Content directory (solutions go to its solutions/)")
      ->check(CLI::ExistingDirectory);
  solve->add_option("--jobs", solveOpts.jobs, "Boards played at once (default 1): replays each on a thread, the search and the report each in a process")
      ->check(CLI::Range(1, 64));
  solve->add_flag("--check", solveOpts.check, "Replay the stored scripts instead of searching");
  auto* solveFrameDt =
      solve->add_option("--frame-dt", solveOpts.frameDt,
                        "Replay or report: play every run at this frame time in seconds (default 1/60), as a device "
                        "at another frame rate does")
          ->check(finite)
          ->check(CLI::Range(1e-6, 1.0 / 3.0));
  solve->add_option("--max-sequences", solveOpts.limits.maxSequences, "Sequences tried per board (default 400)")
      ->check(CLI::PositiveNumber);
  auto* solveReport = solve->add_flag("--report", solveOpts.report,
                                      "Measure the boards: every order of their controls on several seeds");
  solve->add_option("--levels", solveOpts.levels, "Report: these level numbers (default: every board)")
      ->check(CLI::PositiveNumber)
      ->needs(solveReport);
  solve->add_option("--seeds", solveOpts.seeds, "Report: seeds 1..N of each board (default 2)")
      ->check(CLI::Range(1, 1000))
      ->needs(solveReport);
  solve->add_option("--json", solveOpts.jsonPath, "Report: write it to this JSON file")->needs(solveReport);
  solve->add_option("--sample", solveOpts.sample, "Report: orders sampled on boards of more than 6 controls (default 240)")
      ->check(CLI::Range(1, 100000))
      ->needs(solveReport);
  solve->add_option("--from", solveOpts.fromPath, "Report: read a report's JSON instead of measuring")
      ->check(CLI::ExistingFile)
      ->needs(solveReport);
  solve->add_flag("--check-rules", solveOpts.checkRules, "Report: check the level rules, exit 1 on any broken")
      ->needs(solveReport);
  solve->add_flag("--ci-rules", solveOpts.ciRules,
                  "Report: check only the rules CI holds the boards to (no stuck run, the curve, the tap areas, "
                  "the stored solutions), exit 1 on any broken; the other design rules are reported")
      ->needs(solveReport);
  solve->add_flag("--solutions", solveOpts.solutionsOnly,
                  "Report: only the stored solutions, at rest and 1.5 s and 3 s between actions")
      ->needs(solveReport);
  // A report covers every board unless --levels narrows it, so --all would add nothing.
  solveReport->excludes(solveAll);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 also throws for --help and --version, with exit code 0; cli.exit prints their text and
    // returns that code.
    if (e.get_exit_code() == 0) return cli.exit(e);  // --help, --version
    return usageError(e.what());
  }

  // Looks only at the main command's options, not at a subcommand's. The two directories are let
  // through because the tools fall back on them: "pinflow --content DIR lint" is accepted,
  // "pinflow --seed 3 lint" is refused.
  auto gameFlagsUsed = [&] {
    for (const CLI::Option* opt : cli.get_options())
      if (opt->count() > 0 && opt->get_name() != "--data-dir" && opt->get_name() != "--content") return true;
    return false;
  };
  // A subcommand or option object converts to true when it appeared on the command line; the
  // branches below rely on this.
  if (*prefs || *lint || *render || *solve) {
    if (gameFlagsUsed()) return usageError("game options cannot be combined with a subcommand");
  }

  if (*prefs) {
    const std::string& verb = prefsArgs[0];
    // Counts the words including the verb, with 0 for an unknown verb. For example "prefs set KEY"
    // has two words where three are wanted, and ends in a usage error before any store is opened.
    size_t want = verb == "list" ? 1 : verb == "get" ? 2 : verb == "set" ? 3 : 0;
    if (want == 0) return usageError("prefs: unknown command '" + verb + "' (list, get KEY, set KEY VALUE)");
    if (prefsArgs.size() != want)
      return usageError("prefs " + verb + ": expected " + (want == 1 ? std::string("no arguments")
                                                           : want == 2 ? std::string("KEY")
                                                                       : std::string("KEY VALUE")));
    // The nearest setting wins: the subcommand's own flag, then the main command's, then the
    // default. The other tools choose their content directory in the same order.
    std::string dir = !prefsDataDir.empty() ? prefsDataDir : !o.dataDir.empty() ? o.dataDir : DefaultDataDir();
    return RunPrefsCommand(prefsArgs, dir);
  }
  if (*lint) {
    std::string dir = !lintContent.empty() ? lintContent : !o.contentDir.empty() ? o.contentDir : DefaultContentDir();
    return RunLintCommand(dir);
  }
  if (*render) {
    if (!*level && !*tmpl) return usageError("render: give --level N or --template PATH");
    std::string dir =
        !renderContent.empty() ? renderContent : !o.contentDir.empty() ? o.contentDir : DefaultContentDir();
    // Level 0 stands for no level; RunRenderCommand looks at the level only when the template path
    // is empty.
    return RunRenderCommand(dir, *level ? renderLevel : 0, renderTemplate, renderOut);
  }
  if (*solve) {
    if (!*solveLevel && !*solveAll && !*solveReport) return usageError("solve: give --level N, --all or --report");
    // The search writes the solutions, which replay at the default frame step.
    if (*solveFrameDt && !solveOpts.check && !solveOpts.report)
      return usageError("solve: --frame-dt needs --check or --report");
    if (solveOpts.contentDir.empty()) solveOpts.contentDir = !o.contentDir.empty() ? o.contentDir : DefaultContentDir();
    return RunSolveCommand(solveOpts);
  }
  if (o.headless) {
    // The headless screen is the UI's reference size unless set.
    if (!*width) o.width = 1080;
    if (!*height) o.height = 1920;
    return RunHeadless(o);
  }
  return RunWindow(o);
}

}  // namespace pf::app
