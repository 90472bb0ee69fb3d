#pragma once

#include "engine/executor.h"

// Every operator has the one kernel signature; execute_node switches over them.
namespace tuvo::mufflet::ops {

// One value of an element-wise function: what the Unary op computes and what a Gemm
// joined to it applies to its results.
float unary_value(UnaryOp op, float x);

Outputs unary(const OpKind &k, Inputs in);
Outputs binary(const OpKind &k, Inputs in);
Outputs reshape(const OpKind &k, Inputs in);
Outputs transpose(const OpKind &k, Inputs in);
Outputs slice(const OpKind &k, Inputs in);
Outputs split(const OpKind &k, Inputs in);
Outputs squeeze(const OpKind &k, Inputs in);
Outputs unsqueeze(const OpKind &k, Inputs in);
Outputs concat(const OpKind &k, Inputs in);
Outputs flatten(const OpKind &k, Inputs in);
Outputs gather(const OpKind &k, Inputs in);
Outputs reduce_sum(const OpKind &k, Inputs in);
Outputs conv(const OpKind &k, Inputs in);
Outputs gemm(const OpKind &k, Inputs in);
Outputs matmul(const OpKind &k, Inputs in);
Outputs layer_normalization(const OpKind &k, Inputs in);
Outputs gru(const OpKind &k, Inputs in);

}  // namespace tuvo::mufflet::ops
