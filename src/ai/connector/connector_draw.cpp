// What the connector's draw tool does: elements read from the request, checked against the
// drawing's limits, and stored as the drawing editor's own.
#include "ai/connector/connector_actions.h"
#include "ai/connector/connector_arguments.h"
#include "model/note_store.h"

#include <QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Bounds one request, while kMaxElements bounds the whole drawing after the change.
constexpr qsizetype kMaxAdded = 500;
constexpr qsizetype kMaxElements = 10'000;
constexpr double kMaxCoordinate = 100'000;

struct KindName {
  QStringView name;
  DrawKind kind;
};
constexpr KindName kDrawKinds[] = {{u"pen", DrawKind::pen},   {u"line", DrawKind::line},       {u"arrow", DrawKind::arrow},
                               {u"rect", DrawKind::rect}, {u"ellipse", DrawKind::ellipse}, {u"text", DrawKind::text}};

QString shortNumber(double value) {
  const double tenth = std::round(value * 10) / 10;
  return tenth == std::trunc(tenth) ? QString::number(qint64(tenth)) : QString::number(tenth, 'f', 1);
}

// Null gives an empty result, which leaves the default to the caller; anything else must be a
// finite number within the inclusive bounds.
std::optional<double> readNumberInRange(const json::Value &value, const QString &name, double lowest, double highest) {
  if (value.isNull()) return std::nullopt;
  const double n = value.toDouble();
  // NaN compares false with both bounds, so the range tests alone would let it through; isfinite
  // stops it.
  if (!value.isNumber() || !std::isfinite(n) || n < lowest || n > highest)
    throw ToolError(name + u" is a number from "_s + shortNumber(lowest) + u" to "_s + shortNumber(highest) + u"."_s);
  return n;
}

std::optional<quint32> readElementColour(const json::Value &value) {
  if (value.isNull()) return std::nullopt;
  const QStringView text = value.stringView();
  bool hex = value.isString() && text.size() == 7 && text.startsWith(u'#');
  for (qsizetype i = 1; hex && i < text.size(); ++i) hex = QChar(text[i]).isDigit() || QStringView(u"abcdefABCDEF").contains(text[i]);
  if (!hex) throw ToolError(u"A colour is #RRGGBB, or left out for ink."_s);
  // The top byte makes the colour opaque: "#1A2B3C" becomes 0xFF1A2B3C.
  return 0xFF000000u | text.sliced(1).toUInt(nullptr, 16);
}

}  // namespace

// Turns one JSON element into a DrawingElement or throws at the first rule it breaks. The id and z
// come from the caller, so a request can't choose either.
DrawingElement readDrawingElement(const json::Value &item, const QString &id, qint64 z) {
  if (!item.isObject()) throw ToolError(u"Each element is an object."_s);
  const QStringView kindName = item[u"kind"].stringView();
  const KindName *kind = nullptr;
  for (const KindName &k : kDrawKinds) {
    // The type is tested as well as the text, so a kind that isn't a string matches nothing.
    if (item[u"kind"].isString() && k.name == kindName) kind = &k;
  }
  if (!kind) throw ToolError(u"An element’s kind is one of pen, line, arrow, rect, ellipse, text."_s);
  const json::Value points = item[u"points"];
  if (!points.isArray()) throw ToolError(u"An element needs points, as [x, y] pairs."_s);
  // Coordinates lie flat as x, y, x, y, so two points make four numbers and the point count below
  // is half the size.
  QList<double> flat;
  for (const json::Value &point : points.toArray()) {
    if (!point.isArray() || point.toArray().size() != 2) throw ToolError(u"Each point is an [x, y] pair."_s);
    for (const json::Value &c : point.toArray()) {
      if (!c.isNumber() || !std::isfinite(c.toDouble()) || std::fabs(c.toDouble()) > kMaxCoordinate)
        throw ToolError(u"Coordinates are numbers from -100000 to 100000."_s);
      flat.append(c.toDouble());
    }
  }
  const qsizetype count = flat.size() / 2;
  if (kind->kind == DrawKind::pen && (count < 1 || count > 5000)) throw ToolError(u"A pen stroke has 1 to 5000 points."_s);
  if (kind->kind == DrawKind::text && count != 1) throw ToolError(u"Text has one point, its top-left corner."_s);
  // Line, arrow, rect and ellipse are each fixed by exactly two points.
  if (kind->kind != DrawKind::pen && kind->kind != DrawKind::text && count != 2)
    throw ToolError(u"A "_s + kind->name.toString() + u" has two points."_s);
  QString text;
  if (kind->kind == DrawKind::text) {
    const json::Value given = item[u"text"];
    // Trimming serves only to refuse blank text; the spaces around real text are kept and count
    // towards the 2000.
    if (!given.isString() || given.stringView().trimmed().isEmpty() || given.stringView().size() > 2000)
      throw ToolError(u"Text needs 1 to 2000 characters of text."_s);
    // The check that follows is there for its refusal of characters. Its limit is the text's own
    // size, so length can't trip it.
    text = given.toString();
    (void)checkNoteText(text, text.size(), u"text"_s);
  }
  const std::optional<quint32> colour = readElementColour(item[u"color"]);
  // A missing width becomes 2 and a missing font size 20, whatever the kind.
  const double width = readNumberInRange(item[u"width"], u"width"_s, 0.5, 40).value_or(2);
  const double fontSize = readNumberInRange(item[u"font_size"], u"font_size"_s, 8, 200).value_or(20);
  return DrawingElement(id, kind->kind, flat, z, colour, width, text, fontSize);
}

// Adds and removes elements in one step, in a new drawing when no note id is given. The limits and
// elements are checked before the store is written to, so a refused request leaves no half-made
// drawing. The title is used for a new drawing only.
DrawResult ConnectorActions::draw(const json::Array &add, const std::optional<QString> &noteId, const QStringList &remove,
                                  const std::optional<QString> &title) {
  if (add.size() > kMaxAdded) throw ToolError(u"That’s more than 500 elements at once."_s);
  std::optional<Note> note;
  QString heading;
  if (!noteId) {
    // A missing title is read as empty and so meets the same refusal as a blank one.
    heading = checkNoteText(title.value_or(QString()), 200, u"title"_s).trimmed();
    if (heading.isEmpty() || heading.contains(u'\n')) throw ToolError(u"A new drawing needs a one-line title."_s);
    if (!remove.isEmpty()) throw ToolError(u"A new drawing has nothing to remove."_s);
  } else {
    note = writableNote(*noteId);
    if (!(*note)->drawing)
      throw ToolError(u"That note has text, not a drawing. Leave out note_id to start a drawing."_s);
  }
  const Drawing old = note ? *(*note)->drawing : Drawing::empty();
  for (const QString &id : remove) {
    // One unknown id refuses the whole request, before any element is read.
    if (!old.elementById(id)) throw ToolError(u"There’s no element "_s + id + u" in that drawing."_s);
  }
  QList<DrawingElement> made;
  QStringList added;
  // New elements take consecutive z values from here in request order: with nextZ at 7, three
  // elements get 7, 8 and 9.
  const qint64 z = old.nextZ();
  for (qsizetype i = 0; i < add.size(); ++i) {
    // The id is made first because the element is built with it; the caller gets the ids back in
    // the order of its elements.
    added.append(QUuid::createUuid().toString(QUuid::WithoutBraces));
    made.append(readDrawingElement(add[i], added.last(), z + i));
  }
  // Removal comes before adding, so the limit applies to the outcome: a drawing of 10000 elements
  // can lose ten and gain ten in one request.
  const Drawing drawn = old.withoutIds(QSet<QString>(remove.cbegin(), remove.cend())).withElements(made);
  if (drawn.elements().size() > kMaxElements) throw ToolError(u"A drawing holds at most 10000 elements."_s);
  // The note is created only after the last check, otherwise a refusal would leave an empty
  // drawing behind.
  if (!note) note = m_s.notes.createNote(QString(), true, false, false);
  // An existing drawing gets no title argument, only the new elements.
  m_s.notes.updateDrawing((*note)->id, drawn, noteId ? std::nullopt : std::optional(heading), false);
  return {added, m_s.notes.findNote((*note)->id).value_or(*note)};
}

}  // namespace tuvo
