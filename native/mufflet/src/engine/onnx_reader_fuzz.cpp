// Any bytes at all: the reader and the graph builder must answer with a model or a
// failure text, never crash, hang or read outside the buffer.
#include <cstddef>
#include <cstdint>

#include "engine/graph_builder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const tuvo::mufflet::Bytes bytes(data, size);
  (void)tuvo::mufflet::decode_model(bytes);
  (void)tuvo::mufflet::decode_tensor_message(bytes);
  (void)tuvo::mufflet::build_graph(bytes);
  return 0;
}
