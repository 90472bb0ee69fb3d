/*
 * Builds the modal cards that sharing code awaits: a confirmation question, the agreement to the
 * sharing terms and the report form. A dialog function hands showDialogCard a builder for its
 * content and awaits the returned future; a button closes the PopoverRoute with a QVariant,
 * onClosed passes that to DialogAnswer, and the waiting coroutine turns it into its own result.
 * The terms and report dialogs send something first: sendFromDialog runs the request while the
 * card is open and closes it with true once the request succeeds. Routes and the controller are
 * held as QPointer across suspensions, because the window can go while a request runs.
 */
#include "ui/sharing/views/sharing_dialogs.h"

#include "ui/sharing/views/share_widgets.h"

#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/open_external_url.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"
#include "sharing/sharing_controller.h"
#include "sharing/sharing_text.h"
#include "sync/client/service_error.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Used on all four sides of the card. showDialogCard adds it twice to the width limit, so a 380
// wide dialog gets a card limit of 380 + 2 * 20 = 420 and the content keeps its full 380.
constexpr int kPadding = 20;
// Counted in QString units (UTF-16), so a character that needs a surrogate pair, as many emoji do,
// uses two of them.
constexpr qsizetype kMaxDetails = 4000;

// The body of a sharing dialog: as tall as its content where the window has room, scrolling
// where it has not, so the buttons under it stay in the window.
class DialogBodyScroll final : public QScrollArea {
public:
  DialogBodyScroll(QWidget *body, int maxWidth, QWidget *parent) : QScrollArea(parent), m_maxWidth(maxWidth) {
    setObjectName(u"sharing-dialog-scroll"_s);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(body);
    // setWidget turns autoFillBackground on for the widget it takes over, so this has to come
    // after it. With the body and the viewport both unfilled, the card's background shows through.
    body->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
  }
  // QScrollArea caps its own hint at a size based on the font, which would make long dialogs
  // scroll too early, so the hint is taken from the body. The width is settled first, because
  // wrapped labels get taller as they get narrower: a body that wants 520 px under a limit of 380
  // px is measured with heightForWidth(380).
  [[nodiscard]] QSize sizeHint() const override {
    const QWidget *body = widget();
    const int width = std::min(body->sizeHint().width(), interfaceScale().lengthPx(m_maxWidth));
    const int height = body->hasHeightForWidth() ? body->heightForWidth(width) : body->sizeHint().height();
    return {width, height};
  }
  // The height may shrink to 48 scaled units, far below the content. That lets the layout take
  // space from the scrolling body in a low window instead of pushing out the row of buttons.
  [[nodiscard]] QSize minimumSizeHint() const override {
    return {std::min(widget()->minimumSizeHint().width(), interfaceScale().lengthPx(m_maxWidth)),
            interfaceScale().lengthPx(48)};
  }

private:
  // Kept unscaled and converted with lengthPx in both size methods, so the limit follows the
  // interface scale in force when the layout asks.
  int m_maxWidth;
};

// A dialog's widget (keyed), its body column, which scrolls, and its row of buttons.
struct DialogFrame {
  QWidget *dialog;
  QVBoxLayout *body;
  QHBoxLayout *buttons;
};

// `key` becomes the object name of the dialog widget. `maxWidth` and `spacing` are unscaled; the
// scroll area and setScaledSpacing convert them. Callers add their content to `body` and their
// buttons to `buttons`, not to the dialog's outer layout, or the content would not scroll.
DialogFrame makeDialogFrame(const QString &key, int maxWidth, int spacing) {
  auto *dialog = new QWidget;
  dialog->setObjectName(key);
  auto *outer = new QVBoxLayout(dialog);
  outer->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*outer, 12);
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, spacing);
  // Stretch 1 gives spare height to the body and none to the button row. The scroll area becomes
  // the owner of `body` through setWidget.
  outer->addWidget(new DialogBodyScroll(body, maxWidth, dialog), 1);
  auto *buttons = new QHBoxLayout;
  // The stretch comes first, so buttons added later line up at the right in the order they are
  // added.
  buttons->addStretch(1);
  outer->addLayout(buttons);
  return {dialog, column, buttons};
}

// The answer of a dialog card. A route that goes without telling (its window closed under
// it) answers "dismissed": an unanswered future would end cancelled, without a value.
class DialogAnswer {
public:
  DialogAnswer() { m_promise.start(); }
  // Does nothing when an answer was given before; otherwise the last owner letting go counts as a
  // dismissal.
  ~DialogAnswer() { give(std::nullopt); }
  DialogAnswer(const DialogAnswer &) = delete;
  DialogAnswer &operator=(const DialogAnswer &) = delete;
  [[nodiscard]] QFuture<std::optional<QVariant>> future() { return m_promise.future(); }
  // The first answer wins. Closing a route with true and then destroying this object calls give
  // twice, and the second call returns here without touching the finished promise.
  void give(std::optional<QVariant> result) {
    if (m_promise.future().isFinished()) return;
    m_promise.addResult(std::move(result));
    m_promise.finish();
  }

private:
  QPromise<std::optional<QVariant>> m_promise;
};

// A card of at most `maxWidth` around `content` over the dimmed window; the future ends with
// the route's result (nothing when dismissed).
QFuture<std::optional<QVariant>> showDialogCard(QWidget *context, QString routeName, int maxWidth, bool dismissible,
                                                std::function<QWidget *(PopoverRoute &)> content) {
  // Shared between this function and the onClosed callback. Once the function has returned, the
  // callback holds the answer, so dropping the modal without calling it runs ~DialogAnswer and
  // still ends the future.
  auto answer = std::make_shared<DialogAnswer>();
  QFuture<std::optional<QVariant>> future = answer->future();
  AppModalConfig modal;
  modal.routeName = std::move(routeName);
  modal.barrierDismissible = dismissible;
  // `content` is copied into the builder because the route may build its panel after
  // showDialogCard has returned. For the same reason the content builders capture their data by
  // value.
  modal.builder = [content, maxWidth](PopoverRoute &route) -> QWidget * {
    auto *panel = new RoutePanel(QPointer<PopoverRoute>(&route));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    const int padding = kPadding;
    QWidget *inner = content(route);
    layout->addWidget(new PopoverCard(inner, QMargins(padding, padding, padding, padding), 280, nullptr,
                                      maxWidth + 2 * padding));
    panel->setFocusPolicy(Qt::StrongFocus);
    return panel;
  };
  modal.onClosed = [answer](std::optional<QVariant> result) { answer->give(std::move(result)); };
  // Without a context widget, or when the modal cannot be shown, the future is finished before it
  // is returned. The caller's co_await then continues with nullopt, the same result as a
  // dismissal.
  if (!context || !showAppModal(context, std::move(modal))) answer->give(std::nullopt);
  return future;
}

struct DialogButton {
  QString key;
  QString label;
};

// The foot of a dialog that sends: its error line, hidden until a send fails, and the two
// buttons at the right; the quiet one closes the dialog with false.
struct DialogFoot {
  QLabel *error;
  QPushButton *cancel;
  QPushButton *go;
};

// Closing through the cancel button yields QVariant(false), while a dismissal yields no value; the
// dialogs with a foot treat both as "not sent". The error line goes into the scrolling body rather
// than the button row, so a long message cannot push the buttons out of the window. The `go`
// button is left unconnected for the caller, which knows what to send.
DialogFoot addDialogFoot(const DialogFrame &frame, PopoverRoute &route, const QString &errorKey,
                         const DialogButton &cancel, const DialogButton &go) {
  QWidget &dialog = *frame.dialog;
  const UiTheme &ui = currentUiTheme(&dialog);
  DialogFoot foot{shareText({}, 12, ui.dangerColour(), &dialog), shareButton(cancel.key, cancel.label, false, &dialog),
                  shareButton(go.key, go.label, true, &dialog)};
  foot.error->setObjectName(errorKey);
  foot.error->hide();
  frame.body->addWidget(foot.error);
  frame.buttons->addWidget(foot.cancel);
  frame.buttons->addWidget(foot.go);
  // The route is not owned by the dialog, so the click handler looks at a QPointer before closing
  // it. Using the dialog as the connection's context drops the handler together with its widgets.
  QPointer<PopoverRoute> weak(&route);
  QObject::connect(foot.cancel, &QPushButton::clicked, &dialog, [weak] {
    if (weak) weak->close(QVariant(false));
  });
  return foot;
}

// Texts for the toast alone: `progress` while the request runs, then `done` or `failed`. The
// reason for a failure goes to the dialog's error line instead.
struct DialogSendTexts {
  QString progress;
  QString done;
  QString failed;
};

// Sends with the inputs off and the progress in a toast: closes the dialog with true on
// success, otherwise keeps every input and shows why. Gone meanwhile: the toast goes too.
QCoro::Task<void> sendFromDialog(QPointer<PopoverRoute> open, QPointer<QWidget> at, QList<QPointer<QWidget>> inputs,
                                 QPointer<QLabel> line, DialogSendTexts texts,
                                 std::function<QCoro::Task<void>()> send) {
  // Inputs are checked one by one, since the dialog can be destroyed while the request is awaited.
  // The references captured here point into the coroutine frame, which outlives the lambda.
  const auto enable = [&](bool on) {
    for (const QPointer<QWidget> &w : inputs)
      if (w) w->setEnabled(on);
  };
  enable(false);
  if (line) line->hide();
  // The toast is attached to the window's widget when there is one, so it can stay visible after
  // the card has closed. The first input is the fallback.
  ToastHandle toast = showProgressToast(at ? at.data() : inputs.value(0).data(), texts.progress);
  std::exception_ptr failure;
  try {
    // `send` is a parameter and therefore lives in this coroutine's frame; whatever the callable
    // captured stays alive until the request has ended.
    co_await send();
  } catch (...) {
    failure = std::current_exception();
  }
  // The card was closed during the request. Nobody is left to read the result, so neither success
  // nor failure is announced; the request itself was not cancelled.
  if (!open) {
    toast.dismiss();
    co_return;
  }
  // The inputs stay disabled on this path, which rules out a second send while the card is
  // closing. The future of the dialog ends with true here and nowhere else.
  if (!failure) {
    open->close(QVariant(true));
    toast.update(texts.done, ToastCenter::kPlainDuration);
    co_return;
  }
  // After a failure the dialog stays open with what the user typed, so the same button can try
  // again. The next attempt hides the error line first.
  enable(true);
  if (line) {
    line->setText(sharing::sharingProblemText(failure));
    line->show();
  }
  toast.fail(texts.failed);
}

// A free coroutine with its pointer by value: the copy sits in the coroutine frame, so it does not
// depend on the lambda that started it. When the controller is gone before sending, the exception
// takes the normal failure path and its text appears in the dialog.
QCoro::Task<void> acceptTermsOf(QPointer<sharing::SharingController> s) {
  if (!s) throw sync::SignedOutError(u"signed out"_s);
  co_await s->acceptTerms();
}

// The subject, text and pointer are taken by value for the same reason as in acceptTermsOf,
// because the dialog that supplied them may be destroyed during the request.
QCoro::Task<void> reportWith(QPointer<sharing::SharingController> s, ShareReport subject, QString text, bool include,
                             sharing::ReportReason reason) {
  if (!s) throw sync::SignedOutError(u"signed out"_s);
  co_await s->report(text, include, reason, subject.target);
}

// Turns the awaited answer into a callback. `agreed` is also called with false when the terms were
// declined or dismissed, so the caller hears about each outcome.
QCoro::Task<void> termsThen(QPointer<QWidget> context, QPointer<sharing::SharingController> sharing, QUrl termsPage,
                            std::function<void(bool)> agreed) {
  QCoro::Task<bool> asking = askSharingTerms(context, sharing, std::move(termsPage));
  const bool yes = co_await asking;
  if (agreed) agreed(yes);
}

QCoro::Task<void> reportAndForget(QPointer<QWidget> context, QPointer<sharing::SharingController> sharing,
                                  ShareReport report) {
  QCoro::Task<bool> reporting = showReportDialog(context, sharing, std::move(report));
  (void)co_await reporting;
}

}  // namespace

void showSharingTermsThen(QWidget *context, sharing::SharingController *sharing, const QUrl &termsPage,
                          std::function<void(bool)> agreed) {
  // The returned task is dropped on purpose: a QCoro task starts running at the call and its
  // coroutine continues after the Task object is gone.
  termsThen(context, sharing, termsPage, std::move(agreed));
}

void showReportDialogFor(QWidget *context, sharing::SharingController *sharing, ShareReport report) {
  reportAndForget(context, sharing, std::move(report));
}

QCoro::Task<std::optional<bool>> askSharingConfirm(QPointer<QWidget> context, SharingQuestion question) {
  // Shown apart from the co_await: GCC 12 frees the temporaries of a co_await expression twice.
  const QFuture<std::optional<QVariant>> shown =
      showDialogCard(context, u"sharing-ask"_s, 380, true, [question](PopoverRoute &route) -> QWidget * {
        const DialogFrame frame = makeDialogFrame(u"sharing-ask"_s, 380, 12);
        QWidget *dialog = frame.dialog;
        QVBoxLayout *column = frame.body;
        dialog->setAccessibleName(question.title);
        const UiTheme &ui = currentUiTheme(dialog);
        column->addWidget(shareText(question.title, 16, ui.text, dialog, 600));
        QLabel *body = shareText(question.message, 13, ui.textMuted, dialog);
        setScaledMaximumWidth(*body, 380);
        column->addWidget(body);
        QCheckBox *option = nullptr;
        // The tick box exists just for questions with an option, and it starts ticked. Confirming
        // without touching it therefore answers true, the same value as a question that has no
        // option.
        if (question.option) {
          option = new QCheckBox(*question.option, dialog);
          option->setObjectName(u"sharing-ask-option"_s);
          option->setChecked(true);
          setScaledMinimumHeight(*option, 44);
          column->addWidget(option);
        }
        QPushButton *cancel = shareButton(u"sharing-ask-cancel"_s, u"Cancel"_s, false, dialog);
        QPushButton *ok = shareButton(u"sharing-ask-ok"_s, question.confirmLabel, true, dialog);
        ok->setDefault(true);
        frame.buttons->addWidget(cancel);
        frame.buttons->addWidget(ok);
        QPointer<PopoverRoute> weak(&route);
        QObject::connect(cancel, &QPushButton::clicked, dialog, [weak] {
          if (weak) weak->close();
        });
        // `option` is a child of `dialog`, and `dialog` is the context of the connection, so the
        // raw pointer is not used after the box is destroyed.
        QObject::connect(ok, &QPushButton::clicked, dialog, [weak, option] {
          if (weak) weak->close(QVariant(option ? option->isChecked() : true));
        });
        return dialog;
      });
  const std::optional<QVariant> result = co_await shown;
  // Cancel closes the route without a value and a dismissal gives no result; both come out as
  // nullopt. An unticked box gives an engaged optional holding false, so callers that offer an
  // option must tell "cancelled" from "confirmed without the option".
  if (!result || !result->isValid()) co_return std::nullopt;
  co_return result->toBool();
}

QCoro::Task<bool> askSharingTerms(QPointer<QWidget> context, QPointer<sharing::SharingController> sharing,
                                  QUrl termsPage) {
  QPointer<QWidget> anchor = context;
  // Not dismissible by a click on the dimmed area: the question needs one of its two buttons,
  // unless the window itself goes.
  const QFuture<std::optional<QVariant>> shown = showDialogCard(
      context, u"sharing-terms"_s, 420, false, [sharing, anchor, termsPage](PopoverRoute &route) -> QWidget * {
        const DialogFrame frame = makeDialogFrame(u"sharing-terms"_s, 420, 12);
        QWidget *dialog = frame.dialog;
        QVBoxLayout *column = frame.body;
        const UiTheme &ui = currentUiTheme(dialog);
        column->addWidget(shareText(u"Before you share"_s, 16, ui.text, dialog, 600));
        column->addWidget(shareText(
            u"A shared space is somewhere other people can read, and Editors can write. By sharing you agree not to "
            u"use it to harass anyone, to send unwanted invitations, or to share sexual content involving children, "
            u"threats, or anything illegal."_s,
            13, ui.textSecondary, dialog));
        column->addWidget(shareText(
            u"Your notes stay encrypted and we cannot read them. That also means we cannot find a problem on our own. "
            u"If somebody does any of this to you, block them and report it, and we will act on it."_s,
            13, ui.textSecondary, dialog));
        QPushButton *terms = shareButton(u"sharing-terms-link"_s, u"Read the full terms"_s, false, dialog);
        terms->setToolTip(termsPage.toString());
        QObject::connect(terms, &QPushButton::clicked, dialog, [termsPage] { (void)openExternalUrl(termsPage); });
        column->addWidget(terms, 0, Qt::AlignLeft);
        const DialogFoot foot =
            addDialogFoot(frame, route, u"sharing-terms-error"_s, {u"decline-sharing-terms"_s, u"Not now"_s},
                          {u"accept-sharing-terms"_s, u"I agree"_s});
        QLabel *error = foot.error;
        QPushButton *later = foot.cancel;
        QPushButton *agree = foot.go;
        QPointer<PopoverRoute> weak(&route);
        // Both buttons are passed as inputs, so during the request the dialog can be neither
        // declined nor accepted a second time. The terms link is not in the list and keeps
        // working.
        QObject::connect(agree, &QPushButton::clicked, dialog, [weak, sharing, anchor, later, agree, error] {
          sendFromDialog(weak, anchor, {later, agree}, error,
                         {u"Enabling sharing…"_s, u"Sharing enabled"_s, u"Could not enable sharing"_s},
                         [sharing] { return acceptTermsOf(sharing); });
        });
        return dialog;
      });
  const std::optional<QVariant> result = co_await shown;
  // Declining (false) and a card that went away (no result) both give false. True means that
  // acceptTerms has completed.
  co_return result && result->toBool();
}

// Invitations and notes have fixed titles. For a member the name is used first, then the address,
// then a neutral phrase: a name made of spaces counts as missing, so with an address present the
// title becomes "Report " and that address.
QString reportTitle(const ShareReport &report) {
  switch (report.target.kind) {
    case sharing::ReportKind::invitation:
      return u"Report this invitation"_s;
    case sharing::ReportKind::note:
      return u"Report this note"_s;
    case sharing::ReportKind::member:
      break;
  }
  if (report.name && !report.name->trimmed().isEmpty()) return u"Report "_s + *report.name;
  if (report.target.email && !report.target.email->isEmpty()) return u"Report "_s + *report.target.email;
  return u"Report this person"_s;
}

QCoro::Task<bool> showReportDialog(QPointer<QWidget> context, QPointer<sharing::SharingController> sharing,
                                   ShareReport report) {
  QPointer<QWidget> anchor = context;
  const QFuture<std::optional<QVariant>> shown = showDialogCard(
      context, u"report-dialog"_s, 440, true, [sharing, anchor, report](PopoverRoute &route) -> QWidget * {
        const DialogFrame frame = makeDialogFrame(u"report-dialog"_s, 440, 10);
        QWidget *dialog = frame.dialog;
        QVBoxLayout *column = frame.body;
        const UiTheme &ui = currentUiTheme(dialog);
        column->addWidget(shareText(reportTitle(report), 16, ui.text, dialog, 600));
        column->addWidget(shareText(u"A person reviews every report, usually within 2 business days."_s, 13,
                                    ui.textSecondary, dialog));
        // The three parts of an entry are the value that is sent, the suffix of the radio button's
        // object name and the visible label. The suffix is separate from the label, so rewording a
        // label leaves "reason-spam" and its siblings as they are.
        const std::pair<sharing::ReportReason, std::pair<const char *, QString>> reasons[] = {
            {sharing::ReportReason::spam, {"spam", u"Spam or unwanted invitations"_s}},
            {sharing::ReportReason::harassment, {"harassment", u"Harassment or bullying"_s}},
            {sharing::ReportReason::sexualContent, {"sexualContent", u"Sexual content"_s}},
            {sharing::ReportReason::violence, {"violence", u"Violence or threats"_s}},
            {sharing::ReportReason::impersonation, {"impersonation", u"Pretending to be someone else"_s}},
            {sharing::ReportReason::other, {"other", u"Something else"_s}},
        };
        auto *group = new QButtonGroup(dialog);
        for (const auto &[reason, labels] : reasons) {
          auto *radio = new QRadioButton(labels.second, dialog);
          radio->setObjectName(u"reason-"_s + QString::fromLatin1(labels.first));
          radio->setChecked(reason == sharing::ReportReason::spam);
          // The enum value doubles as the button id, which is how the chosen reason is read back
          // through checkedId on sending.
          group->addButton(radio, int(reason));
          column->addWidget(radio);
        }
        auto *details = new QPlainTextEdit(dialog);
        details->setObjectName(u"report-details"_s);
        details->setPlaceholderText(u"Anything else we should know (optional)"_s);
        details->setFixedHeight(details->fontMetrics().lineSpacing() * 6 + interfaceScale().lengthPx(12));
        // Cuts text over the limit from the end and puts the cursor back, since setPlainText moves
        // it to the start. With 4000 units present, typing one at position 10 leaves the cursor at
        // 11 and drops the last unit; a paste ending at 4500 is clamped to 4000. setPlainText
        // emits textChanged again, and that nested call returns at the size check.
        QObject::connect(details, &QPlainTextEdit::textChanged, details, [details] {
          const QString text = details->toPlainText();
          if (text.size() <= kMaxDetails) return;
          QTextCursor at = details->textCursor();
          const int position = at.position();
          details->setPlainText(text.left(kMaxDetails));
          at = details->textCursor();
          at.setPosition(std::min<int>(position, int(kMaxDetails)));
          details->setTextCursor(at);
        });
        column->addWidget(details);
        QCheckBox *copy = nullptr;
        // Blank content counts as none, so the offer to send a copy appears just when there is
        // text to copy. `copy` stays null otherwise, and the send handler tests it before reading
        // the tick.
        const bool hasContent = report.target.content && !report.target.content->trimmed().isEmpty();
        if (hasContent) {
          copy = new QCheckBox(u"Send us a copy of this note"_s, dialog);
          copy->setObjectName(u"include-note-content"_s);
          column->addWidget(copy);
          column->addWidget(
              shareText(u"Notes are normally unreadable to us. Selecting this sends an unencrypted copy "
                        u"of the text for this report only."_s,
                        12, ui.textSecondary, dialog));
        }
        const DialogFoot foot = addDialogFoot(frame, route, u"report-error"_s, {u"report-cancel"_s, u"Cancel"_s},
                                              {u"file-report"_s, u"Report"_s});
        QLabel *error = foot.error;
        QPushButton *send = foot.go;
        QPointer<PopoverRoute> weak(&route);
        QObject::connect(send, &QPushButton::clicked, dialog, [=] {
          // Disabling the dialog widget disables its children with it, so the text, the reasons
          // and both buttons are locked by a single entry in the list.
          sendFromDialog(weak, anchor, {dialog}, error,
                         {u"Sending report…"_s, u"Report sent. We will review it."_s, u"Could not send report"_s},
                         [sharing, report, text = details->toPlainText(), include = copy && copy->isChecked(),
                          reason = sharing::ReportReason(std::max(0, group->checkedId()))] {
                           return reportWith(sharing, report, text, include, reason);
                         });
        });
        return dialog;
      });
  const std::optional<QVariant> result = co_await shown;
  co_return result && result->toBool();
}

}  // namespace tuvo
