#pragma once

#include "platform/escpos/escpos_generator.h"

namespace nv::escpos {

// Draws text lines as dots with Qt's text engine: Latin and most scripts in a monospace face
// whose cells match the printer's fonts A (12 x 24 dots) and B (9 x 17), Arabic script in a
// face made for it (shaped, joined, right to left), emoji from the colour face. A line keeps
// the printer's columns: its first part starts where its text would start and every later
// part (a part follows a gap of two blanks or more) ends where its text would end, so the
// left-right lines of a receipt stand as they would in text. A line longer than the paper,
// or whose parts no longer fit side by side, is wrapped at words. Width and height 2 are
// drawn as the printer draws them, twice as wide or tall.
//
// Needs a QGuiApplication; without one it draws nothing.
class FontLineRaster : public LineRaster {
public:
    DotImage draw(const QString& text, const Style& style, Paper paper) const override;

    // The one the receipts use.
    static const FontLineRaster& instance();
};

}  // namespace nv::escpos
