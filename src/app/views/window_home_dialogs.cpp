/*
 * Opens the home workspace's dialogs over the main window and hands each result to a callback. The
 * file choosers open without blocking and answer from their finished signal, while folders,
 * confirmations and the camera are passed on to their own views. The day picker is put together
 * here: a calendar inside a modal route, where a picked day closes the route with that day as its
 * result and the closing gives the answer. The window is held by a guarded pointer, so most
 * methods check it before use.
 */
#include "app/views/window_home_dialogs.h"

#include "model/records/folder_store.h"
#include "ui/days/views/month_calendar_view.h"
#include "ui/home/views/confirm_dialog.h"
#include "ui/home/views/folder_move_picker.h"
#include "kit/views/entrance_animation.h"
#include "kit/shared_predicates.h"
#include "kit/views/popover.h"
#include "ui/sidebar/views/folder_picker.h"

#include <QFileDialog>

#include <chrono>
#include <memory>

namespace tuvo {

namespace {

// The day picker's panel starts 8 pixels low and rises into place over 100 milliseconds.
constexpr std::chrono::milliseconds kPickerInset{100};
constexpr int kPickerInsetDistance = 8;
constexpr int kFirstWeekday = 7;  // weeks start on Sunday

}  // namespace

// The guarded pointer empties itself when the route is destroyed, so this gives null from then on.
PopoverRoute *WindowHomeDialogs::dayPicker() const {
  return qobject_cast<PopoverRoute *>(m_dayPicker.data());
}

void WindowHomeDialogs::confirm(const HomeConfirm &question, std::function<void(bool, bool)> done) {
  showConfirmDialog(m_window, question, std::move(done));
}

void WindowHomeDialogs::setFolderStore(FolderStore *folders) {
  m_folders = folders;
}

// Chooses between two pickers: the full one when a folder store is set and still alive, otherwise
// the plain list. Either way a dismissal is answered with no choice.
void WindowHomeDialogs::pickFolder(const HomeFolderPick &pick,
                                   std::function<void(std::optional<HomeFolderChoice>)> done) {
  if (!m_window) {
    done(std::nullopt);
    return;
  }
  FolderStore *folders = m_folders.data();
  if (!folders) {
    showFolderMovePicker(m_window, pick, std::move(done));
    return;
  }
  FolderPickerInputs in;
  in.folderStore = folders;
  for (const QString &id : pick.current) in.currentFolderIds.append(id);
  // An empty id in the list stands for My Notes, which has no folder id of its own.
  if (pick.inMyNotes) in.currentFolderIds.append(std::nullopt);
  in.canPick = pick.check;
  MenuGeometry geometry{pick.anchor, {-1, -1}, {}};
  if (pick.atPalette) {
    // Where the palette stood: centred, at the palette's top margin.
    QWidget *window = m_window->window();
    // Half of the width left over goes on each side: a window 900 wide and a picker 300 wide would
    // give a left edge at 300. The point is in the window's coordinates, so it is mapped to the
    // screen below.
    const QPointF at((window->width() - FolderPicker::kWidth) / 2.0, paletteTopMargin(QSizeF(window->size())));
    geometry = MenuGeometry::atPoint(window->mapToGlobal(at));
  }
  showFolderPicker(m_window, geometry, std::move(in), [done = std::move(done)](std::optional<FolderChoice> choice) {
    // Wrapping the id keeps a real choice apart from a dismissal, whatever the id holds.
    if (choice) done(HomeFolderChoice{choice->folderId});
    else done(std::nullopt);
  });
}

// Returns as soon as the chooser is open; the callback runs later, when the chooser finishes.
void WindowHomeDialogs::pickFiles(std::function<void(QStringList)> done) {
  if (!m_window) {
    done({});
    return;
  }
  auto *dialog = new QFileDialog(m_window->window());
  // Nothing else deletes the dialog when it closes, so it does so itself.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  // Finished is sent for a cancel too, so the caller is answered with an empty list then.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    done(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
  });
  dialog->open();
}

void WindowHomeDialogs::pick(NotePicker kind, std::function<void(PickResult)> done) {
  if (!m_window) {
    done({});
    return;
  }
  auto *dialog = new QFileDialog(m_window->window());
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  // A kind without a type group leaves the chooser unfiltered.
  if (const std::optional<PickerTypeGroup> group = pickerTypeGroup(kind)) {
    QStringList patterns;
    for (const QString &extension : group->extensions) patterns.append(QStringLiteral("*.") + extension);
    // A label "Images" with the extensions png and jpg becomes "Images (*.png *.jpg)", the form Qt
    // reads its patterns from.
    dialog->setNameFilter(group->label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    done({result == QDialog::Accepted ? dialog->selectedFiles() : QStringList(), std::nullopt});
  });
  dialog->open();
}

void WindowHomeDialogs::openCamera(const CameraRequest &request, std::function<void(QStringList)> done) {
  // Without an opener the answer is the same as without a window: no files, at once.
  if (!m_window || !m_cameraOpener) {
    done({});
    return;
  }
  m_cameraOpener(m_window->window(), request, std::move(done));
}

// An invalid initial day is answered with nothing, since the calendar takes its month and its
// selection from it.
void WindowHomeDialogs::pickDay(QDate initial, QDate today, std::function<void(std::optional<QDate>)> done) {
  if (!m_window || !initial.isValid()) {
    done(std::nullopt);
    return;
  }
  // Each close reaches `done` once, also a dismissal by Escape or a press outside.
  auto finish = std::make_shared<std::function<void(std::optional<QDate>)>>(std::move(done));
  AppModalConfig modal;
  modal.barrierColour = QColor(Qt::transparent);
  modal.routeName = QStringLiteral("day-picker");
  modal.builder = [initial, today](PopoverRoute &route) -> QWidget * {
    MonthCalendarConfig config;
    // The month is given by its first day: 20 January 2025 opens on 1 January 2025.
    config.month = QDate(initial.year(), initial.month(), 1);
    config.today = today;
    config.selected = initial;
    // Gives no counts for any day; this calendar only serves to choose a date.
    config.countNotes = [](const QList<QDate> &) { return QHash<QDate, int>(); };
    config.firstWeekday = kFirstWeekday;
    QPointer<PopoverRoute> weak(&route);
    // A picked day does not answer the caller itself: it closes the route, and onClosed below
    // passes the day on.
    config.onPick = [weak](QDate day) {
      if (PopoverRoute *open = weak.data()) open->close(QVariant(day));
    };
    auto *calendar = new MonthCalendarView(config);
    calendar->setObjectName(QStringLiteral("day-picker"));
    calendar->setFocusPolicy(Qt::StrongFocus);
    return calendar;
  };
  modal.onClosed = [finish](std::optional<QVariant> result) {
    // The callback is taken out before it runs, so a second close finds it empty and stops.
    const auto run = std::exchange(*finish, nullptr);
    if (!run) return;
    // A close without a result, or with one that is not a date, counts as a dismissal.
    if (result && result->canConvert<QDate>())
      run(result->toDate());
    else
      run(std::nullopt);
  };
  PopoverRoute *route = showAppModal(m_window, std::move(modal)).data();
  m_dayPicker = route;
  QWidget *panel = route ? route->panel() : nullptr;
  if (!panel) return;
  // Puts the keyboard on the calendar; its strong focus policy lets it take the focus.
  panel->setFocus();
  // A short rise into place.
  auto *inset = new EntranceAnimation(panel, kPickerInset);
  // The resting place is read once, before the panel moves. At t = 0.5 the offset is int(0.5 * 8)
  // = 4 pixels, and at t = 1 it is 0, so the panel ends exactly there.
  const QPoint rest = panel->pos();
  QObject::connect(inset, &EntranceAnimation::progressed, panel,
                   [panel, rest](double t) { panel->move(rest + QPoint(0, int((1 - t) * kPickerInsetDistance))); });
  inset->start();
}

}  // namespace tuvo
