#pragma once
// The fixed-width table lines of the synchronizer's protocol pages: fields joined with "|",
// numbers right-aligned in their widths (FormatFloatWidth), point numbers 3 wide, an angle that
// was not measured as blanks of its width.
//
// The slip angles of a point (AngleAtCmd, AngleAtClose) are differences of system 2 to system 1
// already: the difference columns print them as they are and the value columns add Phi1.

#include <string>
#include <vector>

#include "testsys/modules/synchro/ObjSynchro.h"

/// Separator lines between two points of the model table (74 "—") and of the trajectory
/// tables (89 "—").
std::string ModelSeparatorLine();
std::string ManualSeparatorLine();

/// One line per point: n | dU | dPhi | df | U | Phi | F | Phi K | Phi B | expected | actual | mark.
std::vector<std::string> WindowTableLines(const TObjSynchro& o);
/// Two lines per point (differences, then values), and a third naming the limit of the test set
/// where a point ended, with the separators between points.
std::vector<std::string> ModelTableLines(const TObjSynchro& o);
/// The trajectory page's two tables (begin and end with rates; command and closing with rates),
/// two lines per point each, separators between points.
void ManualTableLines(const TObjSynchro& o, std::vector<std::string>& tp1,
                      std::vector<std::string>& tp2);

/// Mark of a result: " " untested, "+" pass, "-" fail, "±" a point ended at a limit of the test
/// set; with `undefinedMark` any other result gives "±" (the trajectory pages), else "-".
std::string ResultMark(TPointResult result, bool undefinedMark);

/// A header line of a fixed-width table: each text centred in its width (cut to it, but for the
/// last one), joined with "|", trailing blanks removed.
std::string HeaderLine(const std::vector<std::pair<std::string, int>>& cells);
/// The header of a row of columns: a text wider than its column is split after its ", " into a
/// second line ("dPhi K, °" -> "dPhi K," over "°"); one line when every text fits.
std::vector<std::string> HeaderRows(const std::vector<std::pair<std::string, int>>& cells);
