// The icon set: outline glyphs on the 24 x 24 grid, stroked at 1.5 px with round caps.
// Several code points carry more than one glyph, so glyphs are only ever named, never looked up.
#include "kit/icon_glyph.h"

namespace tuvo {

namespace {

// The fields are code point, name, path and then the circle's centre and radius. Adjacent literals
// are joined, so a number may run across the break: "M6" and ".5" make 6.5. The path draws a head
// and shoulders; the circle is the ring around them.
const IconGlyph kUserCircle{57345, u"iconUserCircle",
    u"M12 7C13.66 7 15 8.34 15 10C15 11.66 13.66 13 12 13C10.34 13 9 11.66 9 10C9 8.34 10.34 7 12 7ZM6"
    u".5 18.5C7.8 16.6 9.7 15.5 12 15.5C14.3 15.5 16.2 16.6 17.5 18.5", 12, 12, 10};
// The frame is open from 11.5,3.5 to 20.5,12.5, which leaves the corner free for the plus centred
// on 18,6.
const IconGlyph kPhotoAdd{57346, u"iconPhotoAdd",
    u"M20.5 12.5V17.5C20.5 19.2 19.2 20.5 17.5 20.5H6.5C4.8 20.5 3.5 19.2 3.5 17.5V6.5C3.5 4.8 4.8 3.5"
    u" 6.5 3.5H11.5M3.5 16.5L8.5 11.5L15.5 18.5M13 16L15.5 13.5L20.5 18.5M18 3V9M15 6H21"};
// Two strokes about 14 units long, crossing near the centre.
const IconGlyph kAdd{57347, u"iconAdd",
    u"M12.001 5.00003V19.002M19.002 12.002L4.99998 12.002"};
// The shaft ends at 5,12, exactly on the corner of the head.
const IconGlyph kArrowLeft{57348, u"iconArrowLeft",
    u"M19 12H5M11 6L5 12L11 18"};
// The frame is two open pieces with gaps at the top left and bottom right, where the slash from
// 3,3 to 21,21 passes.
const IconGlyph kImageOff{57355, u"iconImageOff",
    u"M20.5 16.5V6.5C20.5 4.8 19.2 3.5 17.5 3.5H7.5M3.5 6.5V17.5C3.5 19.2 4.8 20.5 6.5 20.5H17.5M3.5 1"
    u"6.5L8.5 11.5L15.5 18.5M3 3L21 21"};
// The two ticks run from y 3 to 7, across the sheet's top edge at 5; the header line is at 10.
const IconGlyph kCalendar{57356, u"iconCalendar",
    u"M6.5 5H17.5C19.16 5 20.5 6.34 20.5 8V17.5C20.5 19.16 19.16 20.5 17.5 20.5H6.5C4.84 20.5 3.5 19.1"
    u"6 3.5 17.5V8C3.5 6.34 4.84 5 6.5 5ZM3.5 10H20.5M8 3V7M16 3V7"};
// Inside the camera body two open arcs face each other, each with an L-shaped arrowhead in place
// of a closed lens.
const IconGlyph kCameraSwitch{57358, u"iconCameraSwitch",
    u"M3 8.5C3 7.4 3.9 6.5 5 6.5H7.5L9 4.5H15L16.5 6.5H19C20.1 6.5 21 7.4 21 8.5V17.5C21 18.6 20.1 19."
    u"5 19 19.5H5C3.9 19.5 3 18.6 3 17.5V8.5ZM9 12.5C9 10.8 10.3 9.5 12 9.5C13 9.5 13.9 10 14.4 10.7M1"
    u"5 14C15 15.7 13.7 17 12 17C11 17 10.1 16.5 9.6 15.8M14.5 9V11H12.5M9.5 17.5V15.5H11.5"};
// The path holds only the cross, from 9 to 15; the ring comes from the circle fields.
const IconGlyph kCancelCircle{57359, u"iconCancelCircle",
    u"M9 9L15 15M15 9L9 15", 12, 12, 10};
// The ring is four curves in the path here, so the circle fields stay at zero.
const IconGlyph kCheckCircle{57360, u"iconCheckCircle",
    u"M12 2C17.52 2 22 6.48 22 12C22 17.52 17.52 22 12 22C6.48 22 2 17.52 2 12C2 6.48 6.48 2 12 2ZM8 1"
    u"2.5L10.5 15L16 9"};
// A single line with its corner at 8.5,17.5.
const IconGlyph kTick{57361, u"iconTick",
    u"M5 14L8.5 17.5L19 6.5"};
// Two ticked rows, then a third with a short dash from 4.5 to 8 instead of a tick.
const IconGlyph kChecklist{57362, u"iconChecklist",
    u"M4 6.5L5.5 8L8.5 5M4 13.5L5.5 15L8.5 12M11.5 6.5H20M11.5 13.5H20M11.5 19H20M4.5 19H8"};
// The control points next to the tip lie straight above and below 9,12, which rounds it.
const IconGlyph kChevronLeft{57363, u"iconChevronLeft",
    u"M15 6C15 6 9.00001 10.4189 9 12C8.99999 13.5812 15 18 15 18"};
// The mirror image of iconChevronLeft, with the tip at 15,12.
const IconGlyph kChevronRight{57364, u"iconChevronRight",
    u"M9.00005 6C9.00005 6 15 10.4189 15 12C15 13.5812 9 18 9 18"};
// Radius 9, where iconRadioOff has 10 around the same centre.
const IconGlyph kCircle{57365, u"iconCircle",
    u"", 12, 12, 9};
// Spans 6 to 18, twice the extent of the cross in iconCancelCircle.
const IconGlyph kClose{57366, u"iconClose",
    u"M18 6L6.00081 17.9992M17.9992 18L6 6.00085"};
// The outline of iconCloud cut into two open pieces, so that it does not touch the slash.
const IconGlyph kCloudOff{57368, u"iconCloudOff",
    u"M3 3L21 21M9 5.9C9.8 5.6 10.6 5.5 11.5 5.5C14.6 5.5 16.9 8 17.4 11.1C19.4 11.2 21 12.8 21 14.8C2"
    u"1 15.9 20.6 16.8 19.9 17.5M16 18.5H7C4.8 18.5 3 16.8 3 14.6C3 12.8 4.2 11.2 6 10.8C6.1 9.9 6.3 9"
    u".1 6.7 8.4"};
// The front sheet is closed; the rear one stops at 15,8 and 9,16, where the front sheet covers it.
const IconGlyph kCopy{57369, u"iconCopy",
    u"M9 9.5C9 8.7 9.7 8 10.5 8H18.5C19.3 8 20 8.7 20 9.5V18.5C20 19.3 19.3 20 18.5 20H10.5C9.7 20 9 1"
    u"9.3 9 18.5ZM15 8V5.5C15 4.7 14.3 4 13.5 4H5.5C4.7 4 4 4.7 4 5.5V14.5C4 15.3 4.7 16 5.5 16H9"};
// The bin is repeated in iconTrash and iconTrashArrowUp; a change to it belongs in all three. Only
// the mark inside differs, here a cross.
const IconGlyph kTrashCross{57372, u"iconTrashCross",
    u"M4 6.5H20M9.5 6.5V4.5H14.5V6.5M6 6.5L7 19C7.1 19.9 7.8 20.5 8.7 20.5H15.3C16.2 20.5 16.9 19.9 17"
    u" 19L18 6.5M10 11.5L14 15.5M14 11.5L10 15.5"};
// The bin with two upright ribs, at x 10 and 14.
const IconGlyph kTrash{57373, u"iconTrash",
    u"M4 6.5H20M9.5 6.5V4.5H14.5V6.5M6 6.5L7 19C7.1 19.9 7.8 20.5 8.7 20.5H15.3C16.2 20.5 16.9 19.9 17"
    u" 19L18 6.5M10 10.5V16.5M14 10.5V16.5"};
// The bin with an arrow whose tip is at 12,11.
const IconGlyph kTrashArrowUp{57374, u"iconTrashArrowUp",
    u"M4 6.5H20M9.5 6.5V4.5H14.5V6.5M6 6.5L7 19C7.1 19.9 7.8 20.5 8.7 20.5H15.3C16.2 20.5 16.9 19.9 17"
    u" 19L18 6.5M12 17V11M9.5 13.5L12 11L14.5 13.5"};
// The sheet of iconFile with two text lines, the second shorter: it ends at 13 instead of 15.
const IconGlyph kFileText{57375, u"iconFileText",
    u"M13.5 3H7C5.9 3 5 3.9 5 5V19C5 20.1 5.9 21 7 21H17C18.1 21 19 20.1 19 19V8.5L13.5 3ZM13.5 3V8.5H"
    u"19M9 13H15M9 17H13"};
// Shaft and head meet at 12,15; the line at y 19.5 is the tray.
const IconGlyph kDownload{57376, u"iconDownload",
    u"M12 4V15M7.5 10.5L12 15L16.5 10.5M5 19.5H19"};
// Six dots in two columns, x 9 and 15, and three rows, y 6, 12 and 18. Each is a circle of radius
// 0.9; a 1.5 stroke covers 0.75 inward and leaves a hole of only 0.15, so they look solid without
// a fill.
const IconGlyph kGrip{57377, u"iconGrip",
    u"M9 5.1C9.5 5.1 9.9 5.5 9.9 6C9.9 6.5 9.5 6.9 9 6.9C8.5 6.9 8.1 6.5 8.1 6C8.1 5.5 8.5 5.1 9 5.1ZM"
    u"15 5.1C15.5 5.1 15.9 5.5 15.9 6C15.9 6.5 15.5 6.9 15 6.9C14.5 6.9 14.1 6.5 14.1 6C14.1 5.5 14.5 "
    u"5.1 15 5.1ZM9 11.1C9.5 11.1 9.9 11.5 9.9 12C9.9 12.5 9.5 12.9 9 12.9C8.5 12.9 8.1 12.5 8.1 12C8."
    u"1 11.5 8.5 11.1 9 11.1ZM15 11.1C15.5 11.1 15.9 11.5 15.9 12C15.9 12.5 15.5 12.9 15 12.9C14.5 12."
    u"9 14.1 12.5 14.1 12C14.1 11.5 14.5 11.1 15 11.1ZM9 17.1C9.5 17.1 9.9 17.5 9.9 18C9.9 18.5 9.5 18"
    u".9 9 18.9C8.5 18.9 8.1 18.5 8.1 18C8.1 17.5 8.5 17.1 9 17.1ZM15 17.1C15.5 17.1 15.9 17.5 15.9 18"
    u"C15.9 18.5 15.5 18.9 15 18.9C14.5 18.9 14.1 18.5 14.1 18C14.1 17.5 14.5 17.1 15 17.1Z"};
// The point is at 4,20; the separate short line marks off the far end of the body.
const IconGlyph kPencil{57379, u"iconPencil",
    u"M4 20L4.8 16.2L16 5C16.8 4.2 18 4.2 18.8 5L19 5.2C19.8 6 19.8 7.2 19 8L7.8 19.2L4 20ZM14.5 6.5L1"
    u"7.5 9.5"};
// The dot has radius 0.25, less than half the stroke, so it comes out solid. The ring is the
// circle.
const IconGlyph kAlertCircle{57380, u"iconAlertCircle",
    u"M12 8V12M12 15.5C12.14 15.5 12.25 15.61 12.25 15.75C12.25 15.89 12.14 16 12 16C11.86 16 11.75 15"
    u".89 11.75 15.75C11.75 15.61 11.86 15.5 12 15.5Z", 12, 12, 10};
// The cloth is left open on the pole side, from 5,4.5 round to 5,14, as the pole already draws
// that edge.
const IconGlyph kFlag{57381, u"iconFlag",
    u"M5 21V4M5 4.5C5 4.5 6.5 3.5 9 3.5C12 3.5 13 5.5 16 5.5C18 5.5 19 4.5 19 4.5V14C19 14 18 15 16 15"
    u"C13 15 12 13 9 13C6.5 13 5 14 5 14"};
// One closed outline with six corners.
const IconGlyph kFlash{57382, u"iconFlash",
    u"M13 3L5 13.5H12L11 21L19 10.5H12L13 3Z"};
// The bolt of iconFlash in three open pieces, with gaps on both sides where the slash crosses.
const IconGlyph kFlashOff{57383, u"iconFlashOff",
    u"M13 3L10.5 6.3M8 9.6L5 13.5H12L11 21L14.6 16.3M16.8 13.4L19 10.5H14.5M3 3L21 21"};
// Two closed bowls share the edge at y 12; the lower one is wider, reaching 17.5 instead of 16.5.
const IconGlyph kBold{57384, u"iconBold",
    u"M7 5H13C15 5 16.5 6.5 16.5 8.5C16.5 10.5 15 12 13 12H7V5ZM7 12H14C16.2 12 17.5 13.5 17.5 15.5C17"
    u".5 17.5 16.2 19 14 19H7V12Z"};
// The slanted stem joins the middles of the two bars, 14,5 and 10,19.
const IconGlyph kItalic{57387, u"iconItalic",
    u"M10 5H18M6 19H14M14 5L10 19"};
// Three lines from x 9, each led by a dot of radius 0.9 at x 4.5, drawn as in iconGrip.
const IconGlyph kListBulleted{57388, u"iconListBulleted",
    u"M9 6H20M9 12H20M9 18H20M4.5 5.1C5 5.1 5.4 5.5 5.4 6C5.4 6.5 5 6.9 4.5 6.9C4 6.9 3.6 6.5 3.6 6C3."
    u"6 5.5 4 5.1 4.5 5.1ZM4.5 11.1C5 11.1 5.4 11.5 5.4 12C5.4 12.5 5 12.9 4.5 12.9C4 12.9 3.6 12.5 3."
    u"6 12C3.6 11.5 4 11.1 4.5 11.1ZM4.5 17.1C5 17.1 5.4 17.5 5.4 18C5.4 18.5 5 18.9 4.5 18.9C4 18.9 3"
    u".6 18.5 3.6 18C3.6 17.5 4 17.1 4.5 17.1Z"};
// The left and right sides both pass through 12,12 and form the neck there.
const IconGlyph kHourglass{57392, u"iconHourglass",
    u"M7 3.5H17M7 20.5H17M8 3.5C8 8 12 9.5 12 12C12 14.5 8 16 8 20.5M16 3.5C16 8 12 9.5 12 12C12 14.5 "
    u"16 16 16 20.5"};
// The sun, centred on 8.5,8.5 with radius 1.5, is part of the path, not the circle fields.
const IconGlyph kImage{57393, u"iconImage",
    u"M6.5 3H17.5C19.43 3 21 4.57 21 6.5V17.5C21 19.43 19.43 21 17.5 21H6.5C4.57 21 3 19.43 3 17.5V6.5"
    u"C3 4.57 4.57 3 6.5 3ZM3.5 16.5L8.5 11.5L15.5 18.5M13 16L15.5 13.5L20.5 18.5M8.5 7C9.33 7 10 7.67"
    u" 10 8.5C10 9.33 9.33 10 8.5 10C7.67 10 7 9.33 7 8.5C7 7.67 7.67 7 8.5 7Z"};
// The dot sits above the bar, at y 7.75; iconAlertCircle has it below.
const IconGlyph kInfoCircle{57394, u"iconInfoCircle",
    u"M12 11V16.5M12 6.85C12.5 6.85 12.9 7.25 12.9 7.75C12.9 8.25 12.5 8.65 12 8.65C11.5 8.65 11.1 8.2"
    u"5 11.1 7.75C11.1 7.25 11.5 6.85 12 6.85Z", 12, 12, 10};
// The box is open at the top between x 8 and 16, so the arrow's shaft passes through.
const IconGlyph kShare{57395, u"iconShare",
    u"M12 3V14M8 7L12 3L16 7M8 10.5H7C5.9 10.5 5 11.4 5 12.5V19C5 20.1 5.9 21 7 21H17C18.1 21 19 20.1 "
    u"19 19V12.5C19 11.4 18.1 10.5 17 10.5H16"};
// The keys are strokes only 0.01 long, such as 6.5 to 6.51; the round caps turn them into dots.
// With butt caps they would all but vanish. The long stroke at y 15.5 is the space bar.
const IconGlyph kKeyboard{57396, u"iconKeyboard",
    u"M5 5.5H19C20.38 5.5 21.5 6.62 21.5 8V16C21.5 17.38 20.38 18.5 19 18.5H5C3.62 18.5 2.5 17.38 2.5 "
    u"16V8C2.5 6.62 3.62 5.5 5 5.5ZM6.5 9.5H6.51M10 9.5H10.01M14 9.5H14.01M17.5 9.5H17.51M6.5 12.5H6.5"
    u"1M17.5 12.5H17.51M8 15.5H16"};
// The second link is the first turned half way round 12,12: each x and y becomes 24 minus itself.
const IconGlyph kLink{57397, u"iconLink",
    u"M10 14C11.4 15.4 13.6 15.4 15 14L18.5 10.5C19.9 9.1 19.9 6.9 18.5 5.5C17.1 4.1 14.9 4.1 13.5 5.5"
    u"L12.5 6.5M14 10C12.6 8.6 10.4 8.6 9 10L5.5 13.5C4.1 14.9 4.1 17.1 5.5 18.5C6.9 19.9 9.1 19.9 10."
    u"5 18.5L11.5 17.5"};
// The body of iconLock; the shackle stops in the air at 15.9,6 instead of returning to the body.
const IconGlyph kLockOpen{57398, u"iconLockOpen",
    u"M7 10.5H17C18.38 10.5 19.5 11.62 19.5 13V18.5C19.5 19.88 18.38 21 17 21H7C5.62 21 4.5 19.88 4.5 "
    u"18.5V13C4.5 11.62 5.62 10.5 7 10.5ZM8 10.5V7C8 4.8 9.8 3 12 3C13.9 3 15.4 4.3 15.9 6M12 14.5V17"};
// Both ends of the shackle rest on the body's top edge at y 10.5.
const IconGlyph kLock{57399, u"iconLock",
    u"M7 10.5H17C18.38 10.5 19.5 11.62 19.5 13V18.5C19.5 19.88 18.38 21 17 21H7C5.62 21 4.5 19.88 4.5 "
    u"18.5V13C4.5 11.62 5.62 10.5 7 10.5ZM8 10.5V7C8 4.8 9.8 3 12 3C14.2 3 16 4.8 16 7V10.5M12 14.5V17"};
// The flap is an open line that dips to 12,13 between the upper corners.
const IconGlyph kMail{57402, u"iconMail",
    u"M5.5 5H18.5C19.88 5 21 6.12 21 7.5V16.5C21 17.88 19.88 19 18.5 19H5.5C4.12 19 3 17.88 3 16.5V7.5"
    u"C3 6.12 4.12 5 5.5 5ZM3.5 6.5L12 13L20.5 6.5"};
// The frame is the one in iconSplitView and iconTerminal; the divider at 9.5 makes the left pane
// narrower.
const IconGlyph kSidebar{57403, u"iconSidebar",
    u"M6 4H18C19.66 4 21 5.34 21 7V17C21 18.66 19.66 20 18 20H6C4.34 20 3 18.66 3 17V7C3 5.34 4.34 4 6"
    u" 4ZM9.5 4V20"};
// The H12 steps have no length: the capsule is 6 wide and its two corner radii of 3 use all of it.
const IconGlyph kMic{57405, u"iconMic",
    u"M12 3H12C13.66 3 15 4.34 15 6V11C15 12.66 13.66 14 12 14H12C10.34 14 9 12.66 9 11V6C9 4.34 10.34"
    u" 3 12 3ZM5.5 11C5.5 14.6 8.4 17.5 12 17.5C15.6 17.5 18.5 14.6 18.5 11M12 17.5V21"};
// Body and lens are left open so that the slash runs through gaps, not across lines.
const IconGlyph kCameraOff{57407, u"iconCameraOff",
    u"M7.5 6.5L9 4.5H15L16.5 6.5H19C20.1 6.5 21 7.4 21 8.5V17M19 19.5H5C3.9 19.5 3 18.6 3 17.5V8.5C3 7"
    u".6 3.6 6.9 4.4 6.6M9.9 10.4C9.3 11 9 11.7 9 12.5C9 14.2 10.3 15.5 12 15.5C12.8 15.5 13.6 15.2 14"
    u".1 14.6M3 3L21 21"};
// The sheet of iconFile with a plus centred on 12,14.5.
const IconGlyph kNoteAdd{57408, u"iconNoteAdd",
    u"M13.5 3H7C5.9 3 5 3.9 5 5V19C5 20.1 5.9 21 7 21H17C18.1 21 19 20.1 19 19V8.5L13.5 3ZM13.5 3V8.5H"
    u"19M12 11.5V17.5M9 14.5H15"};
// The cut corner is at the bottom right, from 19,14 to 14,21; the second subpath draws the fold.
const IconGlyph kNote{57409, u"iconNote",
    u"M5 5C5 3.9 5.9 3 7 3H17C18.1 3 19 3.9 19 5V14L14 21H7C5.9 21 5 20.1 5 19V5ZM19 14H15C14.4 14 14 "
    u"14.4 14 15V21M9 8H15M9 12H13"};
// The frame is open at the top right, where the arrow's corner sits at 20.5,3.5.
const IconGlyph kOpenImage{57413, u"iconOpenImage",
    u"M11 3.5H6.5C4.8 3.5 3.5 4.8 3.5 6.5V17.5C3.5 19.2 4.8 20.5 6.5 20.5H17.5C19.2 20.5 20.5 19.2 20."
    u"5 17.5V13M3.5 16.5L8.5 11.5L15.5 18.5M13 16L15.5 13.5L20.5 18.5M15 3.5H20.5V9M20.5 3.5L14 10"};
// The shaft ends in the head's corner at 17,7; each arm of the head is 8 long.
const IconGlyph kArrowUpRight{57414, u"iconArrowUpRight",
    u"M7 17L17 7M9 7H17V15"};
// Two bars 14 tall and 7 apart, placed evenly about x 12.
const IconGlyph kPause{57415, u"iconPause",
    u"M8.5 5V19M15.5 5V19"};
// Of the rear picture only the left and bottom edges are drawn, as one open line.
const IconGlyph kImages{57417, u"iconImages",
    u"M10 3H18C19.66 3 21 4.34 21 6V14C21 15.66 19.66 17 18 17H10C8.34 17 7 15.66 7 14V6C7 4.34 8.34 3"
    u" 10 3ZM7 13.5L11 9.5L17 15.5M14.5 13L16.5 11L21 15.5M4 7V17C4 18.7 5.3 20 7 20H17"};
// The triangle's corners are short curves, so they stay round whatever join the stroke uses.
const IconGlyph kPlay{57418, u"iconPlay",
    u"M7 4.5V19.5C7 20.3 7.9 20.8 8.6 20.3L19.5 12.9C20.1 12.5 20.1 11.5 19.5 11.1L8.6 3.7C7.9 3.2 7 3"
    u".7 7 4.5Z"};
// Cap, body and needle are three open subpaths; the needle starts on the body's lower edge at y
// 13.
const IconGlyph kPin{57420, u"iconPin",
    u"M9 3H15M10 3V9L6.5 13H17.5L14 9V3M12 13V21"};
// A glyph has room for one circle, so the outer ring uses it and the inner one, of radius 4, is
// spelled out as curves.
const IconGlyph kRadioOn{57422, u"iconRadioOn",
    u"M12 8C14.21 8 16 9.79 16 12C16 14.21 14.21 16 12 16C9.79 16 8 14.21 8 12C8 9.79 9.79 8 12 8Z", 12, 12, 9};
const IconGlyph kRadioOff{57423, u"iconRadioOff",
    u"", 12, 12, 10};
// The control points lie near the centre and pull the four sides inward between the points of the
// star.
const IconGlyph kSparkle{57424, u"iconSparkle",
    u"M12 3C13.08 8.76 15.24 10.92 21 12C15.24 13.08 13.08 15.24 12 21C10.92 15.24 8.76 13.08 3 12C8.7"
    u"6 10.92 10.92 8.76 12 3Z"};
// An open arc of radius 8 with an arrowhead at its upper left end, and an upward arrow inside.
// iconHistory repeats the arc.
const IconGlyph kRestore{57425, u"iconRestore",
    u"M4 12C4 16.4 7.6 20 12 20C16.4 20 20 16.4 20 12C20 7.6 16.4 4 12 4C9.2 4 6.8 5.4 5.3 7.6M5 3.5V8"
    u"H9.5M12 15.5V9M9.5 11.5L12 9L14.5 11.5"};
// Both hands are one line with its corner at the centre; the ring has radius 9.5.
const IconGlyph kClock{57426, u"iconClock",
    u"M12 7V12L15 14", 12, 12, 9.5};
// iconSearch with a slash added; here the lens is not cut open for it.
const IconGlyph kSearchOff{57427, u"iconSearchOff",
    u"M11 4C14.87 4 18 7.13 18 11C18 14.87 14.87 18 11 18C7.13 18 4 14.87 4 11C4 7.13 7.13 4 11 4ZM16 "
    u"16L20.5 20.5M3 3L21 21"};
// The lens has centre 11,11 and radius 7, so its rim on the diagonal is at 11 + 7 × 0.707, about
// 15.95, and the handle starts there at 16,16.
const IconGlyph kSearch{57428, u"iconSearch",
    u"M11 4C14.87 4 18 7.13 18 11C18 14.87 14.87 18 11 18C7.13 18 4 14.87 4 11C4 7.13 7.13 4 11 4ZM16 "
    u"16L20.5 20.5"};
// The pointer's tip is at 5,3.5; the corner at 12.5,12.5 is the notch at its back.
const IconGlyph kSelect{57429, u"iconSelect",
    u"M5 3.5L18.5 10L12.5 12.5L10 18.5L5 3.5Z"};
// A square from 6 to 18 with corner radius 2.5.
const IconGlyph kStopSquare{57433, u"iconStopSquare",
    u"M8.5 6H15.5C16.88 6 18 7.12 18 8.5V15.5C18 16.88 16.88 18 15.5 18H8.5C7.12 18 6 16.88 6 15.5V8.5"
    u"C6 7.12 7.12 6 8.5 6Z"};
// The arrow points into a tray with raised sides, where iconDownload has a flat line.
const IconGlyph kInstall{57436, u"iconInstall",
    u"M12 3V14M8 10L12 14L16 10M4 14.5V18C4 19.7 5.3 21 7 21H17C18.7 21 20 19.7 20 18V14.5"};
// The hole is a circle of radius 1.2 around 8,8, drawn in the path.
const IconGlyph kTag{57437, u"iconTag",
    u"M3.5 11.6V5C3.5 4.2 4.2 3.5 5 3.5H11.6C12 3.5 12.4 3.7 12.7 3.9L20.1 11.3C20.7 11.9 20.7 12.9 20"
    u".1 13.4L13.4 20.1C12.9 20.7 11.9 20.7 11.3 20.1L3.9 12.7C3.7 12.4 3.5 12 3.5 11.6ZM8 6.8C8.66 6."
    u"8 9.2 7.34 9.2 8C9.2 8.66 8.66 9.2 8 9.2C7.34 9.2 6.8 8.66 6.8 8C6.8 7.34 7.34 6.8 8 6.8Z"};
// The top bar turns down at both ends, from y 4.5 to 6.5, and a short foot closes the stem.
const IconGlyph kText{57439, u"iconText",
    u"M5 6.5V4.5H19V6.5M12 4.5V19.5M9.5 19.5H14.5"};
// The divider at x 12 halves the frame, which runs from 3 to 21.
const IconGlyph kSplitView{57444, u"iconSplitView",
    u"M6 4H18C19.66 4 21 5.34 21 7V17C21 18.66 19.66 20 18 20H6C4.34 20 3 18.66 3 17V7C3 5.34 4.34 4 6"
    u" 4ZM12 4V20"};
// The lids meet at 2.5,12 and 21.5,12; the circle of radius 3 is the iris.
const IconGlyph kEye{57446, u"iconEye",
    u"M2.5 12C2.5 12 6 5.5 12 5.5C18 5.5 21.5 12 21.5 12C21.5 12 18 18.5 12 18.5C6 18.5 2.5 12 2.5 12Z", 12, 12, 3};
// A triangle with rounded corners; bar and dot lie on x 12, the dot at y 17.
const IconGlyph kWarning{57447, u"iconWarning",
    u"M10.3 4.2L2.8 17.5C2.1 18.8 3 20.5 4.5 20.5H19.5C21 20.5 21.9 18.8 21.2 17.5L13.7 4.2C13 2.9 11 "
    u"2.9 10.3 4.2ZM12 9.5V13.5M12 16.1C12.5 16.1 12.9 16.5 12.9 17C12.9 17.5 12.5 17.9 12 17.9C11.5 1"
    u"7.9 11.1 17.5 11.1 17C11.1 16.5 11.5 16.1 12 16.1Z"};
// Three dots on x 12, with the radius and the row spacing of iconGrip.
const IconGlyph kMoreVertical{57449, u"iconMoreVertical",
    u"M12 5.1C12.5 5.1 12.9 5.5 12.9 6C12.9 6.5 12.5 6.9 12 6.9C11.5 6.9 11.1 6.5 11.1 6C11.1 5.5 11.5"
    u" 5.1 12 5.1ZM12 11.1C12.5 11.1 12.9 11.5 12.9 12C12.9 12.5 12.5 12.9 12 12.9C11.5 12.9 11.1 12.5"
    u" 11.1 12C11.1 11.5 11.5 11.1 12 11.1ZM12 17.1C12.5 17.1 12.9 17.5 12.9 18C12.9 18.5 12.5 18.9 12"
    u" 18.9C11.5 18.9 11.1 18.5 11.1 18C11.1 17.5 11.5 17.1 12 17.1Z"};
// The tip is at 12,15, rounded as in iconChevronLeft.
const IconGlyph kChevronDown{57450, u"iconChevronDown",
    u"M18 9.00005C18 9.00005 13.5811 15 12 15C10.4188 15 6 9 6 9"};
// The lens starts and ends on the body's right edge at x 15.5, so it needs no side of its own
// there.
const IconGlyph kVideo{57451, u"iconVideo",
    u"M5 6H13C14.38 6 15.5 7.12 15.5 8.5V15.5C15.5 16.88 14.38 18 13 18H5C3.62 18 2.5 16.88 2.5 15.5V8"
    u".5C2.5 7.12 3.62 6 5 6ZM15.5 10L21 7V17L15.5 14"};
// The frame is repeated in iconImage, iconDetails and iconBrandLinkedIn; the brackets are its only
// content.
const IconGlyph kCodeBlock{57456, u"iconCodeBlock",
    u"M6.5 3H17.5C19.43 3 21 4.57 21 6.5V17.5C21 19.43 19.43 21 17.5 21H6.5C4.57 21 3 19.43 3 17.5V6.5"
    u"C3 4.57 4.57 3 6.5 3ZM10 9L7 12L10 15M14 9L17 12L14 15"};
// One unbroken line that winds inward from 20,11.5 to 14.5,7.2 and is not closed.
const IconGlyph kPaperclip{57457, u"iconPaperclip",
    u"M20 11.5L12.1 19.4C10.1 21.4 6.9 21.4 4.9 19.4C2.9 17.4 2.9 14.2 4.9 12.2L12.8 4.3C14.1 3 16.3 3"
    u" 17.6 4.3C18.9 5.6 18.9 7.8 17.6 9.1L9.7 17C9 17.7 7.9 17.7 7.2 17C6.5 16.3 6.5 15.2 7.2 14.5L14"
    u".5 7.2"};
// iconFileText and iconNoteAdd carry their own copies of this sheet, so a new shape has to be
// entered in each.
const IconGlyph kFile{57458, u"iconFile",
    u"M13.5 3H7C5.9 3 5 3.9 5 5V19C5 20.1 5.9 21 7 21H17C18.1 21 19 20.1 19 19V8.5L13.5 3ZM13.5 3V8.5H"
    u"19"};
// The last of the three text lines is shorter, ending at 12.5 instead of 16.5.
const IconGlyph kDetails{57465, u"iconDetails",
    u"M6.5 3H17.5C19.43 3 21 4.57 21 6.5V17.5C21 19.43 19.43 21 17.5 21H6.5C4.57 21 3 19.43 3 17.5V6.5"
    u"C3 4.57 4.57 3 6.5 3ZM7.5 8.5H16.5M7.5 12H16.5M7.5 15.5H12.5"};
// A wavy line along the bottom, with a closed, tilted rectangle above it and a line across that.
const IconGlyph kDrawing{57470, u"iconDrawing",
    u"M3.5 18C5.5 14.5 8 12.5 9.5 14C11 15.5 8.5 18.5 10.5 19.5C12.5 20.5 15 16 17.5 16M14 4.5L19.5 10"
    u"M15.5 3L21 8.5L13 16.5L7.5 11L15.5 3Z"};
// The head's tip is at 4,9; the line leaves it to the right and hooks back to 11,20.
const IconGlyph kUndo{57475, u"iconUndo",
    u"M9 14L4 9L9 4M4 9H14.5C17.5 9 20 11.5 20 14.5C20 17.5 17.5 20 14.5 20H11"};
// iconUndo mirrored: each x is 24 minus the one there, so 4 becomes 20.
const IconGlyph kRedo{57476, u"iconRedo",
    u"M15 14L20 9L15 4M20 9H9.5C6.5 9 4 11.5 4 14.5C4 17.5 6.5 20 9.5 20H13"};
// Z draws the lid's fourth side. The box below is open at the top, since the lid's lower edge at y
// 8.5 closes it.
const IconGlyph kArchive{57488, u"iconArchive",
    u"M3.5 4.5H20.5V8.5H3.5ZM5 8.5V18C5 19.1 5.9 20 7 20H17C18.1 20 19 19.1 19 18V8.5M10 12.5H14"};
// The corner at 13.5,11 separates the tall tongue from the small one on the right.
const IconGlyph kFire{57489, u"iconFire",
    u"M12 21C8.1 21 5.5 18.4 5.5 15C5.5 11 9 9 9.5 4.5C12.5 6.5 13.5 9 13.5 11C14.5 10.5 15.3 9.5 15.5"
    u" 8.5C17.3 10 18.5 12.5 18.5 15C18.5 18.4 15.9 21 12 21Z"};
// The rear person is only two arcs, the parts that show beside the one in front.
const IconGlyph kUsers{57490, u"iconUsers",
    u"M9 4.5C10.93 4.5 12.5 6.07 12.5 8C12.5 9.93 10.93 11.5 9 11.5C7.07 11.5 5.5 9.93 5.5 8C5.5 6.07 "
    u"7.07 4.5 9 4.5ZM2.5 20C2.5 16.7 5.4 14.5 9 14.5C12.6 14.5 15.5 16.7 15.5 20M15.5 4.8C17 5.2 18 6"
    u".5 18 8C18 9.5 17 10.8 15.5 11.2M18 14.8C20 15.5 21.5 17.4 21.5 20"};
// The cog is made of straight lines only; the hub is the circle of radius 3.
const IconGlyph kSettings{57491, u"iconSettings",
    u"M12 2.5L14 5L17.2 4.5L17.9 7.6L20.8 9L19.6 12L20.8 15L17.9 16.4L17.2 19.5L14 19L12 21.5L10 19L6."
    u"8 19.5L6.1 16.4L3.2 15L4.4 12L3.2 9L6.1 7.6L6.8 4.5L10 5L12 2.5Z", 12, 12, 3};
// The four paint wells are circles of radius 0.9 and, like the dots of iconGrip, look almost solid
// once stroked.
const IconGlyph kPalette{57536, u"iconPalette",
    u"M12 3C7 3 3 7 3 12C3 17 7 21 12 21C13.1 21 14 20.1 14 19C14 18.5 13.8 18 13.5 17.7C13.2 17.3 13 "
    u"16.9 13 16.4C13 15.3 13.9 14.4 15 14.4H17C19.2 14.4 21 12.6 21 10.4C21 6.3 17 3 12 3ZM7.5 11.1C8"
    u" 11.1 8.4 11.5 8.4 12C8.4 12.5 8 12.9 7.5 12.9C7 12.9 6.6 12.5 6.6 12C6.6 11.5 7 11.1 7.5 11.1ZM"
    u"9 7.1C9.5 7.1 9.9 7.5 9.9 8C9.9 8.5 9.5 8.9 9 8.9C8.5 8.9 8.1 8.5 8.1 8C8.1 7.5 8.5 7.1 9 7.1ZM1"
    u"3.5 6.1C14 6.1 14.4 6.5 14.4 7C14.4 7.5 14 7.9 13.5 7.9C13 7.9 12.6 7.5 12.6 7C12.6 6.5 13 6.1 1"
    u"3.5 6.1ZM17 8.6C17.5 8.6 17.9 9 17.9 9.5C17.9 10 17.5 10.4 17 10.4C16.5 10.4 16.1 10 16.1 9.5C16"
    u".1 9 16.5 8.6 17 8.6Z"};
// A square from 9 to 15; each of the four loops leaves one of its corners and returns to it.
const IconGlyph kCommandKey{57537, u"iconCommandKey",
    u"M9 9H15V15H9ZM9 9V6.5C9 5.1 7.9 4 6.5 4C5.1 4 4 5.1 4 6.5C4 7.9 5.1 9 6.5 9H9M15 9V6.5C15 5.1 16"
    u".1 4 17.5 4C18.9 4 20 5.1 20 6.5C20 7.9 18.9 9 17.5 9H15M9 15V17.5C9 18.9 7.9 20 6.5 20C5.1 20 4"
    u" 18.9 4 17.5C4 16.1 5.1 15 6.5 15H9M15 15V17.5C15 18.9 16.1 20 17.5 20C18.9 20 20 18.9 20 17.5C2"
    u"0 16.1 18.9 15 17.5 15H15"};
// The arc and arrowhead of iconRestore mirrored about x 12, with nothing inside.
const IconGlyph kRefresh{57538, u"iconRefresh",
    u"M20 12C20 16.4 16.4 20 12 20C7.6 20 4 16.4 4 12C4 7.6 7.6 4 12 4C14.8 4 17.2 5.4 18.7 7.6M19 3.5"
    u"V8H14.5"};
// The stem starts on the screen's lower edge at y 16 and ends on the foot at 20.
const IconGlyph kComputer{57544, u"iconComputer",
    u"M5.5 4H18.5C19.88 4 21 5.12 21 6.5V13.5C21 14.88 19.88 16 18.5 16H5.5C4.12 16 3 14.88 3 13.5V6.5"
    u"C3 5.12 4.12 4 5.5 4ZM8 20H16M12 16V20"};
// Each track is broken where its knob sits. The upper gap, 14 to 18, fits the circle at 16,7 with
// radius 2; the lower gap, 6 to 10, fits the knob drawn in the path. Moving a knob means moving
// its gap.
const IconGlyph kSliders{57552, u"iconSliders",
    u"M4 7H14M18 7H20M4 17H6M10 17H20M8 15C9.1 15 10 15.9 10 17C10 18.1 9.1 19 8 19C6.9 19 6 18.1 6 17"
    u"C6 15.9 6.9 15 8 15Z", 16, 7, 2};
// A closed outline; iconCloudOff repeats its points with two stretches left out.
const IconGlyph kCloud{57555, u"iconCloud",
    u"M7 18.5H17C19.5 18.5 21 16.8 21 14.8C21 12.8 19.4 11.2 17.4 11.1C16.9 8 14.6 5.5 11.5 5.5C8.4 5."
    u"5 6.2 7.8 6 10.8C4.2 11.2 3 12.8 3 14.6C3 16.8 4.8 18.5 7 18.5Z"};
// Only the top sheet is closed. The two below show their front edges, each 4 units further down.
const IconGlyph kLayers{57557, u"iconLayers",
    u"M12 3.5L21 8L12 12.5L3 8L12 3.5ZM3 12L12 16.5L21 12M3 16L12 20.5L21 16"};
// The H on the left is the same in all three heading glyphs; the digit keeps to x 16 and beyond.
const IconGlyph kHeading1{57558, u"iconHeading1",
    u"M4 5V19M12 5V19M4 12H12M16.5 10.5L19 9V19"};
// The digit's curve ends at 16,19, where its base line begins.
const IconGlyph kHeading2{57559, u"iconHeading2",
    u"M4 5V19M12 5V19M4 12H12M16 11C16 9.9 16.9 9 18 9C19.1 9 20 9.9 20 11C20 13.5 16 15.5 16 19H20"};
// The digit's two bowls meet at 17.5,13.8.
const IconGlyph kHeading3{57560, u"iconHeading3",
    u"M4 5V19M12 5V19M4 12H12M16 9.5C16.4 9.2 17.1 9 17.8 9C19 9 20 9.8 20 11C20 12.2 19 13.8 17.5 13."
    u"8C19 13.8 20 14.9 20 16.4C20 17.9 19 19 17.7 19C17 19 16.4 18.8 16 18.5"};
// The tick is the one in iconCheckCircle. The code point is also iconStrikethrough's, so it does
// not identify the glyph; comparison goes by name.
const IconGlyph kCheckSquare{57562, u"iconCheckSquare",
    u"M7.5 3.5H16.5C18.71 3.5 20.5 5.29 20.5 7.5V16.5C20.5 18.71 18.71 20.5 16.5 20.5H7.5C5.29 20.5 3."
    u"5 18.71 3.5 16.5V7.5C3.5 5.29 5.29 3.5 7.5 3.5ZM8 12.5L10.5 15L16 9"};
// The letter is drawn in two pieces, above and below the bar at y 12, so that the bar stays clear.
const IconGlyph kStrikethrough{57562, u"iconStrikethrough",
    u"M4 12H20M16.5 7C16 5.3 14.3 4.5 12 4.5C9.5 4.5 7.5 5.7 7.5 7.8C7.5 9.3 8.4 10.3 9.8 10.9M8 16.5C"
    u"8.5 18.4 10.2 19.5 12.2 19.5C14.9 19.5 16.8 18.2 16.8 16C16.8 15.2 16.6 14.6 16.2 14"};
// Two angle brackets without a frame, with tips at 3.5 and 20.5.
const IconGlyph kCodeInline{57563, u"iconCodeInline",
    u"M8.5 7L3.5 12L8.5 17M15.5 7L20.5 12L15.5 17"};
// A large star around 10,13 and a small one around 18,5.5, both built like iconSparkle. Shares its
// code point with iconMagic.
const IconGlyph kSparkles{57564, u"iconSparkles",
    u"M10 6C10.84 10.48 12.52 12.16 17 13C12.52 13.84 10.84 15.52 10 20C9.16 15.52 7.48 13.84 3 13C7.4"
    u"8 12.16 9.16 10.48 10 6ZM18 2.5C18.36 4.42 19.08 5.14 21 5.5C19.08 5.86 18.36 6.58 18 8.5C17.64 "
    u"6.58 16.92 5.86 15 5.5C16.92 5.14 17.64 4.42 18 2.5Z"};
// The stick ends at 14.5,9.5, the middle of the short line across it. One star and two small plus
// signs surround the tip.
const IconGlyph kMagic{57564, u"iconMagic",
    u"M4 20L14.5 9.5M13 8L16 11M17.5 3C17.92 5.24 18.76 6.08 21 6.5C18.76 6.92 17.92 7.76 17.5 10C17.0"
    u"8 7.76 16.24 6.92 14 6.5C16.24 6.08 17.08 5.24 17.5 3ZM7 3.5V6.5M5.5 5H8.5M19 15V18M17.5 16.5H20"
    u".5"};
// As wide as the bar of iconAdd, 14 units. Shares its code point with iconAddCircle.
const IconGlyph kMinus{57565, u"iconMinus",
    u"M5 12H19"};
// The plus spans 8 to 16, shorter than iconAdd's, to leave room inside the ring.
const IconGlyph kAddCircle{57565, u"iconAddCircle",
    u"M12 8V16M8 12H16", 12, 12, 10};
// The bubble is open from 11,4 to 20,12, where the pencil lies.
const IconGlyph kChatEdit{57566, u"iconChatEdit",
    u"M11 4H5.5C4.7 4 4 4.7 4 5.5V15.5C4 16.3 4.7 17 5.5 17H6V20.5L10 17H18.5C19.3 17 20 16.3 20 15.5V"
    u"12M17.5 3.5C18.1 2.9 19.1 2.9 19.7 3.5L20.5 4.3C21.1 4.9 21.1 5.9 20.5 6.5L14.5 12.5L12 13L12.5 "
    u"10.5L17.5 3.5Z"};
// iconArrowLeft turned a quarter, with the tip at 12,5.
const IconGlyph kArrowUp{57567, u"iconArrowUp",
    u"M12 19V5M6 11L12 5L18 11"};
// A prompt and a cursor line, which shares the prompt's lower end at y 15.
const IconGlyph kTerminal{57568, u"iconTerminal",
    u"M6 4H18C19.66 4 21 5.34 21 7V17C21 18.66 19.66 20 18 20H6C4.34 20 3 18.66 3 17V7C3 5.34 4.34 4 6"
    u" 4ZM7 9L10 12L7 15M12.5 15H17"};
// The circle is the key's head, and the shaft starts on its rim near 11,12. Both teeth begin on
// the shaft, where x + y is 23.
const IconGlyph kKey{57569, u"iconKey",
    u"M11 12L20 3M17 6L19.5 8.5M14.5 8.5L16.5 10.5", 8, 15, 4.5};
// The arcs are interrupted around the slash, and of the innermost only the left half is drawn.
const IconGlyph kWifiOff{57570, u"iconWifiOff",
    u"M8.5 16C9.5 15.1 10.7 14.6 12 14.6M5 12.5C6.2 11.4 7.6 10.6 9.2 10.2M2 9C3.8 7.4 6 6.2 8.4 5.7M1"
    u"5.3 12.3C16.5 12.9 17.6 13.6 18.5 14.5M12.5 5.6C16.1 5.8 19.4 7.2 22 9.6M12 18.1C12.5 18.1 12.9 "
    u"18.5 12.9 19C12.9 19.5 12.5 19.9 12 19.9C11.5 19.9 11.1 19.5 11.1 19C11.1 18.5 11.5 18.1 12 18.1"
    u"ZM3 3L21 21"};
// The tip is at 12,9, rounded as in iconChevronLeft.
const IconGlyph kChevronUp{57572, u"iconChevronUp",
    u"M6 15C6 15 10.4189 9 12 9C13.5812 9 18 15 18 15"};
// The last curve ends at 3.5,6.5 and Z adds the remaining half unit down to the start at 3.5,7.
// iconFolderAdd and iconFolderMove repeat the outline.
const IconGlyph kFolder{57575, u"iconFolder",
    u"M3.5 7V17.5C3.5 18.6 4.4 19.5 5.5 19.5H18.5C19.6 19.5 20.5 18.6 20.5 17.5V9.5C20.5 8.4 19.6 7.5 "
    u"18.5 7.5H12L10 4.5H5.5C4.4 4.5 3.5 5.4 3.5 6.5Z"};
// The folder with a plus centred on 12,13.5. Shares its code point with iconSunrise.
const IconGlyph kFolderAdd{57576, u"iconFolderAdd",
    u"M3.5 7V17.5C3.5 18.6 4.4 19.5 5.5 19.5H18.5C19.6 19.5 20.5 18.6 20.5 17.5V9.5C20.5 8.4 19.6 7.5 "
    u"18.5 7.5H12L10 4.5H5.5C4.4 4.5 3.5 5.4 3.5 6.5ZM12 10.5V16.5M9 13.5H15"};
// Half a sun stands on the horizon at y 18; the arrow above it points up from 9 to 4.
const IconGlyph kSunrise{57576, u"iconSunrise",
    u"M4 18H20M7 18C7 15.2 9.2 13 12 13C14.8 13 17 15.2 17 18M12 4V9M9.5 6.5L12 4L14.5 6.5M4.5 13.5L6 "
    u"14.5M19.5 13.5L18 14.5M7 21H17"};
// The folder with an arrow to the right, its tip at 15,13.5.
const IconGlyph kFolderMove{57577, u"iconFolderMove",
    u"M3.5 7V17.5C3.5 18.6 4.4 19.5 5.5 19.5H18.5C19.6 19.5 20.5 18.6 20.5 17.5V9.5C20.5 8.4 19.6 7.5 "
    u"18.5 7.5H12L10 4.5H5.5C4.4 4.5 3.5 5.4 3.5 6.5ZM9 13.5H15M12.5 11L15 13.5L12.5 16"};
// iconCalendar with a cross from 10 to 14, placed below the header line.
const IconGlyph kCalendarRemove{57578, u"iconCalendarRemove",
    u"M6.5 5H17.5C19.16 5 20.5 6.34 20.5 8V17.5C20.5 19.16 19.16 20.5 17.5 20.5H6.5C4.84 20.5 3.5 19.1"
    u"6 3.5 17.5V8C3.5 6.34 4.84 5 6.5 5ZM3.5 10H20.5M8 3V7M16 3V7M10 13.5L14 17.5M14 13.5L10 17.5"};
// The arc of iconRestore with clock hands that turn at the centre.
const IconGlyph kHistory{57579, u"iconHistory",
    u"M4 12C4 16.4 7.6 20 12 20C16.4 20 20 16.4 20 12C20 7.6 16.4 4 12 4C9.2 4 6.8 5.4 5.3 7.6M5 3.5V8"
    u"H9.5M12 8V12L15 14"};
// The head narrows from 8 units to 4 by y 10. Shares its code point with iconSun and
// iconMoreHorizontal.
const IconGlyph kFlashlight{57581, u"iconFlashlight",
    u"M8 3H16V7L14 10V20C14 20.6 13.6 21 13 21H11C10.4 21 10 20.6 10 20V10L8 7V3ZM8 7H16M12 13V15"};
// Eight separate rays around a disc of radius 4; the upright and level ones start 7.5 from the
// centre, which leaves a clear gap.
const IconGlyph kSun{57581, u"iconSun",
    u"M12 2.5V4.5M12 19.5V21.5M2.5 12H4.5M19.5 12H21.5M5.3 5.3L6.7 6.7M17.3 17.3L18.7 18.7M5.3 18.7L6."
    u"7 17.3M17.3 6.7L18.7 5.3", 12, 12, 4};
// Three dots on y 12, at x 6, 12 and 18. iconMore() returns this same glyph.
const IconGlyph kMoreHorizontal{57581, u"iconMoreHorizontal",
    u"M6 11.1C6.5 11.1 6.9 11.5 6.9 12C6.9 12.5 6.5 12.9 6 12.9C5.5 12.9 5.1 12.5 5.1 12C5.1 11.5 5.5 "
    u"11.1 6 11.1ZM12 11.1C12.5 11.1 12.9 11.5 12.9 12C12.9 12.5 12.5 12.9 12 12.9C11.5 12.9 11.1 12.5"
    u" 11.1 12C11.1 11.5 11.5 11.1 12 11.1ZM18 11.1C18.5 11.1 18.9 11.5 18.9 12C18.9 12.5 18.5 12.9 18"
    u" 12.9C17.5 12.9 17.1 12.5 17.1 12C17.1 11.5 17.5 11.1 18 11.1Z"};
// Shares its code point with iconMicOff and iconMoon.
const IconGlyph kSkip{57582, u"iconSkip",
    u"M5 5.5V18.5L14 12L5 5.5ZM18.5 5.5V18.5"};
// Capsule and cradle are each split into two open pieces on either side of the slash.
const IconGlyph kMicOff{57582, u"iconMicOff",
    u"M15 9.5V6C15 4.3 13.7 3 12 3C10.6 3 9.5 3.9 9.1 5.1M9 9V11C9 12.7 10.3 14 12 14C12.6 14 13.1 13."
    u"8 13.6 13.6M5.5 11C5.5 14.6 8.4 17.5 12 17.5C13.6 17.5 15 16.9 16.2 16M18.5 11C18.5 11.8 18.4 12"
    u".5 18.1 13.2M12 17.5V21M3 3L21 21"};
// One closed outline: an inner curve from 20.5,14.5 up to 9.5,3.5, then the outer one back.
const IconGlyph kMoon{57582, u"iconMoon",
    u"M20.5 14.5C19.4 15 18.2 15.2 17 15.2C12.4 15.2 8.8 11.6 8.8 7C8.8 5.8 9 4.6 9.5 3.5C6 4.9 3.5 8."
    u"3 3.5 12.3C3.5 17.4 7.6 21.5 12.7 21.5C16.3 21.5 19.3 19.3 20.5 14.5Z"};
// The slit runs from the point at 12,21 up to 14.5, just below the circle, whose lower edge is at
// 12.5 + 1.8 = 14.3.
const IconGlyph kPen{57583, u"iconPen",
    u"M12 3L18 10L12 21L6 10L12 3ZM12 21V14.5", 12, 12.5, 1.8};
// The board's outline is open between x 9 and 15, where the clip sits.
const IconGlyph kInstructions{57584, u"iconInstructions",
    u"M9 4H7C5.9 4 5 4.9 5 6V19C5 20.1 5.9 21 7 21H17C18.1 21 19 20.1 19 19V6C19 4.9 18.1 4 17 4H15M9 "
    u"4C9 3.4 9.4 3 10 3H14C14.6 3 15 3.4 15 4V5C15 5.6 14.6 6 14 6H10C9.4 6 9 5.6 9 5V4ZM9 11H15M9 15"
    u"H13"};
// The tail's point is at 6,20.5. The mark's dot, at 12,14, has the radius used in iconGrip.
const IconGlyph kQuestionBubble{57585, u"iconQuestionBubble",
    u"M4 5.5C4 4.7 4.7 4 5.5 4H18.5C19.3 4 20 4.7 20 5.5V15.5C20 16.3 19.3 17 18.5 17H10L6 20.5V17H5.5"
    u"C4.7 17 4 16.3 4 15.5V5.5ZM10 8.5C10 7.4 10.9 6.8 12 6.8C13.1 6.8 14 7.5 14 8.6C14 9.9 12 10.1 1"
    u"2 11.5M12 13.1C12.5 13.1 12.9 13.5 12.9 14C12.9 14.5 12.5 14.9 12 14.9C11.5 14.9 11.1 14.5 11.1 "
    u"14C11.1 13.5 11.5 13.1 12 13.1Z"};
// Drawn as one closed contour around the arms, not as two crossing strokes, so the arms show as
// hollow.
const IconGlyph kBrandX{57586, u"iconBrandX",
    u"M4 4L10.5 12.7L4.3 20H5.8L11.2 13.7L15.8 20H20L13.2 10.8L19 4H17.5L12.5 9.8L8.2 4H4Z"};
// The frame of iconImage around a dot, an upright and an arch that springs from its own stem at x
// 11.
const IconGlyph kBrandLinkedIn{57587, u"iconBrandLinkedIn",
    u"M6.5 3H17.5C19.43 3 21 4.57 21 6.5V17.5C21 19.43 19.43 21 17.5 21H6.5C4.57 21 3 19.43 3 17.5V6.5"
    u"C3 4.57 4.57 3 6.5 3ZM7.5 10.5V17M11 17V10.5M11 13.5C11 11.8 12.2 10.5 13.8 10.5C15.4 10.5 16.5 "
    u"11.8 16.5 13.5V17M7.5 6.6C8 6.6 8.4 7 8.4 7.5C8.4 8 8 8.4 7.5 8.4C7 8.4 6.6 8 6.6 7.5C6.6 7 7 6."
    u"6 7.5 6.6Z"};
// A short dash, then five bars, each centred on y 12: the tallest runs from 5 to 19.
const IconGlyph kWaveform{57588, u"iconWaveform",
    u"M3 12H4.5M7 8V16M10.5 5V19M14 9V15M17.5 7V17M20.5 11V13"};
// The bar of the letter at the lower right, 13.8 to 19.2, is cut to end on its slanted sides.
const IconGlyph kTranslate{57588, u"iconTranslate",
    u"M3 5.5H13M8 3.5V5.5M10.5 5.5C10 9 7.5 12 4 13.5M6 8.5C7 10.5 9 12 11.5 12.5M12.5 20.5L16.5 11L20"
    u".5 20.5M13.8 17.5H19.2"};
// The frame leaves its top right corner open for a downward arrow with its tip at 17.5,10.
const IconGlyph kImageInsert{57589, u"iconImageInsert",
    u"M20.5 13V17.5C20.5 19.2 19.2 20.5 17.5 20.5H6.5C4.8 20.5 3.5 19.2 3.5 17.5V6.5C3.5 4.8 4.8 3.5 6"
    u".5 3.5H11M3.5 16.5L8.5 11.5L15.5 18.5M13 16L15.5 13.5L20.5 18.5M17.5 3V10M14.5 7L17.5 10L20.5 7"};
// The quarter slice is closed; the rest is an open arc set slightly away from it, so the two do
// not touch.
const IconGlyph kPieChart{57589, u"iconPieChart",
    u"M12 3V12H21C21 7 17 3 12 3ZM9.5 5.3C6 6.3 3.5 9.5 3.5 13.2C3.5 17.8 7.2 21.5 11.8 21.5C15.5 21.5"
    u" 18.7 19 19.7 15.5"};
// Two heads of radius 3, at 8,8 and 16,8; the shoulders are one line that dips between them at
// 12,15.8.
const IconGlyph kShared{57590, u"iconShared",
    u"M8 5C9.66 5 11 6.34 11 8C11 9.66 9.66 11 8 11C6.34 11 5 9.66 5 8C5 6.34 6.34 5 8 5ZM16 5C17.66 5"
    u" 19 6.34 19 8C19 9.66 17.66 11 16 11C14.34 11 13 9.66 13 8C13 6.34 14.34 5 16 5ZM2.5 19C2.5 16.2"
    u" 5 14 8 14C9.6 14 11 14.7 12 15.8C13 14.7 14.4 14 16 14C19 14 21.5 16.2 21.5 19"};
// Shares its code point with the people glyph, so it is only ever reached by name.
const IconGlyph kShapes{57590, u"iconShapes", u"M16.5 3.5L20.5 10.5H12.5ZM13.5 13.5H20.5V20.5H13.5Z", 7, 7.5, 3.75};

}  // namespace

// Like the accessors below, returns a constant that lives as long as the program, so callers may
// keep the reference. Its path data is a literal whose address does not change, which lets
// iconPath() find its cached entry again on later calls.
const IconGlyph &iconUserCircle() {
  return kUserCircle;
}
const IconGlyph &iconPhotoAdd() {
  return kPhotoAdd;
}
const IconGlyph &iconAdd() {
  return kAdd;
}
const IconGlyph &iconArrowLeft() {
  return kArrowLeft;
}
const IconGlyph &iconImageOff() {
  return kImageOff;
}
const IconGlyph &iconCalendar() {
  return kCalendar;
}
const IconGlyph &iconCameraSwitch() {
  return kCameraSwitch;
}
const IconGlyph &iconCancelCircle() {
  return kCancelCircle;
}
const IconGlyph &iconCheckCircle() {
  return kCheckCircle;
}
const IconGlyph &iconTick() {
  return kTick;
}
const IconGlyph &iconChecklist() {
  return kChecklist;
}
const IconGlyph &iconChevronLeft() {
  return kChevronLeft;
}
const IconGlyph &iconChevronRight() {
  return kChevronRight;
}
const IconGlyph &iconCircle() {
  return kCircle;
}
const IconGlyph &iconClose() {
  return kClose;
}
const IconGlyph &iconCloudOff() {
  return kCloudOff;
}
const IconGlyph &iconCopy() {
  return kCopy;
}
const IconGlyph &iconTrashCross() {
  return kTrashCross;
}
const IconGlyph &iconTrash() {
  return kTrash;
}
const IconGlyph &iconTrashArrowUp() {
  return kTrashArrowUp;
}
const IconGlyph &iconFileText() {
  return kFileText;
}
const IconGlyph &iconDownload() {
  return kDownload;
}
const IconGlyph &iconGrip() {
  return kGrip;
}
const IconGlyph &iconPencil() {
  return kPencil;
}
const IconGlyph &iconAlertCircle() {
  return kAlertCircle;
}
const IconGlyph &iconFlag() {
  return kFlag;
}
const IconGlyph &iconFlash() {
  return kFlash;
}
const IconGlyph &iconFlashOff() {
  return kFlashOff;
}
const IconGlyph &iconBold() {
  return kBold;
}
const IconGlyph &iconItalic() {
  return kItalic;
}
const IconGlyph &iconListBulleted() {
  return kListBulleted;
}
const IconGlyph &iconHourglass() {
  return kHourglass;
}
const IconGlyph &iconImage() {
  return kImage;
}
const IconGlyph &iconInfoCircle() {
  return kInfoCircle;
}
const IconGlyph &iconShare() {
  return kShare;
}
const IconGlyph &iconKeyboard() {
  return kKeyboard;
}
const IconGlyph &iconLink() {
  return kLink;
}
const IconGlyph &iconLockOpen() {
  return kLockOpen;
}
const IconGlyph &iconLock() {
  return kLock;
}
const IconGlyph &iconMail() {
  return kMail;
}
const IconGlyph &iconSidebar() {
  return kSidebar;
}
const IconGlyph &iconMic() {
  return kMic;
}
const IconGlyph &iconCameraOff() {
  return kCameraOff;
}
const IconGlyph &iconNoteAdd() {
  return kNoteAdd;
}
const IconGlyph &iconNote() {
  return kNote;
}
const IconGlyph &iconOpenImage() {
  return kOpenImage;
}
const IconGlyph &iconArrowUpRight() {
  return kArrowUpRight;
}
const IconGlyph &iconPause() {
  return kPause;
}
const IconGlyph &iconImages() {
  return kImages;
}
const IconGlyph &iconPlay() {
  return kPlay;
}
const IconGlyph &iconPin() {
  return kPin;
}
const IconGlyph &iconRadioOn() {
  return kRadioOn;
}
const IconGlyph &iconRadioOff() {
  return kRadioOff;
}
const IconGlyph &iconSparkle() {
  return kSparkle;
}
const IconGlyph &iconRestore() {
  return kRestore;
}
const IconGlyph &iconClock() {
  return kClock;
}
const IconGlyph &iconSearchOff() {
  return kSearchOff;
}
const IconGlyph &iconSearch() {
  return kSearch;
}
const IconGlyph &iconSelect() {
  return kSelect;
}
const IconGlyph &iconStopSquare() {
  return kStopSquare;
}
const IconGlyph &iconInstall() {
  return kInstall;
}
const IconGlyph &iconTag() {
  return kTag;
}
const IconGlyph &iconText() {
  return kText;
}
const IconGlyph &iconSplitView() {
  return kSplitView;
}
const IconGlyph &iconEye() {
  return kEye;
}
const IconGlyph &iconWarning() {
  return kWarning;
}
const IconGlyph &iconMoreVertical() {
  return kMoreVertical;
}
const IconGlyph &iconChevronDown() {
  return kChevronDown;
}
const IconGlyph &iconVideo() {
  return kVideo;
}
const IconGlyph &iconCodeBlock() {
  return kCodeBlock;
}
const IconGlyph &iconPaperclip() {
  return kPaperclip;
}
const IconGlyph &iconFile() {
  return kFile;
}
const IconGlyph &iconDetails() {
  return kDetails;
}
const IconGlyph &iconDrawing() {
  return kDrawing;
}
const IconGlyph &iconUndo() {
  return kUndo;
}
const IconGlyph &iconRedo() {
  return kRedo;
}
const IconGlyph &iconArchive() {
  return kArchive;
}
const IconGlyph &iconFire() {
  return kFire;
}
const IconGlyph &iconUsers() {
  return kUsers;
}
const IconGlyph &iconSettings() {
  return kSettings;
}
const IconGlyph &iconPalette() {
  return kPalette;
}
const IconGlyph &iconCommandKey() {
  return kCommandKey;
}
const IconGlyph &iconRefresh() {
  return kRefresh;
}
const IconGlyph &iconComputer() {
  return kComputer;
}
const IconGlyph &iconSliders() {
  return kSliders;
}
const IconGlyph &iconCloud() {
  return kCloud;
}
const IconGlyph &iconLayers() {
  return kLayers;
}
const IconGlyph &iconHeading1() {
  return kHeading1;
}
const IconGlyph &iconHeading2() {
  return kHeading2;
}
const IconGlyph &iconHeading3() {
  return kHeading3;
}
const IconGlyph &iconCheckSquare() {
  return kCheckSquare;
}
const IconGlyph &iconStrikethrough() {
  return kStrikethrough;
}
const IconGlyph &iconCodeInline() {
  return kCodeInline;
}
const IconGlyph &iconSparkles() {
  return kSparkles;
}
const IconGlyph &iconMagic() {
  return kMagic;
}
const IconGlyph &iconMinus() {
  return kMinus;
}
const IconGlyph &iconAddCircle() {
  return kAddCircle;
}
const IconGlyph &iconChatEdit() {
  return kChatEdit;
}
const IconGlyph &iconArrowUp() {
  return kArrowUp;
}
const IconGlyph &iconTerminal() {
  return kTerminal;
}
const IconGlyph &iconKey() {
  return kKey;
}
const IconGlyph &iconWifiOff() {
  return kWifiOff;
}
const IconGlyph &iconChevronUp() {
  return kChevronUp;
}
const IconGlyph &iconFolder() {
  return kFolder;
}
const IconGlyph &iconFolderAdd() {
  return kFolderAdd;
}
const IconGlyph &iconSunrise() {
  return kSunrise;
}
const IconGlyph &iconFolderMove() {
  return kFolderMove;
}
const IconGlyph &iconCalendarRemove() {
  return kCalendarRemove;
}
const IconGlyph &iconHistory() {
  return kHistory;
}
const IconGlyph &iconFlashlight() {
  return kFlashlight;
}
const IconGlyph &iconSun() {
  return kSun;
}
const IconGlyph &iconMoreHorizontal() {
  return kMoreHorizontal;
}
const IconGlyph &iconSkip() {
  return kSkip;
}
const IconGlyph &iconMicOff() {
  return kMicOff;
}
const IconGlyph &iconMoon() {
  return kMoon;
}
const IconGlyph &iconPen() {
  return kPen;
}
const IconGlyph &iconInstructions() {
  return kInstructions;
}
const IconGlyph &iconQuestionBubble() {
  return kQuestionBubble;
}
const IconGlyph &iconBrandX() {
  return kBrandX;
}
const IconGlyph &iconBrandLinkedIn() {
  return kBrandLinkedIn;
}
const IconGlyph &iconWaveform() {
  return kWaveform;
}
const IconGlyph &iconTranslate() {
  return kTranslate;
}
const IconGlyph &iconImageInsert() {
  return kImageInsert;
}
const IconGlyph &iconPieChart() {
  return kPieChart;
}
const IconGlyph &iconShared() {
  return kShared;
}
const IconGlyph &iconShapes() {
  return kShapes;
}
// A second name for iconMoreHorizontal(): both return the same object, and the glyph's own name
// field stays "iconMoreHorizontal".
const IconGlyph &iconMore() {
  return kMoreHorizontal;
}

// Lists the glyph constants in the order they are defined, by pointers the caller does not own.
// The list is kept by hand: a new glyph needs its constant, its accessor and an entry here, or
// code that walks the set will miss it. iconMore() adds no entry, as it has no constant of its
// own.
QList<const IconGlyph *> allIcons() {
  return {
      &kUserCircle,
      &kPhotoAdd,
      &kAdd,
      &kArrowLeft,
      &kImageOff,
      &kCalendar,
      &kCameraSwitch,
      &kCancelCircle,
      &kCheckCircle,
      &kTick,
      &kChecklist,
      &kChevronLeft,
      &kChevronRight,
      &kCircle,
      &kClose,
      &kCloudOff,
      &kCopy,
      &kTrashCross,
      &kTrash,
      &kTrashArrowUp,
      &kFileText,
      &kDownload,
      &kGrip,
      &kPencil,
      &kAlertCircle,
      &kFlag,
      &kFlash,
      &kFlashOff,
      &kBold,
      &kItalic,
      &kListBulleted,
      &kHourglass,
      &kImage,
      &kInfoCircle,
      &kShare,
      &kKeyboard,
      &kLink,
      &kLockOpen,
      &kLock,
      &kMail,
      &kSidebar,
      &kMic,
      &kCameraOff,
      &kNoteAdd,
      &kNote,
      &kOpenImage,
      &kArrowUpRight,
      &kPause,
      &kImages,
      &kPlay,
      &kPin,
      &kRadioOn,
      &kRadioOff,
      &kSparkle,
      &kRestore,
      &kClock,
      &kSearchOff,
      &kSearch,
      &kSelect,
      &kStopSquare,
      &kInstall,
      &kTag,
      &kText,
      &kSplitView,
      &kEye,
      &kWarning,
      &kMoreVertical,
      &kChevronDown,
      &kVideo,
      &kCodeBlock,
      &kPaperclip,
      &kFile,
      &kDetails,
      &kDrawing,
      &kUndo,
      &kRedo,
      &kArchive,
      &kFire,
      &kUsers,
      &kSettings,
      &kPalette,
      &kCommandKey,
      &kRefresh,
      &kComputer,
      &kSliders,
      &kCloud,
      &kLayers,
      &kHeading1,
      &kHeading2,
      &kHeading3,
      &kCheckSquare,
      &kStrikethrough,
      &kCodeInline,
      &kSparkles,
      &kMagic,
      &kMinus,
      &kAddCircle,
      &kChatEdit,
      &kArrowUp,
      &kTerminal,
      &kKey,
      &kWifiOff,
      &kChevronUp,
      &kFolder,
      &kFolderAdd,
      &kSunrise,
      &kFolderMove,
      &kCalendarRemove,
      &kHistory,
      &kFlashlight,
      &kSun,
      &kMoreHorizontal,
      &kSkip,
      &kMicOff,
      &kMoon,
      &kPen,
      &kInstructions,
      &kQuestionBubble,
      &kBrandX,
      &kBrandLinkedIn,
      &kWaveform,
      &kTranslate,
      &kImageInsert,
      &kPieChart,
      &kShared,
      &kShapes,
  };
}

}  // namespace tuvo
