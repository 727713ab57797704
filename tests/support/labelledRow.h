// SPDX-License-Identifier: MIT
// A row of a table of cases run as a test of its own: its label names the test and stands for
// the row wherever the test is reported.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>

struct LabelledRow {
    const char *label;
};

template <std::derived_from<LabelledRow> Row>
void PrintTo(const Row &row, std::ostream *out)
{
    *out << row.label;
}

template <std::derived_from<LabelledRow> Row>
std::string rowLabel(const testing::TestParamInfo<Row> &info)
{
    return info.param.label;
}
