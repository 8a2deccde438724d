#pragma once
// The test object of the independent-frequency module: the test-set configuration, an AC
// vector diagram whose six outputs each run at their own frequency, and the result of the last
// run.
//
// File .anf (little-endian): the 131-byte header "ANF" / "V1.1" / "Data of Any Freq", the
// configuration block, then the diagram as TVectDiagramGeneral writes it with its six phase
// frequencies. The result is not stored.

#include <memory>
#include <string>

#include "graphlib/core/DataFileHeader.h"
#include "graphlib/core/ObjectFileKind.h"
#include "platform/ByteStream.h"
#include "testsys/shell/config/DataObject.h"

class TConfigGeneral;
class TDataResult;
class TVectDiagramGeneral;

/// The header of .anf files.
const TDataFileHeader& AnyFreqObjectHeader();
/// The file extension the object is always saved with.
inline constexpr const char* kAnyFreqExt = ".anf";

class TObjAnyFreq : public TGeneral {
public:
    /// A new configuration, the diagram on it with the configured ranges (its PerPhaseFrequency
    /// set), and a result.
    TObjAnyFreq();
    ~TObjAnyFreq() override;
    TObjAnyFreq(const TObjAnyFreq&) = delete;
    TObjAnyFreq& operator=(const TObjAnyFreq&) = delete;

    std::unique_ptr<TConfigGeneral> Config;
    std::unique_ptr<TVectDiagramGeneral> Diagram;
    std::unique_ptr<TDataResult> Result;

    /// Ua, Ub, Uc 100/sqrt(3) V at 0, -120, 120 degrees, Ia, Ib, Ic 1 A at 30, -90, 150, each
    /// rounded and limited as typed; every phase at 50 Hz.
    void SetDefaultVectors();

    /// The .anf files read: V1.0 and V1.1.
    static TObjectFileKind FileKind();
    /// Why a file chosen for Open cannot be this object's (the message), empty when it can: the
    /// whole file is read into an object of its own, so that a file of another kind or version
    /// and a damaged one (the reason said) are refused before anything open changes.
    static std::string OpenRefusal(const std::string& path);
    /// Reads FileName: accepted are files with the own tag and title of V1.0, which carries
    /// the configuration without its primary values, and V1.1. A missing file changes nothing
    /// and clears the file name; a foreign one or one of another version changes nothing,
    /// says what is wrong and clears the file name; a damaged one shows "Ошибка чтения данных
    /// с файла <name>!", keeps what was read before the damage and clears the file name. True
    /// when the object was read.
    bool LoadFromFile();
    bool LoadFromData(const Bytes& data);
    /// The file name takes the extension ".anf"; the file is written whole or not at all. A
    /// failure shows "Ошибка записи данных в файл <name>!" and gives false.
    bool SaveToFile();
    Bytes FileBytes() const;

    void ReadBody(ByteReader& f, const TFileVersion& layout);
    void WriteBody(ByteWriter& f) const;
};
