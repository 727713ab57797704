// SPDX-License-Identifier: MIT
// What assistive tools read of the text's look: the colours, weight, slant and underline drawn at
// a place, and the run of text around it that looks the same, in the attribute names and forms
// Qt's own text widgets give (which its bridge renames for the desktop's accessibility bus).
#pragma once

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <cstdint>
#include <vector>

#include "styleLook.h"

namespace textview {

struct AttributeRun {
    std::int64_t start;
    std::int64_t end;
    QString attributes; // "name:value;" for each, by name
};

// The run around the byte at in [from, to) whose look is the same: plain beneath, then each of
// looks over those before it, as they are painted; text in font.
AttributeRun attributeRunAt(const std::vector<LookedRange> &looks, const QTextCharFormat &plain, const QFont &font,
                            std::int64_t from, std::int64_t to, std::int64_t at);

} // namespace textview
