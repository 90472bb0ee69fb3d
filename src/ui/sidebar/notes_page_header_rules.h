#pragma once

#include "ui/sidebar/member_avatars.h"

#include <QList>
#include <QString>

namespace tuvo {

// Which notice the header's actions carry at a width.
enum class HeaderNotice { none, pictures, sync };

// Pictures that did not load win over the sync notice, even when there is no room for them.
[[nodiscard]] HeaderNotice headerNoticeFor(double width, bool picturesNoticeOn, int failedPictures, bool hasSyncNotice);
// Faces only when someone else is in the note.
[[nodiscard]] bool headerShowsAvatars(const QList<CoEditor> &present, const QString &myUserId);
// The width every decision of the header is made for: the new-item button takes its share.
[[nodiscard]] double headerDecisionWidth(double width, bool newButtonShown);

inline constexpr double kHeaderPicturesNoticeFrom = 685;
inline constexpr double kHeaderSyncNoticeFrom = 560;
inline constexpr double kHeaderWideUpdateFrom = 680;

// The window the header moves and maximises. The Qt window in the application, a recording
// fake in tests.
class HeaderWindow {
public:
  virtual ~HeaderWindow() = default;
  // Hands the pointer's drag to the window manager.
  virtual void startDragging() = 0;
  [[nodiscard]] virtual bool isMaximized() const = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
};

}  // namespace tuvo
