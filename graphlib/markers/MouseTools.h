#pragma once
// The mouse tools of the record displays: the tool numbers of GraphToolMode, the mouse event
// arguments the sub-windows take, the cursor identifiers they choose and the refusal texts.

#include <cstdint>

/// Tool numbers (the values of GraphToolMode). 6, 7, 9 and 10 are not used.
namespace GraphTool {
inline constexpr int32_t RangeHorizontal = 0;  // drag selects the visible time range
inline constexpr int32_t MoveHorizontal = 1;   // drag pans the time range
inline constexpr int32_t RealValue = 2;        // instantaneous values under the cursor
inline constexpr int32_t Harmonic = 3;         // one-period window of the harmonic analysis
inline constexpr int32_t Vectors = 4;          // one-period window of the vector analysis
inline constexpr int32_t Marker = 5;           // places or moves a user marker
inline constexpr int32_t VectorsTime = 8;      // symmetrical components over a range
inline constexpr int32_t Marker2 = 11;         // places or moves a two-point marker
inline constexpr int32_t MoveVertical = 12;    // drag pans the value range
inline constexpr int32_t Move = 13;            // drag pans time and values
inline constexpr int32_t SelectRect = 14;      // zoom rectangle
inline constexpr int32_t PQ = 15;              // active and reactive power over a range
inline constexpr int32_t FreqTime = 16;        // frequency over a range
inline constexpr int32_t MeasureTime = 17;     // a time measurement (two-point, no names)
}  // namespace GraphTool

enum class TMouseButton { Left, Right, Middle };

/// Keys and buttons held during a mouse event, combined with |.
enum TShiftFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64,  // the press of a double click
};
using TShiftState = unsigned;

/// Cursor identifiers beside the numbered tool cursors 1..17: 0 the default arrow, -3 the
/// cross, and the two split cursors shown over a marker that can be dragged.
inline constexpr int kCursorDefault = 0;
inline constexpr int kCursorCross = -3;
inline constexpr int kCursorHSplit = -14;  // drag left and right (marker lines)
inline constexpr int kCursorVSplit = -15;  // drag up and down (two-point bars)

/// Which popup menu a sub-window offers under the mouse.
enum class TPopupKind { Graph, Marker, Marker2 };

/// Distance in pixels (both ends included) within which the mouse takes a marker.
inline constexpr double kMarkerGrip = 3;

// Refusal texts of the tools.
inline constexpr const char* kVectorsNeed3or6Text =
    "Симметрические составляющие определяются для 3-х или 6-и координат!";
inline constexpr const char* kVectorsTimeNeed6Text =
    "Симетрические составляющие определяются для 6-и координат!";
inline constexpr const char* kPowerNeed6Text = "Мощности определяются для 6-и координат!";
inline constexpr const char* kNoAnalogText = "Отсутствует аналоговой сигнал!";
inline constexpr const char* kBadParametersText = "Не правильно заданы входные параметры!";
inline constexpr const char* kBadRangeText = "Не правильно выбран диапазон!";
inline constexpr const char* kBadTimeRangeText = "Не правильно задан временной диапазон!";

// Captions of the analyses over a time range.
inline constexpr const char* kSymmetricalTimeCaption = "Симметрические составляющие во времени";
inline constexpr const char* kSymmetricalTimeText =
    "Определение U1, U2, U0, I1, I2, I0, R1, R2, R0, X1, X2, X0 для:";
inline constexpr const char* kPowerTimeCaption =
    "Активная (P) и реактивная (Q) мощности во времени";
