#pragma once

#include "ui/sidebar/tag_picker_controller.h"

namespace tuvo {

class HomeWorkspace;
class TagStore;

// The tag picker's view of the workspace: the tags the open list offers with their counts,
// in the store's order, and which notes are shared.
[[nodiscard]] TagPickerScope workspaceTagPickerScope(const HomeWorkspace &home, TagStore &store);

// The same tags as the tag filter menu lists them.
[[nodiscard]] QList<TagFilterEntry> workspaceTagEntries(const HomeWorkspace &home, const TagStore &store);

}  // namespace tuvo
