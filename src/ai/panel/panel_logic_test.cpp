// The panel's headless rules: the questions offered for a period, the chat list's groups in
// a zone with daylight saving, the model picker's rows and the default-model menu, and the
// controller's chat operations the list calls.
#include "ai/panel/chat_list_groups.h"
#include "ai/panel/model_picker_content.h"
#include "ai/panel/period_ask_suggestions.h"
#include "ai/panel/testdata/panel_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Weeks start on Monday in these tests, which fixes which dates count as last week.
RecapPeriod periodOf(RecapKind kind, QDate day) { return RecapPeriod::containing(day, kind, Qt::Monday); }

// Walks each kind of period through its named forms (today, yesterday, last week, this month) and
// the forms used further back, where a weekday, label, month or year is spelled out.
TEST(PeriodAskSuggestions, TheTimePhraseFollowsHowThePeriodIsNamed) {
  // A Tuesday. Its week began on 9 March, so 3 March belongs to last week and 5 March is the
  // Thursday in the day case.
  const QDate today(2026, 3, 10);
  struct Case {
    RecapKind kind;
    QDate day;
    QString done;
    QString open;
  };
  // The expected text borrows this period's own label, so the case checks the phrase around the
  // label and not the label's format.
  const RecapPeriod oldWeek = periodOf(RecapKind::week, QDate(2026, 2, 2));
  const QList<Case> cases{
      {RecapKind::day, today, u"What did I get done today?"_s, u"What’s still open from today?"_s},
      {RecapKind::day, QDate(2026, 3, 9), u"What did I get done yesterday?"_s, u"What’s still open from yesterday?"_s},
      {RecapKind::day, QDate(2026, 3, 5), u"What did I get done on Thu 5?"_s, u"What’s still open from Thu 5?"_s},
      {RecapKind::week, QDate(2026, 3, 3), u"What did I get done last week?"_s, u"What’s still open from last week?"_s},
      {RecapKind::week, QDate(2026, 2, 2), u"What did I get done during "_s + oldWeek.label() + u'?',
       u"What’s still open from "_s + oldWeek.label() + u'?'},
      {RecapKind::month, QDate(2026, 3, 1), u"What did I get done this month?"_s, u"What’s still open from this month?"_s},
      {RecapKind::month, QDate(2026, 1, 1), u"What did I get done in January?"_s, u"What’s still open from January?"_s},
      {RecapKind::year, QDate(2024, 5, 1), u"What did I get done in 2024?"_s, u"What’s still open from 2024?"_s},
  };
  for (const Case &c : cases) {
    // Without a summary there is no topic, so exactly two questions must come back.
    const QStringList got = periodAskSuggestions(periodOf(c.kind, c.day), std::nullopt, today);
    EXPECT_EQ(got, (QStringList{c.done, c.open})) << c.day.toString(Qt::ISODate).toStdString();
  }
}

// Checks which name becomes the topic and how it is cleaned: empty and invisible names are passed
// over, control characters turn into blanks, and long names are cut.
TEST(PeriodAskSuggestions, TheTopicIsTheFirstUsableOfTheThreeMostFrequentNames) {
  const QDate today(2026, 3, 10);
  const RecapPeriod period = periodOf(RecapKind::day, today);
  // With three more letters added this makes 43 characters, of which the first 40 must remain.
  const QString forty = QString(40, u'a');
  // Placed after 39 letters it is the fortieth character. The cut must keep it whole, giving 43
  // UTF-16 units, and drop the letter behind it.
  const QString thumb = u"\U0001F44D\U0001F3FD"_s;  // one character of four UTF-16 units
  struct Case {
    QStringList names;
    std::optional<QString> topic;
  };
  // In the second case the usable name stands third, just within reach; in the third case it
  // stands fourth, so no topic is found.
  const QList<Case> cases{
      {{u"Lisbon"_s}, u"Lisbon"_s},
      {{u""_s, u"\u200B\u200E \t"_s, u"  Lisbon \t trip "_s}, u"Lisbon trip"_s},
      {{u""_s, u" "_s, u"\x01"_s, u"Porto"_s}, std::nullopt},  // only three are looked at
      {{u"Q3\u0007plan\u202Ereview\u2066x\u009F"_s}, u"Q3 plan review x"_s},
      {{forty + u"bcd"_s}, forty},
      {{QString(39, u'a') + thumb + u"b"_s}, QString(39, u'a') + thumb},
      {{}, std::nullopt},
  };
  for (const Case &c : cases) {
    PeriodSummary summary;
    summary.period = period;
    summary.topNames = c.names;
    const QStringList got = periodAskSuggestions(period, summary, today);
    // Asserted rather than expected, because the topic question is read at index 2 just below.
    ASSERT_EQ(got.size(), c.topic ? 3 : 2) << c.names.join(u'|').toStdString();
    if (c.topic) {
      EXPECT_EQ(got[2], u"What did I decide about "_s + *c.topic + u'?');
    }
  }
}

// Gives the grouping tests a zone with clock changes and a short way to write a wall-clock time in
// it.
class ChatGroups : public ::testing::Test {
protected:
  const QTimeZone berlin{"Europe/Berlin"};
  // Reads the numbers as local Berlin time, so two calls a calendar day apart can be 23, 24 or 25
  // hours apart.
  Instant at(int y, int m, int d, int h, int min) const {
    return Instant::fromDateTime(QDateTime(QDate(y, m, d), QTime(h, min), berlin));
  }
};

// Pairs a present moment with a change time and checks the label, above all where elapsed hours
// and calendar days disagree.
TEST_F(ChatGroups, CalendarDaysInTheZoneDecideTheGroupAcrossClockChanges) {
  // If the system has no data for this zone, the day arithmetic below would prove nothing.
  ASSERT_TRUE(berlin.isValid());
  struct Case {
    Instant now;
    Instant changed;
    QString label;
  };
  // The first case is two minutes apart yet across midnight, so it is yesterday. The March pair at
  // noon sits on the edge of the week: 3 March is seven days back, while 2 March at 23:59 is eight
  // and takes the month's name.
  const QList<Case> cases{
      {at(2026, 3, 10, 0, 1), at(2026, 3, 9, 23, 59), u"Yesterday"_s},
      {at(2026, 3, 10, 0, 1), at(2026, 3, 10, 0, 1), u"Today"_s},
      {at(2026, 3, 10, 0, 1), at(2026, 3, 10, 9, 0), u"Today"_s},  // a clock ahead of ours
      // The spring change made 29 March 23 hours long: 22 hours ago is still yesterday.
      {at(2026, 3, 30, 0, 30), at(2026, 3, 29, 1, 30), u"Yesterday"_s},
      {at(2026, 3, 30, 0, 30), at(2026, 3, 29, 0, 5), u"Yesterday"_s},
      // The autumn change made 25 October 25 hours long: 25 hours ago is two days back.
      {at(2026, 10, 26, 0, 30), at(2026, 10, 24, 23, 30), u"Previous 7 days"_s},
      {at(2026, 3, 10, 12, 0), at(2026, 3, 3, 0, 0), u"Previous 7 days"_s},
      {at(2026, 3, 10, 12, 0), at(2026, 3, 2, 23, 59), u"March"_s},
      {at(2026, 3, 30, 12, 0), at(2026, 2, 14, 12, 0), u"February"_s},
      {at(2026, 3, 30, 12, 0), at(2025, 12, 24, 12, 0), u"December 2025"_s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(chatGroupLabel(c.changed, c.now, berlin), c.label)
        << c.changed.toDateTime(berlin).toString(Qt::ISODate).toStdString();
  }
}

// Checks filter, sort and grouping together, using ids to show where each chat ended up.
TEST_F(ChatGroups, NewestFirstInGroupsOfTheirFirstChatAndASearchIgnoresCaseAndBlanks) {
  const Instant now = at(2026, 3, 30, 12, 0);
  auto chat = [](const QString &id, const QString &title, Instant changed) {
    Chat c;
    c.id = id;
    c.title = title;
    c.updatedAt = changed;
    return c;
  };
  // Deliberately out of order. Sorted by time they run b, d, a, c, and as d and a are 28 and 29
  // days old they share the March group.
  const QList<Chat> chats{chat(u"a"_s, u"trip to lisbon"_s, at(2026, 3, 1, 9, 0)),
                          chat(u"b"_s, u"Groceries"_s, at(2026, 3, 30, 8, 0)),
                          chat(u"c"_s, u"Lisbon hotels"_s, at(2025, 12, 2, 9, 0)),
                          chat(u"d"_s, u"Budget"_s, at(2026, 3, 2, 9, 0))};
  // Flattens the groups to one string, such as "Today: b / March: d a", so one comparison covers
  // labels, group order and chat order.
  auto shape = [](const QList<ChatListGroup> &groups) {
    QStringList out;
    for (const ChatListGroup &g : groups) {
      QStringList ids;
      for (const Chat &c : g.chats) ids.append(c.id);
      out.append(g.label + u": "_s + ids.join(u' '));
    }
    return out.join(u" / "_s);
  };
  EXPECT_EQ(shape(chatListGroups(chats, u""_s, now, berlin)), u"Today: b / March: d a / December 2025: c"_s);
  // A query of blanks is empty after trimming, so it filters nothing.
  EXPECT_EQ(shape(chatListGroups(chats, u"   "_s, now, berlin)), u"Today: b / March: d a / December 2025: c"_s);
  // Matches both a lower-case and a capitalised title, and the groups left without a chat
  // disappear.
  EXPECT_EQ(shape(chatListGroups(chats, u" LISBON "_s, now, berlin)), u"March: a / December 2025: c"_s);
  EXPECT_TRUE(chatListGroups(chats, u"nothing"_s, now, berlin).isEmpty());
}

// Picker and menu tables.

ModelOption codexModel() { return {TuvoModelKind::codex, u"gpt-5-codex"_s, u"Codex"_s}; }

// Accounts count as turned on unless a case says otherwise.
ProviderStatus status(TuvoAccountKind kind, TuvoAccountStatus state, QList<ModelOption> models, bool enabled = true) {
  return {kind, state, std::move(models), std::nullopt, enabled};
}

// Writes each group as its header and row keys, with "-" for a missing header and "*" after a
// selected row.
QString pickerShape(const QList<ModelPickerGroup> &groups) {
  QStringList out;
  for (const ModelPickerGroup &g : groups) {
    QStringList keys;
    for (const ModelPickerRowModel &row : g.rows) keys.append(row.key + (row.selected ? u"*"_s : u""_s));
    out.append(g.header.value_or(u"-"_s) + u": "_s + keys.join(u' '));
  }
  return out.join(u" / "_s);
}

// Names each choice by kind and id in menu order, so an empty menu gives an empty string.
QString menuShape(const QList<ModelOption> &choices) {
  QStringList out;
  for (const ModelOption &o : choices) out.append(u"tuvo-default-"_s + tuvoModelKindName(o.kind) + u'-' + o.id);
  return out.join(u' ');
}

// Runs the picker and the menu on the same inputs, so each case shows what both offer in one
// state.
TEST(ModelPickerContent, GroupsAndRowsFollowTheRoutesOfTheMoment) {
  using S = TuvoAccountStatus;
  using K = TuvoAccountKind;
  const QList<ModelOption> claude = claudeCodeOptions();
  const QList<ModelOption> presets = openRouterPresetOptions();
  struct Case {
    const char *name;
    ModelPickerInputs in;
    QString picker;
    QString menu;
  };
  // No case supplies a device model, so each expected picker starts with the placeholder row.
  const QString device = u"On this device: tuvo-ai-model-device-none"_s;
  // In the first case the cloud is current but has no star, because the signed-out row is never
  // selected. In the third, an account in error gets a connect row just like one not connected,
  // and the manage row goes away. In the last, no account yields a row, so the accounts group is
  // missing, yet the manage row stays because nothing needs connecting.
  const QList<Case> cases{
      {"no accounts, signed out", {cloudModelOption(), {}, {}, false},
       device + u" / Tuvo AI: tuvo-ai-model-cloud-cloud"_s, u""_s},
      {"every account connected",
       {claude[1], {}, {status(K::openRouter, S::connected, presets), status(K::codex, S::connected, {codexModel()}),
                        status(K::claudeCode, S::connected, claude)}, true},
       device + u" / Tuvo AI: tuvo-ai-model-cloud-cloud / Your accounts: tuvo-ai-model-codex-gpt-5-codex "
                u"tuvo-ai-model-claudeCode-sonnet tuvo-ai-model-claudeCode-opus* "
                u"tuvo-ai-model-openRouter-google/gemini-3.8-flash tuvo-ai-model-openRouter-openai/gpt-5.5 "
                u"tuvo-ai-model-openRouter-anthropic/claude-sonnet-5.5 / -: tuvo-ai-manage-accounts"_s,
       // The menu keeps the order the statuses come in; the picker sorts them.
       u"tuvo-default-cloud-cloud tuvo-default-openRouter-google/gemini-3.8-flash "
       u"tuvo-default-openRouter-openai/gpt-5.5 tuvo-default-openRouter-anthropic/claude-sonnet-5.5 "
       u"tuvo-default-codex-gpt-5-codex tuvo-default-claudeCode-sonnet tuvo-default-claudeCode-opus"_s},
      {"one account to connect",
       {cloudModelOption(), {}, {status(K::codex, S::connected, {codexModel()}), status(K::claudeCode, S::error, {}),
                                 status(K::openRouter, S::notConnected, {})}, true},
       device + u" / Tuvo AI: tuvo-ai-model-cloud-cloud* / Your accounts: tuvo-ai-model-codex-gpt-5-codex "
                u"tuvo-ai-connect-claudeCode tuvo-ai-connect-openRouter"_s,
       u"tuvo-default-cloud-cloud tuvo-default-codex-gpt-5-codex"_s},
      {"Claude Code turned off, a key that reaches no preset",
       {cloudModelOption(), {}, {status(K::codex, S::connected, {}), status(K::claudeCode, S::connected, claude, false),
                                 status(K::openRouter, S::connected, {})}, false},
       device + u" / Tuvo AI: tuvo-ai-model-cloud-cloud / -: tuvo-ai-manage-accounts"_s, u""_s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(pickerShape(modelPickerContent(c.in)), c.picker) << c.name;
    EXPECT_EQ(menuShape(defaultModelChoices(c.in.device, c.in.signedIn, c.in.statuses)), c.menu) << c.name;
  }
}

// Looks at what the key comparison leaves out: titles, subtitles, chevrons, taps and the option a
// row carries.
TEST(ModelPickerContent, RowsCarryTheirTextsAndWhatATapDoes) {
  ModelPickerInputs in{cloudModelOption(), {}, {status(TuvoAccountKind::codex, TuvoAccountStatus::notConnected, {}),
                                                 status(TuvoAccountKind::openRouter, TuvoAccountStatus::connected,
                                                        openRouterPresetOptions())},
                       false};
  const QList<ModelPickerGroup> groups = modelPickerContent(in);
  // Device, cloud and accounts. The unconnected codex account keeps the manage group away.
  ASSERT_EQ(groups.size(), 3);
  const ModelPickerRowModel &device = groups[0].rows[0];
  EXPECT_EQ(device.title, u"On-device model"_s);
  EXPECT_EQ(device.subtitle, u"This computer can’t run one"_s);
  EXPECT_EQ(device.tap, ModelPickerRowModel::Tap::none);
  const ModelPickerRowModel &cloud = groups[1].rows[0];
  EXPECT_EQ(cloud.title, u"Tuvo AI Cloud"_s);
  EXPECT_EQ(cloud.tap, ModelPickerRowModel::Tap::none) << "signed out, the cloud cannot be chosen";
  const QList<ModelPickerRowModel> &accounts = groups[2].rows;
  // One connect row for codex, followed by the three openRouter presets.
  ASSERT_EQ(accounts.size(), 4);
  EXPECT_EQ(accounts[0].title, u"Use Codex"_s);
  EXPECT_EQ(accounts[0].subtitle, u"Install it and sign in there first"_s);
  EXPECT_TRUE(accounts[0].chevron);
  EXPECT_EQ(accounts[0].tap, ModelPickerRowModel::Tap::manageAccounts);
  const QStringList subtitles{u"Quick answers and short notes"_s, u"Harder questions and planning"_s,
                              u"Long writing and summaries"_s};
  // The offset skips the connect row, so preset 0 is compared with row 1.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(accounts[i + 1].subtitle, subtitles[i]);
    EXPECT_EQ(accounts[i + 1].tap, ModelPickerRowModel::Tap::select);
    EXPECT_EQ(accounts[i + 1].option, openRouterPresetOptions()[i]);
  }
  EXPECT_EQ(routeLabel(codexModel()), u"On this computer"_s);
  // Only the kind decides the label; the id and name here are arbitrary.
  EXPECT_EQ(routeLabel({TuvoModelKind::device, u"x"_s, u"x"_s}), u"Answers stay on this computer"_s);
}

// The controller's chat operations.

class PanelChats : public testing::PanelFixture {};

// Covers a rename that takes effect and the four that must not: blank, same title, same title with
// blanks around it, and an unknown id.
TEST_F(PanelChats, RenameCollapsesBlanksAndIgnoresEmptySameAndUnknown) {
  storedChat(u"a"_s, u"Trip"_s, clock.now());
  // An hour older, so this chat starts below the other and its later move to the top can be seen.
  storedChat(u"b"_s, u"Older"_s, clock.now() - std::chrono::hours(1));
  // Moves the clock so the rename's time differs from both stored times.
  clock.advance(std::chrono::minutes(5));
  controller->renameChat(u"b"_s, u"  Lisbon    trip \t plan  "_s);
  ASSERT_TRUE(controller->chatById(u"b"_s));
  EXPECT_EQ(controller->chatById(u"b"_s)->title, u"Lisbon trip plan"_s);
  EXPECT_EQ(controller->chats().first().id, u"b"_s) << "a rename moves the chat to the top";
  EXPECT_EQ(controller->chatById(u"b"_s)->updatedAt, clock.now());

  // Moves the clock again: had an ignored rename touched the chat, its change time would now equal
  // the clock.
  clock.advance(std::chrono::minutes(5));
  for (const QString &same : {u"   "_s, u"Trip"_s, u" Trip "_s}) controller->renameChat(u"a"_s, same);
  EXPECT_EQ(controller->chatById(u"a"_s)->title, u"Trip"_s);
  EXPECT_LT(controller->chatById(u"a"_s)->updatedAt, clock.now());
  // An unknown id must neither add a chat nor remove one, so two remain.
  controller->renameChat(u"gone"_s, u"x"_s);
  EXPECT_EQ(controller->chats().size(), 2);
}

// An unknown id leaves the current chat selected and records no deletion, while deleting the
// current chat also clears the selection.
TEST_F(PanelChats, SelectingOrDeletingAChatThatIsNotThereChangesNothing) {
  storedChat(u"a"_s, u"Trip"_s, clock.now());
  // Storing a chat does not make it current, so it has to be selected first.
  controller->selectChat(u"a"_s);
  controller->selectChat(u"gone"_s);
  ASSERT_TRUE(controller->currentChat());
  EXPECT_EQ(controller->currentChat()->id, u"a"_s);
  controller->deleteChat(u"gone"_s);
  EXPECT_TRUE(chats->deleted().isEmpty());
  controller->deleteChat(u"a"_s);
  EXPECT_FALSE(controller->currentChat());
  EXPECT_TRUE(chats->deleted().contains(u"a"_s));
}

// Follows the controller's menu from signed in to signed out, then checks that a chosen default
// reaches the stored settings.
TEST_F(PanelChats, TheDefaultModelIsStoredAndTheMenuHasNoCloudSignedOut) {
  // The fixture starts signed in, with no device model and no account that offers one.
  EXPECT_EQ(menuShape(controller->defaultModelChoices()), u"tuvo-default-cloud-cloud"_s);
  account.set(false);
  EXPECT_EQ(menuShape(controller->defaultModelChoices()), u""_s);
  // The menu is empty at this point, so this also shows that a default can be set without being on
  // offer.
  const ModelOption fast = openRouterPresetOptions()[0];
  controller->setDefaultModel(fast);
  EXPECT_EQ(chats->settings().defaultModel(), fast);
}

}  // namespace
}  // namespace tuvo
