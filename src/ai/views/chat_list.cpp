/*
 * Shows the stored chats in groups under a search field, with a rename or a delete question taking
 * the place of a row. The state is a few ids: the chat being renamed, the one awaiting a delete
 * answer and the one under the pointer. Actions change these ids and call rebuild(), which makes a
 * new set of rows from the controller's chats and swaps it into the scroll area. Hovering is the
 * exception and touches just the existing rows. Rebuilds often start from a button inside a row,
 * so old rows are deleted later, not at once.
 */
#include "ai/views/chat_list.h"

#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/panel/chat_list_groups.h"
#include "ai/views/assistant_controls.h"
#include "ai/views/styled_label.h"
#include "core/text/text.h"
#include "kit/icon_set.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/theme/views/interface_lengths.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

struct ChatListStyle {
  int searchHeight = 32;
  int rowHeight = 32;
  int rowRadius = 7;
  int rowGap = 2;
  int groupGap = 10;
  int actionBox = 26;
  int actionIcon = 14;
};


// A row's surface: its fill follows the current chat and the pointer, and its actions show
// while the pointer is over it, without rebuilding the list under the pointer.
class ChatRowFrame final : public QWidget {
public:
  // An empty onPress makes a row that can't be pressed: it keeps the normal cursor and hands
  // presses on to QWidget. The rename and delete rows use it this way.
  ChatRowFrame(QWidget *parent, std::function<void()> onPress, std::function<void(bool)> onHover, Colour fill,
               std::optional<Colour> border = std::nullopt, std::optional<Colour> hoverFill = std::nullopt)
      : QWidget(parent), m_onPress(std::move(onPress)), m_onHover(std::move(onHover)), m_fill(fill), m_border(border),
        m_hoverFill(hoverFill) {
    if (m_onPress) setCursor(Qt::PointingHandCursor);
  }
  void setHovered(bool hovered) {
    m_hovered = hovered;
    for (QWidget *w : std::as_const(m_hoverOnly)) w->setVisible(hovered);
    update();
  }
  // A widget added while the row is already hovered shows right away; otherwise it stays hidden
  // until the pointer comes.
  void addHoverOnly(QWidget *widget) {
    m_hoverOnly.append(widget);
    widget->setVisible(m_hovered);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(m_border ? QPen(m_border->toQColor(), 1) : QPen(Qt::NoPen));
    // Without a hover fill the row keeps its normal fill under the pointer, as the rename and
    // delete rows do.
    p.setBrush((m_hovered && m_hoverFill ? *m_hoverFill : m_fill).toQColor());
    const int radius = ChatListStyle{}.rowRadius;
    // Half a pixel in on each side keeps the 1 px border inside the widget: a row 32 high is
    // outlined from 0.5 to 31.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }
  void mousePressEvent(QMouseEvent *event) override {
    if (m_onPress && event->button() == Qt::LeftButton) {
      // The press may rebuild the list, this row with it.
      const auto press = m_onPress;
      press();
      return;
    }
    QWidget::mousePressEvent(event);
  }
  void enterEvent(QEnterEvent *event) override {
    setHovered(true);
    if (m_onHover) m_onHover(true);
    QWidget::enterEvent(event);
  }
  void leaveEvent(QEvent *event) override {
    setHovered(false);
    if (m_onHover) m_onHover(false);
    QWidget::leaveEvent(event);
  }

private:
  std::function<void()> m_onPress;
  std::function<void(bool)> m_onHover;
  Colour m_fill;
  std::optional<Colour> m_border;
  std::optional<Colour> m_hoverFill;
  bool m_hovered = false;
  QList<QWidget *> m_hoverOnly;
};

}  // namespace

ChatList::ChatList(ChatListInputs inputs, QWidget *parent) : QWidget(parent), m_inputs(std::move(inputs)) {
  const ChatListStyle style;
  const UiTheme &theme = currentUiTheme(parent);
  setObjectName(u"tuvo-ai-chat-list"_s);
  auto *column = new QVBoxLayout(this);
  setScaledMargins(*column, 0, 10, 0, 10);
  setScaledSpacing(*column, 8);

  auto *searchBox = new QFrame(this);
  searchBox->setObjectName(u"tuvo-ai-chat-search"_s);
  searchBox->setFixedHeight(style.searchHeight);
  searchBox->setFrameShape(QFrame::StyledPanel);
  auto *searchRow = new QHBoxLayout(searchBox);
  setScaledMargins(*searchRow, 8, 0, 8, 0);
  searchRow->addWidget(new GlyphIcon(iconSearch(), 14, theme.textMuted.toQColor(), searchBox));
  m_search = new QLineEdit(searchBox);
  m_search->setObjectName(u"tuvo-ai-chat-search-field"_s);
  m_search->setPlaceholderText(u"Search chats"_s);
  m_search->setFrame(false);
  searchRow->addWidget(m_search, 1);
  column->addWidget(searchBox);
  // Each change of the search text builds the rows again; rebuild() reads the text from the field.
  connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });

  m_rename = new QLineEdit(this);
  m_rename->setObjectName(u"tuvo-ai-rename-field"_s);
  m_rename->setFrame(false);
  m_rename->setFont(fontOf(makeGeistTextStyle(theme.text, 13, 16)));
  m_rename->hide();
  // The filter catches Escape in the field before it can travel up to the panel.
  m_rename->installEventFilter(this);
  connect(m_rename, &QLineEdit::returnPressed, this, &ChatList::commitRename);

  m_scroll = new QScrollArea(this);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  column->addWidget(m_scroll, 1);

  // With no chat store the line reads as not syncing.
  const bool syncs = m_inputs.chats && m_inputs.chats->syncsChats();
  QLabel *sync = styledLabel(syncs ? u"Chats sync across your devices"_s : u"Kept on this computer. Sign in to sync them"_s,
                             makeGeistTextStyle(theme.textMuted, 11.5, 16), this, false);
  sync->setObjectName(u"tuvo-ai-chat-sync"_s);
  sync->setAlignment(Qt::AlignCenter);
  column->addWidget(sync);
  m_syncLine = sync;
  // Has to come last, because it uses the search field, the rename field and the scroll area made
  // above.
  rebuild();
}

void ChatList::refresh(Instant now) {
  m_inputs.now = now;
  rebuild();
}

QStringList ChatList::groupLabels() const {
  QStringList out;
  if (!m_groups) return out;
  // Looks just at the newest container, so headings of rows that still wait for deletion are not
  // counted.
  for (const QLabel *label : m_groups->findChildren<QLabel *>(u"tuvo-ai-chat-group"_s, Qt::FindDirectChildrenOnly))
    out.append(label->text());
  return out;
}

// Builds the new rows completely before the old ones are taken out. The ids of the renamed,
// confirmed and hovered chats are kept, so those rows come back in the same state.
void ChatList::rebuild() {
  const ChatListStyle style;
  const UiTheme &theme = currentUiTheme(this);
  // The rename field outlives the rows it stands in.
  m_rename->hide();
  // Moved out before the old rows go: as a child of a row, the field would be deleted with it.
  m_rename->setParent(this);
  auto *groups = new QWidget(m_scroll);
  auto *layout = new QVBoxLayout(groups);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  const QList<Chat> chats = m_inputs.controller ? m_inputs.controller->chats() : QList<Chat>();
  bool first = true;
  for (const ChatListGroup &group : chatListGroups(chats, m_search->text(), m_inputs.now, m_inputs.zone)) {
    // The gap goes between groups, so there is none above the first one.
    if (!first) layout->addSpacing(style.groupGap);
    first = false;
    QLabel *header = styledLabel(group.label, makeGeistTextStyle(theme.textMuted, 12, 16), groups, false);
    header->setObjectName(u"tuvo-ai-chat-group"_s);
    setScaledMargins(*header, 8, 0, 0, 4);
    layout->addWidget(header);
    for (const Chat &chat : group.chats) {
      // A chat shows as one of three rows. startRename() and askToDelete() clear each other's id,
      // so a rename and a delete question are not open together.
      QWidget *row = chat.id == m_renamingId   ? renameRow(chat, groups)
                     : chat.id == m_confirmingId ? confirmRow(chat, groups)
                                                 : rowFor(chat, groups);
      layout->addWidget(row);
      layout->addSpacing(style.rowGap);
    }
  }
  layout->addStretch(1);
  // setWidget() deletes the widget it replaces at once. Taking the old one out first lets it live
  // until the event loop runs again, which matters when the rebuild was started by a button in one
  // of those rows.
  QWidget *old = m_scroll->takeWidget();
  m_scroll->setWidget(groups);
  m_groups = groups;
  if (old) {
    old->hide();
    old->deleteLater();
  }
  // The parent tells whether a rename row was built. If the search hides the renamed chat, no row
  // took the field, so it stays hidden and the search field keeps the focus. The rename itself
  // stays open and returns with the row.
  if (m_renamingId && m_rename->parentWidget() != this) {
    m_rename->show();
    m_rename->setFocus();
  }
}

// Builds the normal row. The lambdas capture the id by value, since the chat belongs to a list
// that is gone once rebuild() returns.
QWidget *ChatList::rowFor(const Chat &chat, QWidget *parent) {
  const ChatListStyle style;
  const UiTheme &theme = currentUiTheme(this);
  const std::optional<Chat> current = m_inputs.controller ? m_inputs.controller->currentChat() : std::nullopt;
  const bool isCurrent = current && current->id == chat.id;
  const bool hovered = m_hoveredId == chat.id;
  const Colour fill = isCurrent ? theme.fillSelected : Colour();
  const QString id = chat.id;
  auto *row = new ChatRowFrame(
      parent,
      [this, id] {
        // Both are copied out first: selecting a chat may rebuild the list, so members are not
        // read after it.
        AssistantController *controller = m_inputs.controller;
        const auto picked = m_inputs.onPicked;
        if (controller) controller->selectChat(id);
        if (picked) picked();
      },
      [this, id](bool in) {
        if (in) {
          m_hoveredId = id;
        } else if (m_hoveredId == id) {
          m_hoveredId.reset();
        }
      },
      fill, std::nullopt, isCurrent ? fill : theme.hoverTint());
  row->setObjectName(u"tuvo-ai-chat-"_s + chat.id);
  row->setFixedHeight(style.rowHeight);
  auto *line = new QHBoxLayout(row);
  setScaledMargins(*line, 10, 0, 4, 0);
  line->setSpacing(0);
  QLabel *title =
      styledLabel(chat.title, makeGeistTextStyle(isCurrent ? theme.text : theme.textSecondary, 13, 16, 500), row, false);
  // The label ignores its text width, so a long title is cut at the space it gets and does not
  // push the buttons out of the row.
  title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  line->addWidget(title, 1);
  {
    IconActionConfig rename;
    rename.glyph = iconChatEdit();
    rename.tooltip = u"Rename"_s;
    rename.onPressed = [this, id] { startRename(id); };
    rename.buttonSize = style.actionBox;
    rename.iconSize = style.actionIcon;
    AppIconButton *renameButton = makeIconAction(rename, row);
    renameButton->setObjectName(u"tuvo-ai-rename-"_s + id);
    line->addWidget(renameButton);
    row->addHoverOnly(renameButton);
    // Starts as a copy to share the two sizes. The glyph, the tooltip and the action all have to
    // be replaced, or this button would start a rename.
    IconActionConfig remove = rename;
    remove.glyph = iconTrash();
    remove.tooltip = u"Delete"_s;
    remove.onPressed = [this, id] { askToDelete(id); };
    AppIconButton *deleteButton = makeIconAction(remove, row);
    deleteButton->setObjectName(u"tuvo-ai-delete-"_s + id);
    line->addWidget(deleteButton);
    row->addHoverOnly(deleteButton);
  }
  // Comes after the buttons were added, so a row rebuilt under a resting pointer shows them at
  // once, without a new enter event.
  row->setHovered(hovered);
  return row;
}

QWidget *ChatList::renameRow(const Chat &chat, QWidget *parent) {
  const ChatListStyle style;
  const UiTheme &theme = currentUiTheme(this);
  auto *row = new ChatRowFrame(parent, {}, {}, Colour(), theme.focusOutline);
  row->setObjectName(u"tuvo-ai-chat-"_s + chat.id);
  row->setFixedHeight(style.rowHeight);
  auto *line = new QHBoxLayout(row);
  setScaledMargins(*line, 10, 0, 4, 0);
  // Lends the shared field to this row. rebuild() sees from the new parent that it has to show and
  // focus it, and takes it back before the next rows are built.
  m_rename->setParent(row);
  line->addWidget(m_rename, 1);
  IconActionConfig save;
  save.glyph = iconTick();
  save.tooltip = u"Save"_s;
  save.onPressed = [this] { commitRename(); };
  save.buttonSize = style.actionBox;
  save.iconSize = style.actionIcon;
  save.iconColour = theme.accent;
  AppIconButton *button = makeIconAction(save, row);
  button->setObjectName(u"tuvo-ai-rename-save"_s);
  line->addWidget(button);
  return row;
}

// Takes the place of the row while the delete question is open. It has no fixed height, unlike the
// other rows, so it can grow with the question.
QWidget *ChatList::confirmRow(const Chat &chat, QWidget *parent) {
  const UiTheme &theme = currentUiTheme(this);
  auto *box = new ChatRowFrame(parent, {}, {}, Colour(), theme.border);
  box->setObjectName(u"tuvo-ai-delete-confirm-"_s + chat.id);
  auto *column = new QVBoxLayout(box);
  setScaledMargins(*column, 10, 8, 10, 8);
  QLabel *question =
      styledLabel(u"Delete “"_s + chat.title + u"”? This can’t be undone."_s, makeGeistTextStyle(theme.text, 12.5, 18), box);
  column->addWidget(question);
  auto *buttons = new QHBoxLayout;
  const QString id = chat.id;
  auto *yes = new PanelButton(
      u"Delete"_s,
      [this, id] {
        // Cleared before the delete, so a rebuild set off by the controller can't show the
        // question again for a chat on its way out.
        m_confirmingId.reset();
        if (m_inputs.controller) m_inputs.controller->deleteChat(id);
        rebuild();
      },
      PanelButton::Kind::danger, box);
  yes->setObjectName(u"tuvo-ai-delete-yes"_s);
  auto *no = new PanelButton(
      u"Cancel"_s,
      [this] {
        m_confirmingId.reset();
        rebuild();
      },
      PanelButton::Kind::plain, box);
  no->setObjectName(u"tuvo-ai-delete-cancel"_s);
  buttons->addWidget(yes);
  buttons->addWidget(no);
  buttons->addStretch(1);
  column->addLayout(buttons);
  return box;
}

// Fills the field with the current title, selected so that typing replaces it, and then rebuilds
// to put it in the row. An unknown id changes nothing, and an open delete question stays as it is.
void ChatList::startRename(const QString &chatId) {
  const std::optional<Chat> chat = m_inputs.controller ? m_inputs.controller->chatById(chatId) : std::nullopt;
  if (!chat) return;
  m_confirmingId.reset();
  m_renamingId = chatId;
  m_rename->setText(chat->title);
  m_rename->selectAll();
  rebuild();
}

// Reached by Return in the field and by the save button. With no rename open it does nothing.
void ChatList::commitRename() {
  if (!m_renamingId) return;
  const QString id = *m_renamingId;
  const QString text = text::trim(m_rename->text());
  // Cleared before the title is written, so a rebuild caused by the change already shows the
  // normal row.
  m_renamingId.reset();
  const std::optional<Chat> chat = m_inputs.controller ? m_inputs.controller->chatById(id) : std::nullopt;
  // An empty text, one of nothing but blanks or the old title with blanks around it saves nothing;
  // the rename just closes. A chat deleted in the meantime is skipped too.
  if (chat && !text.isEmpty() && text != chat->title) m_inputs.controller->renameChat(id, text);
  rebuild();
}

void ChatList::cancelRename() {
  m_renamingId.reset();
  rebuild();
}

// Opens the question without deleting anything. A rename in progress is given up and its text
// lost, because a title is written in commitRename() alone. An id that matches no chat simply gets
// no question row.
void ChatList::askToDelete(const QString &chatId) {
  m_renamingId.reset();
  m_confirmingId = chatId;
  rebuild();
}

// Sets the hover from outside the rows, with nullopt for none. It updates the rows in place, so
// nothing is rebuilt under the pointer.
void ChatList::setHovered(const std::optional<QString> &chatId) {
  if (m_hoveredId == chatId) return;
  m_hoveredId = chatId;
  if (!m_groups) return;
  for (QWidget *w : m_groups->findChildren<QWidget *>()) {
    // A dynamic_cast, because the frame has no Q_OBJECT and qobject_cast needs it. Other widgets
    // in the rows are skipped, and rows are matched by the id in their object name.
    if (auto *row = dynamic_cast<ChatRowFrame *>(w))
      row->setHovered(chatId && row->objectName() == u"tuvo-ai-chat-"_s + *chatId);
  }
}

bool ChatList::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_rename && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    // Taken here, so the panel stays open.
    cancelRename();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tuvo
