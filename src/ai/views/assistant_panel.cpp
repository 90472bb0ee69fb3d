/*
 * Draws the assistant's side panel and turns typing, clicks and keys into calls on the assistant
 * controller and the panel controller. A long-lived frame is built once. When either controller
 * signals a change, rebuild() replaces the header row, the conversation view, the picker and the
 * ask box's chip and button rows from their current state and from the two flags for the chat list
 * and the picker. The text field outlives each rebuild, so typed text and cursor stay. Questions
 * from Enter, the send button and the suggestions all pass through submit(). detach() must run
 * while both controllers still exist, as it disconnects from them and hands the unsent text back.
 */
#include "ai/views/assistant_panel.h"

#include "kit/views/focus_return.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/panel/assistant_panel_controller.h"
#include "ai/panel/period_ask_suggestions.h"
#include "ai/views/assistant_controls.h"
#include "ai/views/styled_label.h"
#include "ai/views/assistant_empty_view.h"
#include "ai/views/chat_thread_view.h"
#include "ai/views/period_empty_view.h"
#include "ai/views/chat_list.h"
#include "ai/views/model_picker.h"
#include "core/text/text.h"
#include "core/time/clock.h"
#include "kit/icon_set.h"
#include "kit/views/focus_return.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/palette_text.h"
#include "kit/views/pointer_scope_binding.h"
#include "kit/theme/views/interface_lengths.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {


// A rebuilt piece goes at once from the screen and its layout; it is deleted once the event
// that rebuilt it is over.
void discard(QWidget *widget) {
  // Stretch items in a row have no widget, so the clearing loops pass null here.
  if (!widget) return;
  widget->hide();
  // The barrier and the picker are children of an area with a layout they were never added to;
  // removeWidget() then finds nothing and does no harm.
  if (QWidget *parent = widget->parentWidget(); parent && parent->layout()) parent->layout()->removeWidget(widget);
  widget->deleteLater();
}

}  // namespace


namespace {

// Takes presses over the conversation while the picker is open, without taking the focus.
class PickerBarrier final : public QWidget {
public:
  // Without a focus policy the barrier leaves the keys in the ask box when it is pressed.
  PickerBarrier(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap)) {
    setObjectName(u"tuvo-ai-picker-barrier"_s);
    setFocusPolicy(Qt::NoFocus);
  }

protected:
  void mousePressEvent(QMouseEvent *) override {
    // The callback closes the picker, and that rebuild discards this very barrier. The local copy
    // keeps the function alive whatever happens to the widget during the call.
    const auto tap = m_onTap;
    if (tap) tap();
  }

private:
  std::function<void()> m_onTap;
};

// The rounded frame around the field and its rows. It looks up the theme on each paint, so new
// colours need no more than a repaint.
class AskBox final : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &theme = currentUiTheme(this);
    QPainter p(this);
    paintOutlinedBox(p, rect(), theme.inputFill, theme.border, 12);
  }
};

}  // namespace

// Builds the parts that stay for the panel's whole life: header, conversation area, chip slot,
// field and model row. Their layouts are created empty here, and the rebuild methods fill them and
// cast the rows back to QHBoxLayout, so those layout types must not change on one side alone.
AssistantPanel::AssistantPanel(AssistantPanelInputs inputs, QWidget *parent, AssistantPanelStyle style)
    : QWidget(parent), m_inputs(std::move(inputs)), m_style(style) {
  Q_ASSERT(m_inputs.controller && m_inputs.panel);
  setObjectName(u"tuvo-ai-panel"_s);
  // The panel itself can hold the focus, which lets keyPressEvent() see Escape when no child has
  // it.
  setFocusPolicy(Qt::ClickFocus);
  setAutoFillBackground(false);
  const UiTheme &theme = currentUiTheme(parent);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  m_header = new QWidget(this);
  m_header->setFixedHeight(m_style.headerHeight);
  column->addWidget(m_header);
  new QHBoxLayout(m_header);
  m_area = new QWidget(this);
  m_area->setObjectName(u"tuvo-ai-conversation"_s);
  new QVBoxLayout(m_area);
  m_area->layout()->setContentsMargins(12, 0, 12, 0);
  // The area can change size while the panel does not, for instance when the field grows by a
  // line; the filter then moves the picker along.
  m_area->installEventFilter(this);
  column->addWidget(m_area, 1);

  m_askBox = new QWidget(this);
  auto *askOuter = new QVBoxLayout(m_askBox);
  setScaledMargins(*askOuter, 12, 6, 12, 10);
  setScaledSpacing(*askOuter, 4);
  auto *box = new AskBox(m_askBox);
  auto *inner = new QVBoxLayout(box);
  setScaledMargins(*inner, 10, 8, 8, 6);
  setScaledSpacing(*inner, 4);
  m_chipSlot = new QWidget(box);
  new QHBoxLayout(m_chipSlot);
  m_chipSlot->layout()->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(m_chipSlot);
  m_field = new QPlainTextEdit(box);
  m_field->setObjectName(u"tuvo-ai-field"_s);
  // Assistive technology finds the ask box by this name; the hint that changes with the
  // question's scope is its description.
  m_field->setAccessibleName(u"Ask Tuvo AI"_s);
  m_field->setFrameShape(QFrame::NoFrame);
  m_field->setTabChangesFocus(true);
  m_field->setFont(fontOf(makeGeistTextStyle(theme.text, 13.5, m_style.fieldLineHeight)));
  m_field->viewport()->setAutoFillBackground(false);
  m_field->setStyleSheet(u"QPlainTextEdit { background: transparent; }"_s);
  // The filter sees Enter before the field would insert a line break, and follows the input
  // method's composition.
  m_field->installEventFilter(this);
  inner->addWidget(m_field);
  // Presses on the chips and the send button leave the keys in the field.
  keepFocusInField(box, m_field);
  m_modelRow = new QWidget(box);
  auto *modelRow = new QHBoxLayout(m_modelRow);
  modelRow->setContentsMargins(0, 0, 0, 0);
  inner->addWidget(m_modelRow);
  askOuter->addWidget(box);
  m_busyNotice = styledLabel(u"Tuvo AI is still answering"_s, makeGeistTextStyle(theme.textMuted, 12, 16), m_askBox,
                             false);
  m_busyNotice->setObjectName(u"tuvo-ai-busy"_s);
  m_busyNotice->setAlignment(Qt::AlignCenter);
  askOuter->addWidget(m_busyNotice);
  column->addWidget(m_askBox);
  // Connected once m_busyNotice exists, because updateSend() uses it unchecked, and before the
  // waiting text is applied, so that text sizes the field too.
  connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
    fitField();
    updateSend();
  });
  fitField();

  m_pointerScope = new PointerScopeBinding(this, [this](BackForwardStep s) { return step(s); });

  // In the order the panel's life asks for: the waiting text first, then listening.
  applyPendingText();
  connect(m_inputs.panel, &Observable::changed, this, [this] {
    applyPendingText();
    rebuild();
  });
  connect(m_inputs.controller, &Observable::changed, this, [this] {
    followCurrentChat();
    rebuild();
  });
  const std::optional<Chat> current = m_inputs.controller->currentChat();
  // Remembering the chat already open keeps followCurrentChat() from taking it for a new one at
  // the controller's first change.
  if (current) m_rememberedChatId = current->id;
  // A note or period already chosen in the panel wins over the scope of the chat that happens to
  // be current.
  if (current && !m_inputs.panel->noteId() && !m_inputs.panel->period())
    m_inputs.panel->setPeriod(current->scope, true);
  rebuild();
  // The panel is normally not on screen during its constructor, so the focus waits for the next
  // turn of the event loop. With this as context, the call is dropped if the panel is gone by
  // then.
  QTimer::singleShot(0, this, [this] {
    if (isVisible() && m_field) m_field->setFocus();
  });
}

AssistantPanel::~AssistantPanel() { detach(); }

// Runs once: the layout may call it early, and the destructor calls it again. The flag also stops
// rebuilds from late timers and palette changes.
void AssistantPanel::detach() {
  if (m_detached) return;
  m_detached = true;
  // Disconnecting comes before keeping the text; otherwise a change signal from the panel
  // controller could make applyPendingText() take the text straight back.
  disconnect(m_inputs.panel, nullptr, this, nullptr);
  disconnect(m_inputs.controller, nullptr, this, nullptr);
  if (m_field) m_inputs.panel->keepPendingText(m_field->toPlainText());
}

Instant AssistantPanel::now() const { return m_inputs.clock ? m_inputs.clock() : SystemClock::instance().now(); }

// Empty when no note is set, when the host gave no title lookup, or when the lookup has no title
// for the id. The note chip and the note suggestions then both stay away.
std::optional<QString> AssistantPanel::validNoteTitle() const {
  const std::optional<QString> &id = m_inputs.panel->noteId();
  if (!id || !m_inputs.noteTitle) return std::nullopt;
  return m_inputs.noteTitle(*id);
}

ModelPicker *AssistantPanel::picker() const { return m_picker.data(); }

// Null unless the chat list is what the area shows now, since the cast fails for the other views.
ChatList *AssistantPanel::chatList() const { return qobject_cast<ChatList *>(m_shown.data()); }

// updateSend() comes last because rebuildAskBox() has just made a new send button, whose enabled
// state must be set afresh.
void AssistantPanel::rebuild() {
  if (m_detached) return;
  rebuildHeader();
  rebuildConversation();
  rebuildAskBox();
  updateSend();
}

void AssistantPanel::rebuildHeader() {
  const UiTheme &theme = currentUiTheme(this);
  QLayout *row = m_header->layout();
  // takeAt() hands over the layout item but not its widget, so the item is deleted here and the
  // widget goes through discard(). The button whose click caused the rebuild may be among them.
  while (QLayoutItem *item = row->takeAt(0)) {
    discard(item->widget());
    delete item;
  }
  setScaledMargins(*row, 16, 0, 10, 0);
  TextStyle title = makeHandwrittenTextStyle(theme.text, 17, 22, 500);
  QLabel *label = styledLabel(m_showChats ? u"Chats"_s : u"Tuvo AI"_s, title, m_header, false);
  label->setObjectName(u"tuvo-ai-title"_s);
  row->addWidget(label);
  static_cast<QHBoxLayout *>(row)->addStretch(1);
  IconActionConfig chats;
  chats.glyph = m_inputs.panel->period() ? iconClock() : iconHistory();
  chats.tooltip = u"Chats"_s;
  chats.selected = m_showChats;
  chats.onPressed = [this] { setShowChats(!m_showChats); };
  chats.buttonSize = m_style.headerButton;
  chats.iconSize = m_style.headerIcon;
  AppIconButton *chatsButton = makeIconAction(chats, m_header);
  chatsButton->setObjectName(u"tuvo-ai-chats"_s);
  row->addWidget(chatsButton);
  // Copies the chats button's sizes; every field that differs is set again below, as it is for the
  // close button copied from this one.
  IconActionConfig fresh = chats;
  fresh.glyph = iconChatEdit();
  fresh.tooltip = u"New chat"_s;
  fresh.selected = false;
  fresh.onPressed = [this] {
    m_inputs.controller->startNewChat();
    // The flags change after the controller call, so a rebuild triggered by that call may still
    // have drawn the old ones; the rebuild below draws the new state.
    m_showChats = false;
    m_pickerOpen = false;
    rebuild();
    m_field->setFocus();
  };
  AppIconButton *freshButton = makeIconAction(fresh, m_header);
  freshButton->setObjectName(u"tuvo-ai-new-chat"_s);
  freshButton->setFocusPolicy(Qt::NoFocus);
  row->addWidget(freshButton);
  IconActionConfig close = fresh;
  close.glyph = iconClose();
  close.tooltip = u"Close"_s;
  close.onPressed = [this] {
    if (m_inputs.close) m_inputs.close();
  };
  AppIconButton *closeButton = makeIconAction(close, m_header);
  closeButton->setObjectName(u"tuvo-ai-close"_s);
  row->addWidget(closeButton);
}

void AssistantPanel::rebuildConversation() {
  if (m_showChats) {
    // The list widget is kept and refreshed as long as it is shown, while the other views are made
    // anew on each rebuild.
    if (ChatList *list = chatList()) {
      list->refresh(now());
    } else {
      discard(m_shown);
      ChatListInputs in;
      in.controller = m_inputs.controller;
      in.chats = m_inputs.chats;
      in.now = now();
      in.zone = m_inputs.zone;
      in.onPicked = [this] { setShowChats(false); };
      auto *made = new ChatList(std::move(in), m_area);
      m_area->layout()->addWidget(made);
      m_shown = made;
    }
  } else {
    discard(m_shown);
    const std::optional<Chat> chat = m_inputs.controller->currentChat();
    const std::optional<RecapPeriod> &period = m_inputs.panel->period();
    const auto submitter = [this](const QString &text) { submit(text); };
    QWidget *made = nullptr;
    // A period is shown by its own view until the current chat is about that same period. With
    // last week chosen and a chat without a scope open, the period view appears; once a chat
    // scoped to last week is current, the branches below decide.
    if (period && (!chat || chat->scope != period)) {
      PeriodEmptyInputs in;
      in.period = *period;
      in.summary = m_inputs.controller->periodSummary(*period);
      // The day is taken in the panel's time zone, so the relative label and the suggestions agree
      // on what today is.
      const QDate today = now().toDateTime(m_inputs.zone).date();
      in.relativeLabel = period->relativeLabel(today);
      in.suggestions = periodAskSuggestions(*period, in.summary, today);
      in.onSuggestion = submitter;
      made = new PeriodEmptyView(std::move(in), m_area);
    } else if (chat && !chat->messages.isEmpty()) {
      // Another chat starts again from the opening amount of text; the same chat keeps whatever
      // showEarlier() has added, or each rebuild would fold the earlier messages away.
      if (chat->id != m_threadChatId) {
        m_threadChatId = chat->id;
        m_threadChars = m_style.threadChars;
      }
      const qsizetype start = threadStart(*chat);
      ChatThreadInputs in;
      in.controller = m_inputs.controller;
      in.chat = *chat;
      if (start > 0) in.chat.messages = chat->messages.mid(start);
      in.noteTitle = m_inputs.noteTitle;
      in.openNote = m_inputs.openNote;
      in.failureHost.pickAnother = [this] { setPickerOpen(true); };
      in.failureHost.openAssistantSettings = m_inputs.openAssistantSettings;
      in.failureHost.openAccountSettings = m_inputs.openAccountSettings;
      in.now = now();
      in.zone = m_inputs.zone;
      auto *thread = new ChatThreadView(std::move(in), m_area);
      QScrollBar *bar = thread->verticalScrollBar();
      // Taken and cleared in one step, so that only the rebuild started by showEarlier() restores
      // a position.
      if (const std::optional<int> fromEnd = std::exchange(m_restoreFromEnd, std::nullopt)) {
        // Where the person was reading stays put while the earlier messages come in above.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(bar, &QScrollBar::rangeChanged, thread, [bar, once, distance = *fromEnd](int, int maximum) {
          // The distance to the end stays true when text is added above. With a distance of 900
          // and a new maximum of 2100, the bar goes to 1200. The range is not known until the
          // thread is laid out, hence the wait for rangeChanged, and the connection ends after its
          // first use so later range changes don't move the reader.
          bar->setValue(maximum - distance);
          QObject::disconnect(*once);
        });
      }
      // Reaching the top matters only while earlier messages are still left out.
      if (start > 0) {
        connect(bar, &QScrollBar::valueChanged, thread, [this, bar](int value) {
          // A bar with nothing to scroll also sits at its minimum, and must not count as the
          // person having reached the top.
          if (value != bar->minimum() || bar->maximum() <= 0) return;
          const int fromEnd = bar->maximum() - value;
          // showEarlier() discards the thread that owns this bar, so it waits until the bar's
          // signal is over.
          QTimer::singleShot(0, this, [this, fromEnd] { showEarlier(fromEnd); });
        });
      }
      made = thread;
    } else {
      const QStringList suggestions =
          validNoteTitle() ? QStringList{u"Summarise this note"_s, u"What’s still open here?"_s}
                           : QStringList{u"What did I plan for this week?"_s, u"Find my notes about Lisbon"_s,
                                         u"Summarise what I wrote yesterday"_s};
      made = new AssistantEmptyView(suggestions, submitter, m_area);
    }
    m_area->layout()->addWidget(made);
    m_shown = made;
  }
  // The picker floats over whatever the area shows.
  discard(m_barrier);
  discard(m_picker);
  if (m_pickerOpen) {
    m_barrier = new PickerBarrier([this] { setPickerOpen(false); }, m_area);
    m_picker = new ModelPicker(
        *m_inputs.controller,
        [this](const ModelOption &option) {
          // Cleared before the controller is called, so a rebuild caused by the call doesn't open
          // the picker again.
          m_pickerOpen = false;
          // With nothing blocking, the choice is just stored through chooseOption(); with a
          // blocker present, the same click retries with the chosen option.
          if (!m_inputs.controller->blocker()) {
            m_inputs.controller->chooseOption(option);
          } else {
            (void)m_inputs.controller->retryWithOption(option);
          }
          rebuild();
        },
        [this] {
          m_pickerOpen = false;
          rebuild();
          // The host's callback runs last, when the panel has already closed the picker and is
          // consistent.
          if (m_inputs.openAssistantSettings) m_inputs.openAssistantSettings();
        },
        m_area);
    // Children added to a visible parent outside its layout stay hidden until shown explicitly.
    m_barrier->show();
    m_picker->show();
    placePicker();
    if (auto *empty = qobject_cast<AssistantEmptyView *>(m_shown.data())) empty->setPickerAnchor(m_picker);
  }
}

// Walks back from the newest message until enough characters are gathered, then on to the nearest
// question. With a limit of 6000 and lengths 50 (question), 4000 (answer), 40 (question), 3000
// (answer), the sum reaches 7040 at index 1; that is an answer, so the result is 0. An empty chat
// gives 0. For other chats m_threadChars must be above zero, or the second loop would read past
// the end.
qsizetype AssistantPanel::threadStart(const Chat &chat) const {
  qsizetype start = chat.messages.size();
  qsizetype chars = 0;
  while (start > 0 && chars < m_threadChars) chars += chat.messages[--start].text.size();
  // An answer is shown with the question before it.
  while (start > 0 && chat.messages[start].role != TuvoRole::user) --start;
  return start;
}

// Raises the limit by one more step, by default from 6000 to 12000 characters, and rebuilds just
// the conversation. It arrives through a timer, so the panel may have been detached or switched to
// the chat list meanwhile.
void AssistantPanel::showEarlier(int fromEnd) {
  if (m_detached || m_showChats) return;
  m_threadChars += m_style.threadChars;
  m_restoreFromEnd = fromEnd;
  rebuildConversation();
}

void AssistantPanel::rebuildAskBox() {
  m_askBox->setVisible(!m_showChats);
  QLayout *chipRow = m_chipSlot->layout();
  while (QLayoutItem *item = chipRow->takeAt(0)) {
    discard(item->widget());
    delete item;
  }
  // The chips' callbacks capture this reference, which stands for the controller itself, so they
  // stay valid after the method returns.
  AssistantPanelController &panel = *m_inputs.panel;
  // The period goes before the note, in the same order as submit(), so the chip shows what the
  // question will be sent with.
  if (const std::optional<RecapPeriod> &period = panel.period()) {
    chipRow->addWidget(new ScopeChip(u"tuvo-ai-period-chip"_s, u"tuvo-ai-period-chip-remove"_s, iconCalendar(),
                                     period->label(), [&panel] { panel.clearPeriod(); }, m_chipSlot));
  } else if (const std::optional<QString> title = validNoteTitle()) {
    chipRow->addWidget(new ScopeChip(u"tuvo-ai-chip"_s, u"tuvo-ai-chip-remove"_s, iconNote(),
                                     u"This note · "_s + *title, [&panel] { panel.clearNote(); }, m_chipSlot));
  }
  static_cast<QHBoxLayout *>(chipRow)->addStretch(1);
  // The stretch counts as one item, so a count of 1 means there is no chip and the slot takes no
  // space.
  m_chipSlot->setVisible(chipRow->count() > 1);
  m_field->setPlaceholderText(hint());
  m_field->setAccessibleDescription(hint());

  QLayout *row = m_modelRow->layout();
  while (QLayoutItem *item = row->takeAt(0)) {
    discard(item->widget());
    delete item;
  }
  row->addWidget(new ModelChip(*m_inputs.controller, m_pickerOpen, [this] { setPickerOpen(!m_pickerOpen); }, m_modelRow));
  static_cast<QHBoxLayout *>(row)->addStretch(1);
  IconActionConfig send;
  send.glyph = iconArrowUp();
  send.tooltip = u"Ask"_s;
  // Reads the field when pressed, not when the button is made.
  send.onPressed = [this] { submit(m_field->toPlainText()); };
  send.buttonSize = m_style.sendSize;
  send.iconSize = 16;
  send.cornerRadius = 8;
  AppIconButton *sendButton = makeIconAction(send, m_modelRow);
  sendButton->setObjectName(u"tuvo-ai-send"_s);
  sendButton->setFocusPolicy(Qt::NoFocus);
  row->addWidget(sendButton);
  m_send = sendButton;
}

// Three cases: a general hint without a period, a follow-up hint when the current chat is already
// about the period, and otherwise the period by its relative name.
QString AssistantPanel::hint() const {
  const std::optional<RecapPeriod> &period = m_inputs.panel->period();
  if (!period) return u"Ask Tuvo AI…"_s;
  const std::optional<Chat> chat = m_inputs.controller->currentChat();
  if (chat && chat->scope == period) return u"Ask a follow-up…"_s;
  return u"Ask about "_s + period->relativeLabel(now().toDateTime(m_inputs.zone).date()) + u'…';
}

void AssistantPanel::updateSend() {
  const bool typed = !text::isBlank(m_field->toPlainText());
  const bool busy = m_inputs.controller->busy();
  // The button is still null when waiting text applied in the constructor fires textChanged before
  // the first rebuild.
  if (m_send) m_send->setEnabled(typed && !busy);
  // The notice explains a disabled button, so it appears only when there is text that could
  // otherwise be sent.
  m_busyNotice->setVisible(typed && busy && !m_showChats);
}

// Gives the field the height of its text, between one line and the maximum. By default 3 lines
// take 60 pixels plus margins, while 9 lines stop at 120 plus margins and get a scroll bar.
void AssistantPanel::fitField() {
  const int lines = std::clamp(int(m_field->document()->lineCount()), 1, m_style.maxFieldLines);
  const int margins = int(m_field->document()->documentMargin() * 2) + m_field->contentsMargins().top() +
                      m_field->contentsMargins().bottom();
  m_field->setFixedHeight(lines * m_style.fieldLineHeight + margins);
  m_field->setVerticalScrollBarPolicy(m_field->document()->lineCount() > m_style.maxFieldLines ? Qt::ScrollBarAsNeeded
                                                                                               : Qt::ScrollBarAlwaysOff);
}

void AssistantPanel::submit(const QString &text) {
  // The trimmed copy is made before the field is cleared.
  const QString question = text::trim(text);
  if (question.isEmpty()) return;
  // Returns before the field is cleared, so a question typed during an answer is kept.
  if (m_inputs.controller->busy()) return;
  m_field->clear();
  m_showChats = false;
  m_pickerOpen = false;
  // Copied rather than referenced, as asking may change the panel controller's state. A period
  // leaves the note out, so a question carries at most one of them.
  const std::optional<RecapPeriod> period = m_inputs.panel->period();
  const std::optional<QString> noteId = period ? std::nullopt : m_inputs.panel->noteId();
  (void)m_inputs.controller->ask(question, std::nullopt, noteId, period);
  rebuild();
}

void AssistantPanel::applyPendingText() {
  const std::optional<QString> pending = m_inputs.panel->takePendingText();
  if (!pending) return;
  const QString typed = m_field->toPlainText();
  // Waiting text never replaces what is typed: a field with "Draft" and waiting "Quote" becomes
  // two lines, "Draft" and "Quote". A blank field takes the waiting text alone.
  const QString next = text::isBlank(typed) ? *pending : text::trimEnd(typed) + u'\n' + *pending;
  m_field->setPlainText(next);
  QTextCursor cursor = m_field->textCursor();
  cursor.movePosition(QTextCursor::End);
  m_field->setTextCursor(cursor);
}

void AssistantPanel::followCurrentChat() {
  const std::optional<Chat> chat = m_inputs.controller->currentChat();
  // The panel takes a chat's scope once, when the chat's id changes. Later changes within the same
  // chat don't bring back a period the person has removed.
  if (!chat || chat->id == m_rememberedChatId) return;
  m_rememberedChatId = chat->id;
  m_inputs.panel->setPeriod(chat->scope);
}

// Switching between list and conversation also closes the picker, which would otherwise float over
// the new view.
void AssistantPanel::setShowChats(bool on) {
  m_showChats = on;
  m_pickerOpen = false;
  rebuild();
}

void AssistantPanel::setPickerOpen(bool open) {
  if (m_pickerOpen == open) return;
  m_pickerOpen = open;
  rebuild();
}

// Back opens the chat list and forward returns to the conversation. Back with the list already
// open changes nothing and gives false.
bool AssistantPanel::step(BackForwardStep s) {
  const bool wanted = s == BackForwardStep::back;
  if (m_showChats == wanted) return false;
  setShowChats(wanted);
  return true;
}

// Enter on a blank field agrees to go ahead when cloud consent is what blocks the assistant. With
// text typed, or with another blocker, Enter goes to submit(), which ignores blank text.
void AssistantPanel::onEnter() {
  if (text::isBlank(m_field->toPlainText()) && m_inputs.controller->blocker() &&
      std::holds_alternative<NeedsCloudConsent>(*m_inputs.controller->blocker())) {
    (void)m_inputs.controller->goAhead();
    return;
  }
  submit(m_field->toPlainText());
}

bool AssistantPanel::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field) {
    if (event->type() == QEvent::InputMethod) {
      // An empty preedit string means the composition has ended; until then keyPressEvent() leaves
      // Escape alone.
      m_composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
    } else if (event->type() == QEvent::KeyPress) {
      auto *key = static_cast<QKeyEvent *>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      // Shift+Enter passes through to the field as a line break, and a held key doesn't send
      // again.
      if (enter && !(key->modifiers() & Qt::ShiftModifier) && !key->isAutoRepeat()) {
        onEnter();
        return true;
      }
    }
  } else if (watched == m_area && event->type() == QEvent::Resize) {
    placePicker();
  }
  return QWidget::eventFilter(watched, event);
}

void AssistantPanel::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape && !m_composing) {
    // One Escape undoes one layer: the picker first, and the panel itself on the next press.
    if (m_pickerOpen) {
      setPickerOpen(false);
    } else if (m_inputs.close) {
      m_inputs.close();
    }
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void AssistantPanel::mousePressEvent(QMouseEvent *event) {
  // A press on the panel's empty parts gives it the focus, so Escape reaches it.
  QWidget *focus = QApplication::focusWidget();
  // A child that already has the focus keeps it, so a press beside the field doesn't interrupt
  // typing.
  if (!focus || !isAncestorOf(focus)) setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

void AssistantPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placePicker();
}

void AssistantPanel::placePicker() {
  if (m_barrier) {
    m_barrier->setGeometry(m_area->rect());
    // The barrier is raised above the conversation first and the picker after it, so that presses
    // on the picker don't land on the barrier.
    m_barrier->raise();
  }
  if (ModelPicker *picker = m_picker.data()) {
    const QSize area = m_area->size();
    const QSize wanted = picker->size();
    // Leaves at least 8 pixels free on each side. In an area of 360 by 500, a picker of 300 by 200
    // lands at x 30 and y 296, centred and 4 pixels above the bottom.
    const int w = std::min(wanted.width(), std::max(0, area.width() - 16));
    const int h = std::min(wanted.height(), area.height());
    picker->setGeometry((area.width() - w) / 2, area.height() - h - 4, w, h);
    picker->raise();
  }
}

void AssistantPanel::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.fillRect(rect(), theme.surface.toQColor());
  // One physical pixel in logical units: at a ratio of 2 this is 0.5, and the line fills 51.5 to
  // 52 under a header 52 high.
  const double px = 1.0 / devicePixelRatioF();
  p.fillRect(QRectF(0, m_style.headerHeight - px, width(), px), theme.border.toQColor());
}

void AssistantPanel::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Labels and icons in the rebuilt rows are made with the colours of the moment, so a new palette
  // needs new ones, not just a repaint.
  if (event->type() == QEvent::PaletteChange && !m_detached) rebuild();
}

}  // namespace tuvo
