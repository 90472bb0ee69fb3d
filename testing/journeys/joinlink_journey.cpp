// Joining by link: two people, each with the app on a computer of their own. Ann writes a note,
// turns on its invite link in the share dialog and copies the link; her phone then asks that
// people who open the link wait for her (the share dialog's link lets people straight in, so
// that switch is Ann's other device, a scripted client of the service). Bo receives the link as
// a person does and opens it with a second start of the app, which hands it to the running one;
// the landing dialog offers "Ask to join". Ann's app tells her someone is waiting; its "Review"
// opens the space's dialog, where she approves Bo. Bo's app then lists the note under Shared and
// opens it with Ann's text, and Ann's Settings › Sharing lists Bo among the people.
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "testing/journeys/journey.h"
#include "testing/journeys/keyring_session.h"
#include "testing/journeys/service_session.h"
#include "testing/journeys/sharing_steps.h"
#include "testing/journeys/sign_in_steps.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::journeys;

namespace joinlink_journey {

constexpr uint32_t kLabel = 29;
constexpr uint32_t kSection = 7;  // a section of the settings' list

const QString kTitle = QStringLiteral("Trip plan");
const QString kLine = QStringLiteral("pack the tent");

auto notLabel() {
  return [](const AccessibleNode &n) { return n.role != kLabel; };
}

QString bodyOf(const Stored &s) { return s.bodyOf(kTitle); }

QString spaceOf(const Stored &s) {
  const std::optional<Note> n = s.titled(kTitle);
  return n ? (*n)->spaceId.value_or(QString()) : QString();
}

// One call to the service as a scripted client sends it; the reply's JSON object (empty when
// there was none).
QJsonObject callService(const QString &base, const QString &method, const QString &path, const QJsonObject &body,
                        const QString &token = {}) {
  QStringList arguments{QStringLiteral("-s"), QStringLiteral("-m"), QStringLiteral("10"), QStringLiteral("-X"), method,
                        QStringLiteral("-H"), QStringLiteral("content-type: application/json"),
                        QStringLiteral("-H"), QStringLiteral("accept: application/json")};
  if (!token.isEmpty()) {
    arguments << QStringLiteral("-H") << QStringLiteral("authorization: Bearer ") + token << QStringLiteral("-H")
              << QStringLiteral("x-veverized-device: ann-phone") << QStringLiteral("-H")
              << QStringLiteral("x-veverized-protocol: 7") << QStringLiteral("-H")
              << QStringLiteral("x-veverized-key-generation: 1000000");
  }
  arguments << QStringLiteral("--data-binary") << QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))
            << base + path;
  QProcess curl;
  curl.start(QStringLiteral("curl"), arguments);
  if (!curl.waitForFinished(15000)) {
    curl.kill();
    curl.waitForFinished(1000);
    return {};
  }
  return QJsonDocument::fromJson(curl.readAllStandardOutput()).object();
}

// Ann's phone signs in with a mailed code and makes the space's link ask for approval.
bool linkAsksForApproval(Journey &j, ServiceSession &service, const QString &spaceId) {
  const QString base = service.baseUrl();
  const int earlier = service.mailedCount(kAnnEmail);
  callService(base, QStringLiteral("POST"), QStringLiteral("api/auth/email-otp/send-verification-otp"),
              QJsonObject{{QStringLiteral("email"), kAnnEmail}, {QStringLiteral("type"), QStringLiteral("sign-in")}});
  const QString code = service.mailedCode(kAnnEmail, earlier, 5000);
  if (code.isEmpty()) return false;
  const QString token = callService(base, QStringLiteral("POST"), QStringLiteral("api/auth/sign-in/email-otp"),
                                    QJsonObject{{QStringLiteral("email"), kAnnEmail}, {QStringLiteral("otp"), code}})
                            .value(QStringLiteral("token"))
                            .toString();
  if (token.isEmpty()) return false;
  const QJsonObject link = callService(base, QStringLiteral("PATCH"), QStringLiteral("spaces/") + spaceId + QStringLiteral("/link"),
                                       QJsonObject{{QStringLiteral("approval"), true}}, token);
  j.note(QStringLiteral("the phone's link: ") + QString::fromUtf8(QJsonDocument(link).toJson(QJsonDocument::Compact)));
  return link.value(QStringLiteral("approval")).toBool();
}


TEST(JoinLink, ALinkWithApprovalLetsBoInOnceAnnApproves) {
  Journey ann(QStringLiteral("joinlink.ann"), {.session = true}, 90);
  Journey bo(QStringLiteral("joinlink.bo"), {.session = true}, 90);
  ServiceSession service(ann);
  ASSERT_TRUE(startAnnAndBo(ann, bo, service, false));

  // Ann writes the note and turns on its invite link in the share dialog.
  ASSERT_FALSE(writeNote(ann, kTitle, kLine, QStringLiteral("joinlink")).isEmpty());
  const bool opened = pageMenu(ann, QStringLiteral("Share note")) &&
                      ann.find(QStringLiteral("Add people by email"), 3000).has_value();
  ASSERT_TRUE(ann.step(QStringLiteral("joinlink.dialog-opens"), opened,
                       QStringLiteral("no share dialog: ") + shownNames(ann)));
  const std::optional<QRect> linkSwitch = ann.find(QStringLiteral("Invite link"), 3000, notLabel());
  if (linkSwitch) ann.click(linkSwitch->center());
  const bool switched = linkSwitch.has_value();
  const std::optional<QRect> copy = ann.find(QStringLiteral("Copy link"), 10000, ofRole(kButtonRole));
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("link-on"));
  ASSERT_TRUE(ann.step(QStringLiteral("joinlink.link-on"), switched && copy.has_value(),
                       QStringLiteral("the invite link did not turn on: ") + shownNames(ann)));
  ann.click(copy->center());
  QString link;
  ann.waitUntil([&] { return (link = clipboardText(ann)).contains(QStringLiteral("/space/")); }, 5000);
  ASSERT_TRUE(ann.step(QStringLiteral("joinlink.link-copied"), link.contains(QStringLiteral("/space/")),
                       QStringLiteral("the clipboard holds \"%1\"").arg(link)));
  ann.note(QStringLiteral("the link: ") + link);
  ann.clickOn(QStringLiteral("Done"));
  QString spaceId;
  ann.waitStored([&](const Stored &s) { return !(spaceId = spaceOf(s)).isEmpty(); }, 5000);
  ASSERT_TRUE(ann.step(QStringLiteral("joinlink.approval-on"), !spaceId.isEmpty() && linkAsksForApproval(ann, service, spaceId),
                       QStringLiteral("the link of space \"%1\" does not ask for approval").arg(spaceId)));

  // Bo opens the link with a second start, which hands it to his running app, and asks to join.
  const int handed = bo.runSecondStart({link}, 15000);
  bo.step(QStringLiteral("joinlink.second-start-ends"), handed == 0,
          QStringLiteral("the second start ended with %1").arg(handed));
  const std::optional<QRect> ask = bo.find(QStringLiteral("Ask to join"), 10000, ofRole(kButtonRole));
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("landing"));
  ASSERT_TRUE(bo.step(QStringLiteral("joinlink.landing"), ask.has_value(),
                      QStringLiteral("no \"Ask to join\" for the link: ") + shownNames(bo)));
  bo.click(ask->center());
  const bool asked = bo.waitUntil([&] { return !bo.find(QStringLiteral("Ask to join"), 0).has_value(); }, 8000);
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("asked"));
  ASSERT_TRUE(bo.step(QStringLiteral("joinlink.asked"), asked, QStringLiteral("the request was not sent: ") + shownNames(bo)));

  // Ann is told someone waits; "Review" opens the space's dialog, where she approves Bo.
  // The toast is one control, its message the name and its drawn action "Review" the description.
  const std::optional<QRect> toast = ann.find(QStringLiteral("Bo Park *"), 30000, [](const AccessibleNode &n) {
    return n.description == QStringLiteral("Review") && n.name.contains(QStringLiteral("join"));
  });
  ann.shot(QStringLiteral("told"));
  ASSERT_TRUE(ann.step(QStringLiteral("joinlink.owner-told"), toast.has_value(),
                       QStringLiteral("no waiting-to-join toast with \"Review\": ") + shownNames(ann)));
  ann.click(QPoint(toast->right() - 40, toast->center().y()));
  const std::optional<QRect> approve = ann.find(QStringLiteral("Approve"), 8000, ofRole(kButtonRole));
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("waiting-to-join"));
  ASSERT_TRUE(ann.step(QStringLiteral("joinlink.waiting-listed"), approve.has_value() && ann.find(QStringLiteral("Bo Park"), 1000).has_value(),
                       QStringLiteral("Bo is not waiting to join in the group dialog: ") + shownNames(ann)));
  // The section sits under the link panel: the dialog's body scrolls down to it under the wheel.
  if (const std::optional<QRect> heading = ann.find(QStringLiteral("Who can see these notes"), 1000)) {
    for (int turn = 0; turn < 10; ++turn) ann.click(QPoint(heading->center().x(), heading->bottom() + 200), 5);
    ann.waitPixelsSettle({}, 2000);
  }
  const std::optional<QRect> shownApprove = ann.find(QStringLiteral("Approve"), 2000, ofRole(kButtonRole));
  if (shownApprove) ann.click(shownApprove->center());
  const bool approved = ann.find(QStringLiteral("Bo Park now has access."), 8000).has_value();
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("approved"));
  ASSERT_TRUE(ann.step(QStringLiteral("joinlink.approved"), approved,
                       QStringLiteral("no \"now has access\" notice: ") + shownNames(ann)));
  ann.clickOn(QStringLiteral("Done"));

  // Bo's app gets the note: listed under Shared, it opens with Ann's text.
  const bool arrived = bo.waitStored([&](const Stored &s) { return bodyOf(s) == bodyOf(ann.stored()); }, 40000);
  if (!arrived)
    bo.readStores([&](JsonFileStore &store) {
      const std::optional<json::Object> cached = store.getObject(sharing::SpaceStore::kKey);
      bo.note(QStringLiteral("Bo's spaces: ") + (cached ? QString::fromUtf8(json::encodeUtf8(*cached)) : QString()));
    });
  ASSERT_TRUE(bo.step(QStringLiteral("joinlink.arrived"), arrived,
                      QStringLiteral("Bo's app holds \"%1\"").arg(bodyOf(bo.stored()))));
  if (bo.find(QStringLiteral("Done"), 500, ofRole(kButtonRole))) bo.clickOn(QStringLiteral("Done"));
  bo.waitPixelsSettle({}, 2000);
  bo.clickOn(QStringLiteral("Shared with me*"), 3000);
  bo.waitPixelsSettle({}, 2000);
  std::optional<QRect> row = bo.find(kTitle + u'*', 2000, ofRole(kListItemRole));
  // In a narrow window the list of Shared is behind its button.
  if (!row && bo.clickOn(QStringLiteral("Show notes"), 1000)) row = bo.find(kTitle + u'*', 3000, ofRole(kListItemRole));
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("listed-under-shared"));
  ASSERT_TRUE(bo.step(QStringLiteral("joinlink.listed-under-shared"), row.has_value(),
                      QStringLiteral("the note is not listed under Shared: ") + shownNames(bo)));
  const QString noteId = (*ann.stored().titled(kTitle))->id;
  bo.click(row->center());
  const bool shown = bo.waitStored([&](const Stored &s) { return s.selected() && (*s.selected())->id == noteId; }, 5000);
  bo.waitPixelsSettle();
  bo.shot(QStringLiteral("opened"));
  ASSERT_TRUE(bo.step(QStringLiteral("joinlink.opened"), shown, QStringLiteral("Bo's app did not open the note")));

  // Ann's Settings › Sharing lists Bo among the people.
  ann.chord(ann.shortcutTable().at(ShortcutAction::openSettings));
  ann.waitPixelsSettle();
  const std::optional<QRect> section = ann.find(QStringLiteral("Sharing"), 3000, ofRole(kSection));
  if (section) ann.click(section->center());
  const std::optional<QRect> person = ann.find(QStringLiteral("Bo Park"), 8000, notLabel());
  ann.waitPixelsSettle();
  ann.shot(QStringLiteral("shared-page"));
  ASSERT_TRUE(ann.step(QStringLiteral("joinlink.shared-page"), section && person,
                       QStringLiteral("Bo is not on the Shared page: ") + shownNames(ann)));
  EXPECT_EQ(bo.endApp(), 0);
  EXPECT_EQ(ann.endApp(), 0);
}

}  // namespace joinlink_journey
