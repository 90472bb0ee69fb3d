#pragma once

// A made recap watched as a story: full-size cards one at a time over the whole window, each
// moving on by itself after a while, with progress marks, keys, taps and long presses, and on
// the last card the actions that keep the recap as a note or a picture or make it again.
#include "ai/chats/chat.h"
#include "ai/recaps/recap_story.h"
#include "ai/recaps/views/recap_palette.h"
#include "core/time/instant.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class QAbstractButton;
class QGraphicsProxyWidget;
class QVariantAnimation;
class QLabel;

namespace tuvo {

class PopoverRoute;
class RecapStore;

// What the viewer asks of whoever opened it.
struct RecapStoryActions {
  std::function<void(const QString &noteId)> openNote;
  std::function<void(const RecapQuote &quote)> playQuote;
  std::function<void(const QString &text)> saveAsNote;
  // Lets the person keep the picture as a file; may throw.
  std::function<QCoro::Task<void>(QByteArray png, QString fileName)> saveImage;
  std::function<void()> remake;
  std::function<void(const Chat &chat)> storeChat;
};

// The display's frames, each with the time since the one before; a test steps its own.
class RecapFrameClock : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  virtual void setRunning(bool running) = 0;
  [[nodiscard]] virtual bool running() const = 0;

signals:
  void frame(double elapsedMs);
};

// About sixty frames a second while running.
class RecapDisplayClock final : public RecapFrameClock {
  Q_OBJECT

public:
  explicit RecapDisplayClock(QObject *parent = nullptr);
  void setRunning(bool running) override;
  [[nodiscard]] bool running() const override { return m_timer.isActive(); }

private:
  QTimer m_timer;
  QElapsedTimer m_since;
};

struct RecapStoryViewerOptions {
  std::chrono::milliseconds cardDuration{7000};
  RecapFrameClock *clock = nullptr;  // the display's when null
  std::function<void()> close;       // pops the dialog
  std::function<Instant()> now;      // the present time, for a chat written back
};

class RecapCardArea;
class RecapProgressMarks;

class RecapStoryViewer final : public QWidget {
  Q_OBJECT

public:
  RecapStoryViewer(RecapStory story, RecapStoryActions actions, RecapStoryViewerOptions options,
                   QWidget *parent = nullptr);
  ~RecapStoryViewer() override;

  [[nodiscard]] const QList<RecapCard> &cards() const { return m_cards; }
  [[nodiscard]] int index() const { return m_index; }
  [[nodiscard]] double timerValue() const { return m_value; }
  [[nodiscard]] bool paused() const { return m_paused; }
  [[nodiscard]] bool held() const { return m_held; }
  [[nodiscard]] bool busy() const { return m_busy; }
  [[nodiscard]] bool motionAllowed() const;
  // Whether the card before is still fading out over the shown one.
  [[nodiscard]] bool crossFading() const;
  // How full each progress mark is drawn.
  [[nodiscard]] QList<double> markValues() const;
  // The shown card's area: what a picture of the card holds, and the taps' target.
  [[nodiscard]] QWidget *cardArea() const;
  [[nodiscard]] QWidget *shownCard() const;
  [[nodiscard]] const RecapPalette &palette() const { return m_palette; }

  void next();
  void previous();
  void goTo(int i);
  void togglePause();
  void close();
  void saveAsNote();
  QCoro::Task<void> saveImage();
  void remake();

  // The card area as a picture at the pixel ratio given (at least 2 when saved).
  [[nodiscard]] QImage captureCard(double pixelRatio) const;
  // The long press began (or ended) on the card.
  void setHeld(bool held);
  // A tap on the card area at x in its coordinates.
  void tapAt(double x);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  void showCard();
  void updateTimer();
  [[nodiscard]] bool timerRuns() const;
  void onFrame(double elapsedMs);
  bool handleKey(QKeyEvent *event);
  void writeBackOnce();
  // Keys come back to the story, also when it is shown on a stage.
  void takeFocus();
  static QCoro::Task<void> saveImageOf(QPointer<RecapStoryViewer> self);

  RecapStory m_story;
  RecapStoryActions m_actions;
  RecapStoryViewerOptions m_options;
  RecapPalette m_palette;
  QList<RecapCard> m_cards;
  int m_index = 0;
  bool m_held = false;
  bool m_paused = false;
  bool m_busy = false;
  bool m_closed = false;
  double m_value = 0;
  bool m_drawn = false;
  std::optional<Chat> m_writeBack;
  std::unique_ptr<RecapFrameClock> m_ownClock;
  RecapFrameClock *m_clock = nullptr;
  QWidget *m_frame = nullptr;
  RecapCardArea *m_area = nullptr;
  RecapProgressMarks *m_marks = nullptr;
  QWidget *m_previousSlot = nullptr;
  QWidget *m_nextSlot = nullptr;
  QAbstractButton *m_previousButton = nullptr;
  QAbstractButton *m_nextButton = nullptr;
  QWidget *m_endActions = nullptr;
  QPointer<QWidget> m_fade;  // the card before, fading out
  double m_fadeLeft = 0;     // 1 to 0
};

// The viewer centred with 24 px around it, scaled down (never up) until it fits.
class RecapStoryStage final : public QGraphicsView {
  Q_OBJECT

public:
  explicit RecapStoryStage(RecapStoryViewer *viewer, QWidget *parent = nullptr);

  [[nodiscard]] RecapStoryViewer *viewer() const { return m_viewer; }
  [[nodiscard]] double scale() const { return m_scale; }
  [[nodiscard]] double opacity() const;
  [[nodiscard]] bool fading() const { return !m_fade.isNull(); }
  [[nodiscard]] QSize sizeHint() const override;
  // The dim behind the story, black at up to 189/255; it fades with the story.
  [[nodiscard]] int dimAlpha() const;
  // Covers the whole of its parent (the window's barrier), the dim with it; a press beside the
  // story closes it.
  void coverParent();
  // Fades the story out over 180 ms (at once without motion), then `done`.
  void fadeOut(std::function<void()> done);

protected:
  void resizeEvent(QResizeEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void drawBackground(QPainter *painter, const QRectF &rect) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void fade(double from, double to, std::function<void()> done);
  void setLevel(double level);

  QGraphicsScene m_scene;
  RecapStoryViewer *m_viewer;  // owned by the scene, through its proxy
  QGraphicsProxyWidget *m_proxy = nullptr;
  double m_scale = 1;
  double m_level = 0;  // the story's opacity and the dim's share, 0 to 1
  bool m_shown = false;
  bool m_coversParent = false;
  QPointer<QVariantAnimation> m_fade;
};

// Shows the story over the whole window, dimmed behind; the handle is weak.
QPointer<PopoverRoute> showRecapStory(QWidget *context, const RecapStory &story, RecapStoryActions actions,
                                      std::function<void()> onClosed = {});

// Watching the recap of a period: its story from the store, when it has one, over the window.
// `workspace` opens notes, plays quotes and saves notes and pictures; the story is remade and
// its chat stored through the store.
QPointer<PopoverRoute> openRecapStory(QWidget *context, const RecapPeriod &period, const RecapStoryActions &workspace,
                                      RecapStore &store);

}  // namespace tuvo
