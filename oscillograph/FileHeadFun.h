#pragma once
// The list of synthesised signals as a record header: its channel table is built from the
// signals that are shown, so that a record display shows them like the channels of a record
// file. The program keeps one list (FileHeadFun) that the synthesis command edits; every record
// window of synthesised signals holds its own copy.

#include <vector>

#include "graphlib/record/FileHeadGraph.h"
#include "oscillograph/FunctionData.h"

class TFileHeadFun : public TFileHeadGraph {
public:
    std::vector<TFunctionData> Functions;  // in display order

    /// The base header, then copies of the source's synthesised signals appended (when the
    /// source is a list of them).
    void Assign(const TFileHeadGraph& Source) override;
    /// There is no file behind the list.
    void ReadHead() override {}
    void ReadChannel(int, MasReal&, MasReal&) override {}

    /// The number of signals shown (selected and evaluated without error).
    int CountValid() const;
    /// The channel table rebuilt from the signals shown, in list order: selected, with the
    /// signal's colour, name, window, scale and time shift; analog, without arrays.
    void BuildChannels();
};

/// The program's list of synthesised signals (empty at start, kept for the whole run).
TFileHeadFun& FileHeadFun();
