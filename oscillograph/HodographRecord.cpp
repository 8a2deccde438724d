/*
 * Offers the file filter of the hodograph dialogs and opens the chosen file through
 * TSignalSelection. The filter's entry order and the index checks in ReadHodographRecord depend on
 * each other, so they change together.
 */
#include "oscillograph/HodographRecord.h"

#include "graphlib/files/RecordFiles.h"
#include "graphlib/files/SignalSelection.h"
#include "platform/FileIO.h"

std::string HodographOpenFilter() {
    const std::string all = "*.TGR;*.CFG;*.FLS;*.FA2;*.A32;*.FG";
    return std::string("Текстовый формат") + " (*.TGR)|*.TGR|" +
           "Формат COMTRADE (*.CFG, *.DAT)|*.CFG|" +
           "Формат ZIRIZI (*.FLS, *.FA2, *.A32)|*.FLS;*.FA2;*.A32|" + "Формат RE (*.FG)|*.FG|" +
           "Все форматы" + " (" + all + ")|" + all;
}

TFileHeadGraph* ReadHodographRecord(TFileHeadGraph* current, const std::string& path,
                                    int filterIndex, TConfigGraph& config) {
    if (path.empty() || !FileExists(path)) return nullptr;
    int32_t entry = filterIndex;
    if (filterIndex == kHodographAllFormatsIndex) {
        // The selection has its own index for all formats, so 5 is translated; entries 1 to 4 pass
        // unchanged.
        entry = kAllFormatsFilterIndex;
        if (RecordFormatOfExtension(path) > 3) {  // the tap-changer format has no hodograph
            // A refused file still sets the folder and AllFormats and empties the current header.
            RecordFolder = ExtractFilePath(path);
            if (current) current->Clear();
            config.AllFormats = true;
            return nullptr;
        }
    } else if (filterIndex < 1 || filterIndex > 4) {
        return nullptr;
    }
    TSignalSelection selection(current, true);
    if (!selection.OpenRecord(path, entry, config)) return nullptr;
    return selection.Head();
}
