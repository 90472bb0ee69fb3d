#include "testing/journeys/service_session.h"

#include "testing/journeys/journey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>


namespace tuvo::journeys {

namespace {

// A line the process prints first, or empty once it has ended or `ms` passed.
QByteArray lineOf(Journey &journey, QProcess &process, int ms) {
  QByteArray line;
  journey.waitUntil([&] {
    if (process.canReadLine()) {
      line = process.readLine().trimmed();
      return true;
    }
    process.waitForReadyRead(50);
    // A process that has ended may still have a buffered line, so the wait goes round once more to
    // read it before giving up.
    return process.state() == QProcess::NotRunning && !process.canReadLine();
  }, ms);
  return line;
}

// The build's stand-in program, found from the test program's own folder.
QString standInProgram() {
  QDir up(QCoreApplication::applicationDirPath());
  // Looks in the program's own folder, then in up to five parents.
  for (int level = 0; level < 6; ++level) {
    const QString candidate = up.filePath(QStringLiteral("testing/stand_in/tuvo-stand-in"));
    if (QFile::exists(candidate)) return candidate;
    if (!up.cdUp()) break;
  }
  return {};
}

}  // namespace

// The journey is held by reference and used here, so it must outlive the session.
ServiceSession::~ServiceSession() { m_journey.stopHelper(m_service); }

bool ServiceSession::start(int relays, bool sharingTerms) {
  const QString program = standInProgram();
  if (program.isEmpty()) {
    ADD_FAILURE() << "testing/stand_in/tuvo-stand-in is not built";
    return false;
  }
  QStringList arguments{QStringLiteral("0"), QStringLiteral("--links"), QString::number(relays)};
  if (sharingTerms) arguments.append(QStringLiteral("--terms"));
  m_service = m_journey.startHelper(program, arguments, false);
  if (!m_service) {
    ADD_FAILURE() << "the stand-in service did not start";
    return false;
  }
  m_service->setReadChannel(QProcess::StandardOutput);
  // One line for the service and one for each relay: start(2) reads three, and a relay's number is
  // its index in m_ports.
  for (int i = 0; i <= relays; ++i) {
    const QByteArray port = lineOf(m_journey, *m_service, 10000);
    bool ok = false;
    // A timeout gives an empty line, which fails here just as "0" or other text does.
    if (port.toUInt(&ok) == 0 || !ok) {
      ADD_FAILURE() << "the stand-in service gave no port: " << port.toStdString();
      return false;
    }
    m_ports.append(QString::fromLatin1(port));
  }
  m_journey.note(QStringLiteral("stand-in service on 127.0.0.1:%1").arg(m_ports.first()));
  return true;
}

void ServiceSession::pointAt(Journey &journey, int relay) const {
  journey.setEnvironment(QStringLiteral("TUVO_SERVICE_ENDPOINTS"), baseUrl(relay) + QStringLiteral(";5000"));
}

bool ServiceSession::setOnline(int relay, bool online) {
  // Relay 0 is refused because it is the service itself, which has no relay to cut.
  if (!m_service || relay < 1 || relay >= m_ports.size()) return false;
  return tell(QStringLiteral("%1 %2").arg(online ? u"online" : u"offline").arg(relay).toLatin1()) == "ok";
}

QByteArray ServiceSession::tell(const QByteArray &line) {
  if (!m_service) return {};
  m_service->write(line + '\n');
  m_service->waitForBytesWritten(2000);
  return lineOf(m_journey, *m_service, 5000);
}

bool ServiceSession::queueAnswer(const QString &text) {
  QString line = text;
  // A raw line break would end the command early, so it travels as a backslash and an n.
  line.replace(u'\n', QStringLiteral("\\n"));
  return tell("answer " + line.toUtf8()) == "ok";
}

bool ServiceSession::answerBusy(int count, int seconds) {
  return tell(QStringLiteral("busy %1 %2").arg(count).arg(seconds).toLatin1()) == "ok";
}

bool ServiceSession::holdNotes(const QStringList &noteIds, bool held) {
  return tell((held ? "hold " : "release ") + noteIds.join(u' ').toLatin1()) == "ok";
}

std::pair<int, int> ServiceSession::answersAsked() {
  const QList<QByteArray> said = tell("asked").split(' ');
  bool asked = false;
  bool busy = false;
  const int a = said.value(0).toInt(&asked);
  const int b = said.value(1).toInt(&busy);
  // "2 1" gives {2, 1}; an empty reply splits into one empty part and gives {-1, -1}.
  if (said.size() != 2 || !asked || !busy) return {-1, -1};
  return {a, b};
}

void ServiceSession::readErrors() {
  if (!m_service) return;
  // Standard output is the current read channel, yet QProcess gathers standard error too during
  // this wait.
  m_service->waitForReadyRead(20);
  m_errors += QString::fromUtf8(m_service->readAllStandardError());
}

QStringList ServiceSession::codesFor(const QString &email) {
  readErrors();
  // The address is escaped so that its dots match only dots.
  const QRegularExpression said(QStringLiteral("^code for %1: (\\d{6})$").arg(QRegularExpression::escape(email)),
                                QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
  QStringList codes;
  for (auto it = said.globalMatch(m_errors); it.hasNext();) codes.append(it.next().captured(1));
  return codes;
}

int ServiceSession::mailedCount(const QString &email) { return int(codesFor(email).size()); }

QString ServiceSession::mailedCode(const QString &email, int skip, int ms) {
  QStringList codes;
  // With `skip` 1 this waits for a second code, then returns the newest.
  m_journey.waitUntil([&] { return (codes = codesFor(email)).size() > skip; }, ms);
  return codes.size() > skip ? codes.last() : QString();
}

}  // namespace tuvo::journeys
