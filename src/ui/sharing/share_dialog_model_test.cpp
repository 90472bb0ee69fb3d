// The share dialog's state and actions over real sharing controllers on the stand-in, with
// the dialogs around it answered by the test.
#include "ui/sharing/share_dialog_model.h"

#include "core/json/json.h"
#include "sharing/join_request_poller.h"
#include "sharing/testdata/sharing_controller_fixture.h"
#include "ui/sharing/share_pieces.h"

namespace tuvo {
namespace {

using sharing::Device;
using sharing::SpaceRole;
using tuvo::testing::awaitTask;

// Drives real ShareDialogModel objects over the base fixture's devices and service, with this
// class playing everything the dialog would show or ask. A test opens a dialog on a device's note
// and runs its actions to completion. It then compares the model's derived state, the service's
// request log and the effects recorded here. All dialogs of one test share these records and the
// prepared answers, so a test that needs a fresh count clears or captures the record first.
class ShareDialogModelTest : public sharing::SharingOpsTest {
protected:
  // The poller is declared first, so the model is destroyed before it. The model's port to the
  // poller is only a QPointer, so this struct is what keeps the poller alive.
  struct Dialog {
    std::unique_ptr<sharing::JoinRequestPoller> poller;
    std::unique_ptr<ShareDialogModel> model;
    ShareDialogModel *operator->() { return model.get(); }
  };
  // The dialog of a note on a device; questions answered by `answer`, terms by `terms`.
  Dialog open(Device &d, const QString &noteId, sync::SyncApiClient *linkApi = nullptr) {
    Dialog out;
    // `linkApi` replaces the client of the poller alone, while the controller keeps the device's
    // own. A test can so have the link request refused while making the space still succeeds.
    out.poller = std::make_unique<sharing::JoinRequestPoller>(
        linkApi ? *linkApi : d.api, [c = d.controller.get()] { return c->refreshAll(); }, [] {});
    ShareDialogPorts ports;
    ports.sharing = d.controller.get();
    ports.notes = d.notes.get();
    ports.poller = out.poller.get();
    ports.trust = &d.trust;
    // The status is read at each call and not copied, so a test may change `now` while the dialog
    // is open. The model hears of it when `events` announces.
    ports.syncStatus = [s = d.sync.get()] { return s->now; };
    ports.syncChanges = &d.sync->events;
    // The lambda hands on the task of a member coroutine and is not one itself. A coroutine lambda
    // reads its captures through the closure, which would have to outlive every suspension;
    // answerQuestion holds the question in its own frame.
    ports.ask = [this](SharingQuestion q) -> QCoro::Task<std::optional<bool>> { return answerQuestion(std::move(q)); };
    ports.askTerms = [this, c = d.controller.get()] { return agreeToTerms(c); };
    ports.copyText = [this](const QString &text) { copied.append(text); };
    // The message goes into the running list, the whole config into `lastToast`, because the Undo
    // tests call the toast's action themselves.
    ports.toast = [this](const ToastConfig &config) {
      toasts.append(config.message);
      lastToast = config;
    };
    ports.close = [this] { ++closes; };
    // The note must already be in this device's store, or the dereference has nothing to read.
    // Bo's dialog is therefore opened with his own note id, not Ann's.
    out.model = std::make_unique<ShareDialogModel>(*d.notes->findNote(noteId), std::move(ports));
    return out;
  }
  // Records the question first, so a cancelled one counts as asked too. `answer` is not used up:
  // it holds for every later question until the test sets another.
  QCoro::Task<std::optional<bool>> answerQuestion(SharingQuestion q) {
    asked.append(q);
    co_return answer;
  }
  // Counts the request even when it is declined. Acceptance goes through the controller before
  // true is returned, so the action that runs again finds the terms accepted.
  QCoro::Task<bool> agreeToTerms(sharing::SharingController *c) {
    ++termsAsked;
    if (!agreeTerms) co_return false;
    co_await c->acceptTerms();
    co_return true;
  }
  void run(QCoro::Task<void> task) { awaitTask(std::move(task)); }
  // Keeps the event loop turning for the given time, for checks that something does not happen,
  // where there is no condition to wait for.
  static void spinFor(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < time.count()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  // Counts requests by method and by both ends of the path, which may overlap. "spaces" as start
  // and end counts the POST to "spaces" that makes a space, but not the one to
  // "spaces/<id>/invites". Without `end`, the start alone decides.
  int logged(const QByteArray &method, const QString &start, const QString &end = {}) {
    int n = 0;
    for (const standin::LoggedRequest &r : service().requestLog())
      if (r.method == method && r.path.startsWith(start) && r.path.endsWith(end)) ++n;
    return n;
  }

  QList<SharingQuestion> asked;
  // True confirms a question and none cancels it. False would confirm with the option unticked, so
  // it is no substitute for none.
  std::optional<bool> answer = true;
  int termsAsked = 0;
  bool agreeTerms = true;
  QStringList copied;
  QStringList toasts;
  ToastConfig lastToast;
  int closes = 0;
};

// One dialog stays open through sharing, going offline and hiding, to show that title, footer and
// controls are derived anew from the stores. Bo's dialog then shows the member's view.
TEST_F(ShareDialogModelTest, TheFrameFollowsTheNoteItsSpaceAndTheConnection) {
  const QString noteId = ann->note(u"Plans"_s);
  Dialog d = open(*ann, noteId);
  EXPECT_EQ(d->title(), u"Share"_s);
  EXPECT_FALSE(d->showsMoreButton());
  EXPECT_TRUE(d->footer().isEmpty()) << "a note never shared";
  EXPECT_TRUE(d->showsIntroCard());

  d->setEmailText(u"bo@example.org"_s);
  run(d->submit());
  // The error is dereferenced only when the assertion fails, which is just when there is one.
  ASSERT_FALSE(d->error()) << d->error()->toStdString();
  ASSERT_EQ(d->footer().size(), 1);
  EXPECT_EQ(d->footer().first().key, u"stop-sharing"_s);
  EXPECT_TRUE(d->canAct());

  // Offline turns every control off, online on again, in the same dialog.
  int rebuilds = 0;
  QObject::connect(d.model.get(), &Observable::changed, [&] { ++rebuilds; });
  // Setting the status tells nobody; the model rebuilds at the announcement on the next line.
  ann->sync->now = sync::SyncStatus::offline;
  ann->sync->events.announce();
  // More than zero is enough: how many rebuilds one announcement causes is left open.
  EXPECT_GT(rebuilds, 0);
  EXPECT_TRUE(d->offline());
  EXPECT_FALSE(d->canAct());
  for (const AccessRowData &row : d->accessRows()) EXPECT_FALSE(row.menuEnabled) << row.key.toStdString();
  ann->sync->now = sync::SyncStatus::idle;
  ann->sync->events.announce();
  EXPECT_TRUE(d->canAct());

  // Hidden while open: private, no footer.
  ann->notes->updateMany({noteId}, [](const Note &n) -> std::optional<Note> {
    // The data is copied, changed and wrapped in a new Note. No sync announcement follows, so the
    // new title has to come from the note store.
    NoteData data = n.data();
    data.hiddenAt = Instant::fromMicros(1);
    return Note(std::move(data));
  });
  EXPECT_EQ(d->title(), u"Private"_s);
  EXPECT_TRUE(d->footer().isEmpty());

  // The member's side: shared with you, More, a private copy and Leave.
  const SharedNote shared = shareWithBo(u"From Ann"_s);
  Dialog b = open(*bo, shared.boNote);
  EXPECT_EQ(b->title(), u"Shared with you"_s);
  EXPECT_TRUE(b->showsMoreButton());
  QStringList keys;
  for (const ShareFooterAction &a : b->footer()) keys.append(a.key);
  EXPECT_EQ(keys, (QStringList{u"copy-note"_s, u"leave-space"_s}));
  EXPECT_EQ(b->memberViewFootnote(), u"Only ann can add people or change access."_s);
}

TEST_F(ShareDialogModelTest, AddingPeopleSplitsChecksAndSharesInOrder) {
  const QString personal = ann->note(u"Trip"_s);
  Dialog d = open(*ann, personal);
  struct Row {
    QString text;
    QString error;
  };
  const Row refusals[] = {
      {u"  "_s, u"Add someone's email first."_s},
      {u"a@b"_s, u"“a@b” isn’t an email address."_s},
      {u"ok@x.org; a@b"_s, u"“a@b” isn’t an email address."_s},
  };
  for (const Row &row : refusals) {
    service().clearRequestLog();
    d->setEmailText(row.text);
    run(d->submit());
    // An optional equals a plain string only when it holds one, so this also requires that an
    // error is set.
    EXPECT_EQ(d->error(), row.error) << row.text.toStdString();
    EXPECT_TRUE(service().requestLog().isEmpty()) << "nothing sent for " << row.text.toStdString();
  }

  d->addSuggestion(u" Chip@X.org "_s);
  d->setEmailText(u"Bo@x.org, cy@x.org;dee@x.org"_s);
  EXPECT_EQ(d->recipients(), (QStringList{u"chip@x.org"_s, u"bo@x.org"_s, u"cy@x.org"_s, u"dee@x.org"_s}));
  d->removeChip(u"chip@x.org"_s);

  // Several addresses on a personal note: one space named after them, invited in order.
  service().clearRequestLog();
  // The new text replaces the earlier one and the chip is gone, so neither dee nor chip is invited
  // here.
  d->setEmailText(u"bo@x.org, cy@x.org"_s);
  run(d->submit());
  ASSERT_FALSE(d->error()) << d->error()->toStdString();
  const std::optional<sharing::Space> space = d->space();
  ASSERT_TRUE(space);
  EXPECT_EQ(space->name, u"With bo and cy"_s);
  EXPECT_EQ(logged("POST", u"spaces"_s, u"spaces"_s), 1);
  // The order is taken from the request log, because the model's people list would not show which
  // invitation was sent first.
  QStringList invited;
  for (const standin::LoggedRequest &r : service().requestLog())
    if (r.method == "POST" && r.path.endsWith(u"/invites"_s))
      invited.append(json::parse(QString::fromUtf8(r.body))[u"email"].toString());
  EXPECT_EQ(invited, (QStringList{u"bo@x.org"_s, u"cy@x.org"_s}));
  EXPECT_EQ(d->notice(), u"Shared with 2 people"_s);
  EXPECT_TRUE(d->chosen().isEmpty());
  EXPECT_TRUE(d->emailText().isEmpty());

  // Suggestions: at most 4, never people of the space or chosen ones.
  for (const QString &who : {u"eve"_s, u"fay"_s, u"gus"_s, u"hal"_s, u"ivy"_s})
    (void)awaitTask((*ann)->shareNoteWithPerson(ann->note(who), who + u"@x.org"_s, SpaceRole::member));
  // Of the five people just shared with, eve becomes a chip below, which leaves fay, gus, hal and
  // ivy for the four places. Bo and cy are left out because this note's space already has them
  // invited.
  Dialog other = open(*ann, personal);
  other->setFieldFocus(true);
  other->addSuggestion(u"eve@x.org"_s);
  QStringList offered;
  for (const sharing::KnownPerson &p : other->suggestions()) offered.append(p.email);
  EXPECT_EQ(offered.size(), 4);
  for (const QString &never : {u"bo@x.org"_s, u"cy@x.org"_s, u"eve@x.org"_s})
    EXPECT_FALSE(offered.contains(never)) << never.toStdString();
}

// The group space made for several addresses goes again when one invitation is refused, also
// while a sync runs (stopping a space would wait for a quiet engine and leave it behind).
TEST_F(ShareDialogModelTest, ARefusedInvitationTakesTheGroupSpaceAwayWhileASyncRuns) {
  const QString noteId = ann->note(u"Half"_s);
  Dialog d = open(*ann, noteId);
  // Taken before the submit, so the equality below fails if the new space stays behind.
  const QStringList before = serverSpaceIds();
  ann->sync->now = sync::SyncStatus::syncing;
  // The order matters: Bo's invitation goes through first, then Ann's own address is refused. The
  // space thus already holds a good invitation when it has to be taken away.
  d->setEmailText(u"bo@x.org, ann@example.org"_s);
  run(d->submit());
  EXPECT_EQ(d->error(), u"They are already in this space."_s);
  EXPECT_EQ(serverSpaceIds(), before) << "no half-made space with Bo's invitation stays";
  EXPECT_FALSE(ann->spaceOf(noteId));
  EXPECT_EQ(d->emailText(), u"bo@x.org, ann@example.org"_s) << "what was typed stays";
}

TEST_F(ShareDialogModelTest, TheLinkOfAPersonalNoteMakesASpaceOrLeavesNone) {
  const QString noteId = ann->note(u"Linked"_s);
  Dialog d = open(*ann, noteId);
  EXPECT_EQ(d->linkDetail(), u"Off · Turn on to invite people without their email"_s);
  run(d->setLink(false));
  EXPECT_FALSE(d->notice()) << "off without a space does nothing";

  const QString refusedNote = ann->note(u"Refused"_s);
  // The link asked for without a session: refused after the space was made.
  const std::unique_ptr<sync::SyncApiClient> signedOut = client(std::nullopt);
  // The signed-out client goes to the poller only, so Ann's session still makes the space and just
  // the link is refused. The client is declared before the dialog because the poller may use it
  // until destroyed.
  Dialog refused = open(*ann, refusedNote, signedOut.get());
  const QStringList before = serverSpaceIds();
  run(refused->setLink(true));
  EXPECT_TRUE(refused->error());
  EXPECT_EQ(serverSpaceIds(), before) << "the new space is gone again";
  EXPECT_FALSE(ann->spaceOf(refusedNote));

  run(d->setLink(true));
  ASSERT_FALSE(d->error()) << d->error()->toStdString();
  ASSERT_TRUE(d->space());
  EXPECT_EQ(d->space()->name, u"Shared by link"_s);
  // Turning the link on also copies it. `copied` is shared by both dialogs, so one entry shows too
  // that the refused attempt copied nothing.
  ASSERT_EQ(copied.size(), 1);
  EXPECT_EQ(d->notice(), u"Link copied. Anyone who opens it can view, in Tuvo Notes."_s);
}

TEST_F(ShareDialogModelTest, RolesRemovalsAndTheTermsGoThroughTheRunner) {
  const SharedNote shared = shareWithBo(u"Plans"_s);
  awaitTask((*ann)->refreshAll());
  const QString bo = u"bo@example.org"_s;
  Dialog d = open(*ann, shared.annNote);

  // Alone in its space: no question.
  run(d->changeRole(bo, SpaceRole::viewer));
  EXPECT_TRUE(asked.isEmpty());
  ASSERT_FALSE(toasts.isEmpty()) << d->error().value_or(QString()).toStdString();
  EXPECT_EQ(toasts.last(), d->nameForAddress(bo) + u" can view now"_s);

  // With another note in the space the question names it; cancelling changes nothing.
  const QString second = ann->note(u"Budget"_s);
  // From here the space holds two notes, which is what brings up the scope choice, the "Both
  // notes" label and the question before a role change.
  awaitTask((*ann)->moveNoteToSpace(second, shared.space.id));
  // Composing shows the scope choice over the space's two notes.
  d->setEmailText(u"dee@x.org"_s);
  EXPECT_TRUE(d->showsScopeChoice());
  EXPECT_EQ(d->scopeAllLabel(), u"Both notes"_s);
  EXPECT_EQ(d->scopeSentence(), u"Plans is shared with bo together with Budget. Give dee@x.org:"_s);
  d->setEmailText({});
  // Two notes alone are not enough: the choice goes as soon as nothing is being composed.
  EXPECT_FALSE(d->showsScopeChoice());
  answer = std::nullopt;
  service().clearRequestLog();
  run(d->changeRole(bo, SpaceRole::member));
  ASSERT_EQ(asked.size(), 1);
  EXPECT_TRUE(asked.last().message.contains(u"“Budget”"_s)) << asked.last().message.toStdString();
  // The log was cleared just before, so zero means the cancelled question stopped the role change
  // before any request.
  EXPECT_EQ(logged("PUT", u"spaces/"_s), 0);
  answer = true;

  // Removing, then Undo within the hold: no DELETE reaches the service.
  const sharing::SpaceMember member = *(*ann)->memberOfNote(shared.annNote, bo);
  service().clearRequestLog();
  run(d->removePerson(member));
  EXPECT_TRUE(lastToast.message.startsWith(u"Removed "_s));
  ASSERT_TRUE(lastToast.action);
  // Stands for a click on Undo. The action returns no task to await, so the loop after it gives
  // the undo a chance to finish.
  lastToast.action();
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  // Moves the scheduler past the hold. A removal that was still held would be sent now, so the
  // zero below shows that Undo really dropped it.
  scheduler.advance(5s);
  EXPECT_EQ(logged("DELETE", u"spaces/"_s), 0);
  ASSERT_FALSE(toasts.isEmpty());
  EXPECT_TRUE(toasts.last().endsWith(u" can see this note again"_s)) << toasts.last().toStdString();

  // Closing within the hold sends the removal at once.
  run(d->removePerson(member));
  // Without this check the wait below could pass on a removal that was never held.
  ASSERT_TRUE((*ann)->isRemovalWaiting(shared.annNote, bo));
  d.model->closed();
  // The scheduler is not advanced here, so it is closing the dialog that sends the removal, not
  // the end of the hold.
  waitUntil([&] { return !(*ann)->isRemovalHeld(shared.annNote, bo); });
  EXPECT_FALSE((*ann)->isRemovalHeld(shared.annNote, bo)) << "sent without waiting for the hold";
  // Bo shared two notes, so this one left the space for him.
  EXPECT_NE(ann->spaceOf(shared.annNote), shared.space.id);

  // The terms: asked once, then the action runs again.
  service().setTermsRequired(true);
  const QString third = ann->note(u"Third"_s);
  Dialog t = open(*ann, third);
  service().clearRequestLog();
  t->setEmailText(u"cy@x.org"_s);
  run(t->submit());
  EXPECT_EQ(termsAsked, 1);
  EXPECT_FALSE(t->error()) << t->error()->toStdString();
  EXPECT_EQ(logged("POST", u"spaces"_s, u"spaces"_s), 2) << "refused once, then made";
}

TEST_F(ShareDialogModelTest, UndoLaterBlockingSafetyCodesAndTheLinkAskedOnce) {
  const SharedNote shared = shareWithBo(u"Plans"_s);
  awaitTask((*ann)->refreshAll());
  const QString boEmail = u"bo@example.org"_s;
  // Only reading the link fails. A model that remembered just successful answers would ask again
  // at a rebuild, which the count further down would show.
  standin::Failure refused;
  refused.path = u"spaces/"_s + shared.space.id + u"/link"_s;
  refused.method = "GET";
  refused.count = -1;
  service().injectFailure(refused);
  service().clearRequestLog();
  const QString linkPath = u"spaces/"_s + shared.space.id + u"/link"_s;
  Dialog d = open(*ann, shared.annNote);
  d->shown();
  waitUntil([&] { return logged("GET", linkPath) == 1; });
  const sharing::SpaceMember member = *(*ann)->memberOfNote(shared.annNote, boEmail);
  const QString boId = member.userId;

  // Safety codes: one notice a warning, both gone with one trust; a departed member by e-mail.
  const auto warning = [&](const QString &user, const QString &email, const QString &code) {
    return json::Object{{u"spaceId"_s, shared.space.id},
                        {u"userId"_s, user},
                        {u"email"_s, email},
                        {u"previous"_s, u"111"_s},
                        {u"current"_s, code}};
  };
  // The store's saved form is written directly and then loaded, which gives three warnings without
  // any real change of keys.
  ann->file.put(
      u"trust.v1"_s,
      json::Object{{u"pinned"_s, json::Object{}},
                   {u"warnings"_s, json::Array{warning(boId, boEmail, u"222"_s), warning(boId, boEmail, u"333"_s),
                                               warning(u"gone"_s, u"zed@x.org"_s, u"444"_s)}}});
  ann->trust.load();
  const QList<SafetyNotice> notices = d->safetyNotices();
  ASSERT_EQ(notices.size(), 3);
  EXPECT_TRUE(notices[0].text.endsWith(u": 222"_s)) << notices[0].text.toStdString();
  EXPECT_TRUE(notices[2].text.startsWith(u"zed@x.org’s safety code changed. If they set up a new account"_s))
      << notices[2].text.toStdString();
  // Trusting the warning for 333 also clears the one for 222, as both are about the same user in
  // the same space. The one for "gone" names another user and stays.
  d->trustSafetyCode(notices[1].change);
  ASSERT_EQ(d->safetyNotices().size(), 1);
  EXPECT_EQ(d->safetyNotices().first().change.userId, u"gone"_s);

  // The link is asked for once per space and dialog, also when the request fails.
  Dialog linked = open(*ann, shared.annNote);
  linked->shown();
  waitUntil([&] { return logged("GET", linkPath) == 2; });
  // Round 0 sets the role both dialogs already have; the other four change it each time. The short
  // spin lets a request started by a rebuild reach the log before the count.
  for (int i = 0; i < 5; ++i) {
    linked->setInviteRole(i % 2 ? SpaceRole::viewer : SpaceRole::member);
    d->setInviteRole(i % 2 ? SpaceRole::viewer : SpaceRole::member);
    spinFor(20ms);
  }
  EXPECT_EQ(logged("GET", linkPath), 2) << "one for each dialog, however often it rebuilds";

  // Undo after the hold: the removal went, so Bo is invited again.
  run(d->removePerson(member));
  ASSERT_TRUE(lastToast.action);
  // Copied out, because the next toast overwrites `lastToast` together with its action.
  const std::function<void()> undo = lastToast.action;
  scheduler.advance(5s);
  waitUntil([&] { return !(*ann)->isRemovalHeld(shared.annNote, boEmail); });
  ASSERT_FALSE((*ann)->isRemovalHeld(shared.annNote, boEmail))
      << (*ann)->isRemovalWaiting(shared.annNote, boEmail) << (*ann)->isRemovalInFlight(shared.annNote, boEmail)
      << d->error().value_or(QString()).toStdString() << ann->notices.join(u"|"_s).toStdString();
  // Emptied so that the wait below ends at the toast of the undo and not at an older one.
  toasts.clear();
  undo();
  waitUntil([&] { return !toasts.isEmpty(); });
  ASSERT_FALSE(toasts.isEmpty());
  EXPECT_EQ(toasts.last(), u"Invited bo again. They can see the note once they accept."_s);

  // Blocking closes the dialog and still toasts.
  awaitTask((*bo)->refreshAll());
  (void)awaitTask((*bo)->acceptInvite(bo->spaces->receivedInvites().first().token));
  // Bo accepted on his own device, so Ann's controller has to refresh before it can find him as a
  // member again.
  awaitTask((*ann)->refreshAll());
  const std::optional<sharing::SpaceMember> back = (*ann)->memberOfNote(shared.annNote, boEmail);
  ASSERT_TRUE(back);
  run(d->blockPerson(*back));
  EXPECT_FALSE(d->error()) << d->error()->toStdString();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(toasts.last().startsWith(u"Blocked "_s)) << toasts.last().toStdString();
}

TEST_F(ShareDialogModelTest, PiecesMeasuresAndMenus) {
  for (const auto &[height, gap] : {std::pair{600, 40}, std::pair{300, 24}, std::pair{1200, 150}})
    EXPECT_EQ(sharePanelTopGap(height), gap) << height;
  EXPECT_EQ(shareSectionHeaderSize(true), (std::pair{13, 18}));
  EXPECT_EQ(shareSectionHeaderSize(false), (std::pair{12, 16}));

  // Writes each entry as its value, then "(off)" when disabled and "|" when it has a divider:
  // "view(off)" is a disabled entry, "remove|" an enabled one with a divider.
  const auto values = [](const QList<ShareMenuEntry> &entries) {
    QStringList out;
    for (const ShareMenuEntry &e : entries)
      out.append(e.value + (e.enabled ? u""_s : u"(off)"_s) + (e.divider ? u"|"_s : u""_s));
    return out;
  };
  // The current role's entry is the disabled one. Compared with the two calls below, the first
  // flag brings the edit and view entries and the second the remove entry; report and block stay
  // in all three.
  EXPECT_EQ(values(memberMenuEntries(SpaceRole::viewer, true, true, u"Remove"_s)),
            (QStringList{u"edit"_s, u"view(off)"_s, u"report|"_s, u"block"_s, u"remove|"_s}));
  EXPECT_EQ(values(memberMenuEntries(SpaceRole::member, true, false, u"Remove"_s)),
            (QStringList{u"edit(off)"_s, u"view"_s, u"report|"_s, u"block"_s}));
  EXPECT_EQ(values(memberMenuEntries(SpaceRole::member, false, false, u"Remove"_s)),
            (QStringList{u"report"_s, u"block"_s}));
  EXPECT_EQ(values(invitationMenuEntries()), (QStringList{u"copy"_s, u"resend"_s, u"cancel|"_s}));
  // An unknown value is not refused but falls to remove, and for invitations to cancel, so a
  // misspelt menu value would pick the destructive choice.
  EXPECT_EQ(memberChoiceOf(u"anything"_s), MemberChoice::remove);
  EXPECT_EQ(memberChoiceOf(u"view"_s), MemberChoice::view);
  EXPECT_EQ(invitationChoiceOf(u"copy"_s), InvitationChoice::copy);
  EXPECT_EQ(invitationChoiceOf(u"other"_s), InvitationChoice::cancel);
  EXPECT_EQ(groupSpaceName({u"a@x"_s, u"b@x"_s, u"c@x"_s}), u"With a, b and c"_s);
  // Three people are all named; from four on, the first two are named and the rest counted, here 5
  // - 2 = 3.
  EXPECT_EQ(groupSpaceName({u"a@x"_s, u"b@x"_s, u"c@x"_s, u"d@x"_s, u"e@x"_s}), u"With a, b and 3 others"_s);
}

}  // namespace
}  // namespace tuvo
