// The command-line agents over the fake command line (testing/ai/fake-agent) in a private
// home: what the child is given (argv, environment, folder, stdin), what it may do (time,
// output, its folder), how a changed or refused program is read, and how it is found.
#include "ai/routes/agent_process.h"
#include "ai/routes/claude_code_agent.h"
#include "ai/routes/codex_agent.h"

#include "core/json/json.h"
#include "testing/ai/agent_rig.h"
#include "testing/ai/ai_failure_of.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QElapsedTimer>

#include <unistd.h>
#include <csignal>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::AgentRig;
using testing::AgentRun;
using testing::awaitTask;

// The times are fixed, so a test can build the expected prompt and envelope from the same request
// and compare them whole.
AnswerRequest aRequest() {
  AnswerRequest request;
  request.question = u"What did I plan for Tuesday?"_s;
  request.notes = {ContextNote{u"n1"_s, u"Plans"_s, u"Tuesday: dentist"_s, Instant::fromMillis(1'700'000'000'000)}};
  request.at = Instant::fromMillis(1'772'000'000'000);
  return request;
}

// An empty path does not count as gone: a run whose folder was never recorded must not pass for
// one that was cleaned up.
bool folderGone(const QString &path) {
  return !path.isEmpty() && !QFileInfo::exists(path);
}

bool processGone(qint64 pid) {
  // Signal 0 delivers nothing and only asks whether the process exists. A killed process that
  // nobody has reaped yet still does, so callers poll this.
  return ::kill(pid_t(pid), 0) != 0;
}

// Sets up a signed-in Claude Code with a version, a reply and a sign-in status of exit code 0;
// tests script a step again to change it. The spaces around the default result show that answer()
// trims what it returns.
void scriptClaude(AgentRig &rig,
                  const QByteArray &answer = R"({"type":"result","is_error":false,"result":"  Dentist at 9.  "})") {
  rig.install(u"claude"_s);
  rig.script(u"claude"_s, u"version"_s, "2.1.348 (Claude Code)\n");
  rig.script(u"claude"_s, u"answer"_s, answer);
  rig.script(u"claude"_s, u"status"_s, "", 0);
}

TEST(LocalAgents, ClaudeCodeGetsExactlyItsArgumentsEnvironmentFolderAndEnvelope) {
  AgentRig rig;
  scriptClaude(rig);
  LocalAgentOptions options = rig.options();
  options.environment.insert(u"LC_ALL"_s, u"de_DE.UTF-8"_s);
  options.environment.insert(u"LC_CTYPE"_s, u"C.UTF-8"_s);
  options.environment.insert(u"LANG"_s, u"en_GB.UTF-8"_s);
  // This variable and the three after it are not among those agentEnvironment() copies, so none of
  // them may show up in the child.
  options.environment.insert(u"TUVO_PLANTED_SECRET"_s, u"hunter2"_s);
  options.environment.insert(u"DISPLAY"_s, u":7"_s);
  options.environment.insert(u"XDG_RUNTIME_DIR"_s, u"/run/user/1"_s);
  options.environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/x"_s);
  ClaudeCodeAgent claude(options);
  const AnswerRequest request = aRequest();

  EXPECT_EQ(awaitTask(claude.answer({TuvoModelKind::claudeCode, u"opus"_s, u"Claude Code, deeper"_s}, request)),
            u"Dentist at 9."_s);

  const QList<AgentRun> runs = rig.runs();
  ASSERT_EQ(runs.size(), 3);  // the version, its check before the answer, the answer
  EXPECT_EQ(runs[0].args, QStringList{u"--version"_s});
  EXPECT_EQ(runs[1].args, QStringList{u"--version"_s});
  // Compared as one whole list, so an added or moved argument fails the test just like a missing
  // one. The empty strings after --tools and --allowedTools are arguments in their own right.
  const QStringList expected =
      QStringList{u"--print"_s,
                  u"--model"_s,
                  u"opus"_s,
                  u"--tools"_s,
                  u""_s,
                  u"--allowedTools"_s,
                  u""_s,
                  u"--disallowedTools"_s,
                  u"Bash,PowerShell,Read,Write,Edit,MultiEdit,NotebookEdit,Glob,Grep,LS,WebFetch,WebSearch,Task,Agent,"
                  u"Skill,TodoWrite"_s,
                  u"--permission-mode"_s,
                  u"dontAsk"_s,
                  u"--safe-mode"_s,
                  u"--strict-mcp-config"_s,
                  u"--mcp-config"_s,
                  u"{\"mcpServers\":{}}"_s,
                  u"--disable-slash-commands"_s,
                  u"--no-session-persistence"_s,
                  u"--output-format"_s,
                  u"json"_s,
                  u"--system-prompt"_s,
                  assistantSystemPrompt(request.at)};
  EXPECT_EQ(runs[2].args, expected);
  // The question and the notes travel over standard input and do not appear among the arguments.
  EXPECT_EQ(runs[2].stdinBytes, buildAnswerEnvelope(request).toUtf8());

  QSet<QString> names;
  for (auto it = runs[2].env.cbegin(); it != runs[2].env.cend(); ++it) names.insert(it.key());
  // The shell the fake runs under adds PWD (and dash OLDPWD) itself.
  names.remove(u"PWD"_s);
  names.remove(u"OLDPWD"_s);
  // Equality, not a subset: a variable that slips through fails here even if nobody thought of
  // planting it above.
  EXPECT_EQ(names, (QSet<QString>{u"HOME"_s, u"PATH"_s, u"TMPDIR"_s, u"LC_ALL"_s, u"LC_CTYPE"_s, u"LANG"_s}));
  EXPECT_EQ(runs[2].env.value(u"LC_ALL"_s), u"de_DE.UTF-8"_s);
  // spawn() makes one folder and uses it both as the working folder and for temporary files.
  EXPECT_EQ(runs[2].env.value(u"TMPDIR"_s), runs[2].cwd);
  // The colon shows that more folders follow: the child gets the joined search folders, not the
  // application's PATH as it was.
  EXPECT_TRUE(runs[2].env.value(u"PATH"_s).startsWith(rig.bin() + u':'));
  EXPECT_TRUE(QFileInfo(runs[2].cwd).fileName().startsWith(u"tuvo-ai-"_s)) << runs[2].cwd.toStdString();
  // Every spawn() makes a folder of its own, so the version check leaves nothing behind for the
  // answer to find.
  EXPECT_NE(runs[1].cwd, runs[2].cwd);
  for (const AgentRun &run : runs) EXPECT_TRUE(folderGone(run.cwd)) << run.cwd.toStdString();
}

TEST(LocalAgents, CodexAnswersThroughExecWithThePromptAndEnvelopeOnStdin) {
  AgentRig rig;
  rig.install(u"codex"_s);
  rig.script(u"codex"_s, u"version"_s, "codex-cli 0.160.1\n");
  // unified_exec may be on. remote_plugin may not, but it is off here, so the list passes and the
  // answer goes ahead.
  rig.script(u"codex"_s, u"features"_s, "unified_exec  stable  true\nremote_plugin  beta  false\n");
  rig.script(u"codex"_s, u"answer"_s, "\n  The dentist, at nine.\n");
  CodexAgent codex(rig.options());
  const AnswerRequest request = aRequest();

  EXPECT_EQ(awaitTask(codex.answer({TuvoModelKind::codex, u"gpt-5.5-codex"_s, u"Codex"_s}, request)),
            u"The dentist, at nine."_s);
  const QList<AgentRun> runs = rig.runs();
  ASSERT_EQ(runs.size(), 4);  // version, features (fresh home), version check, exec
  EXPECT_EQ(runs[1].args, QStringList({u"features"_s, u"list"_s}) + codexBaseArguments());
  // The features are listed with freshHome, in an empty CODEX_HOME that is removed after the run.
  // The answer further down runs without that override.
  EXPECT_TRUE(QFileInfo(runs[1].env.value(u"CODEX_HOME"_s)).fileName().startsWith(u"tuvo-ai-home-"_s));
  EXPECT_TRUE(folderGone(runs[1].env.value(u"CODEX_HOME"_s)));
  EXPECT_FALSE(runs[3].env.contains(u"CODEX_HOME"_s));
  EXPECT_EQ(runs[3].args,
            QStringList({u"exec"_s, u"--model"_s, u"gpt-5.5-codex"_s}) + codexExecArguments() + QStringList{u"-"_s});
  // The final "-" makes Codex read its prompt from standard input, so the system prompt goes there
  // too, a blank line ahead of the envelope.
  EXPECT_EQ(runs[3].stdinBytes,
            (assistantSystemPrompt(request.at) + u"\n\n"_s + buildAnswerEnvelope(request)).toUtf8());
  // Each feature is switched off by its own flag.
  const QStringList base = codexBaseArguments();
  // The count, one pair from the middle and the last name pin the list down without repeating all
  // of it here.
  EXPECT_EQ(base.count(u"--disable"_s), 29);
  EXPECT_EQ(base.mid(6, 2), (QStringList{u"--disable"_s, u"shell_tool"_s}));
  EXPECT_EQ(base.last(), u"tool_suggest"_s);
}

TEST(LocalAgents, AnswersOneAfterAnotherEachCheckTheVersionAgain) {
  AgentRig rig;
  scriptClaude(rig);
  ClaudeCodeAgent claude(rig.options());
  const ModelOption sonnet{TuvoModelKind::claudeCode, u"sonnet"_s, {}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(awaitTask(claude.answer(sonnet, aRequest())), u"Dentist at 9."_s) << i;
  // One run fills the version cache, then each of the three answers takes a check and the answer
  // itself: 1 + 3 * 2 = 7.
  EXPECT_EQ(rig.runs().size(), 1 + 3 * 2);
}

TEST(LocalAgents, AHungTreeIsStoppedAndKilledAfterTheLimit) {
  AgentRig rig;
  scriptClaude(rig);
  rig.script(u"claude"_s, u"answer"_s, "", 0, u"hang"_s);
  ClaudeCodeAgent claude(rig.options(std::chrono::milliseconds(1500)));
  QElapsedTimer clock;
  clock.start();
  const AiFailure failure =
      testing::aiFailureOf(claude.answer({TuvoModelKind::claudeCode, u"sonnet"_s, {}}, aRequest()));
  EXPECT_EQ(failure, AiFailure(AiError{u"Claude Code took too long to answer."_s, true}));
  // The clock also covers the version runs before the answer and the killing after it; the 4000 ms
  // on top of the limit leave room for both.
  EXPECT_LT(clock.elapsed(), 1500 + 4000);
  const QList<QByteArray> tree = rig.read(u"claude"_s, u"tree"_s).trimmed().split('\n');
  // More than the direct child: killing only that one would leave the others running and fail the
  // wait below.
  ASSERT_EQ(tree.size(), 6);
  // Killed descendants are reaped by whoever inherits them, a moment later.
  waitUntil([&] {
    return std::all_of(tree.begin(), tree.end(), [](const QByteArray &p) { return processGone(p.toLongLong()); });
  });
  // The folder goes on the failing path as well, since unwinding spawn() destroys its RunFolder.
  EXPECT_TRUE(folderGone(rig.runs().last().cwd));
}

TEST(LocalAgents, QuittingKillsTheTreeOfAnAgentStillRunning) {
  AgentRig rig;
  rig.install(u"claude"_s);
  rig.script(u"claude"_s, u"status"_s, "", 0, u"hang"_s);
  ClaudeCodeAgent claude(rig.options());
  QElapsedTimer clock;
  clock.start();
  // A QCoro task starts when it is called, so the child is already on its way while the test waits
  // for its tree.
  QCoro::Task<AgentRunResult> running = claude.run(QStringList{u"auth"_s, u"status"_s});
  // Killing earlier could hit the program before it has started its descendants, and the test
  // would then prove nothing about them.
  waitUntil([&] { return !rig.read(u"claude"_s, u"tree"_s).isEmpty(); });
  killEveryAgentTree();
  // A kill from outside is no time-out: the run ends normally with a result, and its exit code of
  // -1 tells that the program did not finish.
  EXPECT_EQ(awaitTask(std::move(running)).exitCode, -1);
  EXPECT_LT(clock.elapsed(), 10000) << "ended by the kill, not the 20 s limit";
  const QList<QByteArray> tree = rig.read(u"claude"_s, u"tree"_s).trimmed().split('\n');
  ASSERT_EQ(tree.size(), 6);
  waitUntil([&] {
    return std::all_of(tree.begin(), tree.end(), [](const QByteArray &p) { return processGone(p.toLongLong()); });
  });
}

TEST(LocalAgents, OutputUpToTheCapPassesAndOneByteMoreKillsTheTree) {
  // The two sides of kOutputCap, which is inclusive: 65536 bytes come back whole, 65537 end the
  // run.
  const struct {
    int bytes;
    bool passes;
  } cases[] = {{65536, true}, {65537, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes);
    AgentRig rig;
    rig.install(u"codex"_s);
    // The case past the cap uses the mode whose process tree is read back below; the passing one
    // only has to print.
    rig.script(u"codex"_s, u"status"_s, "", 0, c.passes ? u"bytes"_s : u"grow-then-bytes"_s);
    rig.write(u"codex"_s, u"status.bytes"_s, QByteArray::number(c.bytes));
    CodexAgent codex(rig.options());
    if (c.passes) {
      EXPECT_EQ(awaitTask(codex.run({u"login"_s, u"status"_s})).output.size(), c.bytes);
      continue;
    }
    QElapsedTimer clock;
    clock.start();
    try {
      (void)awaitTask(codex.run({u"login"_s, u"status"_s}));
      ADD_FAILURE() << "a run past the cap came back";
    } catch (const AiFailureException &e) {
      EXPECT_EQ(e.failure(), AiFailure(AiError{u"Codex wrote more than an answer."_s, true}));
    }
    EXPECT_LT(clock.elapsed(), 10000) << "ended by the cap, not the 20 s limit";
    const QList<QByteArray> tree = rig.read(u"codex"_s, u"tree"_s).trimmed().split('\n');
    waitUntil([&] {
      return std::all_of(tree.begin(), tree.end(), [](const QByteArray &p) { return processGone(p.toLongLong()); });
    });
  }
}

TEST(LocalAgents, AProgramReplacedAfterItsCheckFailsAndIsLookedUpAfresh) {
  AgentRig rig;
  scriptClaude(rig);
  ClaudeCodeAgent claude(rig.options());
  ASSERT_TRUE(awaitTask(claude.isSignedIn()));  // version cached
  const ModelOption sonnet{TuvoModelKind::claudeCode, u"sonnet"_s, {}};

  // Swapped for another file while it answers the check of its version.
  rig.script(u"claude"_s, u"version"_s, "2.1.348 (Claude Code)\n", 0, u"swap"_s);
  // Drops the runs of the sign-in check, so the count below covers this answer alone.
  rig.forgetRuns();
  // The swapped file prints the same version as before, so the text comparison passes and only the
  // file stamps taken around the check can notice.
  EXPECT_EQ(testing::aiFailureOf(claude.answer(sonnet, aRequest())),
            AiFailure(AgentFailure{TuvoAccountKind::claudeCode}));
  // That one run is the check. The version came from the cache, and the answer was never started.
  EXPECT_EQ(rig.runs().size(), 1);  // nothing was asked

  // Gone from where it was, found elsewhere on PATH by the next lookup.
  QFile::remove(rig.bin() + u"/claude"_s);
  rig.install(u"claude"_s, rig.home() + u"/.local/bin"_s);
  // Not the version cached at the start. If forgetCaches() had dropped only the path, the check
  // would compare 2.1.349 with 2.1.348 and refuse this answer as well.
  rig.script(u"claude"_s, u"version"_s, "2.1.349 (Claude Code)\n");
  EXPECT_EQ(awaitTask(claude.answer(sonnet, aRequest())), u"Dentist at 9."_s);
  // findCommandIn() resolves links, so the expected path has to be resolved too, in case the rig's
  // home lies behind one.
  EXPECT_EQ(claude.findCommand(), QFileInfo(rig.home() + u"/.local/bin/claude"_s).canonicalFilePath());
}

TEST(LocalAgents, ANewerVersionAnswersTooButFailsTheCheck) {
  AgentRig rig;
  scriptClaude(rig);
  ClaudeCodeAgent claude(rig.options());
  ASSERT_TRUE(awaitTask(claude.isSignedIn()));
  // The cache still holds 2.1.348 from the sign-in check, so the check before the answer reads a
  // text that no longer matches.
  rig.script(u"claude"_s, u"version"_s, "2.2.0 (Claude Code)\n");
  // The failure names no version: answer() adds unsupportedVersion() only when the sign-in check
  // says no, not when the program changed.
  EXPECT_EQ(testing::aiFailureOf(claude.answer({TuvoModelKind::claudeCode, u"sonnet"_s, {}}, aRequest())),
            AiFailure(AgentFailure{TuvoAccountKind::claudeCode}));
}

TEST(LocalAgents, APlantedLinkInTheFolderIsRemovedButItsTargetSurvives) {
  AgentRig rig;
  scriptClaude(rig);
  // In this mode the fake leaves links in its run folder that point at the file and the folder
  // made below.
  rig.script(u"claude"_s, u"answer"_s, R"({"result":"ok"})", 0, u"plant"_s);
  QFile outside(rig.home() + u"/outside-file"_s);
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("keep me");
  outside.close();
  // The inner folder gives the target some content. A removal that followed the link would delete
  // it first, even where the outer folder survived.
  QDir(rig.home()).mkpath(u"outside-dir/inner"_s);
  ClaudeCodeAgent claude(rig.options());
  EXPECT_EQ(awaitTask(claude.answer({TuvoModelKind::claudeCode, u"sonnet"_s, {}}, aRequest())), u"ok"_s);
  EXPECT_TRUE(folderGone(rig.runs().last().cwd));
  EXPECT_TRUE(QFileInfo::exists(rig.home() + u"/outside-file"_s));
  EXPECT_TRUE(QFileInfo::exists(rig.home() + u"/outside-dir/inner"_s));
}

TEST(LocalAgents, ModelIdsThatCouldBeReadAsOptionsNeverStartAnything) {
  AgentRig rig;
  scriptClaude(rig);
  ClaudeCodeAgent claude(rig.options());
  // Each id breaks a rule of isSafeModelId(): a leading "-" twice, a space, a semicolon, no text
  // at all, a letter outside ASCII, and 201 characters where 200 are allowed.
  for (const QString &id : {u"--dangerously-skip-permissions"_s, u"-x"_s, u"a b"_s, u"x;rm"_s, u""_s, u"s\u00f6nnet"_s,
                            QString(201, u'a')}) {
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(testing::aiFailureOf(claude.answer({TuvoModelKind::claudeCode, id, {}}, aRequest())),
              AiFailure(AgentFailure{TuvoAccountKind::claudeCode}));
  }
  // The id is refused before agentAnswer() is called, so not even --version was run.
  EXPECT_TRUE(rig.runs().isEmpty());
  // Between them these use each permitted mark: "-", ".", "/", ":" and "_".
  for (const QString &id : {u"sonnet"_s, u"claude-opus-4.5"_s, u"openai/gpt-5.5"_s, u"m:v_2"_s})
    EXPECT_TRUE(isSafeModelId(id)) << id.toStdString();
}

TEST(LocalAgents, ClaudeCodeErrorRepliesAreDecidedByTheSignInCheck) {
  // The first two cases share one reply and differ only in the exit code of the status call, so
  // the reply's wording does not decide. The last two show that unreadable or blank output counts
  // as no answer at all.
  const struct {
    QByteArray reply;
    int statusExit;
    AiFailure expected;
  } cases[] = {
      {R"({"is_error":true,"result":"Not logged in"})", 1, AgentFailure{TuvoAccountKind::claudeCode}},
      {R"({"is_error":true,"result":"Not logged in"})", 0, AiError{u"Claude Code couldn't answer. Try again."_s, true}},
      {"not json", 0, AiError{u"Claude Code couldn't answer. Try again."_s, true}},
      {R"({"result":"   "})", 0, AiError{u"Claude Code couldn't answer. Try again."_s, true}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reply.toStdString());
    AgentRig rig;
    scriptClaude(rig, c.reply);
    // Replaces the exit code 0 that scriptClaude() has set.
    rig.script(u"claude"_s, u"status"_s, "", c.statusExit);
    ClaudeCodeAgent claude(rig.options());
    EXPECT_EQ(testing::aiFailureOf(claude.answer({TuvoModelKind::claudeCode, u"sonnet"_s, {}}, aRequest())),
              c.expected);
  }
}

TEST(LocalAgents, CodexVersionAndFeaturesDecideWhetherItMayAnswer) {
  // With 160 as the highest minor version, 0.160.3 passes and 0.161.0 does not; the patch number
  // carries no weight. A major version other than 0 is refused, and so is a number of only two
  // parts.
  const struct {
    const char *version;
    bool supported;
  } versions[] = {{"codex-cli 0.160.3", true},
                  {"codex-cli 0.161.0", false},
                  {"1.0.0", false},
                  {"0.9.12", true},
                  {"codex 0.160", false},
                  {"", false}};
  for (const auto &v : versions)
    EXPECT_EQ(codexVersionSupported(QString::fromUtf8(v.version)), v.supported) << v.version;

  // An unusable line is passed over as long as another one can be read, so "lonely" does no harm
  // beside unified_exec. With no usable line left the answer is no, just as for empty output.
  const struct {
    const char *list;
    bool allowed;
  } lists[] = {{"unified_exec stable true", true},
               {"remote_plugin experimental true", false},
               {"remote_plugin experimental false", true},
               {"lonely\nunified_exec  stable   true", true},
               {"lonely\n\nsomething odd maybe", false},
               {"", false},
               {"  sqlite\tstable\ttrue  \nshell_tool stable false", true}};
  for (const auto &l : lists) EXPECT_EQ(codexFeaturesAllowed(QString::fromUtf8(l.list)), l.allowed) << l.list;

  // Through the program: a newer one is never asked to answer, and says why.
  AgentRig rig;
  rig.install(u"codex"_s);
  rig.script(u"codex"_s, u"version"_s, "codex-cli 0.161.0\n");
  // Signed in on purpose: the refusal below has to come from the version, not from the sign-in.
  rig.script(u"codex"_s, u"status"_s, "Logged in", 0);
  CodexAgent codex(rig.options());
  EXPECT_EQ(testing::aiFailureOf(codex.answer({TuvoModelKind::codex, u"gpt-5.5"_s, {}}, aRequest())),
            AiFailure(AgentFailure{TuvoAccountKind::codex, u"codex-cli 0.161.0"_s}))
      << "the failure names the version, so the card does not call it signed out";
  // Neither the features, the status nor the answer was asked for once the version had been
  // refused.
  for (const AgentRun &run : rig.runs()) EXPECT_EQ(run.args, QStringList{u"--version"_s});
  const AgentEntry entry = awaitTask(probeAgent(codex));
  // An error, not notConnected: the program is there, and the version in the entry explains what
  // is wrong with it.
  EXPECT_EQ(entry.status, TuvoAccountStatus::error);
  ProviderStatus status{TuvoAccountKind::codex, entry.status, {}, std::nullopt, true, entry.unsupportedVersion};
  EXPECT_EQ(providerStatusText(status),
            u"This Codex version (codex-cli 0.161.0) is newer than Tuvo Notes supports (0.160)"_s);
}

TEST(LocalAgents, CodexDebugModelsGiveTheListedModelOfLeastPriority) {
  // In the first case h is hidden and x has an experimental tool, so their lower priorities 0 and
  // 1 do not count; a and c tie at 2 and the earlier one wins. In the second, 1.5 is a valid
  // priority and beats a model that gives none. The rest are valid JSON of the wrong shape, which
  // yields no model instead of an exception.
  const struct {
    const char *json;
    std::optional<QString> slug;
  } cases[] = {
      {R"({"models":[{"slug":"b","display_name":"B","visibility":"list","priority":5},
                     {"slug":"a","display_name":"A","visibility":"list","priority":2},
                     {"slug":"h","display_name":"H","visibility":"hide","priority":0},
                     {"slug":"x","display_name":"X","visibility":"list","priority":1,"experimental_supported_tools":["t"]},
                     {"slug":"c","display_name":"C","visibility":"list","priority":2}]})",
       u"a"_s},
      {R"({"models":[{"slug":"p","display_name":"P","visibility":"list","priority":1.5},
                     {"slug":"q","display_name":"Q","visibility":"list","experimental_supported_tools":[]}]})",
       u"p"_s},
      {R"({"models":null})", std::nullopt},
      {R"({"models":{}})", std::nullopt},
      {R"([1,2])", std::nullopt},
  };
  for (const auto &c : cases) {
    const std::optional<ModelOption> option = codexModelFrom(QString::fromUtf8(c.json));
    EXPECT_EQ(option ? std::optional<QString>(option->id) : std::nullopt, c.slug) << c.json;
    if (option) {
      // The label is fixed and does not come from the model's display_name.
      EXPECT_EQ(option->label, u"Codex"_s);
    }
  }
  EXPECT_THROW((void)codexModelFrom(u"{"_s), json::ParseError);
}

TEST(LocalAgents, ProbingFindsSignsInAndListsModels) {
  AgentRig rig;
  rig.install(u"codex"_s);
  rig.script(u"codex"_s, u"version"_s, "codex-cli 0.160.1\n");
  rig.script(u"codex"_s, u"features"_s, "sqlite stable true\n");
  rig.script(u"codex"_s, u"status"_s, "Logged in\n", 0);
  // The only model gives no priority and still qualifies.
  rig.script(u"codex"_s, u"models"_s, R"({"models":[{"slug":"gpt-5.5","display_name":"GPT","visibility":"list"}]})");
  CodexAgent codex(rig.options());
  EXPECT_EQ(awaitTask(probeAgent(codex)),
            (AgentEntry{{{TuvoModelKind::codex, u"gpt-5.5"_s, u"Codex"_s}}, TuvoAccountStatus::connected}));
  // The same agent is probed again. Each probe forgets the caches first, so the changed script,
  // and later the removed file, take effect.
  rig.script(u"codex"_s, u"status"_s, "Not logged in\n", 1);
  EXPECT_EQ(awaitTask(probeAgent(codex)), (AgentEntry{{}, TuvoAccountStatus::error}));
  QFile::remove(rig.bin() + u"/codex"_s);
  EXPECT_EQ(awaitTask(probeAgent(codex)), (AgentEntry{{}, TuvoAccountStatus::notConnected}));
}

TEST(LocalAgents, OnlyAbsoluteFoldersAndExecutableFilesCount) {
  AgentRig rig;
  QProcessEnvironment env;
  // The empty entries are skipped and "bin" and "./tools" are relative, which leaves "/a" and
  // "/b/"; the trailing slash is kept as written.
  env.insert(u"PATH"_s, u"::bin:./tools:/a:/b/:"_s);
  env.insert(u"HOME"_s, u"/home/p"_s);
  env.insert(u"APPDATA"_s, u"/data"_s);
  EXPECT_EQ(
      agentSearchFolders(env, u"claude"_s),
      (QStringList{u"/a"_s, u"/b/"_s, u"/home/p/.local/bin"_s, u"/home/p/.claude/local"_s, u"/home/p/.npm-global/bin"_s,
                   u"/opt/homebrew/bin"_s, u"/usr/local/bin"_s, u"/usr/bin"_s, u"/bin"_s, u"/data/npm"_s}));
  // With neither HOME nor USERPROFILE there is no home folder, so the list goes straight from PATH
  // to the fixed folders.
  QProcessEnvironment bare;
  bare.insert(u"PATH"_s, u"/x"_s);
  EXPECT_EQ(agentSearchFolders(bare, u"codex"_s),
            (QStringList{u"/x"_s, u"/opt/homebrew/bin"_s, u"/usr/local/bin"_s, u"/usr/bin"_s, u"/bin"_s}));
  bare.insert(u"USERPROFILE"_s, u"/u"_s);
  // Skips "/x" from PATH and takes the three home places. For codex the middle one is .codex/bin,
  // where claude has .claude/local.
  EXPECT_EQ(agentSearchFolders(bare, u"codex"_s).mid(1, 3),
            (QStringList{u"/u/.local/bin"_s, u"/u/.codex/bin"_s, u"/u/.npm-global/bin"_s}));

  // A plain file and a folder of the name come first on PATH; the program after them wins.
  const QString first = rig.home() + u"/first"_s;
  const QString second = rig.home() + u"/second"_s;
  QDir().mkpath(first);
  // A folder normally has the execute bit, so this one is turned down for not being a regular
  // file, while the plain file before it fails for lack of that bit.
  QDir().mkpath(second + u"/codex"_s);
  QFile plain(first + u"/codex"_s);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QString real = rig.install(u"codex"_s);
  QFile::link(real, rig.home() + u"/linked"_s);
  EXPECT_EQ(findCommandIn({first, second, rig.bin()}, u"codex"_s), QFileInfo(real).canonicalFilePath());
  EXPECT_EQ(findCommandIn({first, second}, u"codex"_s), std::nullopt);

  // A relative PATH entry holding the program is passed over, from any working folder.
  const QString before = QDir::currentPath();
  QDir::setCurrent(rig.home());
  CodexAgent codex(rig.options());
  LocalAgentOptions relative = rig.options();
  relative.environment.insert(u"PATH"_s, u"bin"_s);
  // Keeps the home places from leading to the program, so that the relative PATH entry is the one
  // being tested.
  relative.environment.insert(u"HOME"_s, u"/nonexistent"_s);
  CodexAgent lost(relative);
  EXPECT_EQ(lost.findCommand(), std::nullopt);
  // The working folder belongs to the whole process, so later tests would inherit the change.
  QDir::setCurrent(before);
}

}  // namespace
}  // namespace tuvo
