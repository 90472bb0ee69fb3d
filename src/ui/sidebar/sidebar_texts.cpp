/*
 * Picks the title, detail and single button for a sidebar list with nothing in it, and words the
 * count of a list. The first matching case wins: a time filter comes before the drawings space,
 * and both come before the other lists. A query that isn't blank skips those two early returns and
 * ends with a "No matching" title, no detail and no button.
 */
#include "ui/sidebar/sidebar_texts.h"

#include "core/text/text.h"

using namespace Qt::StringLiterals;

namespace tuvo {

SidebarEmptyTexts sidebarEmptyState(const SidebarEmptyInputs &in) {
  SidebarEmptyTexts out;
  const bool searching = !text::isBlank(in.query);
  const QString kind = in.drawingsSpace ? u"drawings"_s : u"notes"_s;
  // Comes before the drawings case so that a filtered drawings list offers to lift the filter, not
  // to create a drawing: "changed today" gives "No drawings changed today".
  if (!searching && in.whenPhrase) {
    out.title = u"No "_s + kind + u' ' + *in.whenPhrase;
    out.action = SidebarEmptyAction::anyTime;
    out.actionLabel = u"Any time"_s;
    out.actionKey = u"sidebar-empty-action"_s;
    return out;
  }
  if (!searching && in.drawingsSpace) {
    out.title = u"No drawings yet"_s;
    out.detail = u"Sketches, diagrams and wireframes live here, apart from your notes."_s;
    out.action = SidebarEmptyAction::createDrawing;
    out.actionLabel = u"New drawing"_s;
    out.actionKey = u"sidebar-empty-new-drawing"_s;
    out.prominent = true;
    return out;
  }
  if (searching) out.title = in.drawingsSpace ? u"No matching drawings"_s : u"No matching notes"_s;
  else if (in.showingArchive) out.title = u"Archived Notes is empty"_s;
  else if (in.showingTrash) out.title = u"Recently deleted is empty"_s;
  else if (in.showingHidden) out.title = u"Hidden Notes is empty"_s;
  else out.title = in.sharedTabShown ? u"Nothing shared yet"_s : u"No notes yet"_s;
  if (!searching && in.sharedTabShown) {
    out.detail = u"Pick notes and someone to share them with. Only the people you add, or anyone with a link you "
                 u"turn on, can see them."_s;
  } else if (!searching && in.showingTrash) {
    out.detail = u"Deleted notes wait here for 30 days."_s;
  }
  if (!searching && in.sharedTabShown && in.canStartSharing) {
    out.action = SidebarEmptyAction::startSharing;
    out.actionLabel = u"Share with someone"_s;
    out.actionKey = u"sidebar-empty-share"_s;
  }
  out.prominent = !searching;
  return out;
}

// Takes the noun in the singular and adds a bare "s" for every count but 1, zero included, so a
// noun with an irregular plural doesn't fit.
QString listCountText(int count, const QString &noun, const QString &qualifier) {
  QString out = count == 1 ? u"1 "_s + noun : QString::number(count) + u' ' + noun + u's';
  if (!qualifier.isEmpty()) out += u' ' + qualifier;
  return out;
}

}  // namespace tuvo
