#!/usr/bin/python3
"""Writes a tiny offline transducer that the recogniser's loader accepts, under the speech
model's file names: encoder.int8.onnx, decoder.int8.onnx, joiner.int8.onnx, tokens.txt.

    make_tiny_transducer.py OUT_DIR

It recognises loudness, not words: every frame (after 4x subsampling) whose mean log-mel
energy is above a threshold emits the next token of "▁HEL", "LO", "▁HEL", ..., and quiet
frames emit blank. So speech gives words "HELLO" timed inside the speech, silence none.
"""
import os
import sys

import numpy as np
from onnx import TensorProto, checker, helper, numpy_helper, save

VOCAB = 3  # <blk>, ▁HEL, LO
THRESHOLD = -8.0


def model(graph, meta):
    m = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)], producer_name="tuvo-fixture")
    m.ir_version = 7
    for k, v in meta.items():
        p = m.metadata_props.add()
        p.key, p.value = k, str(v)
    checker.check_model(m)
    return m


def encoder():
    x = helper.make_tensor_value_info("x", TensorProto.FLOAT, ["N", "T", 80])
    lens = helper.make_tensor_value_info("x_lens", TensorProto.INT64, ["N"])
    out = helper.make_tensor_value_info("encoder_out", TensorProto.FLOAT, ["N", "U", VOCAB])
    out_lens = helper.make_tensor_value_info("encoder_out_lens", TensorProto.INT64, ["N"])
    inits = [
        numpy_helper.from_array(np.array([0], np.int64), "starts"),
        numpy_helper.from_array(np.array([2**62], np.int64), "ends"),
        numpy_helper.from_array(np.array([1], np.int64), "axes"),
        numpy_helper.from_array(np.array([4], np.int64), "steps"),
        numpy_helper.from_array(np.array([[0.0, 1.0, 1.0]], np.float32), "w"),
        numpy_helper.from_array(np.array([0.0, -THRESHOLD, -THRESHOLD], np.float32), "b"),
        numpy_helper.from_array(np.array(3, np.int64), "three"),
        numpy_helper.from_array(np.array(4, np.int64), "four"),
    ]
    nodes = [
        helper.make_node("ReduceMean", ["x"], ["loud"], axes=[2], keepdims=1),
        helper.make_node("Slice", ["loud", "starts", "ends", "axes", "steps"], ["sub"]),
        helper.make_node("MatMul", ["sub", "w"], ["scaled"]),
        helper.make_node("Add", ["scaled", "b"], ["encoder_out"]),
        helper.make_node("Add", ["x_lens", "three"], ["lens3"]),
        helper.make_node("Div", ["lens3", "four"], ["encoder_out_lens"]),
    ]
    g = helper.make_graph(nodes, "encoder", [x, lens], [out, out_lens], inits)
    return model(g, {"model_type": "zipformer", "version": 1})


def decoder():
    y = helper.make_tensor_value_info("y", TensorProto.INT64, ["N", 1])
    out = helper.make_tensor_value_info("decoder_out", TensorProto.FLOAT, ["N", VOCAB])
    # The previous token decides which word piece comes next.
    table = np.array([[0, 1, 0], [0, 0, 1], [0, 1, 0]], np.float32)
    inits = [numpy_helper.from_array(table, "table"), numpy_helper.from_array(np.array([1], np.int64), "axis1")]
    nodes = [
        helper.make_node("Gather", ["table", "y"], ["picked"], axis=0),
        helper.make_node("Squeeze", ["picked", "axis1"], ["decoder_out"]),
    ]
    g = helper.make_graph(nodes, "decoder", [y], [out], inits)
    return model(g, {"vocab_size": VOCAB, "context_size": 1})


def joiner():
    e = helper.make_tensor_value_info("encoder_out", TensorProto.FLOAT, ["N", VOCAB])
    d = helper.make_tensor_value_info("decoder_out", TensorProto.FLOAT, ["N", VOCAB])
    out = helper.make_tensor_value_info("logit", TensorProto.FLOAT, ["N", VOCAB])
    g = helper.make_graph([helper.make_node("Add", ["encoder_out", "decoder_out"], ["logit"])], "joiner", [e, d], [out])
    return model(g, {})


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    save(encoder(), os.path.join(out, "encoder.int8.onnx"))
    save(decoder(), os.path.join(out, "decoder.int8.onnx"))
    save(joiner(), os.path.join(out, "joiner.int8.onnx"))
    with open(os.path.join(out, "tokens.txt"), "w", encoding="utf-8") as f:
        f.write("<blk> 0\n\u2581HEL 1\nLO 2\n")


if __name__ == "__main__":
    main()
