// The share dialog's widgets over real sharing controllers on the stand-in: who is here now,
// the composer's pieces, the section heading, and the small dialogs in the smallest window.
#include "ui/sharing/views/share_dialog.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/open_external_url.h"
#include "sharing/join_request_poller.h"
#include "sharing/space_store.h"
#include "sharing/testdata/sharing_controller_fixture.h"
#include "testing/kit/menu_probe.h"
#include "ui/sharing/views/invite_composer.h"
#include "ui/sharing/views/share_section_header.h"
#include "ui/sharing/views/share_widgets.h"
#include "ui/sharing/views/sharing_dialogs.h"
#include "ui/sidebar/views/avatar_views.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tuvo {
namespace {

using sharing::Device;
using sharing::SpaceRole;
using tuvo::testing::awaitTask;

// Runs the real share dialog over the base fixture's controllers and steers it from outside.
// `portsOf` wires each dialog to the fixture's own state, so a test changes `present` or a
// device's sync status, announces it, and reads the widgets again. One window and one poller live
// at a time; opening another dialog replaces both, and widget pointers taken before that are gone.
// Lookups go by object name and see only what is visible in the current window.
class ShareDialogViewTest : public sharing::SharingOpsTest {
protected:
  void SetUp() override {
    SharingOpsTest::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  }
  // The order matters: the window goes first because the dialog in it holds plain pointers to the
  // poller and the controller, then the poller, whose refresh callback holds the controller too.
  // The base fixture, which provides the devices, is torn down last. The scale is put back so that
  // a test which enlarged the text does not change the next one.
  void TearDown() override {
    window.reset();
    poller.reset();
    setInterfaceScale({});
    SharingOpsTest::TearDown();
  }
  // The ports borrow everything they point to. Each call also replaces `poller`, so a dialog made
  // with earlier ports must be gone by then; `open` sees to that by making the new window first.
  ShareDialogPorts portsOf(Device &d) {
    poller = std::make_unique<sharing::JoinRequestPoller>(
        d.api, [c = d.controller.get()] { return c->refreshAll(); }, [] {});
    ShareDialogPorts ports;
    ports.sharing = d.controller.get();
    ports.notes = d.notes.get();
    ports.poller = poller.get();
    ports.trust = &d.trust;
    ports.syncStatus = [s = d.sync.get()] { return s->now; };
    ports.syncChanges = &d.sync->events;
    // Reads `present` at the time of the call and ignores the space asked about, so the same
    // people are present in every space. Changing the list does nothing by itself until
    // `presenceEvents` announces.
    ports.presence = [this](const QString &) { return present; };
    ports.presenceChanges = &presenceEvents;
    // The lambda only forwards. The coroutine is `reportAsked`, which takes the report by value,
    // so its frame owns the report and does not lean on the lambda's captures.
    ports.report = [this](ShareReport r) -> QCoro::Task<bool> { return reportAsked(std::move(r)); };
    ports.toast = [](const ToastConfig &) {};
    return ports;
  }
  // Records what was asked and completes at once with false; no report dialog is shown and nothing
  // is sent.
  QCoro::Task<bool> reportAsked(ShareReport r) {
    reports.append(r);
    co_return false;
  }
  // Assigning the new window destroys the old one with all its children, so `dialog` and every
  // reference into it dangle until the next `open`. The window is made active because Qt gives
  // keyboard focus only inside the active window, and the focus checks depend on that.
  QWidget &newWindow(QSize size) {
    window = std::make_unique<QWidget>();
    window->resize(size);
    window->show();
    QApplication::setActiveWindow(window.get());
    return *window;
  }
  // The dialog of a note in a window of its own.
  // Assistive technology finds every control by a name; a drawn chevron is not said.
  static void expectEveryControlNamed(ShareDialog &d) {
    for (QWidget *w : d.findChildren<QWidget *>()) {
      // Visibility is asked relative to the dialog, so hidden controls are passed over whatever
      // the state of the window around it. Only buttons and line edits count as controls here.
      if (!w->isVisibleTo(&d) || !(qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w))) continue;
      const QString name = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
      EXPECT_FALSE(name.isEmpty()) << "a nameless " << w->metaObject()->className() << " " << w->objectName().toStdString();
      EXPECT_FALSE(name.contains(u"▾"_s)) << w->objectName().toStdString() << " is called " << name.toStdString();
    }
  }
  // The note must already be in the device's store, since the lookup is dereferenced unchecked.
  // The window owns the dialog, so the returned reference is good until the next `newWindow` or
  // `window.reset()`.
  ShareDialog &open(Device &d, const QString &noteId, int width = 480) {
    QWidget &w = newWindow({width, 720});
    auto *column = new QVBoxLayout(&w);
    column->setContentsMargins(0, 0, 0, 0);
    dialog = new ShareDialog(*d.notes->findNote(noteId), portsOf(d), &w);
    column->addWidget(dialog);
    settle();
    return *dialog;
  }
  // Several rounds, because handling one event can post another: a rebuild asks for a layout,
  // which resizes children in turn. Deferred deletions are not run here, as `processEvents` leaves
  // them to a running event loop.
  static void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
  // Looked up after the events waiting: a rebuild they run replaces the dialog's parts.
  template <typename T = QWidget>
  T *control(const QString &key, const QString &insideKey = {}) {
    settle();
    QWidget *root = window.get();
    // Narrows the search to one container. A container that is not shown gives null as well, so a
    // test expecting something to be absent from a row first asserts that the row itself is there.
    if (!insideKey.isEmpty()) root = shown<QWidget>(root, insideKey);
    return root ? shown<T>(root, key) : nullptr;
  }
  template <typename T>
  T *shown(QWidget *root, const QString &key) {
    // Takes the first visible match and skips hidden namesakes. Unlike `control` it runs no
    // events, so a pointer found just before stays valid; use it for the second of two widgets
    // needed together.
    for (T *w : root->findChildren<T *>(key))
      if (w->isVisibleTo(window.get())) return w;
    return nullptr;
  }

  std::unique_ptr<sharing::JoinRequestPoller> poller;
  std::unique_ptr<QWidget> window;
  // Owned by `window`, and set only by `open`; dialogs shown in other ways do not appear here.
  ShareDialog *dialog = nullptr;
  QList<CoEditor> present;
  sync::PresenceObservable presenceEvents;
  QList<ShareReport> reports;
};

// Presence comes and goes while the dialog is open: the row gains the dot and says so.
TEST_F(ShareDialogViewTest, PresenceDotsFollowWhoIsInTheSpace) {
  const SharedNote shared = shareWithBo(u"Plans"_s);
  awaitTask((*ann)->refreshAll());
  const QString boId = bo->account;
  expectEveryControlNamed(open(*ann, shared.annNote));
  const QString rowKey = u"member-row-"_s + boId;
  ASSERT_NE(control(rowKey), nullptr);
  EXPECT_EQ(control(u"presence-dot"_s, rowKey), nullptr);
  // Kept as a copy of the text before anyone is present, so the last step can check that the row
  // returns to exactly what it said before.
  const QString away = control<QLabel>(rowKey + u"-subtitle"_s)->text();

  struct Step {
    QList<CoEditor> present;
    bool dot;
    QString subtitle;
  };
  // The steps run in order on one open dialog: Bo present without typing gives the dot and "Here
  // now", typing keeps the dot and changes the words, and an empty list takes both away again.
  const Step steps[] = {
      {{{boId, false}}, true, u"Here now"_s},
      {{{boId, true}}, true, u"Typing…"_s},
      {{}, false, away},
  };
  for (const Step &step : steps) {
    SCOPED_TRACE(step.subtitle.toStdString());
    // The list changes first: the announcement carries no data, so whoever hears it asks the
    // presence port again.
    present = step.present;
    presenceEvents.announce();
    ASSERT_NE(control(rowKey), nullptr);
    EXPECT_EQ(control(u"presence-dot"_s, rowKey) != nullptr, step.dot);
    EXPECT_EQ(control<QLabel>(rowKey + u"-subtitle"_s)->text(), step.subtitle);
  }

  // Cy joins after Bo; while only Cy is here, his row comes right after the account's own.
  standin::testing::ScriptedClient cy(server.baseUrl(), u"dev-3"_s);
  const QString cyId = cy.signIn(service(), u"cy@example.org"_s);
  (void)awaitTask((*ann)->inviteToSpace(shared.space.id, u"cy@example.org"_s, SpaceRole::member));
  // Cy accepts through the server as a plain client, which needs the invite's token; it is read
  // from Ann's copy of the space by e-mail address. The refresh afterwards brings the new member
  // to Ann's side.
  QString token;
  for (const sharing::SentInvite &i : ann->spaces->find(shared.space.id)->invites)
    if (i.email == u"cy@example.org") token = i.token;
  ASSERT_EQ(cy.call("POST", u"invites/"_s + token + u"/accept"_s).status, 200);
  awaitTask((*ann)->refreshAll());
  const auto order = [&] {
    QStringList keys;
    for (const AccessRowData &row : dialog->model().accessRows()) keys.append(row.key);
    return keys;
  };
  const QStringList mine{u"member-row-"_s + ann->account};
  EXPECT_EQ(order(), (mine + QStringList{rowKey, u"member-row-"_s + cyId}));
  // With nobody present the order is Ann, Bo, Cy. Cy alone being here moves him past Bo but not
  // past Ann, giving Ann, Cy, Bo.
  present = {{cyId, false}};
  presenceEvents.announce();
  EXPECT_EQ(order(), (mine + QStringList{u"member-row-"_s + cyId, rowKey}));
  QWidget *cyRow = control(u"member-row-"_s + cyId);
  // Looked up without running events, so that `cyRow` cannot be replaced in between. Both
  // positions are then mapped to the window, since a widget's own `y()` counts from its parent.
  QWidget *boRow = shown<QWidget>(window.get(), rowKey);
  ASSERT_TRUE(cyRow && boRow);
  EXPECT_LT(cyRow->mapTo(window.get(), QPoint()).y(), boRow->mapTo(window.get(), QPoint()).y());
}

TEST_F(ShareDialogViewTest, TheRolePickerMarksTheRoleAndOffersBoth) {
  struct Case {
    const char *what;
    SpaceRole role;
    bool withAction;
    const char *tapped;
    std::optional<SpaceRole> told;
  };
  // Tapping the role already chosen still calls the action, as the second case shows. In the third
  // the callback stays empty, which disables the buttons: the click on "member" tells nothing and
  // "viewer" remains marked.
  const Case cases[] = {
      {"the other role", SpaceRole::member, true, "share-role-viewer", SpaceRole::viewer},
      {"the role already chosen", SpaceRole::viewer, true, "share-role-viewer", SpaceRole::viewer},
      {"no action: nothing to press", SpaceRole::viewer, false, "share-role-member", std::nullopt},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QWidget &w = newWindow({300, 60});
    std::optional<SpaceRole> told;
    std::function<void(SpaceRole)> onChanged;
    if (c.withAction) onChanged = [&told](SpaceRole r) { told = r; };
    auto *picker = new RolePicker(c.role, onChanged, &w);
    picker->show();
    auto *member = picker->findChild<QAbstractButton *>(u"share-role-member"_s);
    auto *viewer = picker->findChild<QAbstractButton *>(u"share-role-viewer"_s);
    ASSERT_TRUE(member && viewer);
    EXPECT_EQ(member->isChecked(), c.role == SpaceRole::member);
    EXPECT_EQ(viewer->isChecked(), c.role == SpaceRole::viewer);
    EXPECT_EQ(member->isEnabled(), c.withAction);
    EXPECT_EQ(picker->height(), interfaceScale().lengthPx(28));
    QTest::mouseClick(picker->findChild<QAbstractButton *>(QString::fromLatin1(c.tapped)), Qt::LeftButton);
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(viewer->isChecked() || member->isChecked(), true) << "one stays marked";
  }
}

// Suggestions with faces, a chip from one, the field's focus border, chips wrapping onto more
// rows, the scope options, and everything off but still marked while offline.
TEST_F(ShareDialogViewTest, TheComposerPiecesAsTheOwnerUsesThem) {
  const SharedNote shared = shareWithBo(u"Plans"_s);
  awaitTask((*ann)->refreshAll());
  const QString trip = ann->note(u"Trip"_s);
  ShareDialog &d = open(*ann, trip, 360);
  // This pointer is held across the rebuilds below, up to the last focus check, so the field has
  // to survive them. The suggestion rows and chips are looked up afresh instead.
  auto *field = control<ShareEmailField>(u"share-email-field"_s);
  ASSERT_NE(field, nullptr);
  // A placeholder is not a name.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(d.emailField())->text(QAccessible::Name), u"Add people by email"_s);
  expectEveryControlNamed(d);
  EXPECT_FALSE(field->showsFocusBorder());
  EXPECT_NE(control(u"share-email-glyph"_s), nullptr);
  d.emailField()->setFocus();
  settle();
  ASSERT_TRUE(d.emailField()->hasFocus());
  EXPECT_TRUE(field->showsFocusBorder());

  ASSERT_FALSE(d.model().suggestions().isEmpty());
  const sharing::KnownPerson boKnown = d.model().suggestions().first();
  EXPECT_EQ(boKnown.email, u"bo@example.org"_s);
  auto *row = control<ContactSuggestionRow>(u"share-suggest-bo@example.org"_s);
  ASSERT_NE(row, nullptr);
  auto *face = row->findChild<AvatarImage *>(u"suggest-face"_s);
  ASSERT_NE(face, nullptr);
  // The face goes by the person's name, or by the e-mail address when the name is empty.
  EXPECT_EQ(face->look().name, boKnown.name.isEmpty() ? boKnown.email : boKnown.name);
  EXPECT_EQ(row->findChild<QLabel *>(u"suggest-email"_s)->text(), u"bo@example.org"_s);
  // A row that accepted focus would take it from the e-mail field when pressed; the check after
  // the click relies on this.
  EXPECT_EQ(row->focusPolicy(), Qt::NoFocus);
  QTest::mouseClick(row, Qt::LeftButton);
  settle();
  EXPECT_EQ(d.model().chosen(), QStringList{u"bo@example.org"_s});
  EXPECT_NE(control(u"share-chip-bo@example.org"_s), nullptr);
  EXPECT_TRUE(d.emailField()->hasFocus()) << "the field keeps the focus";

  d.emailField()->clearFocus();
  settle();
  EXPECT_FALSE(field->showsFocusBorder());

  // Five long addresses join Bo's chip to make six, added straight through the model without
  // typing.
  for (int i = 0; i < 5; ++i)
    d.model().addSuggestion(u"someone.with.a.long.name."_s + QString::number(i) + u"@example.org"_s);
  settle();
  auto *chips = control<ShareEmailChips>(u"share-chips"_s);
  ASSERT_NE(chips, nullptr);
  QSet<int> rows;
  for (QWidget *chip : chips->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    if (!chip->objectName().startsWith(u"share-chip-"_s)) continue;
    // Chips on one line share the same `y`, so the number of distinct values is the number of
    // rows: six chips at three different heights count as 3.
    rows.insert(chip->y());
    EXPECT_LE(chip->geometry().right(), chips->width()) << chip->objectName().toStdString();
  }
  EXPECT_GE(rows.size(), 3) << "six chips in 360 px take several rows";
  QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
  EXPECT_TRUE(window->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/share_dialog_chips_light.png")));

  // A second note in the space: the scope choice, one option selected at a time.
  window.reset();
  const QString second = ann->note(u"Second"_s);
  // Puts the second note into the shared space, which then holds two; that is why the wider option
  // below reads "Both notes".
  ann->notes->updateMany({second}, [&](const Note &n) -> std::optional<Note> {
    NoteData data = n.data();
    data.spaceId = shared.space.id;
    return Note(std::move(data));
  });
  ShareDialog &s = open(*ann, shared.annNote);
  s.model().setEmailText(u"cy@example.org"_s);
  settle();
  auto *one = control<ShareScopeOption>(u"share-scope-one"_s);
  // No events run between the two lookups, so `one` is still valid here. After the click both
  // options are looked up again, because the change of scope may have rebuilt them.
  auto *all = shown<ShareScopeOption>(window.get(), u"share-scope-all"_s);
  ASSERT_TRUE(one && all);
  EXPECT_TRUE(one->isSelected());
  EXPECT_FALSE(all->isSelected());
  EXPECT_EQ(all->text(), u"Both notes"_s);
  QTest::mouseClick(all, Qt::LeftButton);
  settle();
  EXPECT_EQ(s.model().scope(), ShareScope::allNotes);
  EXPECT_FALSE(control<ShareScopeOption>(u"share-scope-one"_s)->isSelected());
  EXPECT_TRUE(control<ShareScopeOption>(u"share-scope-all"_s)->isSelected());

  // The status is set before the announcement, as with presence. Being offline disables the
  // choices but must not clear them, so the scope and role picked earlier are still visible.
  ann->sync->now = sync::SyncStatus::offline;
  ann->sync->events.announce();
  settle();
  for (const QString &key :
       {u"share-scope-one"_s, u"share-scope-all"_s, u"share-role-member"_s, u"share-role-viewer"_s})
    EXPECT_FALSE(control<QAbstractButton>(key)->isEnabled()) << key.toStdString();
  EXPECT_TRUE(control<QAbstractButton>(u"share-scope-all"_s)->isChecked()) << "still marked";
  EXPECT_TRUE(control<QAbstractButton>(u"share-role-member"_s)->isChecked()) << "still marked";
}

TEST_F(ShareDialogViewTest, TheSectionHeadingIsLargerOnASharePage) {
  struct Case {
    const char *what;
    bool page;
    int px;
    int line;
  };
  const Case cases[] = {{"in the dialog", false, 12, 16}, {"on a share page", true, 13, 18}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QWidget &w = newWindow({300, 200});
    auto *inner = new QWidget;
    auto *holder = new QVBoxLayout(&w);
    // The heading's size depends on whether a `SharePageScope` is among its ancestors, so the
    // cases differ only in the wrapper around `inner`. The layout hands the whole tree to `w`,
    // which deletes it.
    holder->addWidget(c.page ? static_cast<QWidget *>(new SharePageScope(inner)) : inner);
    auto *header = new ShareSectionHeader(u"People with access"_s, inner);
    header->show();
    settle();
    EXPECT_EQ(header->textPx(), c.px);
    EXPECT_EQ(header->lineHeightPx(), c.line);
    // The line height plus 16 and 4 px around it: 16 + 16 + 4 = 36 in the dialog, 16 + 18 + 4 = 38
    // on a page.
    EXPECT_EQ(header->heightForWidth(280), 16 + c.line + 4);
    // A heading moved onto a page follows it.
    auto *page = new SharePageScope(nullptr, &w);
    header->setParent(page);
    EXPECT_EQ(header->textPx(), 13);
  }
  // The dialog's people list uses it.
  const SharedNote shared = shareWithBo(u"Plans"_s);
  open(*ann, shared.annNote);
  auto *heading = control<ShareSectionHeader>(u"share-section-header"_s);
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->text(), u"People with access"_s);
  EXPECT_EQ(heading->textPx(), 12);
}

// Bo starts typing while Ann has his access menu open: the row is made again under the menu,
// and the role Ann then picks still applies.
TEST_F(ShareDialogViewTest, ARolePickedWhilePresenceRebuildsTheRowStillApplies) {
  const SharedNote shared = shareWithBo(u"Plans"_s);
  awaitTask((*ann)->refreshAll());
  const QString boId = bo->account;
  open(*ann, shared.annNote);
  auto *chip = control<QPushButton>(u"member-menu-"_s + boId);
  ASSERT_NE(chip, nullptr);
  QTest::mouseClick(chip, Qt::LeftButton);
  MenuView *menu = testing::shownMenuIn(*window);
  ASSERT_NE(menu, nullptr);
  present = {{boId, true}};
  presenceEvents.announce();
  // Deferred deletions have to be sent by hand, as `settle` does not run them. Only then is the
  // old row really gone while its menu is still open, which is the situation under test.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // `chip` may already be deleted here, so it is only compared and never dereferenced.
  ASSERT_NE(control<QPushButton>(u"member-menu-"_s + boId), chip) << "the row was not made again";
  ASSERT_TRUE(testing::pressMenuEntry(*menu, u"member-menu-"_s + boId + u"-view"_s));
  // Reads the role anew at every call, with no value when the space or the member is not found.
  // The pick reaches the store asynchronously, hence the wait on it.
  const auto boRole = [&]() -> std::optional<SpaceRole> {
    if (const std::optional<sharing::Space> space = ann->spaces->find(shared.space.id))
      for (const sharing::SpaceMember &m : space->members)
        if (m.userId == boId) return m.role;
    return std::nullopt;
  };
  waitUntil([&] { return boRole() == SpaceRole::viewer; });
}

// The member's More: the dots button and its one entry, which asks for the note's report.
TEST_F(ShareDialogViewTest, MoreOffersTheNotesReport) {
  const SharedNote shared = shareWithBo(u"Plans"_s);
  open(*bo, shared.boNote);
  auto *more = control<AppIconButton>(u"share-more"_s);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(more->toolTip(), u"More"_s);
  EXPECT_EQ(more->width(), interfaceScale().lengthPx(28));
  QTest::mouseClick(more, Qt::LeftButton);
  MenuView *menu = testing::shownMenuIn(*window);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(testing::pressMenuEntry(*menu, u"report-note"_s));
  waitUntil([&] { return !reports.isEmpty(); });
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports.first().target.kind, sharing::ReportKind::note);
}

TEST_F(ShareDialogViewTest, TheTermsLinkOpensTheFullTerms) {
  QList<QUrl> opened;
  const ExternalUrlOpener before = replaceExternalUrlOpener([&opened](const QUrl &url) {
    opened.append(url);
    return true;
  });
  newWindow({600, 720});
  const QUrl page(u"https://tuvonotes.app/terms"_s);
  // The task is held and not awaited yet: it completes only with an answer, and the link has to be
  // pressed first. Opening the terms is no answer; declining is, and yields false.
  QCoro::Task<bool> asking = askSharingTerms(window.get(), ann->controller.get(), page);
  auto *link = control<QPushButton>(u"sharing-terms-link"_s);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(), u"Read the full terms"_s);
  link->click();
  EXPECT_EQ(opened, QList<QUrl>{page});
  EXPECT_NE(control(u"sharing-terms"_s), nullptr) << "the dialog stays";
  control<QPushButton>(u"decline-sharing-terms"_s)->click();
  EXPECT_FALSE(awaitTask(std::move(asking)));
  replaceExternalUrlOpener(before);
}

// In the window's smallest size, at the usual, a larger and a much larger text, each dialog
// keeps its buttons inside the window and squeezes nothing: what does not fit scrolls.
TEST_F(ShareDialogViewTest, EveryDialogFitsTheSmallestWindow) {
  const SharedNote shared = shareWithBo(u"Plans"_s);
  struct Case {
    const char *what;
    std::function<void(QWidget &)> show;
    QString button;
    QString dialogKey;
  };
  sharing::ReportTarget note;
  note.kind = sharing::ReportKind::note;
  note.spaceId = shared.space.id;
  note.noteId = shared.annNote;
  note.content = u"Plans for the trip"_s;
  // The tasks are dropped because only the layout matters; each dialog goes unanswered when its
  // window is destroyed. `button` names the control that must stay inside the window, `dialogKey`
  // the widget whose labels and buttons are measured.
  const Case cases[] = {
      {"terms", [&](QWidget &w) { (void)askSharingTerms(&w, ann->controller.get(), QUrl(u"https://x.test/terms"_s)); },
       u"accept-sharing-terms"_s, u"sharing-terms"_s},
      {"report",
       [&](QWidget &w) {
         (void)showReportDialog(&w, ann->controller.get(), ShareReport{note, {}});
       },
       u"file-report"_s, u"report-dialog"_s},
      {"confirmation",
       [&](QWidget &w) {
         (void)askSharingConfirm(&w, {u"Leave 3 notes from bo?"_s, u"bo shares “Plans” together with 2 more."_s,
                                      u"Leave"_s, u"Keep private copies"_s});
       },
       u"sharing-ask-ok"_s, u"sharing-ask"_s},
      {"share dialog",
       [&](QWidget &w) { showShareDialogFor(&w, *ann->notes->findNote(shared.annNote), portsOf(*ann)); },
       u"share-done"_s, u"share-dialog"_s},
  };
  for (const double text : {1.0, 1.2, 1.6}) {
    // Set before the window is made, so every dialog is built at this text size instead of being
    // rescaled while open.
    setInterfaceScale({1, text});
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(text));
      QWidget &w = newWindow({400, 520});
      c.show(w);
      settle();
      auto *button = control<QPushButton>(c.button);
      ASSERT_NE(button, nullptr);
      const QRect at(button->mapTo(&w, QPoint(0, 0)), button->size());
      EXPECT_TRUE(w.rect().contains(at)) << at.y() << "+" << at.height() << " in " << w.height();
      // Nothing is squeezed below the height its text needs.
      QWidget *dialogWidget = control(c.dialogKey);
      ASSERT_NE(dialogWidget, nullptr);
      for (QLabel *label : dialogWidget->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&w) || label->text().isEmpty()) continue;
        // Asks for the height the text needs at the width the label really got, with one pixel of
        // tolerance: a text needing 40 px passes at 39 and fails at 38.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()) - 1) << label->text().left(40).toStdString();
      }
      for (QAbstractButton *b : dialogWidget->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(&w) || b->minimumHeight() == b->maximumHeight()) continue;  // sized on purpose
        EXPECT_GE(b->height(), b->minimumSizeHint().height() - 1) << b->objectName().toStdString();
      }
      if (auto *scroll = control<QScrollArea>(u"sharing-dialog-scroll"_s)) {
        // What the body holds is reached by scrolling.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        settle();
        QWidget *body = scroll->widget();
        EXPECT_LE(body->mapTo(scroll->viewport(), QPoint(0, body->height())).y(), scroll->viewport()->height());
      }
      window.reset();
      settle();
    }
  }
}

// At 559 px an invitation's "Decline" and "Accept" sit under its row, at 560 px in it, after
// "More"; narrowing again moves them back under.
TEST(InvitationRowFrameTest, TheAnswersMoveUnderTheRowBelowFiveHundredSixtyPixels) {
  QWidget window;
  auto *column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto *line = new QHBoxLayout;
  line->addWidget(new QLabel(QStringLiteral("Bo invited you to share notes"), &window), 1);
  auto *more = new QPushButton(QStringLiteral("More"), &window);
  line->addWidget(more);
  auto *decline = new QPushButton(QStringLiteral("Decline"), &window);
  auto *accept = new QPushButton(QStringLiteral("Accept"), &window);
  auto *row = new InvitationRowFrame(QStringLiteral("invite-t"), line, {decline, accept}, &window);
  column->addWidget(row);
  column->addStretch(1);
  const auto under = [&] { return decline->geometry().top() >= more->geometry().bottom(); };
  // Each width flips the arrangement of the one before, so the boundary is crossed in both
  // directions on the same row. Spelling out `std::pair` in the first element gives the whole list
  // its type.
  for (const auto &[width, inRow] : {std::pair{600, true}, {559, false}, {560, true}, {480, false}}) {
    SCOPED_TRACE(width);
    window.resize(width, 200);
    window.show();
    QApplication::processEvents();
    // The row rearranges itself in answer to its new width, which can call for another layout;
    // activating the column and processing events once more lets that finish before anything is
    // measured.
    column->activate();
    QApplication::processEvents();
    EXPECT_EQ(row->width(), width);
    EXPECT_EQ(row->answersInRow(), inRow);
    EXPECT_EQ(under(), !inRow) << decline->geometry().top() << " vs " << more->geometry().bottom();
    EXPECT_GT(accept->geometry().left(), decline->geometry().left());
    if (!inRow) {
      // At 559 px the right edge of "Accept" must reach at least 547, so at most a small margin is
      // left beside it.
      EXPECT_GE(accept->geometry().right(), width - 12) << "right-aligned under the row";
    }
  }
  EXPECT_EQ(row->objectName(), QStringLiteral("invite-t-row"));
}

}  // namespace
}  // namespace tuvo
