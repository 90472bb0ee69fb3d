/*
 * Runs a command-line agent as a child process and turns what comes back into an answer or a
 * failure. A question goes from answer() to the subclass's agentAnswer(), whose program runs pass
 * through run() to spawn(), where the executable is looked up, a temporary folder made and the
 * process awaited. findCommand() and version() fill caches that forgetCaches() empties. answer()
 * and version() hold a copy of m_alive across their waits, because the runner may be destroyed in
 * the meantime.
 */
#include "ai/routes/local_agent_runner.h"

#include "ai/routes/agent_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorosignal.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Inclusive: an id of 200 characters passes, one of 201 is refused.
constexpr qsizetype kMaxModelIdChars = 200;

[[noreturn]] void failAgent(AiFailure failure) {
  throw AiFailureException(std::move(failure));
}

int removeEntry(const char *path, const struct stat *, int, struct FTW *) {
  ::remove(path);  // a failing delete is ignored
  // Zero keeps nftw walking; any other value would end the walk and leave the rest of the folder
  // behind.
  return 0;
}

// A fresh folder of the system's temporary folder, made by mkdtemp (mode 0700) and removed
// with everything in it when it goes: bottom up, links removed as links, never followed, and
// never crossing into another file system.
class RunFolder {
public:
  explicit RunFolder(const char *prefix) {
    // mkdtemp writes the final name over the six X, so the pattern has to be a buffer of our own.
    // When it fails, m_path stays empty: valid() reports that, and the destructor has nothing to
    // remove.
    QByteArray pattern = QFile::encodeName(QDir::tempPath()) + '/' + prefix + "XXXXXX";
    if (::mkdtemp(pattern.data())) m_path = QFile::decodeName(pattern);
  }
  ~RunFolder() {
    if (!m_path.isEmpty())
      ::nftw(QFile::encodeName(m_path).constData(), removeEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
  }
  // A copy would remove the folder a second time, or while the other object still uses it.
  RunFolder(const RunFolder &) = delete;
  RunFolder &operator=(const RunFolder &) = delete;

  [[nodiscard]] bool valid() const { return !m_path.isEmpty(); }
  [[nodiscard]] const QString &path() const { return m_path; }

private:
  QString m_path;
};

// What tells a replaced executable from the one that was checked.
struct FileStamp {
  // Two stamps of a missing file compare equal, which is why run() asks for before.found as well.
  bool found = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};

  friend bool operator==(const FileStamp &a, const FileStamp &b) {
    return a.found == b.found && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
  }
};

FileStamp stampOf(const QString &path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return FileStamp{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

bool isExecutableFile(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  // Folders usually carry the execute bit too, so access() alone would take a folder named like
  // the command for the program.
  return ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode) && ::access(name.constData(), X_OK) == 0;
}

bool isAbsoluteFolder(const QString &path) {
  return !path.isEmpty() && path.startsWith(u'/');
}

}  // namespace

QStringList agentSearchFolders(const QProcessEnvironment &environment, const QString &commandName) {
  QStringList folders;
  // Relative entries would make the lookup, and the child's PATH, depend on our working folder.
  for (const QString &entry : environment.value(u"PATH"_s).split(u':', Qt::SkipEmptyParts)) {
    if (isAbsoluteFolder(entry)) folders.append(entry);
  }
  // HOME counts as soon as it is set. Set but empty, it still keeps USERPROFILE from being read,
  // and no home places are added.
  const QString home =
      environment.contains(u"HOME"_s) ? environment.value(u"HOME"_s) : environment.value(u"USERPROFILE"_s);
  if (isAbsoluteFolder(home)) {
    const QStringList places = commandName == u"codex"_s
                                   ? QStringList{u".local/bin"_s, u".codex/bin"_s, u".npm-global/bin"_s}
                                   : QStringList{u".local/bin"_s, u".claude/local"_s, u".npm-global/bin"_s};
    for (const QString &place : places) folders.append(home + u'/' + place);
  }
  // These come after PATH and the home places, so a program the person installed there wins over
  // one of the system.
  folders << u"/opt/homebrew/bin"_s << u"/usr/local/bin"_s << u"/usr/bin"_s << u"/bin"_s;
  const QString appData = environment.value(u"APPDATA"_s);
  if (isAbsoluteFolder(appData)) folders.append(appData + u"/npm"_s);
  return folders;
}

std::optional<QString> findCommandIn(const QStringList &folders, const QString &commandName) {
  for (const QString &folder : folders) {
    const QString path = folder + u'/' + commandName;
    // A non-executable file of that name must not hide the real program further on.
    if (!isExecutableFile(path)) continue;
    // canonicalFilePath() is empty when the file vanished since the check above; the unresolved
    // path then goes back.
    const QString real = QFileInfo(path).canonicalFilePath();
    return real.isEmpty() ? path : real;
  }
  return std::nullopt;
}

QProcessEnvironment agentEnvironment(const QProcessEnvironment &application, const QStringList &searchFolders,
                                     const QString &runFolder, const EnvironmentEntries &extra) {
  static const QStringList kKept{u"HOME"_s,  u"USER"_s,       u"LOGNAME"_s,          u"LANG"_s,
                                 u"SHELL"_s, u"CODEX_HOME"_s, u"CLAUDE_CONFIG_DIR"_s};
  QProcessEnvironment child;
  for (const QString &name : application.keys()) {
    if (kKept.contains(name) || name.startsWith(u"LC_"_s)) child.insert(name, application.value(name));
  }
  child.insert(u"PATH"_s, searchFolders.join(u':'));
  child.insert(u"TMPDIR"_s, runFolder);
  // insert() replaces an existing value, so the extras have to come last: run() puts its own
  // CODEX_HOME over the one copied from the application.
  for (const auto &[name, value] : extra) child.insert(name, value);
  return child;
}

bool isSafeModelId(const QString &id) {
  if (id.isEmpty() || id.size() > kMaxModelIdChars || id.startsWith(u'-')) return false;
  for (const QChar c : id) {
    const char16_t u = c.unicode();
    // Spelled out in ASCII, since QChar::isLetter() would also let letters such as ö through.
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' ||
                       u == '_' || u == ':' || u == '/' || u == '-';
    if (!plain) return false;
  }
  return true;
}

QCoro::Task<AgentEntry> probeAgent(LocalAgentRunner &agent) {
  // Without this a probe would go on using the path and version of a program that was replaced or
  // removed since.
  agent.forgetCaches();
  AgentEntry entry;
  if (!agent.findCommand()) co_return entry;
  LocalAgentRunner *probed = &agent;
  // Set before the first wait, so it stands unless a later step replaces it: a signed-out agent
  // ends with it, and so does one whose check or model list throws.
  entry.status = TuvoAccountStatus::error;
  try {
    const bool signedIn = co_await probed->isSignedIn();
    if (signedIn) {
      QList<ModelOption> models = co_await probed->models();
      entry.models = std::move(models);
      entry.status = TuvoAccountStatus::connected;
    } else {
      entry.unsupportedVersion = probed->unsupportedVersion();
    }
  } catch (const AgentNotInstalled &) {
    entry.status = TuvoAccountStatus::notConnected;
  } catch (...) {
    entry.models.clear();
  }
  co_return entry;
}

LocalAgentRunner::LocalAgentRunner(TuvoAccountKind kind, QString commandName, QString displayName,
                                   LocalAgentOptions options)
    : m_kind(kind),
      m_commandName(std::move(commandName)),
      m_displayName(std::move(displayName)),
      m_options(std::move(options)) {}

// Coroutines still waiting share this flag, not the runner; false tells them that its members are
// gone.
LocalAgentRunner::~LocalAgentRunner() {
  *m_alive = false;
}

std::optional<QString> LocalAgentRunner::findCommand() {
  // Only a hit is kept. After a miss the next call searches again and can find a command installed
  // since.
  if (!m_executable)
    m_executable = findCommandIn(agentSearchFolders(m_options.environment, m_commandName), m_commandName);
  return m_executable;
}

// Both go together, because a version belongs to the executable that printed it.
void LocalAgentRunner::forgetCaches() {
  m_executable.reset();
  m_version.reset();
}

QCoro::Task<std::optional<QString>> LocalAgentRunner::version() {
  // A copy: GCC 12 moves from a member named in co_return.
  if (m_version) co_return std::optional<QString>(*m_version);
  const std::shared_ptr<bool> alive = m_alive;
  const QStringList versionArgs{u"--version"_s};
  const AgentRunResult result = co_await run(versionArgs);
  const QString text = result.output.trimmed();
  // A failed read is not cached, so the next call asks the program again.
  if (result.exitCode != 0 || text.isEmpty()) co_return std::nullopt;
  // The text itself is a local and goes back either way; only the cache needs a living runner.
  if (*alive) m_version = text;
  co_return text;
}

QCoro::Task<QString> LocalAgentRunner::answer(ModelOption option, AnswerRequest request) {
  // Copied before the first wait, so that a failure raised after the runner has gone reads no
  // member.
  const TuvoAccountKind kind = m_kind;
  // The id may come from a synced chat: it goes into argv only in a plain shape.
  if (!isSafeModelId(option.id)) failAgent(AgentFailure{kind});
  const std::shared_ptr<bool> alive = m_alive;
  const QString display = m_displayName;
  bool changed = false;
  try {
    const std::optional<QString> text = co_await agentAnswer(std::move(option), std::move(request));
    if (text && !text->trimmed().isEmpty()) co_return text->trimmed();
    if (!*alive) failAgent(AgentFailure{kind});
    // Without an answer the sign-in check decides the failure: signed out gives an AgentFailure,
    // with the refused version if there is one, and signed in falls through to the "couldn't
    // answer" error at the end.
    const bool signedIn = co_await isSignedIn();
    if (!signedIn) failAgent(AgentFailure{kind, alive && *alive ? unsupportedVersion() : std::nullopt});
  } catch (const AgentNotInstalled &) {
    failAgent(AgentFailure{kind});
  } catch (const AgentVersionChanged &) {
    changed = true;
  }
  if (changed) {
    // The cached path and version describe the program from before the change. The next answer
    // looks both up afresh, while this one still fails.
    if (*alive) forgetCaches();
    failAgent(AgentFailure{kind});
  }
  failAgent(AiError{display + u" couldn't answer. Try again."_s, true});
}

QCoro::Task<AgentRunResult> LocalAgentRunner::run(QStringList arguments, std::optional<QString> input, qint64 outputCap,
                                                  bool freshHome, std::optional<QString> expectedVersion) {
  // The version is asked once more right before the real run, between two stamps of the file. The
  // text catches an update, and the stamps catch a file swapped during the check that prints the
  // same version.
  if (expectedVersion) {
    const std::optional<QString> executable = findCommand();
    if (!executable) throw AgentNotInstalled();
    const FileStamp before = stampOf(*executable);
    const QStringList versionCheck{u"--version"_s};
    const AgentRunResult check = co_await spawn(versionCheck, std::nullopt, kOutputCap, EnvironmentEntries());
    const FileStamp after = stampOf(*executable);
    if (check.exitCode != 0 || check.output.trimmed() != *expectedVersion || !before.found || !(before == after))
      throw AgentVersionChanged();
  }
  if (!freshHome) co_return co_await spawn(std::move(arguments), std::move(input), outputCap, EnvironmentEntries());
  // A local of the coroutine, so it outlives the awaited run and is removed once that has ended or
  // thrown.
  const RunFolder home("tuvo-ai-home-");
  if (!home.valid()) failAgent(AgentFailure{m_kind});
  EnvironmentEntries ownHome;
  ownHome.append({QStringLiteral("CODEX_HOME"), home.path()});
  co_return co_await spawn(std::move(arguments), std::move(input), outputCap, std::move(ownHome));
}

QCoro::Task<AgentRunResult> LocalAgentRunner::spawn(QStringList arguments, std::optional<QString> input,
                                                    qint64 outputCap, EnvironmentEntries extra) {
  const std::optional<QString> executable = findCommand();
  if (!executable) throw AgentNotInstalled();
  const TuvoAccountKind kind = m_kind;
  const QString display = m_displayName;
  const std::chrono::milliseconds timeLimit = m_options.timeLimit;
  const std::chrono::milliseconds exitWait = m_options.exitWait;
  const RunFolder folder("tuvo-ai-");
  if (!folder.valid()) failAgent(AgentFailure{kind});

  AgentProcessSpec spec;
  spec.program = *executable;
  spec.arguments = std::move(arguments);
  spec.environment = agentEnvironment(m_options.environment, agentSearchFolders(m_options.environment, m_commandName),
                                      folder.path(), extra);
  spec.workingFolder = folder.path();
  if (input) spec.input = input->toUtf8();
  spec.outputCap = outputCap;
  const auto process = std::make_unique<AgentProcess>();
  if (!process->start(spec)) failAgent(AgentFailure{kind});

  // Waiting for a finished signal that was already emitted would last until the time limit.
  if (!process->ended()) {
    const auto exited = co_await qCoro(process.get(), &AgentProcess::finished, timeLimit);
    // The exit and the limit can fall together; a child that has ended by now counts as finished,
    // not as late.
    if (!exited && !process->ended()) {
      // Awaited before the throw, because the throw removes the folder the tree is working in.
      co_await process->killTree(exitWait);
      failAgent(AiError{display + u" took too long to answer."_s, true});
    }
  }
  if (process->tooLong()) failAgent(AiError{display + u" wrote more than an answer."_s, true});
  // The exit code is handed on unjudged; callers such as version() decide what a nonzero one
  // means.
  co_return AgentRunResult{process->exitCode(), QString::fromUtf8(process->output())};
}

}  // namespace tuvo
