// The editor's scroll position: viewport height changes tell the layers once per frame.

#include "editor/note/views/editor_scroll_controller.h"

#include <QSignalSpy>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Plays the part of the frame scheduler: hook() collects tasks and frame() runs them, so a test
// decides when a frame ends. The hook captures this, so the queue has to outlive its use by a
// controller.
struct FrameQueue {
  std::deque<std::function<void()>> tasks;
  EditorScrollController::AfterFrame hook() {
    return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
  }
  void frame() {
    std::deque<std::function<void()>> due;
    // Swapped out first, so a task queued while these run waits for the next frame and the loop's
    // deque stays unchanged.
    due.swap(tasks);
    for (auto &task : due) task();
  }
};

TEST(EditorScrollControllerTest, TwoHeightChangesInOneFrameScheduleOneUpdate) {
  FrameQueue frames;
  EditorScrollController scroll;
  scroll.setAfterFrame(frames.hook());
  QSignalSpy changed(&scroll, &Observable::changed);
  scroll.setViewportExtent(600);
  EXPECT_TRUE(frames.tasks.empty()) << "the first dimensions are no change";
  scroll.setViewportExtent(580);
  // The pending flag set by 580 makes this call store 560 and queue nothing.
  scroll.setViewportExtent(560);
  EXPECT_EQ(frames.tasks.size(), 1u);
  EXPECT_TRUE(scroll.updatePending());
  EXPECT_EQ(changed.count(), 0) << "listeners hear of it after the frame";
  frames.frame();
  EXPECT_FALSE(scroll.updatePending());
  EXPECT_EQ(changed.count(), 1);
  scroll.setViewportExtent(540);
  EXPECT_EQ(frames.tasks.size(), 1u) << "the next frame's change schedules again";
}

TEST(EditorScrollControllerTest, AnUpdatePendingAtDisposalDoesNothing) {
  FrameQueue frames;
  {
    EditorScrollController scroll;
    scroll.setAfterFrame(frames.hook());
    QSignalSpy changed(&scroll, &Observable::changed);
    scroll.setViewportExtent(600);
    scroll.setViewportExtent(500);
    scroll.dispose();
    frames.frame();
    EXPECT_EQ(changed.count(), 0);
    // The frame above cleared the pending flag, so here it is the disposed flag that keeps a task
    // from being queued.
    scroll.setViewportExtent(400);
    EXPECT_TRUE(frames.tasks.empty());
    scroll.setViewportExtent(300);
  }
  // A position already gone when its frame comes.
  EditorScrollController *gone = new EditorScrollController;
  gone->setAfterFrame(frames.hook());
  gone->setViewportExtent(10);
  // 10 is the first extent and queues nothing; 20 queues the task that is still waiting at the
  // delete.
  gone->setViewportExtent(20);
  delete gone;
  // The task's guarded pointer is null by now, so it returns before touching a member.
  frames.frame();
  SUCCEED();
}

}  // namespace
}  // namespace tuvo
