#pragma once
// What the harmonic-library dialogs do to the library and to a signal, without the windows:
// the component grid read cell by cell, and a signal added, replaced or deleted with the
// overwrite question.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "testsys/regimes/LibHarmonics.h"

inline constexpr const char* kBadHarmonicValueText = "Не коректне значення!";
inline constexpr const char* kNoHarmonicNameText = "Не задане найменування гармонічного сигналу!";
inline constexpr const char* kHarmonicExistsText =
    "Гармонический сигнал с таким именем уже существует! Переписать?";
inline constexpr const char* kNoHarmonicSignalText = "Сигнал отсутствует";

/// The four editable cells of one component row in the grid's order: A, N, Phi, k.
using THarmonicCells = std::array<std::string, 4>;

/// The cells of the components: each written with 2 decimals.
std::vector<THarmonicCells> HarmonicCells(const std::vector<THarmonic>& components);

/// Reads the cells into the components (row i into component i): a cell that is no number keeps
/// the component's value and adds the message "Не коректне значення!"; every cell is written
/// back with 2 decimals. Returns the messages in cell order.
std::vector<std::string> ReadHarmonicCells(std::vector<THarmonic>& components,
                                           std::vector<THarmonicCells>& cells);

/// True when the name holds nothing but blanks.
bool HarmonicNameMissing(const std::string& name);

/// A signal removed from the library: kept by the dialog until it closes, so that no new
/// signal of the same session takes its place in memory and is taken for it by a regime.
using THarmonicRemoved = std::vector<std::unique_ptr<TListHarmonic>>;

/// A new signal accepted in the editor: appended when no signal has its name; otherwise,
/// after "yes" to the overwrite question, copied into the signal of that name. A signal
/// without components is discarded. True when the library changed.
bool AddHarmonicSignal(TLibHarmonics& lib, const TListHarmonic& signal);

/// The edited copy of the signal at `index`: without components the signal is deleted; when
/// no other signal has the copy's name it replaces the signal; when another one has it, "yes"
/// to the overwrite question copies it into that other signal. True when the library changed.
bool ApplyEditedHarmonicSignal(TLibHarmonics& lib, int index, const TListHarmonic& copy,
                               THarmonicRemoved& removed);

/// Removes the signal at `index` (into `removed`); false outside the library.
bool DeleteHarmonicSignal(TLibHarmonics& lib, int index, THarmonicRemoved& removed);
