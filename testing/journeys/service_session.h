#pragma once

#include <QString>
#include <QStringList>

#include <utility>

class QProcess;

namespace tuvo::journeys {

class Journey;

// The stand-in service on 127.0.0.1 for one journey, with relays in front of it that a journey
// can cut: each device reaches the service through a relay of its own, as through its own
// network. Stopped with the journey that started it.
class ServiceSession {
public:
  explicit ServiceSession(Journey &journey) : m_journey(journey) {}
  ~ServiceSession();
  ServiceSession(const ServiceSession &) = delete;
  ServiceSession &operator=(const ServiceSession &) = delete;

  // False, with a failure added, when the service did not come up. With `sharingTerms`, each
  // account is asked to agree to the sharing terms before its first share.
  bool start(int relays = 0, bool sharingTerms = false);
  // Points the app `journey` starts next at the service, through relay `relay` (from 1; 0 is
  // the service itself).
  void pointAt(Journey &journey, int relay = 0) const;
  // The address of relay `relay` (0: the service itself).
  [[nodiscard]] QString baseUrl(int relay = 0) const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_ports.value(relay));
  }
  // Cuts or restores relay `relay`; true once the relay says it holds.
  bool setOnline(int relay, bool online);
  // "ai/answer" scripted: one reply for the next request not yet given one (lines kept), and
  // the next `count` requests answered 429 with "retry-after" `seconds`. True once the service
  // says it holds.
  bool queueAnswer(const QString &text);
  bool answerBusy(int count, int seconds);
  // The notes' items kept from every device, as if still on their way, or let go; true once
  // the service says it holds.
  bool holdNotes(const QStringList &noteIds, bool held = true);
  // How many "ai/answer" requests came so far, and how many of them were answered busy; -1 each
  // when the service did not say.
  [[nodiscard]] std::pair<int, int> answersAsked();
  // How many codes the service has mailed to `email` so far.
  int mailedCount(const QString &email);
  // The last code the service mailed to `email` after the first `skip`; empty when none came
  // within `ms`.
  QString mailedCode(const QString &email, int skip = 0, int ms = 10000);

private:
  void readErrors();
  // Sends one line to the service and gives its answer line (empty when none came).
  QByteArray tell(const QByteArray &line);
  QStringList codesFor(const QString &email);

  Journey &m_journey;
  QProcess *m_service = nullptr;
  QStringList m_ports;  // the service's, then each relay's
  QString m_errors;
};

}  // namespace tuvo::journeys
