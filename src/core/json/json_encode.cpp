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

QByteArray encodeUtf8(const Value &value, qsizetype expectedBytes) {
  detail::Writer<QByteArray> w(expectedBytes);
  w.value(value, 0);
  return w.take();
}

}  // namespace tuvo::json
