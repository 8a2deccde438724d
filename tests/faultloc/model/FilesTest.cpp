// The working files mirvas.kz1..kz3 and the user files .LK1/.LK3: their bytes, the header
// checks, and what missing, foreign, damaged and unwritable files do.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "faultloc/FaultLocation.h"
#include "platform/FileIO.h"
#include "platform/MessageService.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace {

// Builds the expected 131-byte header: the tag at 0, the version at 4, the title at 11 and a fixed
// text at 51. Bytes not written stay zero, which matters because the files are compared byte by
// byte. The tag must have at least three characters.
Bytes Header(const char* tag, const char* version, const char* title) {
    Bytes h(131, 0);
    std::memcpy(h.data(), tag, 3);
    std::memcpy(h.data() + 4, version, std::strlen(version));
    std::memcpy(h.data() + 11, title, std::strlen(title));
    std::memcpy(h.data() + 51, "Fault location", 14);
    return h;
}

// Gives the nine fields consecutive values, so two swapped fields cannot pass unnoticed: base 10
// makes R1 10, X1 11 and L 18. The order of the pointers is also the order in which the file
// stores the fields.
TCfgFider Section(double base) {
    TCfgFider s;
    double* v[] = {&s.R1, &s.X1, &s.R0, &s.X0, &s.R1km, &s.X1km, &s.R0km, &s.X0km, &s.L};
    for (int k = 0; k < 9; ++k) *v[k] = base + k;
    return s;
}

// Appends sections with bases 10, 20 and so on without clearing the list, so it expects a line end
// that has none yet. The negative last coefficient checks that a sign survives the file.
void FillSubstation(TCfgSystem& s, const std::string& record, int sections) {
    s.RecordFileName = record;
    s.TimeShift = 0.0125;
    s.Device.Name = "Л1";
    s.Device.Channels = {9, 10, 11, 13, 14, 15};
    s.Device.Coefficients = {1100, 1100, 1100, 120, 120, -120};
    s.Device.PerKm = 1;
    for (int k = 0; k < sections; ++k) s.Device.Sections.push_back(Section(10.0 * (k + 1)));
}

// F, T, TPred and the setting differ from the defaults, so a load that merely resets the data
// cannot pass for a successful one.
void FillKZ1(TDataKZ1& m) {
    m.Name = "n";
    m.F = 60;
    m.T = 0.2;
    m.TPred = 0.15;
    m.I1Setting = 7.5;
    m.RSys1 = 1;
    m.XSys1 = 2;
    m.RSys2 = 3;
    m.XSys2 = 4;
    FillSubstation(m.Substation, "/rec/a.cfg", 2);
}

// The file must exist, since the result is dereferenced at once.
Bytes Read(const std::string& path) {
    return *ReadWholeFile(path);
}

void Write(const std::string& path, const Bytes& b) {
    WriteFileAtomic(path, b);
}

}  // namespace

TEST(KZFiles, OneEndedWorkingFileBytes) {
    TempDir dir;
    TDataKZ1 m;
    FillKZ1(m);
    ASSERT_TRUE(m.SaveWorkingFile(dir.Path()));

    // The expected bytes are put together by hand instead of by the tested code, so a change of
    // layout shows up here. They come to 452: header 131, name 5, eight doubles 64, record name
    // 14, shift 8, device 230.
    ByteWriter w;
    w.Raw(Header("KZ1", "V1.2", "Data of KZ1"));
    // A string is stored as its length in 4 bytes followed by its characters, with no closing
    // zero.
    w.I32(1);
    w.Raw("n");
    for (double v : {60.0, 0.2, 0.15, 7.5, 1.0, 2.0, 3.0, 4.0}) w.F64(v);
    w.I32(10);
    w.Raw("/rec/a.cfg");
    w.F64(0.0125);
    // The length counts bytes after the conversion to code page 1251: 2 here, where UTF-8 would
    // need 3.
    w.I32(2);
    w.Raw("\xcb\x31");  // "Л1" in code page 1251
    // The channel numbers and coefficients are stored in two groups, voltages first: three
    // numbers, three coefficients, then the same for the currents. Writing six numbers in a row
    // would make older files unreadable.
    for (int v : {9, 10, 11}) w.I32(v);
    for (double v : {1100.0, 1100.0, 1100.0}) w.F64(v);
    for (int v : {13, 14, 15}) w.I32(v);
    for (double v : {120.0, 120.0, -120.0}) w.F64(v);
    // The per-km flag comes first and the section count second; the sections follow directly, 72
    // bytes each.
    w.I32(1);
    w.I32(2);
    for (double base : {10.0, 20.0})
        for (int k = 0; k < 9; ++k) w.F64(base + k);
    EXPECT_EQ(Read(dir.File("mirvas.kz1")), w.Data());

    // The user file carries the same body under its own header.
    ASSERT_TRUE(m.SaveUserFile(dir.File("line.LK1")));
    Bytes user = Read(dir.File("line.LK1"));
    Bytes expected = w.Data();
    const Bytes h = Header("LK1", "V1.2", "Lib of KZ1");
    // Only the first 131 bytes are exchanged, so the comparison proves that the rest is the same
    // in both kinds of file.
    std::copy(h.begin(), h.end(), expected.begin());
    EXPECT_EQ(user, expected);
}

TEST(KZFiles, EveryMethodReadsBackWhatItWrote) {
    TempDir dir;
    ScriptedMessages messages;
    TDataKZ1 a;
    FillKZ1(a);
    TDataKZ2 b;
    b.T = 0.3;
    FillSubstation(b.Substation1, "/rec/1.cfg", 2);
    // A line end without sections beside one with two checks that a reader takes exactly the bytes
    // of each block. The three-ended data do the same with 1, 2 and 3 sections.
    FillSubstation(b.Substation2, "/rec/2.cfg", 0);
    TDataKZ3 c;
    c.I1Setting = 2;
    c.SystemZ = {TKZComplex(1, 2), TKZComplex(3, 4), TKZComplex(5, 6)};
    for (int k = 0; k < 3; ++k) FillSubstation(c.Substation[k], "/r" + std::to_string(k), k + 1);
    ASSERT_TRUE(a.SaveWorkingFile(dir.Path()) && b.SaveWorkingFile(dir.Path()) &&
                c.SaveWorkingFile(dir.Path()));
    ASSERT_TRUE(a.SaveUserFile(dir.File("a.LK1")) && b.SaveUserFile(dir.File("b.LK1")) &&
                c.SaveUserFile(dir.File("c.LK3")));

    // Compares what the methods share through TDataKZ, pairing the line ends by position. The
    // source impedances belong to the single methods and are checked separately below.
    auto same = [](TDataKZ& x, TDataKZ& y) {
        EXPECT_EQ(x.Name, y.Name);
        EXPECT_EQ(x.F, y.F);
        EXPECT_EQ(x.T, y.T);
        EXPECT_EQ(x.TPred, y.TPred);
        EXPECT_EQ(x.I1Setting, y.I1Setting);
        const auto xs = x.Substations(), ys = y.Substations();
        for (size_t k = 0; k < xs.size(); ++k) {
            EXPECT_EQ(xs[k]->RecordFileName, ys[k]->RecordFileName);
            EXPECT_EQ(xs[k]->TimeShift, ys[k]->TimeShift);
            EXPECT_EQ(xs[k]->Device, ys[k]->Device);
        }
    };
    for (bool user : {false, true}) {
        // New objects for each pass, so values read from the working files cannot hide a user file
        // that was not read.
        TDataKZ1 a2;
        TDataKZ2 b2;
        TDataKZ3 c2;
        EXPECT_EQ(user ? a2.LoadUserFile(dir.File("a.LK1")) : a2.LoadWorkingFile(dir.Path()),
                  OwnFileRead::Read);
        EXPECT_EQ(user ? b2.LoadUserFile(dir.File("b.LK1")) : b2.LoadWorkingFile(dir.Path()),
                  OwnFileRead::Read);
        EXPECT_EQ(user ? c2.LoadUserFile(dir.File("c.LK3")) : c2.LoadWorkingFile(dir.Path()),
                  OwnFileRead::Read);
        same(a, a2);
        same(b, b2);
        same(c, c2);
        EXPECT_EQ(a2.RSys2, 3);
        EXPECT_EQ(a2.XSys2, 4);
        EXPECT_EQ(c2.SystemZ, c.SystemZ);
    }
    // Six saves and six loads must pass without a message.
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(KZFiles, StartUpWithoutWorkingFilesGivesTheDefaults) {
    TempDir dir;
    ScriptedMessages messages;
    // The shared method data are changed first, so the defaults found below must come from
    // InitFaultLocation and not from untouched objects.
    DataKZ1().F = 60;
    DataKZ3().Substation[1].Device.Channels[0] = 20;
    InitFaultLocation(dir.Path());
    for (TDataKZ* m : std::initializer_list<TDataKZ*>{&DataKZ1(), &DataKZ2(), &DataKZ3()}) {
        EXPECT_EQ(m->F, 50);
        EXPECT_EQ(m->T, 0.1);
        EXPECT_EQ(m->TPred, 0);
        EXPECT_EQ(m->I1Setting, 0);
        for (TCfgSystem* s : m->Substations()) {
            EXPECT_EQ(s->Device.Channels, (std::array<int32_t, 6>{1, 2, 3, 5, 6, 7}));
            EXPECT_EQ(s->Device.Coefficients, (std::array<double, 6>{1, 1, 1, 1, 1, 1}));
            EXPECT_TRUE(s->Device.Sections.empty());
        }
    }
    EXPECT_EQ(FaultLocationFolder(), dir.Path());
    // A missing working file is normal at the first start and stays silent, whereas a missing user
    // file is reported.
    EXPECT_EQ(messages.Count(), 0u);
}

TEST(KZFiles, HeaderChecks) {
    // Each case: the file written by one method, its header changed, read by a method.
    struct Case {
        const char* what;
        int writer;  // 1 one-ended, 2 two-ended
        bool user;
        const char* version;  // replaces the written version
        int reader;
        OwnFileRead result;
    };
    // The version must match in both kinds of one-ended file, but a two-ended user file is read in
    // spite of another version. One-ended and two-ended user files share the extension .LK1, so
    // only the header can tell them apart.
    const std::vector<Case> cases = {
        {"working file of another version", 1, false, "V1.1", 1, OwnFileRead::Mismatch},
        {"one-ended user file of another version", 1, true, "V1.1", 1, OwnFileRead::Mismatch},
        {"two-ended user file of another version", 2, true, "V1.1", 2, OwnFileRead::Read},
        {"a one-ended user file in the two-ended dialog", 1, true, nullptr, 2,
         OwnFileRead::Mismatch},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ScriptedMessages messages;
        TDataKZ1 one;
        FillKZ1(one);
        TDataKZ2 two;
        two.F = 60;
        FillSubstation(two.Substation1, "/r", 1);
        // LoadWorkingFile gets a folder and finds the name itself, so the working file must carry
        // its method's own name.
        const std::string path =
            c.user ? dir.File("x.LK1") : dir.File(c.writer == 1 ? "mirvas.kz1" : "mirvas.kz2");
        // The cast gives both branches the common base type; without it the conditional operator
        // has no type for two unrelated classes.
        TDataKZ& writer = c.writer == 1 ? static_cast<TDataKZ&>(one) : two;
        ASSERT_TRUE(c.user ? writer.SaveUserFile(path) : writer.SaveWorkingFile(dir.Path()));
        Bytes b = Read(path);
        // Replaces the four version characters in place, leaving the rest of the header valid. A
        // null version keeps the file as it was written.
        if (c.version) std::memcpy(b.data() + 4, c.version, 4);
        Write(path, b);

        TDataKZ1 r1;
        TDataKZ2 r2;
        // Old data in the readers show whether a refused file resets them or leaves them as they
        // were.
        FillSubstation(r1.Substation, "/old", 1);
        FillSubstation(r2.Substation1, "/old", 1);
        TDataKZ& reader = c.reader == 1 ? static_cast<TDataKZ&>(r1) : r2;
        const OwnFileRead got =
            c.user ? reader.LoadUserFile(path) : reader.LoadWorkingFile(dir.Path());
        EXPECT_EQ(got, c.result) << c.what;
        // A mismatch is told through the return value alone, with no message, so a caller that
        // wants to inform the user has to do it.
        EXPECT_EQ(messages.Count(), 0u) << c.what;
        if (c.result == OwnFileRead::Read) {
            EXPECT_EQ(reader.F, 60) << c.what;
        } else {
            EXPECT_EQ(reader.F, 50) << c.what;
            EXPECT_TRUE(reader.Substations()[0]->RecordFileName.empty()) << c.what;
            // A user file of another kind also drops the line sections.
            if (c.user) EXPECT_TRUE(reader.Substations()[0]->Device.Sections.empty()) << c.what;
        }
    }
}

TEST(KZFiles, DamagedAndMissingFiles) {
    TempDir dir;
    TDataKZ3 m;
    for (int k = 0; k < 3; ++k) FillSubstation(m.Substation[k], "/r", 2);
    ASSERT_TRUE(m.SaveUserFile(dir.File("line.LK3")));
    ASSERT_TRUE(m.SaveWorkingFile(dir.Path()));
    for (const char* name : {"line.LK3", "mirvas.kz3"}) {
        Bytes b = Read(dir.File(name));
        // A section takes 72 bytes, so the header, the first two line ends and one section of the
        // third are still whole. The error therefore comes after most of the data has been read.
        b.resize(b.size() - 30);  // cut inside the last section
        Write(dir.File(name), b);
    }

    ScriptedMessages messages;
    TDataKZ3 user;
    user.F = 55;
    EXPECT_EQ(user.LoadUserFile(dir.File("line.LK3")), OwnFileRead::Failed);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка чтения данных с файла <line.LK3>!\nФайл короче, чем его содержимое."});
    // Reading had begun, so the data go back to the defaults rather than staying half old and half
    // new; 55 must not survive.
    EXPECT_EQ(user.F, 50);
    for (const TCfgSystem& s : user.Substation) EXPECT_TRUE(s.Device.Sections.empty());

    messages.Clear();
    TDataKZ3 working;
    EXPECT_EQ(working.LoadWorkingFile(dir.Path()), OwnFileRead::Failed);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка чтения данных с файла <mirvas.kz3>!\nФайл короче, чем его содержимое."});
    for (const TCfgSystem& s : working.Substation) EXPECT_TRUE(s.Device.Sections.empty());

    // A user file that does not exist changes nothing.
    messages.Clear();
    TDataKZ1 kept;
    kept.F = 55;
    // Missing is kept apart from Failed: nothing was opened, so the data in the dialog remain,
    // though the user is told.
    EXPECT_EQ(kept.LoadUserFile(dir.File("none.LK1")), OwnFileRead::Missing);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Файла с таким именем не существует!"});
    EXPECT_EQ(kept.F, 55);
}

TEST(KZFiles, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    ScriptedMessages messages;
    TDataKZ2 m;
    m.F = 60;
    ASSERT_TRUE(m.SaveWorkingFile(dir.Path()));
    const Bytes before = Read(dir.File("mirvas.kz2"));
    // The new value makes the bytes to be written differ from those on disk, so an overwritten
    // file could not go unnoticed.
    m.F = 70;
    {
        FileSizeLimit limit(0);  // a disk that takes no more bytes
        EXPECT_FALSE(m.SaveWorkingFile(dir.Path()));
    }
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  "Ошибка записи данных в файл <mirvas.kz2>!\nНедостаточно места на диске."});
    // The limit ended with its block, and the file must still hold the complete earlier contents,
    // not an empty or shortened version.
    EXPECT_EQ(Read(dir.File("mirvas.kz2")), before);
}

TEST(KZFiles, AFailedWriteIntoAMissingFolderIsReported) {
    TempDir dir;
    ScriptedMessages messages;
    TDataKZ1 m;
    // The message names just the file, without the folders that lead to it.
    EXPECT_FALSE(m.SaveUserFile(dir.File("no/such/folder/x.LK1")));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка записи данных в файл <x.LK1>!\nПапка не найдена."});
}

TEST(KZFiles, AWorkingFileThatCannotBeOpenedDoesNotStopTheStart) {
    TempDir dir;
    ScriptedMessages messages;
    // A folder under the file's name exists but cannot be read as a file, which gives a failure
    // instead of a missing file.
    std::filesystem::create_directory(dir.File("mirvas.kz2"));  // a folder in its place
    TDataKZ2 m;
    m.F = 60;
    EXPECT_NO_THROW(m.LoadWorkingFile(dir.Path()));
    // At start-up the method falls back to its defaults, while a user file that cannot be opened
    // leaves the data alone, as the second half shows.
    EXPECT_EQ(m.F, 50);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Ошибка чтения данных с файла <mirvas.kz2>!"});
    messages.Clear();
    // The first load has set F to 50, so it is changed again to tell "kept" from "reset".
    m.F = 60;
    EXPECT_EQ(m.LoadUserFile(dir.File("mirvas.kz2")), OwnFileRead::Failed);
    EXPECT_EQ(m.F, 60);  // nothing was read: the dialog's data stay
    EXPECT_EQ(messages.Count(), 1u);
}
