#pragma once

#include <QString>

#include <functional>
#include <limits>

class QWidget;

namespace tuvo {

struct UiTheme;

// What a search box knows of itself for its trailing part.
struct SearchBoxState {
  QString text;
  std::function<void()> onClear;  // none: no clear button
  QString shortcutLabel;          // the binding's label ("Ctrl + K"); empty when unbound
  QString label;                  // what the box searches, for the hint's tooltip
  bool hovered = false;
};

enum class SearchSuffixKind { none, clear, hint };

struct SearchSuffix {
  SearchSuffixKind kind = SearchSuffixKind::none;
  QString compact;  // the hint's text: the label without blanks around "+"

  friend bool operator==(const SearchSuffix &, const SearchSuffix &) = default;
};

// Which trailing part the box shows: the clear button while there is text to clear, else the
// compact shortcut hint while the pointer is over the box and the room is at least twice
// the hint's width.
[[nodiscard]] SearchSuffix searchSuffixFor(const SearchBoxState &box,
                                           double maxWidth = std::numeric_limits<double>::infinity());
// The width of the compact hint on one line in the tall hint style.
[[nodiscard]] double searchHintWidth(const QString &compact);

// Builds the trailing part, or nothing: an AppIconButton "Clear search" of `buttonSize` that
// never takes the focus from the field, or the hint as a QLabel keyed
// "sidebar-search-shortcut".
[[nodiscard]] QWidget *searchFieldSuffix(const SearchBoxState &box, const UiTheme &theme, int buttonSize,
                                         double maxWidth = std::numeric_limits<double>::infinity(),
                                         QWidget *parent = nullptr);

}  // namespace tuvo
