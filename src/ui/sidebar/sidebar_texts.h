#pragma once

#include <QString>

#include <optional>

namespace tuvo {

// Which list the sidebar shows, as the empty state reads it.
struct SidebarEmptyInputs {
  QString query;
  // The time filter's phrase ("changed today") while one is on; none for any time.
  std::optional<QString> whenPhrase;
  bool drawingsSpace = false;
  bool showingArchive = false;
  bool showingHidden = false;
  bool showingTrash = false;
  bool sharedTabShown = false;
  bool canStartSharing = false;
};

enum class SidebarEmptyAction { none, anyTime, createDrawing, startSharing };

struct SidebarEmptyTexts {
  QString title;
  std::optional<QString> detail;
  SidebarEmptyAction action = SidebarEmptyAction::none;
  QString actionLabel;
  QString actionKey;  // the button's view key
  bool prominent = false;
};

[[nodiscard]] SidebarEmptyTexts sidebarEmptyState(const SidebarEmptyInputs &in);

// The header's count: "0 notes", "1 note", "2 tasks open".
[[nodiscard]] QString listCountText(int count, const QString &noun, const QString &qualifier = {});

}  // namespace tuvo
