/*
 * Builds the page for one voice recording, keeps it in step with a controller, and puts the
 * controller's questions on screen as dialogs. Clicks and keys go to the controller; when it emits
 * changed, refresh reads back what the page has to show. The speakers row, the status message and
 * the summary are deleted and built again when a string key made from their content changes. The
 * dialogs are coroutines that suspend until an answer comes, so what they need afterwards has to
 * live in the coroutine or in the dialog. openVoiceNoteView puts a page in a modal route and
 * closes that route when the page asks for it.
 */
#include "voice/view/views/voice_note_view.h"

#include "attachments/views/rename_recording_dialog.h"
#include "kit/icon_set.h"
#include "kit/menu_model.h"
#include "kit/toast_center.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"
#include "kit/views/small_icon_button.h"
#include "kit/views/toast_view.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/views/speaker_chip.h"
#include "voice/view/views/transcript_list.h"
#include "voice/view/views/transcript_search_bar.h"
#include "voice/view/views/voice_ai_panel.h"
#include "voice/view/views/voice_page_style.h"
#include "voice/view/views/voice_player_bar.h"
#include "voice/view/views/voice_section_bar.h"
#include "voice/view/views/voice_status_message_view.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include <chrono>

namespace tuvo {
namespace {

// Counted in QString's UTF-16 units. askInstructions cuts to it when it fills the field and again
// whenever the text changes.
constexpr int kInstructionLimit = 2000;

// The pixmap has size times ratio device pixels while painting stays in logical units: size 15 at
// ratio 2 gives 30 by 30 pixels, painted through a 15 by 15 rectangle. The transparent fill is
// needed because a new QPixmap has undefined content.
QIcon glyphIconOf(const IconGlyph &glyph, int size, const QColor &colour, qreal ratio) {
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintGlyph(p, glyph, QRectF(0, 0, size, size), colour);
  return QIcon(pixmap);
}

// Callers add their fields first and dialogButtons last; its cast relies on the layout made here
// being a QVBoxLayout. Without an owner the dialog has no parent, so the caller's deleteLater is
// what frees it.
QDialog *voiceDialog(QWidget *owner, const QString &title) {
  auto *dialog = new QDialog(owner ? owner->window() : nullptr);
  dialog->setWindowTitle(title);
  dialog->setModal(true);
  auto *column = new QVBoxLayout(dialog);
  setScaledMargins(*column, 20, 18, 20, 16);
  setScaledSpacing(*column, 10);
  auto *heading = new QLabel(title, dialog);
  setVoicePageFont(*heading, 15, 600);
  column->addWidget(heading);
  return dialog;
}

// The row starts with a stretch, so buttons added later stand at the right. A button inserted at
// index 0 comes before the stretch and stands at the left edge, as Clear and Restore default do.
QHBoxLayout *dialogButtons(QDialog *dialog) {
  auto *row = new QHBoxLayout;
  setScaledSpacing(*row, 8);
  row->addStretch(1);
  static_cast<QVBoxLayout *>(dialog->layout())->addLayout(row);
  return row;
}

// Finishes with the dialog's result code. The caller reads the dialog's fields and deletes it
// (the resumption may come after the events that would have deleted it on closing).
QCoro::Task<int> awaitDialog(QDialog *dialog) {
  // open() returns at once instead of running a nested event loop as exec() does. The click that
  // ends the dialog is handled once control is back in the event loop, when the wait below is
  // already set up.
  dialog->open();
  auto finished = qCoro(dialog, &QDialog::finished);
  const int result = co_await std::move(finished);
  co_return result;
}

// The strings are taken by value because the coroutine goes on after the caller's arguments are
// gone. The owner is a bare pointer used only before the suspension; code added after the co_await
// must not touch it, since the widget may be gone by then.
QCoro::Task<bool> askConfirm(QWidget *owner, QString title, QString text, QString no, QString yes,
                             bool destructive) {
  QDialog *dialog = voiceDialog(owner, title);
  auto *body = new QLabel(text, dialog);
  body->setWordWrap(true);
  dialog->layout()->addWidget(body);
  auto *row = dialogButtons(dialog);
  auto *cancel = new QPushButton(no, dialog);
  auto *confirm = new QPushButton(yes, dialog);
  confirm->setObjectName(QStringLiteral("voice-dialog-confirm"));
  // Enter presses this button, in the destructive question too.
  confirm->setDefault(true);
  if (destructive) {
    QPalette pal = confirm->palette();
    pal.setColor(QPalette::ButtonText, currentUiTheme(owner).dangerColour().toQColor());
    confirm->setPalette(pal);
  }
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
  row->addWidget(cancel);
  row->addWidget(confirm);
  // A QCoro task starts running when it is called, so the dialog is already open here and the
  // co_await just waits for its result code.
  auto waiting = awaitDialog(dialog);
  const int result = co_await std::move(waiting);
  dialog->deleteLater();
  // Cancel, Escape and closing the window all reject the dialog, so they give false.
  co_return result == QDialog::Accepted;
}

}  // namespace

// The field belongs to the dialog, so its text is read after the answer and before deleteLater.
// nullopt means that the user backed out; accepted text goes back as typed, without trimming.
QCoro::Task<std::optional<QString>> VoiceNoteWidgetDialogs::askRecordingTitle(QString current) {
  auto *dialog = new RenameRecordingDialog(current, m_owner ? m_owner->window() : nullptr);
  auto waiting = awaitDialog(dialog);
  const int result = co_await std::move(waiting);
  const QString text = dialog->field()->text();
  dialog->deleteLater();
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return text;
}

// Three outcomes share one result code: Save accepts, Clear finishes with a code of its own, and
// the rest counts as backing out. The controller gets the kind and the untrimmed text and decides
// what to store.
QCoro::Task<VoiceNoteDialogs::SpeakerAnswer> VoiceNoteWidgetDialogs::askSpeakerName(QString current, QString hint) {
  QDialog *dialog = voiceDialog(m_owner, QStringLiteral("Who is this?"));
  auto *field = new QLineEdit(current, dialog);
  field->setObjectName(QStringLiteral("voice-speaker-field"));
  field->setPlaceholderText(hint);
  field->setMaxLength(kSpeakerNameUnits);
  // Selecting comes after the length limit, because QLineEdit drops the selection when setting the
  // limit truncates the text. With the old name selected, typing replaces it.
  field->selectAll();
  dialog->layout()->addWidget(field);
  auto *row = dialogButtons(dialog);
  auto *clear = new QPushButton(QStringLiteral("Clear"), dialog);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  auto *save = new QPushButton(QStringLiteral("Save"), dialog);
  save->setDefault(true);
  // Has to differ from QDialog::Rejected (0) and QDialog::Accepted (1), which come through the
  // same finished signal.
  constexpr int kClear = 2;
  QObject::connect(clear, &QPushButton::clicked, dialog, [dialog] { dialog->done(kClear); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
  row->insertWidget(0, clear);
  row->addWidget(cancel);
  row->addWidget(save);
  auto waiting = awaitDialog(dialog);
  const int result = co_await std::move(waiting);
  const QString text = field->text();
  dialog->deleteLater();
  // Tested before the check for Accepted, which would otherwise treat Clear like Cancel.
  if (result == kClear) co_return SpeakerAnswer{SpeakerAnswer::Kind::clear, {}};
  if (result != QDialog::Accepted) co_return SpeakerAnswer{};
  co_return SpeakerAnswer{SpeakerAnswer::Kind::save, text};
}

// Edits the text and returns it whole on Save; nullopt means cancelled and leaves the stored
// instructions to the caller. An emptied field shows the default text as a placeholder, but what
// is returned is then an empty string.
QCoro::Task<std::optional<QString>> VoiceNoteWidgetDialogs::askInstructions(QString current, QString defaultText) {
  QDialog *dialog = voiceDialog(m_owner, QStringLiteral("Summary instructions"));
  auto *note = new QLabel(
      QStringLiteral("These instructions apply to every recording. Summaries only use the transcript."), dialog);
  note->setWordWrap(true);
  dialog->layout()->addWidget(note);
  auto *field = new QPlainTextEdit(current.left(kInstructionLimit), dialog);
  field->setObjectName(QStringLiteral("voice-instructions-field"));
  field->setPlaceholderText(defaultText);
  const int line = field->fontMetrics().lineSpacing();
  // The height follows the font: with a line spacing of 16 the field is between 76 and 140 pixels
  // high, room for four to eight lines.
  field->setMinimumHeight(line * 4 + 12);
  field->setMaximumHeight(line * 8 + 12);
  // QPlainTextEdit has no length limit of its own, so overlong text is cut after the change. The
  // cut is at the end of the whole text: pasting 30 units into the middle of 1990 makes 2020, and
  // the last 20 units go, not the pasted ones.
  QObject::connect(field, &QPlainTextEdit::textChanged, field, [field] {
    const QString text = field->toPlainText();
    if (text.size() <= kInstructionLimit) return;
    // Keeps the replacement below from sending textChanged and entering this handler again.
    const QSignalBlocker block(field);
    field->setPlainText(text.left(kInstructionLimit));
    // setPlainText puts the cursor at the start, so without this further typing would land before
    // the text.
    field->moveCursor(QTextCursor::End);
  });
  dialog->layout()->addWidget(field);
  auto *row = dialogButtons(dialog);
  auto *restore = new QPushButton(QStringLiteral("Restore default"), dialog);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  auto *save = new QPushButton(QStringLiteral("Save"), dialog);
  // Changes just the field; nothing is kept until Save. The new text passes through the length
  // handler above like typed text.
  QObject::connect(restore, &QPushButton::clicked, field, [field, defaultText] { field->setPlainText(defaultText); });
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
  row->insertWidget(0, restore);
  row->addWidget(cancel);
  row->addWidget(save);
  auto waiting = awaitDialog(dialog);
  const int result = co_await std::move(waiting);
  const QString text = field->toPlainText();
  dialog->deleteLater();
  if (result != QDialog::Accepted) co_return std::nullopt;
  co_return text;
}

// False means that the summary stays as it is, whether by Later, Escape or closing the dialog. The
// instructions were stored before this question, so no answer here undoes them.
QCoro::Task<bool> VoiceNoteWidgetDialogs::askRegenerate() {
  auto asking = askConfirm(m_owner, QStringLiteral("Regenerate this summary?"),
                           QStringLiteral("Your new instructions are already saved. Regenerate this summary to "
                                          "apply them now."),
                           QStringLiteral("Later"), QStringLiteral("Regenerate"), false);
  co_return co_await std::move(asking);
}

QCoro::Task<bool> VoiceNoteWidgetDialogs::askDelete() {
  auto asking = askConfirm(m_owner, QStringLiteral("Delete this voice note?"),
                           QStringLiteral("Removes the audio, transcript, and summary."), QStringLiteral("Cancel"),
                           QStringLiteral("Delete"), true);
  co_return co_await std::move(asking);
}

void VoiceNoteWidgetDialogs::copyToClipboard(const QString &text) {
  if (QClipboard *clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

// A notice can come after the page has gone, for example at the end of a longer task; the QPointer
// is then null and the notice is dropped.
void VoiceNoteWidgetDialogs::showNotice(const QString &text) {
  QWidget *owner = m_owner.data();
  if (!owner) return;
  ToastConfig config;
  config.message = text;
  config.duration = std::chrono::milliseconds(4000);
  showToastOn(toastCenterFor(owner), config);
}

// A snapshot of the summary at the time of building: it connects to no change signal.
// VoiceNoteView::refresh replaces the whole view when the points or their moments differ.
VoiceSummaryView::VoiceSummaryView(VoiceNoteController &page, QWidget *parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("voice-summary-view"));
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const UiTheme &theme = currentUiTheme(this);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  setScaledMargins(*column, 22, 14, 22, 20);
  setScaledSpacing(*column, 10);
  // The buttons below reach the controller through this guard, so a click after it is destroyed
  // does nothing.
  QPointer<VoiceNoteController> guard(&page);
  // The conditional yields a copy of the list, and the const reference extends its life to the end
  // of the constructor. Without a summary the list is empty and just the footer is built.
  const auto &points = page.voice().summary ? page.voice().summary->points : QStringList{};
  for (qsizetype i = 0; i < points.size(); ++i) {
    auto *row = new QHBoxLayout;
    setScaledSpacing(*row, 10);
    auto *bullet = new QLabel(QStringLiteral("•"), content);
    setVoicePageFont(*bullet, 13.5);
    setScaledFixedWidth(*bullet, 8);
    bullet->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setLabelColour(bullet, theme.textMuted.toQColor());
    auto *text = new QLabel(points[i], content);
    text->setObjectName(QStringLiteral("voice-summary-point"));
    setVoicePageFont(*text, 13.5);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setLabelColour(text, theme.text.toQColor());
    row->addWidget(bullet, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    // The list of moments may be shorter than the list of points, so the index is checked first. A
    // point beyond its end, or one whose entry is empty, gets no time link.
    const auto moment = i < page.pointMoments().size() ? page.pointMoments()[i] : std::nullopt;
    if (moment) {
      const QString time = formatDurationMs(*moment);
      auto *link = new QPushButton(time, content);
      link->setObjectName(QStringLiteral("voice-point-time"));
      link->setFlat(true);
      link->setCursor(Qt::PointingHandCursor);
      link->setToolTip(QStringLiteral("Play from ") + time);
      setVoicePageFont(*link, 12, 400, true);
      setScaledFixedHeight(*link, 20);
      setScaledStyleSheet(*link,
                          QStringLiteral("QPushButton { color: %1; padding: 0 2px; border: none; border-radius: 4px; }")
                              .arg(theme.textMuted.toQColor().name()));
      const qint64 at = *moment;
      connect(link, &QPushButton::clicked, this, [guard, at] {
        if (VoiceNoteController *c = guard.data()) c->playFrom(at);
      });
      row->addWidget(link, 0, Qt::AlignTop);
    }
    column->addLayout(row);
  }
  auto *footer = new QHBoxLayout;
  auto *written = new QLabel(QStringLiteral("Written from the transcript"), content);
  setVoicePageFont(*written, 12);
  setLabelColour(written, theme.textMuted.toQColor());
  footer->addWidget(written, 1);
  // Without an action to store the instructions there is nothing to edit, so the button is left
  // out.
  if (page.actions().setSummaryInstruction) {
    auto *instructions = new QPushButton(QStringLiteral("Instructions"), content);
    instructions->setIcon(glyphIconOf(iconSliders(), 15, theme.textSecondary.toQColor(), devicePixelRatio()));
    instructions->setIconSize(QSize(15, 15));
    instructions->setObjectName(QStringLiteral("voice-instructions"));
    instructions->setFlat(true);
    instructions->setCursor(Qt::PointingHandCursor);
    setVoicePageFont(*instructions, 12);
    connect(instructions, &QPushButton::clicked, this, [guard] {
      if (VoiceNoteController *c = guard.data()) c->editInstructions();
    });
    footer->addWidget(instructions);
  }
  column->addSpacing(-8);
  column->addLayout(footer);
  // Takes up the spare height, so that a short summary stays at the top.
  column->addStretch(1);
  setWidget(content);
}

// Creates the controller first, then the widgets that read it, then the connections, and fills the
// page with one refresh. The player, the AI panel, the speakers row, the status message and the
// summary may be absent, and their accessors then return null.
VoiceNoteView::VoiceNoteView(Attachment recording, VoiceChipState state, VoiceServices services,
                             std::optional<QDateTime> noteCreated, VoiceNoteActions actions, QWidget *parent)
    : QWidget(parent), m_dialogs(this) {
  setObjectName(QStringLiteral("voice-note-view"));
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, currentUiTheme(this).surface.toQColor());
  setPalette(pal);
  // noteCreated and actions are moved away here, so later code has to read the actions through the
  // controller. recording and services are passed as copies and are used again for the player bar.
  m_controller = std::make_unique<VoiceNoteController>(recording, state, services, std::move(noteCreated),
                                                       std::move(actions), m_dialogs);
  VoiceNoteController *c = m_controller.get();
  const UiTheme &theme = currentUiTheme(this);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto *header = new QHBoxLayout;
  setScaledMargins(*header, 22, 18, 14, 2);
  header->setSpacing(0);
  auto *titles = new QVBoxLayout;
  setScaledSpacing(*titles, 3);
  m_title = new QLabel(this);
  m_title->setObjectName(QStringLiteral("voice-title"));
  setVoicePageFont(*m_title, 18, 600);
  setScaledMinimumWidth(*m_title, 40);
  // With the Ignored policy a long title does not force the header wider; fitTitle shortens the
  // text to what fits.
  m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setLabelColour(m_title, theme.titleText.toQColor());
  m_headerLine = new QLabel(this);
  m_headerLine->setObjectName(QStringLiteral("voice-header-line"));
  setVoicePageFont(*m_headerLine, 12);
  setLabelColour(m_headerLine, theme.textSecondary.toQColor());
  titles->addWidget(m_title);
  titles->addWidget(m_headerLine);
  header->addLayout(titles, 1);
  m_more = new HeaderIconButton(iconMoreHorizontal(), QStringLiteral("More"), [this] { showMoreMenu(); }, this);
  m_more->setObjectName(QStringLiteral("voice-more"));
  auto *close = new HeaderIconButton(iconClose(), QStringLiteral("Close"), [c] { c->close(); }, this);
  close->setObjectName(QStringLiteral("voice-close"));
  header->addWidget(m_more, 0, Qt::AlignTop);
  addScaledSpacing(*header, 2);
  header->addWidget(close, 0, Qt::AlignTop);
  column->addLayout(header);

  if (services.player) {
    m_playerBar = new VoicePlayerBar(recording, *services.player, services.noise, this);
    column->addWidget(m_playerBar);
  }
  m_sectionBar = new VoiceSectionBar(this);
  column->addWidget(m_sectionBar);

  auto *content = new QWidget(this);
  content->setObjectName(QStringLiteral("voice-main-content"));
  m_body = new QVBoxLayout(content);
  m_body->setContentsMargins(0, 0, 0, 0);
  m_body->setSpacing(0);
  // The bar holds no search logic: it hands over the typed text, a step forwards or backwards, and
  // the wish to close, and refresh gives it the results.
  m_searchBar = new TranscriptSearchBar({[c](const QString &t) { c->search(t); }, [c](int s) { c->stepMatch(s); },
                                         [c] { c->closeSearch(); }},
                                        this);
  m_searchBar->hide();
  m_body->addWidget(m_searchBar);
  // Order matters in this layout: the search bar is item 0 and the transcript item 1 until refresh
  // inserts the speakers row between them at index 1. The status message and the summary are
  // appended after it.
  m_transcript = new TranscriptList(*c, this);
  m_body->addWidget(m_transcript, 1);
  // The panel takes over the content widget and stands in the column in its place; otherwise the
  // content goes into the column directly.
  if (VoiceAiPanelModel::wanted(*c)) {
    m_panelModel = std::make_unique<VoiceAiPanelModel>(*c);
    m_panel = new VoiceAiPanel(*m_panelModel, content, this);
    column->addWidget(m_panel, 1);
  } else {
    column->addWidget(content, 1);
  }

  connect(c, &VoiceNoteController::changed, this, &VoiceNoteView::refresh);
  connect(c, &VoiceNoteController::revealRequested, m_transcript, &TranscriptList::reveal);
  connect(c, &VoiceNoteController::closeRequested, this, &VoiceNoteView::closeRequested);
  // Changes made before the connections above were not seen, so the first state is fetched by
  // hand.
  refresh();
}

// After this body the members go in reverse order of declaration: the panel model, then the
// controller it was built on, then the dialogs the controller was given. Reordering those fields
// in the class would break that.
VoiceNoteView::~VoiceNoteView() {
  // The panel's widgets go before the state they show.
  delete m_panel;
  m_panel = nullptr;
}

// Runs after each change the controller reports, so it has to be cheap and give the same result
// when nothing changed. Plain values are set again each time; parts that are costly to build, or
// would lose their scroll position, are compared by key first.
void VoiceNoteView::refresh() {
  VoiceNoteController *c = m_controller.get();
  fitTitle();
  m_headerLine->setText(c->headerLine(QDate::currentDate()));

  const bool summary = c->showingSummary();
  VoiceSectionBar::Values bar;
  bar.showingSummary = summary;
  bar.changeSection = [c](bool s) { c->setShowingSummary(s); };
  // An unset callback tells the section bar that the search can't be opened now. The same goes for
  // insert below, which needs both a text and an action to receive it.
  if (c->canOpenSearch()) bar.openSearch = [c] { c->openSearch(); };
  bar.insertLabel = summary ? QStringLiteral("Insert summary") : QStringLiteral("Insert transcript");
  const auto text = c->sectionText(summary);
  if (text && c->actions().insertText) {
    // The callback keeps its own copy, so it inserts the text as it was at this refresh; the next
    // refresh hands over a new one.
    const QString t = *text;
    bar.insert = [c, t] { c->insertText(t); };
  }
  m_sectionBar->setValues(std::move(bar));

  const auto message = c->statusMessage();
  // The search bar and the speakers row both belong to the strip above the transcript, so neither
  // shows without it, even if the search is still marked open.
  const bool strip = c->hasTopStrip();
  const bool searching = strip && c->searchOpen();
  // Acts on the change alone. Giving the focus on every refresh would take it back from wherever
  // the user had moved it.
  if (searching != m_searchBar->isVisible()) {
    m_searchBar->setVisible(searching);
    if (searching) m_searchBar->setFocus();
  }
  if (searching) {
    m_searchBar->setState(c->searchText(), static_cast<int>(c->matches().size()), c->currentMatch(),
                          c->queryLength() > 0);
  }

  // The speakers row follows the names in the working copy.
  QString speakersKey;
  // A count of two or more has to mean that a transcript is there, as it is dereferenced below.
  // The key starts with "row" so that unnamed speakers still give a non-empty key; with speaker 1
  // named Host it is "row|1=Host". Whatever else the row comes to show has to join the key, or the
  // row goes stale.
  if (strip && c->speakerCount() >= 2) {
    speakersKey = QStringLiteral("row");
    for (auto it = c->voice().transcript->speakers.cbegin(); it != c->voice().transcript->speakers.cend(); ++it) {
      speakersKey += QStringLiteral("|%1=%2").arg(it.key()).arg(it.value());
    }
  }
  if (speakersKey != m_speakersKey) {
    m_speakersKey = speakersKey;
    // Deleting a widget also takes it out of its layout, so index 1 is again the place right after
    // the search bar.
    delete m_speakers;
    m_speakers = nullptr;
    if (!speakersKey.isEmpty()) {
      std::function<void(qint64)> rename;
      if (c->canRenameSpeakers()) rename = [c](qint64 n) { c->renameSpeaker(n); };
      m_speakers = new SpeakerNamesRow(*c->voice().transcript, rename, this);
      m_body->insertWidget(1, m_speakers);
    }
  }

  // No message gives an empty key, which removes the old view and builds none. Text and detail are
  // both in the key, so a new detail under the same text rebuilds the view.
  const QString statusKey = message ? message->text + u'|' + message->detail.value_or(QString()) : QString();
  if (statusKey != m_statusKey) {
    m_statusKey = statusKey;
    delete m_status;
    m_status = nullptr;
    if (message) {
      m_status = new VoiceStatusMessageView(*message, this);
      m_body->addWidget(m_status, 1);
    }
  }
  QString summaryKey;
  if (!message && summary && c->voice().summary) {
    // Moments are part of the key because they can change while the points stay the same. Two
    // points A and B with one moment at 2500 give "A", a line break, "B|2500|-1", where -1 marks a
    // point without a moment.
    summaryKey = c->voice().summary->points.join(u'\n');
    for (const auto &m : c->pointMoments()) summaryKey += QStringLiteral("|%1").arg(m.value_or(-1));
  }
  if (summaryKey != m_summaryKey) {
    m_summaryKey = summaryKey;
    delete m_summary;
    m_summary = nullptr;
    if (!summaryKey.isEmpty()) {
      m_summary = new VoiceSummaryView(*c, this);
      m_body->addWidget(m_summary, 1);
    }
  }
  // A widget added under a parent that is already on screen starts hidden, so this shows a new
  // summary at once.
  if (m_summary) m_summary->setVisible(!message && summary);
  m_transcript->setVisible(!message && !summary);
  // Runs for a hidden transcript too, so that it is up to date when the user switches to it.
  m_transcript->refresh();
  // Rows rebuilt for the speaker chips pick up a new name.
  if (m_transcript->isVisible() && !m_transcript->rows().isEmpty()) {
    // Nothing else: the list only rebuilds when the paragraphs change.
  }
}

// At a width of 620 the title gets 620 - 102 = 518 pixels; below 142 the floor of 40 applies. The
// numbers repeat the header's margins and button gap from the constructor and have to change with
// them. The tooltip keeps the full title.
void VoiceNoteView::fitTitle() {
  const QString title = m_controller->title();
  // The free width of the header: the page less its sides and the two buttons.
  const int free = std::max(40, width() - 22 - 14 - 2 * 28 - 2 - 8);
  m_title->setText(m_title->fontMetrics().elidedText(title, Qt::ElideRight, free));
  m_title->setToolTip(title);
}

void VoiceNoteView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  fitTitle();
}

// Escape arrives here when the focused child has not used it. The controller is asked to close and
// answers with closeRequested; the page does not close itself.
void VoiceNoteView::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    m_controller->close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void VoiceNoteView::showMoreMenu() {
  VoiceNoteController *c = m_controller.get();
  MenuGroups groups;
  // Group numbers start at 1 and may skip some: a first row in group 3 makes three lists and goes
  // into the one at index 2.
  for (const auto &row : c->moreRows()) {
    while (groups.size() < row.group) groups.append(QList<MenuAction>());
    MenuAction action;
    action.id = row.id;
    action.label = row.label;
    action.destructive = row.destructive;
    // Left unset for a plain row, so that the menu can tell it from a checkable row that is off.
    if (row.checkable) action.checked = row.checked;
    groups[row.group - 1].append(action);
  }
  ContextMenuConfig config;
  config.globalPosition = m_more->mapToGlobal(QPoint(0, m_more->height() + 4));
  config.entries = groupMenuEntries(groups, std::nullopt, [](const QString &id) { return u"voice-more-"_qs + id; });
  // The menu's answer can come after the page is destroyed; the guard then drops it, as it does an
  // answer without an id.
  QPointer<VoiceNoteView> self(this);
  config.onResult = [self](std::optional<QString> id) {
    VoiceNoteView *view = self.data();
    if (view && id) view->controller().chooseMoreRow(*id);
  };
  showContextMenu(this, std::move(config));
}

// The builder keeps copies of its arguments, so it doesn't depend on the caller's variables when
// the route runs it. The returned pointer turns null once the route is destroyed.
QPointer<PopoverRoute> openVoiceNoteView(QWidget *context, Attachment recording, VoiceChipState state,
                                         VoiceServices services, std::optional<QDateTime> noteCreated,
                                         VoiceNoteActions actions, std::function<void()> onClosed) {
  AppModalConfig config;
  QPointer<QWidget> window(context ? context->window() : nullptr);
  config.builder = [window, recording, state, services, noteCreated, actions](PopoverRoute &route) -> QWidget * {
    auto *view = new VoiceNoteView(recording, state, services, noteCreated, actions);
    const QWidget *w = window.data();
    // The page keeps 32 pixels free in total on each axis but does not go under 320: a window of
    // 500 by 400 gives 468 by 368, and one 300 wide still gives 320. Without a window the full
    // size is used.
    const int width = w ? std::min(620, std::max(320, w->width() - 32)) : 620;
    const int height = w ? std::min(640, std::max(320, w->height() - 32)) : 640;
    view->setFixedSize(width, height);
    QPointer<PopoverRoute> handle(&route);
    // The page knows nothing of the route it stands in; its signal is turned into closing the
    // route here, if the route still exists.
    QObject::connect(view, &VoiceNoteView::closeRequested, view, [handle] {
      if (PopoverRoute *r = handle.data()) r->close();
    });
    return view;
  };
  config.onClosed = [onClosed](const std::optional<QVariant> &) {
    // onClosed is empty by default, and calling an empty std::function would throw.
    if (onClosed) onClosed();
  };
  config.routeName = QStringLiteral("voice-note");
  return showAppModal(context, std::move(config));
}


}  // namespace tuvo
