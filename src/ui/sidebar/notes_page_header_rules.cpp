/*
 * Decides from the header's width and state which notice, if one, and whether faces are shown.
 */
#include "ui/sidebar/notes_page_header_rules.h"

#include "ui/sidebar/page_header_layout.h"

namespace tuvo {

HeaderNotice headerNoticeFor(double width, bool picturesNoticeOn, int failedPictures, bool hasSyncNotice) {
  if (!picturesNoticeOn) return HeaderNotice::none;
  // At width 600 a failed picture gives none, though the sync notice would fit from 560.
  if (failedPictures > 0) return width >= kHeaderPicturesNoticeFrom ? HeaderNotice::pictures : HeaderNotice::none;
  return hasSyncNotice && width >= kHeaderSyncNoticeFrom ? HeaderNotice::sync : HeaderNotice::none;
}

bool headerShowsAvatars(const QList<CoEditor> &present, const QString &myUserId) {
  for (const CoEditor &person : present) {
    if (person.userId != myUserId) return true;
  }
  return false;
}

double headerDecisionWidth(double width, bool newButtonShown) {
  // With the button, 700 becomes 668, too narrow for the pictures notice.
  return newButtonShown ? width - kNewButtonAllowance : width;
}

}  // namespace tuvo
