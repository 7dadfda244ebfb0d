#pragma once
// Information criteria for two models fitted to the same time course, nested or not:
//     ΔAIC = N·ln(SSE₂/SSE₁) + 2·(p₂ − p₁),   ΔBIC = N·ln(SSE₂/SSE₁) + (p₂ − p₁)·ln N,
// model 2 minus model 1, so a negative difference favours model 2. The SSE ratio follows from the
// two adjusted R² values: 1 − R²adj = (SSE / SST)·(N − 1) / (N − p − 1), and SST is the same for
// both models, so
//     SSE₂/SSE₁ = (1 − R²adj₂) / (1 − R²adj₁) · (N − p₂ − 1) / (N − p₁ − 1).
// p counts every column, the constant included, as the adjusted R² does.

#include <cstdint>

namespace host::stats {

// SSE₂/SSE₁ from the two adjusted R² values. Non-finite where either is, or where model 1 fits
// perfectly.
double sseRatio(double r2adj1, double r2adj2, std::int32_t volumes, std::int32_t columns1,
                std::int32_t columns2);

double deltaAic(double sseRatio, std::int32_t volumes, std::int32_t columns1,
                std::int32_t columns2);
double deltaBic(double sseRatio, std::int32_t volumes, std::int32_t columns1,
                std::int32_t columns2);

}  // namespace host::stats
