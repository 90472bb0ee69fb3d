#pragma once

// The assistant's side panel: a header, the conversation area (the current chat, an empty
// view, a period's view or the chat list), the model picker floating over it on demand, and
// the ask box. It reads the assistant and the panel controller and rebuilds when either
// tells; it only calls their operations.
#include "core/time/instant.h"
#include "kit/back_forward_router.h"

#include <QPointer>
#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace tuvo {

class AssistantController;
class AssistantPanelController;
class ChatList;
class ChatStore;
class ModelPicker;
class PointerScopeBinding;

struct AssistantPanelInputs {
  AssistantController *controller = nullptr;
  AssistantPanelController *panel = nullptr;
  const ChatStore *chats = nullptr;  // whether chats sync; none: they stay here
  std::function<std::optional<QString>(const QString &noteId)> noteTitle;
  std::function<void(const QString &noteId)> openNote;
  std::function<void()> openAssistantSettings;
  std::function<void()> openAccountSettings;
  std::function<void()> close;
  std::function<Instant()> clock;  // the system clock when none
  QTimeZone zone = QTimeZone::systemTimeZone();
};

struct AssistantPanelStyle {
  int threadChars = 6000;  // the text the thread opens with, then as much again each time
  int headerHeight = 52;
  int headerButton = 28;
  int headerIcon = 17;
  int maxFieldLines = 6;
  int fieldLineHeight = 20;
  int sendSize = 28;
};

class AssistantPanel final : public QWidget {
  Q_OBJECT

public:
  explicit AssistantPanel(AssistantPanelInputs inputs, QWidget *parent = nullptr, AssistantPanelStyle style = {});
  ~AssistantPanel() override;

  // Sends a question: nothing when blank or while the assistant answers.
  void submit(const QString &text);
  void applyPendingText();
  // Stops listening and keeps the ask box's text for the next opening; the layout calls it
  // before the panel goes.
  void detach();
  // A mouse side button or swipe: false when it changes nothing.
  bool step(BackForwardStep step);

  [[nodiscard]] QPlainTextEdit *field() const { return m_field; }
  [[nodiscard]] bool showsChats() const { return m_showChats; }
  [[nodiscard]] bool pickerOpen() const { return m_pickerOpen; }
  [[nodiscard]] ChatList *chatList() const;
  [[nodiscard]] QWidget *conversation() const { return m_shown; }
  [[nodiscard]] ModelPicker *picker() const;
  void setShowChats(bool on);
  void setPickerOpen(bool open);
  [[nodiscard]] QString hint() const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void rebuild();
  void rebuildHeader();
  void rebuildConversation();
  void rebuildAskBox();
  void updateSend();
  void placePicker();
  void fitField();
  void followCurrentChat();
  void onEnter();
  // The newest messages of the chat, enough to fill the view; earlier ones come in as the
  // person scrolls up, so a long chat opens as fast as a short one.
  [[nodiscard]] qsizetype threadStart(const struct Chat &chat) const;
  void showEarlier(int fromEnd);
  [[nodiscard]] Instant now() const;
  [[nodiscard]] std::optional<QString> validNoteTitle() const;

  AssistantPanelInputs m_inputs;
  AssistantPanelStyle m_style;
  bool m_showChats = false;
  bool m_pickerOpen = false;
  bool m_detached = false;
  bool m_composing = false;
  std::optional<QString> m_rememberedChatId;
  QString m_threadChatId;
  qsizetype m_threadChars = 0;
  std::optional<int> m_restoreFromEnd;

  QWidget *m_header = nullptr;
  QWidget *m_area = nullptr;
  QPointer<QWidget> m_shown;
  QPointer<QWidget> m_barrier;
  QPointer<ModelPicker> m_picker;
  QWidget *m_askBox = nullptr;
  QWidget *m_chipSlot = nullptr;
  QWidget *m_modelRow = nullptr;
  QPlainTextEdit *m_field = nullptr;
  QWidget *m_send = nullptr;
  QLabel *m_busyNotice = nullptr;
  PointerScopeBinding *m_pointerScope = nullptr;
};

}  // namespace tuvo
