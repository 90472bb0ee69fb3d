#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace tuvo {

class PopoverRoute;

// A sidebar "Delete …?" dialog. The route and widgets are named after `subject`: for "tag",
// the route "delete-tag", the panel, title, body and card "delete-tag-dialog" … "-card", the
// buttons "tag-delete-cancel" and "tag-delete-confirm".
struct DeleteConfirmationConfig {
  QString subject;
  QString title;
  QString body;
  std::function<void()> onDelete;  // before the dialog closes
  bool focusDelete = false;        // else Cancel takes the focus
};

// Shows the dialog over the window: Cancel closes it, Delete runs `onDelete` and closes it.
QPointer<PopoverRoute> showDeleteConfirmation(QWidget *context, DeleteConfirmationConfig config);

}  // namespace tuvo
