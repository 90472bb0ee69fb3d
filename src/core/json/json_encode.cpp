/*
 * Runs the shared writer over a value from depth 0, into a string, a byte array or a sink.
 */
#include "core/json/json.h"
#include "core/json/json_writer.h"

namespace tuvo::json {

QString encode(const Value &value) {
  detail::Writer<QString> w;
  w.value(value, 0);
  return w.take();
}

QByteArray encodeUtf8(const Value &value) {
  detail::Writer<QByteArray> w;
  w.value(value, 0);
  return w.take();
}

void encodeUtf8(const Value &value, qsizetype pieceBytes, const std::function<void(QByteArrayView)> &sink) {
  // Capturing sink by reference holds because the writer lives only within this call.
  detail::Writer<QByteArray> w(pieceBytes, [&sink](const char *bytes, qsizetype count) { sink({bytes, count}); });
  w.value(value, 0);
  w.finish();
}

}  // namespace tuvo::json
