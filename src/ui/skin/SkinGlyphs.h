#pragma once
// The small vector symbols of the skin (button icons, panel headings, list icons),
// drawn with QPainter into any rectangle and colour.
#include <QColor>
#include <QRectF>

class QPainter;

enum class SkinGlyph {
    None,
    Plus,   // add file
    Minus,  // remove file
    Folder, // select folder
    Gear,   // settings
    Help,   // question mark in a circle
    Play,
    Pause,
    Stop,
    Disc,     // an optical disc
    Discs,    // two discs: clone
    Film,     // a film frame: input files
    Convert,  // an arrow: convert
    Extract,  // a disc with an arrow out of it
    Close,    // a cross
    Minimize, // a bar
    Check,    // a tick
};

// Draws the glyph centred in `r`, in `color` (multi-coloured glyphs tint from it).
void DrawGlyph(QPainter& p, SkinGlyph glyph, const QRectF& r, const QColor& color);
