/*
 * Shows the workspace's toasts through the toast centre of the window. A toast with an action id
 * is remembered by the id the centre gave it, so that it can be taken down later by that action
 * id. Progress toasts go another way: the caller owns a small object that passes its calls on to
 * the toast's handle.
 */
#include "app/views/window_home_toasts.h"

#include "kit/icon_glyph.h"
#include "kit/icon_set.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"

namespace tuvo {

namespace {

// The toast's own handle; it outlives nothing it points to.
class WindowProgressToast final : public ProgressToast {
public:
  explicit WindowProgressToast(ToastHandle handle) : m_handle(handle) {}
  void update(const QString &message) override { m_handle.update(message); }
  void fail(const QString &message) override { m_handle.fail(message); }
  void dismiss() override { m_handle.dismiss(); }

private:
  ToastHandle m_handle;
};

}  // namespace

void WindowHomeToasts::show(HomeToast toast) {
  ToastCenter *center = toastCenterFor(m_window);
  if (!center) return;
  std::optional<IconGlyph> icon;
  if (!toast.icon.isEmpty()) {
    // For "restore" the first letter gives "R" and the rest "estore", so the name looked up is
    // "iconRestore". A name that matches no glyph leaves the toast without an icon.
    const QString name = QStringLiteral("icon") + toast.icon.left(1).toUpper() + toast.icon.mid(1);
    for (const IconGlyph *glyph : allIcons()) {
      if (glyph->name == name) icon = *glyph;
    }
  }
  // A label and an action only make sense together; if either is missing both are dropped, so no
  // button appears that does nothing.
  if (toast.actionLabel.isEmpty() || !toast.action) {
    toast.actionLabel.clear();
    toast.action = nullptr;
  }
  const qint64 id = center->insertToast(toast.text, toast.duration, icon, toast.error, false, toast.actionLabel,
                                        toast.action, toast.onDismissed);
  // A later toast with the same action id takes the earlier one's place here.
  if (!toast.actionId.isEmpty()) m_shown.insert(toast.actionId, id);
}

std::unique_ptr<ProgressToast> WindowHomeToasts::showProgress(const QString &text) {
  return std::make_unique<WindowProgressToast>(showProgressToastOn(toastCenterFor(m_window), text));
}

void WindowHomeToasts::dismiss(const QString &actionId) {
  ToastCenter *center = toastCenterFor(m_window);
  const auto it = m_shown.constFind(actionId);
  // An unknown action id, or a window without a toast centre, does nothing.
  if (center && it != m_shown.cend()) center->dismissToastIfCurrent(*it);
}

}  // namespace tuvo
