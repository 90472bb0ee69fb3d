/*
 * Leads a person through a passphrase change, a new recovery key or an encryption reset inside a
 * modal. m_step names the current step, and rebuild() creates its title, body and buttons afresh.
 * Buttons hand static coroutines to start(); runBusy() locks the controls around each and then
 * shows what it left in m_problem. The order is requestCode(), checkCode(), finishChange(), with a
 * passphrase step before the last unless a recovery key is being made. runKeyChange() opens the
 * flow, waits for it to close and shows the recovery key if a plan came back.
 */
#include "account/screens/views/key_change_flow.h"

#include "account/screens/account_texts.h"
#include "account/screens/secret_files.h"
#include "account/screens/views/secret_sheets.h"
#include "kit/toast_center.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"
#include "ui/settings/views/settings_rows.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

using Step = KeyChangeFlow::Step;
using sync::KeyProofAction;

QLabel *flowParagraph(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// A reset starts on the step that suggests other ways in; the other two actions start on the
// intro.
KeyChangeFlow::KeyChangeFlow(session::SessionController &session, sync::KeyProofAction action, AccountScreenEnv env,
                             PopoverRoute *route, QWidget *parent)
    : QWidget(parent), m_session(&session), m_action(action), m_env(std::move(env)), m_route(route),
      m_step(action == KeyProofAction::reset ? Step::first : Step::intro) {
  setObjectName(u"key-change-flow"_s);
  setMaximumWidth(380);
  // True only if a key bundle is present and has no master key wrapped for recovery. Without a
  // bundle it is false, and the texts speak of replacing a key. It is decided once, so the wording
  // holds for the whole flow.
  m_isFirstRecoveryKey =
      action == KeyProofAction::recoveryKey && session.keyBundle() && !session.keyBundle()->recoveryWrappedMasterKey;
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  m_title = new QLabel(this);
  m_title->setObjectName(u"key-change-title"_s);
  m_title->setWordWrap(true);
  QFont font = m_title->font();
  font.setWeight(QFont::DemiBold);
  font.setPointSizeF(font.pointSizeF() + 2);
  m_title->setFont(font);
  column->addWidget(m_title);
  m_body = new QWidget(this);
  m_bodyLayout = new QVBoxLayout(m_body);
  m_bodyLayout->setContentsMargins(0, 0, 0, 0);
  m_bodyLayout->setSpacing(10);
  column->addWidget(m_body);
  m_problemLine = new AccountNotice(QString(), this);
  m_problemLine->setObjectName(u"key-change-problem"_s);
  column->addWidget(m_problemLine);
  m_actions = new QWidget(this);
  auto *actions = new QHBoxLayout(m_actions);
  actions->setContentsMargins(0, 0, 0, 0);
  actions->addStretch(1);
  column->addWidget(m_actions);
  // The first step is drawn without a preview, so the person can read it or cancel right away;
  // fetchPreview() draws it again when the answer arrives.
  rebuild();
  // Called directly and not through start(), which would lock the buttons until the preview has
  // loaded.
  if (action == KeyProofAction::reset) fetchPreview(this);
}

KeyChangeFlow::~KeyChangeFlow() {
  if (m_newPassphrase) m_newPassphrase->fill(u'\0');
}

// Generated on first use and then kept. The panel, a later return to the passphrase step and the
// prepared plan must all use the text the person was asked to save.
const QString &KeyChangeFlow::newPassphrase() {
  if (!m_newPassphrase) m_newPassphrase = generatePassphrase();
  return *m_newPassphrase;
}

QString KeyChangeFlow::title() const { return m_title->text(); }

// Gives the plain paragraphs of the current step. The first step yields none, because rebuild()
// lays it out itself around a list of devices.
QStringList KeyChangeFlow::bodyParagraphs() const {
  const QString email = m_session && m_session->user() ? m_session->user()->email : QString();
  const QString check = u"To check it's you, we'll email a code to "_s + maskedEmail(email) + u"."_s;
  QStringList out;
  switch (m_step) {
    case Step::first: break;
    case Step::explain: {
      out << u"On this computer: every note stays. They're uploaded again under your new passphrase."_s
          << u"On your other devices: their notes stay too. Each asks once for the new passphrase or recovery key, "
             u"then adds its notes back."_s;
      if (m_preview && m_preview->release) {
        // A device counts as older only if it reports a protocol of 6 or less: 6 brings up the
        // paragraph, 7 doesn't, and a device that reports none is passed over.
        const bool older = std::any_of(m_preview->devices.begin(), m_preview->devices.end(),
                                       [](const crypto::DeviceInfo &d) { return d.protocol && *d.protocol <= 6; });
        if (older)
          out << u"A device on an older version keeps its notes, and syncs again once it has Tuvo Notes "_s +
                     *m_preview->release + u" or later."_s;
      }
      out << u"Shared notes: you stay in every shared space. The people you share with see that you reset, and "
             u"their app gives you access again the next time it syncs."_s;
      if (m_preview && !m_preview->orphanedSpaces.isEmpty())
        out << u"In a space where nobody else can give you access, this computer gives it a new key. Notes there "
               u"that aren't on this computer can't be read after a reset."_s;
      // With 0 missing notes the paragraph is left out; 1 gives "1 note is on the Tuvo cloud", and
      // 5 gives "5 notes are on the Tuvo cloud".
      if (m_missing >= 1)
        out << (m_missing == 1 ? u"1 note is"_s : QString::number(m_missing) + u" notes are"_s) +
                   u" on the Tuvo cloud but not on this computer. If another device has them, they come back when you "
                   u"unlock it. If none does, they can't be read after a reset. You'll have 30 days to bring them "
                   u"back if you find your old passphrase or recovery key."_s;
      out << check;
      break;
    }
    case Step::intro:
      if (m_action == KeyProofAction::passphrase)
        out << u"Your notes stay as they are. Your other devices keep syncing and won't ask for anything."_s
            << u"A device that's signed out, or a new one, will need the new passphrase. Shared notes aren't "
               u"affected."_s;
      else if (m_isFirstRecoveryKey)
        out << u"If you forget your passphrase, this key gets you back in. Nothing else changes."_s;
      else
        out << u"Your current recovery key will stop working. Your passphrase, your notes and your other devices "
               u"aren't affected."_s;
      out << check;
      break;
    case Step::code:
      out << u"We sent a 6-digit code to "_s + maskedEmail(email) + u". It works for 10 minutes."_s;
      break;
    case Step::passphrase: out << u"Use it to unlock your notes on a new device."_s; break;
  }
  return out;
}

// Adds to both the action row and m_buttons, the list that setBusy() and rebuild() work through.
// The busy test happens at the click, so the callbacks passed in don't repeat it.
QPushButton *KeyChangeFlow::addButton(const QString &text, const QString &key, bool filled,
                                      std::function<void()> onClick) {
  QPushButton *button = filled ? accountButton(text, key, true, m_actions) : accountLink(text, key, m_actions);
  m_actions->layout()->addWidget(button);
  connect(button, &QPushButton::clicked, this, [this, onClick = std::move(onClick)] {
    if (!m_busy) onClick();
  });
  m_buttons.append(button);
  return button;
}

// To be called after each change of m_step. It replaces the widgets but not the data: the typed
// code, the passphrase, the preview and the problem text live in members and are put into the new
// controls.
void KeyChangeFlow::rebuild() {
  switch (m_step) {
    case Step::first: m_title->setText(u"Try these first"_s); break;
    case Step::explain: m_title->setText(u"What a reset does"_s); break;
    case Step::intro:
      m_title->setText(m_action == KeyProofAction::passphrase ? u"Change your passphrase"_s
                       : m_isFirstRecoveryKey                 ? u"Set up a recovery key"_s
                                                              : u"Make a new recovery key?"_s);
      break;
    case Step::code: m_title->setText(u"Enter the code"_s); break;
    case Step::passphrase: m_title->setText(u"Save your new passphrase"_s); break;
  }
  // A step may change inside a click on one of the old controls: they go once it is over.
  while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
    if (QWidget *old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    // takeAt() hands the layout item to the caller, so it is deleted here. The widget is separate:
    // it belongs to m_body and goes through deleteLater().
    delete item;
  }
  // These point into the body just taken down. Steps that don't create them again must leave them
  // null, since setBusy() tests the panel and the confirm button before using them.
  m_code = nullptr;
  m_panel = nullptr;
  m_confirmPassphrase = nullptr;
  const QDateTime now = m_env.currentTime();
  if (m_step == Step::first) {
    m_bodyLayout->addWidget(flowParagraph(u"Resetting is the last resort. Your notes are safe either way."_s, m_body));
    // The device list appears only once a preview with at least one device has loaded. Until then,
    // or if loading fails, the step still shows the recovery key hint.
    if (m_preview && !m_preview->devices.isEmpty()) {
      m_bodyLayout->addWidget(flowParagraph(
          u"If Tuvo Notes is still open on one of these, change your passphrase there instead. No reset needed:"_s,
          m_body));
      QList<QWidget *> rows;
      for (const crypto::DeviceInfo &device : std::as_const(m_preview->devices)) {
        SettingsControlRowSpec spec;
        spec.title = deviceTitle(device);
        spec.description = deviceSyncLine(device, m_preview->release, now);
        rows.append(new SettingsControlRow(spec, m_body));
      }
      m_bodyLayout->addWidget(new SettingsGroup(rows, m_body));
    }
    m_bodyLayout->addWidget(flowParagraph(u"Look for your recovery key: a file named tuvo-notes-recovery-key.txt, or "
                                          u"wherever you wrote it down."_s,
                                          m_body));
  }
  for (const QString &paragraph : bodyParagraphs()) m_bodyLayout->addWidget(flowParagraph(paragraph, m_body));
  if (m_step == Step::code) {
    m_code = new QLineEdit(m_body);
    m_code->setObjectName(u"key-change-code"_s);
    m_code->setPlaceholderText(u"Code"_s);
    m_code->setAccessibleName(u"Code"_s);
    m_code->setMaxLength(6);
    // The pattern accepts shorter input too, so Enter is reported for "123" as well as "123456". A
    // pattern that demanded six digits would make Qt hold back returnPressed until all were typed.
    m_code->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,6}"_s), m_code));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    m_code->setText(m_codeField);
    // checkCode() reads the code from m_codeField and not from the widget, and a rebuilt field is
    // filled from it.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &t) { m_codeField = t; });
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
      if (!m_busy) start(checkCode);
    });
    m_bodyLayout->addWidget(m_code);
    // This link sits in the body, not in the action row, so it is missing from m_buttons;
    // setBusy() finds it by its object name, which has to stay the same in both places.
    QPushButton *resend = accountLink(u"Send another code"_s, u"key-change-resend"_s, m_body);
    resend->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(resend, &QPushButton::clicked, this, [this] {
      if (!m_busy) start(requestCode);
    });
    m_bodyLayout->addWidget(resend);
    m_code->setFocus();
  }
  if (m_step == Step::passphrase) {
    PassphrasePanel::Callbacks callbacks;
    callbacks.onSaving = [this](bool saving) {
      m_passphraseSaving = saving;
      // The busy state itself doesn't change here. Applying it again makes the confirm button take
      // the new m_passphraseSaving into account.
      setBusy(m_busy);
    };
    callbacks.onProblem = [this](std::optional<QString> problem) {
      m_problem = std::move(problem);
      m_problemLine->setNotice(m_problem);
    };
    m_panel = new PassphrasePanel(newPassphrase(), &m_env.saveDialog(), std::move(callbacks), m_body);
    m_bodyLayout->addWidget(m_panel);
  }
  // The action row.
  for (QPushButton *button : std::as_const(m_buttons)) {
    m_actions->layout()->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  // Emptied before the new buttons are added, so setBusy() doesn't go on handling buttons that
  // wait for deletion.
  m_buttons.clear();
  // The explain step offers Back in this place. Escape still cancels there, through
  // keyPressEvent().
  if (m_step != Step::explain) addButton(u"Cancel"_s, u"key-change-cancel"_s, false, [this] { cancel(); });
  switch (m_step) {
    case Step::first:
      addButton(u"Continue"_s, u"key-change-continue"_s, true, [this] {
        // The explain step draws on the preview, so Continue loads a missing one and stays here;
        // the next press moves on if the load succeeded.
        if (!m_preview) {
          start(fetchPreview);
          return;
        }
        m_step = Step::explain;
        rebuild();
      });
      break;
    case Step::explain:
      addButton(u"Back"_s, u"key-change-back"_s, false, [this] {
        m_step = Step::first;
        rebuild();
      });
      addButton(u"Send code"_s, u"key-change-continue"_s, true, [this] { start(requestCode); });
      break;
    case Step::intro: addButton(u"Send code"_s, u"key-change-continue"_s, true, [this] { start(requestCode); }); break;
    case Step::code: addButton(u"Confirm"_s, u"key-change-confirm-code"_s, true, [this] { start(checkCode); }); break;
    case Step::passphrase:
      // Kept in a member because this button, unlike the others in the row, also has to wait for
      // the panel's save.
      m_confirmPassphrase =
          addButton(m_action == KeyProofAction::reset ? u"Reset encryption"_s : u"Change passphrase"_s,
                    u"confirm-new-passphrase"_s, true, [this] {
                      if (!m_passphraseSaving) start(finishChange);
                    });
      break;
  }
  m_problemLine->setNotice(m_problem);
  // A rebuild often happens inside a coroutine started by runBusy(). The new controls begin
  // enabled and must take over the lock, or they could be clicked before that coroutine ends.
  setBusy(m_busy);
}

void KeyChangeFlow::setBusy(bool busy) {
  m_busy = busy;
  for (QPushButton *button : std::as_const(m_buttons)) button->setEnabled(!busy);
  // Must come after the loop, which has just treated this button like the rest and would leave it
  // enabled during a save.
  if (m_confirmPassphrase) m_confirmPassphrase->setEnabled(!busy && !m_passphraseSaving);
  if (m_panel) m_panel->setPanelEnabled(!busy);
  for (QPushButton *b : m_body->findChildren<QPushButton *>(u"key-change-resend"_s)) b->setEnabled(!busy);
}

// Escape takes the same way out as the Cancel button. While the flow is busy, cancel() does
// nothing and the key isn't passed on to the base class either.
void KeyChangeFlow::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    cancel();
    return;
  }
  QWidget::keyPressEvent(event);
}

void KeyChangeFlow::cancel() {
  if (!m_busy) close(std::nullopt);
}

// The order matters: m_result is set before finished(), because the slot in runKeyChange() copies
// it during the signal, and the route closes last. The first call wins, so a later one can't
// replace the result. A null plan means there is no recovery key to show.
void KeyChangeFlow::close(std::optional<session::KeyChangePlan> plan) {
  if (m_closed) return;
  m_closed = true;
  m_result = std::move(plan);
  emit finished();
  if (m_route) m_route->close();
}

void KeyChangeFlow::start(Action action) { runBusy(this, std::move(action)); }

// Runs one action with the controls locked. An action reports trouble by setting m_problem and
// returning; the text is shown here afterwards, so the action may set it even after its own
// rebuild().
QCoro::Task<void> KeyChangeFlow::runBusy(QPointer<KeyChangeFlow> guard, Action action) {
  KeyChangeFlow *self = guard.data();
  if (!self) co_return;
  self->m_problem.reset();
  self->m_problemLine->setNotice(std::nullopt);
  self->setBusy(true);
  try {
    QCoro::Task<void> running = action(self);
    co_await std::move(running);
  } catch (const std::exception &) {
    if (auto *view = guard.data()) view->setBusy(false);
    co_return;
  }
  // An action may have closed the flow. Its controls then stay locked while the modal goes away.
  if (!(self = guard.data()) || self->m_closed) co_return;
  self->setBusy(false);
  self->m_problemLine->setNotice(self->m_problem);
}

QCoro::Task<void> KeyChangeFlow::fetchPreview(QPointer<KeyChangeFlow> guard) {
  KeyChangeFlow *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  QCoro::Task<std::optional<crypto::ResetPreview>> loading = session->loadResetPreview();
  std::optional<crypto::ResetPreview> preview = co_await std::move(loading);
  if (!(self = guard.data())) co_return;
  self->m_preview = std::move(preview);
  // The count needs a preview to compare with, so a failed load leaves the earlier number in
  // place.
  if (self->m_preview && session) self->m_missing = session->notesMissingHere(*self->m_preview);
  self->m_problem = self->m_preview ? std::nullopt : std::optional(keyCodeProblemText(session::KeyCodeProblem::offline));
  // Two loads can overlap, the constructor's and one from Continue. If the person has already
  // moved on when the later one ends, the page they are on isn't rebuilt.
  if (self->m_step == Step::first) self->rebuild();
}

QCoro::Task<void> KeyChangeFlow::requestCode(QPointer<KeyChangeFlow> guard) {
  KeyChangeFlow *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  QCoro::Task<std::optional<session::KeyCodeProblem>> asking = session->requestProof(self->m_action);
  const std::optional<session::KeyCodeProblem> problem = co_await std::move(asking);
  if (!(self = guard.data())) co_return;
  // On a problem the step stays as it is, and runBusy() shows the text.
  if (problem) {
    self->m_problem = keyCodeProblemText(*problem);
    co_return;
  }
  // Digits typed for an earlier code are dropped. "Send another code" also comes through here, so
  // the code step may be rebuilt while it is already the current one.
  self->m_codeField.clear();
  self->m_step = Step::code;
  self->rebuild();
}

QCoro::Task<void> KeyChangeFlow::checkCode(QPointer<KeyChangeFlow> guard) {
  KeyChangeFlow *self = guard.data();
  if (!self) co_return;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  QCoro::Task<session::ProofCheck> checking = session->checkProofCode(self->m_action, self->m_codeField);
  const session::ProofCheck check = co_await std::move(checking);
  if (!(self = guard.data())) co_return;
  // An answer with neither a problem nor a proof is treated as offline, so the flow doesn't go on
  // without a proof.
  if (check.problem || !check.proof) {
    self->m_problem = keyCodeProblemText(check.problem.value_or(session::KeyCodeProblem::offline));
    co_return;
  }
  self->m_proof = check.proof;
  // A new recovery key needs no passphrase step, so the change is applied right away. It is
  // awaited directly because this coroutine already runs under runBusy(), and start() would begin
  // a second lock beside it.
  if (self->m_action == KeyProofAction::recoveryKey) {
    QCoro::Task<void> finishing = finishChange(self);
    co_await std::move(finishing);
    co_return;
  }
  self->m_step = Step::passphrase;
  self->rebuild();
}

QCoro::Task<void> KeyChangeFlow::finishChange(QPointer<KeyChangeFlow> guard) {
  KeyChangeFlow *self = guard.data();
  if (!self) co_return;
  using Kind = session::KeyChangeResult::Kind;
  session::SessionController *session = self->m_session;
  if (!session) co_return;
  const KeyProofAction action = self->m_action;
  // A plan from an earlier attempt is used again. After an expired code or a lost connection, the
  // retry sends the same plan instead of preparing new keys.
  if (!self->m_plan) {
    if (action == KeyProofAction::reset) {
      QCoro::Task<session::KeyChangePlan> preparing = session->prepareReset(self->newPassphrase());
      session::KeyChangePlan plan = co_await std::move(preparing);
      if (!(self = guard.data())) co_return;
      self->m_plan = std::move(plan);
    } else {
      QCoro::Task<std::optional<session::KeyChangePlan>> preparing =
          action == KeyProofAction::passphrase ? session->preparePassphraseChange(self->newPassphrase())
                                               : session->prepareNewRecoveryKey();
      std::optional<session::KeyChangePlan> plan = co_await std::move(preparing);
      if (!(self = guard.data())) co_return;
      self->m_plan = std::move(plan);
    }
  }
  if (!session) co_return;
  // This result stands if no plan could be prepared, which the two calls other than prepareReset()
  // may report with an empty value. The switch then shows the "couldn't make that change" text.
  session::KeyChangeResult result = session::keyChangeResult(Kind::failed);
  if (self->m_plan) {
    // A copy in the coroutine's own frame stays valid through the wait, even if the dialog and its
    // m_plan are destroyed meanwhile.
    const session::KeyChangePlan plan = *self->m_plan;
    QCoro::Task<session::KeyChangeResult> applying = action == KeyProofAction::reset
                                                         ? session->applyReset(plan, self->m_proof)
                                                         : session->applyKeyChange(plan, self->m_proof);
    result = co_await std::move(applying);
  }
  if (!(self = guard.data())) co_return;
  switch (result.kind) {
    case Kind::done:
      // A passphrase change has no recovery key to show, so it announces itself and closes without
      // a plan. The other two return their plan, from which runKeyChange() takes the key to
      // display.
      if (action == KeyProofAction::passphrase) {
        ToastConfig toast;
        toast.message = u"Passphrase changed"_s;
        showToast(self->window(), toast);
        self->close(std::nullopt);
      } else {
        self->close(self->m_plan);
      }
      co_return;
    case Kind::proofRequired:
      // Only the proof and the typed code are dropped; the plan and the passphrase are kept for
      // the next attempt. The problem text is set after rebuild() and appears when runBusy()
      // regains control.
      self->m_proof.reset();
      self->m_codeField.clear();
      self->m_step = Step::code;
      self->rebuild();
      self->m_problem = u"That code has expired. Send another to try again."_s;
      co_return;
    // The flow stays open on its current step. The wording depends on the action and, for a reset,
    // on whether the other change was itself a reset.
    case Kind::changedElsewhere: {
      const QString where = deviceOrAnother(result.event ? result.event->device : std::nullopt);
      if (action == KeyProofAction::reset)
        self->m_problem = result.wasReset ? u"Encryption was just reset on "_s + where +
                                                u", so nothing was reset here. Enter the new passphrase."_s
                                          : u"Your passphrase was just changed on "_s + where +
                                                u", so nothing was reset. Try the new passphrase."_s;
      else if (action == KeyProofAction::passphrase)
        self->m_problem = u"Your passphrase was just changed on "_s + where + u". Nothing changed here."_s;
      else
        self->m_problem = u"A new recovery key was made on "_s + where +
                          u" a moment ago. Keep that one. Make another here only if you've lost it."_s;
      co_return;
    }
    case Kind::offline: self->m_problem = keyCodeProblemText(session::KeyCodeProblem::offline); co_return;
    case Kind::failed: self->m_problem = u"Tuvo Notes couldn't make that change. Try again."_s; co_return;
  }
}

QCoro::Task<void> runKeyChange(QPointer<QWidget> context, session::SessionController *session,
                               sync::KeyProofAction action, AccountScreenEnv env) {
  if (!context || !session) co_return;
  // The plan travels beside the future: a future of it would need comparisons it has not.
  auto plan = std::make_shared<std::optional<session::KeyChangePlan>>();
  // A QPromise can't be copied, so a shared pointer lets the close callback hold it while this
  // coroutine waits on its future.
  auto closedPromise = std::make_shared<QPromise<void>>();
  closedPromise->start();
  QFuture<void> closed = closedPromise->future();
  // Worked out before the flow opens, since applying the change may alter the bundle, and a first
  // key could then no longer be told from a replacement. It is false only for a recovery key
  // action whose bundle has none yet.
  const bool replacesOld = !(action == KeyProofAction::recoveryKey && session->keyBundle() &&
                             !session->keyBundle()->recoveryWrappedMasterKey);
  AppModalConfig config;
  config.routeName = u"key-change-flow"_s;
  // A click beside the modal would bypass the busy test in cancel(), so it doesn't close the flow.
  config.barrierDismissible = false;
  config.builder = [session, action, env, plan](PopoverRoute &route) -> QWidget * {
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!session) return panel;
    auto *flow = new KeyChangeFlow(*session, action, env, &route);
    // The result is copied during the signal, while the flow still exists; after the wait below it
    // may already be deleted.
    QObject::connect(flow, &KeyChangeFlow::finished, flow, [plan, flow] { *plan = flow->result(); });
    layout->addWidget(new PopoverCard(flow, QMargins(20, 20, 20, 20), 360, nullptr, 420));
    flow->setFocus();
    return panel;
  };
  config.onClosed = [closedPromise](std::optional<QVariant>) {
    // The test lets the callback run more than once while the promise is finished only once.
    if (!closedPromise->future().isFinished()) closedPromise->finish();
  };
  showAppModal(context, std::move(config));
  co_await closed;
  // No plan means the flow was cancelled or only the passphrase changed, so there is nothing left
  // to show.
  if (!*plan || !session || !context) co_return;
  session::KeyChangePlan &applied = **plan;
  QByteArray recoveryKey;
  // Of the plan types, these two are read for a recovery key. At most one of the two tests
  // succeeds, because a variant holds one alternative at a time.
  if (const auto *fresh = std::get_if<session::NewRecoveryKeyPlan>(&applied)) recoveryKey = fresh->recoveryKey;
  if (const auto *reset = std::get_if<session::ResetPlan>(&applied)) recoveryKey = reset->recoveryKey;
  QFuture<void> sheet = showRecoveryKeySheet(context, recoveryKey, u"Save your new recovery key"_s, replacesOld, &env.saveDialog());
  // Follows the call that hands the key to the sheet; overwriting it earlier would put zeros on
  // display.
  recoveryKey.fill('\0');
  co_await sheet;
  if (!session) co_return;
  const bool wasReset = std::holds_alternative<session::ResetPlan>(applied);
  // Waits until the sheet has closed, so the session isn't told that the key is saved while it is
  // still being shown. The context is tested only afterwards, because the session must be told
  // even if the window is gone.
  session->recoveryKeySaved(applied);
  if (!context) co_return;
  ToastConfig toast;
  toast.message = wasReset ? u"Encryption reset. Uploading your notes…"_s : u"New recovery key saved"_s;
  showToast(context, toast);
}

}  // namespace tuvo::accountui
