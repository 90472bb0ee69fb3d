#pragma once

#include "ui/home/home_ports.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace tuvo {

class PopoverRoute;

// The folder picker of a move, in the kit's folders popover: "My notes" and every folder,
// the notes' current folders ticked, a folder that would refuse the notes disabled with the
// reason as its tooltip. `done` runs once: with the pick, or with nothing when dismissed.
QPointer<PopoverRoute> showFolderMovePicker(QWidget *context, const HomeFolderPick &pick,
                                            std::function<void(std::optional<HomeFolderChoice>)> done);

}  // namespace tuvo
