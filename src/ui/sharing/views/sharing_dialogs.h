#pragma once

// The small dialogs every sharing screen uses: the yes/no question, the sharing terms and the
// report dialog.
#include "ui/sharing/share_dialog_model.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tuvo {

namespace sharing {
class SharingController;
}

// None when cancelled or dismissed; the option's tick (true without one) when confirmed.
QCoro::Task<std::optional<bool>> askSharingConfirm(QPointer<QWidget> context, SharingQuestion question);
// "Before you share": true once the agreement reached the service. Its link opens `termsPage`
// through openExternalUrl.
QCoro::Task<bool> askSharingTerms(QPointer<QWidget> context, QPointer<sharing::SharingController> sharing,
                                  QUrl termsPage);
// True when a report was sent.
QCoro::Task<bool> showReportDialog(QPointer<QWidget> context, QPointer<sharing::SharingController> sharing,
                                   ShareReport report);
// The same for callers that take the answer in a callback (the sidebar's invitations).
void showSharingTermsThen(QWidget *context, sharing::SharingController *sharing, const QUrl &termsPage,
                          std::function<void(bool)> agreed);
void showReportDialogFor(QWidget *context, sharing::SharingController *sharing, ShareReport report);
// "Report " and the object.
[[nodiscard]] QString reportTitle(const ShareReport &report);

}  // namespace tuvo
