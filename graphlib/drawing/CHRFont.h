#pragma once
// The stroke font of the vector-diagram labels, read from a .CHR stroke-font file.
//
// File layout (little-endian): bytes 0..127 descriptive text (not read); 128 signature; 129 the
// number of characters n (low byte of a 16-bit count); 132 the code of the first character;
// 133..134 the offset of the stroke data counted from byte 128; 136 Top, the height of the
// capitals above the baseline (signed, font units); 138 Descender, the bottom of the
// descenders (signed, negative below the baseline); from 144 n 16-bit stroke offsets (from the
// start of the stroke data), then n advance widths (bytes, font units); the stroke data run to
// the end of the file. Strokes are byte pairs (b1, b2): bit 7 of b1 clear ends a character;
// else x is the low 7 bits of b1 and y those of b2 (signed 7-bit, y upwards) and bit 7 of b2
// says draw a line to (x, y) (set) or move to it (clear). Character codes are code page 866.

#include <cstdint>
#include <string>

#include "graphlib/core/Arrays.h"
#include "platform/ByteStream.h"

/// One step of a character's outline, in font units (y upwards from the baseline).
struct TCHRStroke {
    int X = 0;
    int Y = 0;
    bool Draw = false;  // a line to the point; else a move to it
};

/// A stroke font, loaded once and never changed.
class TCHRFont {
public:
    TCHRFont() = default;
    /// Stores the name and loads the file (LoadFromFile).
    explicit TCHRFont(const std::string& fileName);

    /// Loads FileName. A missing file shows "Not found file" + no-break space + " <path>!" in an
    /// information box; a file that cannot be read or is not a stroke font shows an error box
    /// that says so and names it. Loaded tells whether the font can be used.
    void LoadFromFile();
    /// Takes the font from the bytes of a whole file; false (and not Loaded) when the header or
    /// the tables run past the end of the data.
    bool LoadFromBytes(const Bytes& data);

    /// Whether the code is one of the font's characters.
    bool HasChar(uint8_t code) const;
    /// The advance width of a character in font units; 0 for a code the font lacks.
    int CharWidth(uint8_t code) const;
    /// The strokes of a character, ending at its end mark or at the end of the stroke data;
    /// empty for a code the font lacks.
    std::vector<TCHRStroke> CharStrokes(uint8_t code) const;

    std::string FileName;
    uint8_t Signature = 0;
    int CharCount = 0;  // n
    uint8_t FirstChar = 0;
    uint16_t StrokeOffset = 0;  // from byte 128
    uint8_t ScanFlag = 0;
    int Top = 0;        // font units above the baseline
    int Baseline = 0;   // not used
    int Descender = 0;  // font units, negative below the baseline
    MasWord Offsets;    // per character, from the start of Strokes
    MasByte Widths;     // per character, font units
    MasByte Strokes;    // the stroke data to the end of the file
    bool Loaded = false;
};

/// The message for a missing stroke-font file.
std::string StrokeFontMissingText(const std::string& path);
