// The COMTRADE configuration file: counts, channel names and coefficients, rates, stamps,
// data-file types and the character sets of the names.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "graphlib/files/DataComtrade.h"
#include "oscillograph/readers/ComtradeConfig.h"

namespace {

/// A configuration of the given middle part: the lines between the count line and the line
/// frequency, with one rate line and the stamps and type after it.
std::string Cfg(const std::string& counts, const std::string& channels,
                const std::string& tail =
                    "50\n1\n1000,10\n01/02/2021,10:00:00.000000\n"
                    "01/02/2021,10:00:00.100000\nASCII\n") {
    return "Station,Device,1999\n" + counts + "\n" + channels + tail;
}

// Gathers the results of one call. ok and error tell whether the file was accepted and why not;
// warnings belong to a file that was still read, so a test may find ok true and warnings filled.
struct Parsed {
    bool ok = false;
    TComtradeConfig config;
    std::string error;
    std::vector<std::string> warnings;
};

// Starts from a fresh Parsed on each call, so no channel or warning of an earlier text can reach
// the next check. The charset matters only to tests with names outside ASCII, hence the default.
Parsed Parse(const std::string& text, TComtradeCharset charset = TComtradeCharset::Windows) {
    Parsed p;
    p.ok = ParseComtradeConfig(text, charset, p.config, p.error, p.warnings);
    return p;
}

}  // namespace

TEST(ComtradeConfig, CountsNamesCoefficientsAndSkew) {
    const Parsed p = Parse(Cfg("2,1A,1D",
                               "1,Ia,A,Line,kA,0.5,-2,100,-32767,32767,1,1,P\n"
                               "1,Breaker,,,0\n"));
    // Has to stop the test, as the size check after it does: the lines below index Channels, which
    // a refused file need not have filled.
    ASSERT_TRUE(p.ok) << p.error;
    ASSERT_EQ(p.config.Channels.size(), 2u);
    EXPECT_EQ(p.config.AnalogCount, 1);
    EXPECT_EQ(p.config.DigitalCount, 1);
    const TRecordChannel& a = p.config.Channels[0];
    EXPECT_EQ(a.Kind, 0);
    // The name is built from identifier, phase and units. The fourth field, "Line", leaves no
    // trace in it.
    EXPECT_EQ(a.Name, "Ia-A,kA");
    EXPECT_DOUBLE_EQ(a.A, 0.5);
    EXPECT_DOUBLE_EQ(a.B, -2);
    // The file gives the skew in microseconds and TimeShift holds seconds: 100 us becomes 0.0001.
    EXPECT_DOUBLE_EQ(a.TimeShift, 0.0001);
    const TRecordChannel& d = p.config.Channels[1];
    EXPECT_EQ(d.Kind, 1);
    EXPECT_EQ(d.Name, "Breaker");
    // A digital line has no coefficients. 1 and 0 make a * x + b return the sample unchanged, so
    // both kinds of channel can be scaled alike.
    EXPECT_DOUBLE_EQ(d.A, 1);
    EXPECT_DOUBLE_EQ(d.B, 0);
    // Taken from the second field of the rate line "1000,10", the number of the last sample.
    EXPECT_EQ(p.config.SampleCount, 10);
    EXPECT_EQ(p.config.Revision, 1999);
    // The station line and the first of the two stamps, joined by one blank; the second stamp,
    // .100000, is not part of the title.
    EXPECT_EQ(p.config.Title, "Station,Device,1999 01/02/2021,10:00:00.000000");
    EXPECT_EQ(p.config.Station, "Station");
    EXPECT_EQ(p.config.Device, "Device");
    EXPECT_TRUE(p.warnings.empty());
}

TEST(ComtradeConfig, TheTitleLeavesOutThePaddingOfTheFields) {
    // Recorders write the station and device names padded to a fixed width, and some a blank
    // after each comma: the title (the record window's caption) keeps the names and the stamp,
    // not the blanks around them.
    const Parsed p = Parse(
        "Relay 1     ,  Bay 7 recorder   , 1999\n1,1A,0D\n"
        "1,Ia,A,,A,1,0,0,-32767,32767\n50\n1\n1000,10\n"
        " 01/02/2021 , 10:00:00.000000 \n01/02/2021,10:00:00.100000\nASCII\n");
    ASSERT_TRUE(p.ok) << p.error;
    // Blanks are cut at the ends of each field only: "Bay 7 recorder" keeps the ones between its
    // words.
    EXPECT_EQ(p.config.Title, "Relay 1,Bay 7 recorder,1999 01/02/2021,10:00:00.000000");
    EXPECT_EQ(p.config.Station, "Relay 1");
    EXPECT_EQ(p.config.Device, "Bay 7 recorder");
    EXPECT_EQ(p.config.Revision, 1999);
    // The padded stamp must be readable too, not merely look right in the title: the blanks stand
    // around both its date and its time.
    EXPECT_TRUE(p.config.Start.HasDay);
    EXPECT_TRUE(p.config.Start.HasTime);
}

TEST(ComtradeConfig, TheLineFrequencyIsBelievedJustAsTheExportTakesIt) {
    // One limit for the reader and for the export dialog: what the one refuses, the other
    // does not believe of a record.
    const std::string tail =
        "\n1\n1000,10\n01/02/2021,10:00:00.000000\n"
        "01/02/2021,10:00:00.100000\nASCII\n";
    // The values lie on both sides of zero and of 1000. No expected verdict is written down: the
    // export's answer serves as the expectation, so a limit changed on one side only makes the
    // test fail.
    for (const char* f : {"-50", "-0.01", "0", "60", "1000", "1000.01", "7079"}) {
        const Parsed p = Parse(Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", f + tail));
        ASSERT_TRUE(p.ok) << f;
        // A new record and new texts for each frequency, so a value taken in one pass can't
        // influence the next. The line frequency is the one text replaced before the dialog's
        // check.
        TDataComtrade d;
        d.SampleRate = 1000;
        TComtradeDialogTexts t = ComtradeDialogTexts(d);
        t.LineFrequency = f;
        const bool taken = TakeComtradeDialogTexts(t, d).Ok();
        // A warning must appear exactly when the export refuses the value. For "0" this is the
        // check that counts, since the comparison below expects 0 whichever way the verdict goes.
        EXPECT_EQ(p.warnings.empty(), taken) << f;
        // A frequency that isn't believed becomes 0, meaning unknown, and the file is still
        // accepted.
        EXPECT_EQ(p.config.LineFrequency, taken ? std::stod(f) : 0) << f;
    }
    // The station line's station and device, trimmed.
    const Parsed p = Parse(" ПС Север , Рег 7 ,1999\n1,1A,0D\n1,U,,,V,1,0,0,-1,1,1,1,P\n50" + tail);
    // The names are Cyrillic in UTF-8 while Parse passes the Windows charset, so this also relies
    // on UTF-8 being recognised before the code page is applied.
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.config.Station, "ПС Север");
    EXPECT_EQ(p.config.Device, "Рег 7");
}

TEST(ComtradeConfig, AnalogNames) {
    const struct {
        const char* id;
        const char* phase;
        const char* units;
        const char* name;
    } cases[] = {
        {"Ia", "A", "kA", "Ia-A,kA"},
        {"Ia", "", "kA", "Ia,kA"},
        {" Ia ", " ", " kA ", "Ia,kA"},
        {"U0", "N", "", "U0-N,"},
    };
    // Fields are trimmed before they are judged empty: a phase of one blank adds no "-". The comma
    // before the units stays even without units, so "U0", "N", "" gives "U0-N,".
    for (const auto& c : cases) EXPECT_EQ(ComtradeAnalogName(c.id, c.phase, c.units), c.name);
}

// Every case here is a file that can still be used: it must parse, put a default in place of the
// bad value and say so in one warning.
TEST(ComtradeConfig, UnreadableFieldsKeepTheirDefaultsAndAreToldByLineAndField) {
    const std::string rate = "50\n1\n1000,10\n";
    const std::string stamps = "01/02/2021,10:00:00.000000\n01/02/2021,10:00:00.1\nASCII\n";
    // A case supplies the channel lines and the lines from the frequency to the rate; the stamps
    // and the type are appended in the loop. a, b and shift are the values expected of the first
    // channel.
    const struct {
        const char* what;
        std::string channels, rates;
        double a, b, shift;
        std::vector<std::string> told;  // one warning holding all of these
    } cases[] = {
        {"a multiplier and a skew that are no numbers, an empty offset",
         "1,U,,,V,x,,?,-1,1,1,1,P\n",
         rate,
         1,
         0,
         0,
         {"строка 3: канал «U,V»", "поле 6 (множитель a) «x» не число: принят 1",
          "поле 7 (смещение b) пусто: принято 0", "поле 8 (сдвиг по времени) «?» не число"}},
        {"a digital line without its normal state",
         "1,U,,,V,1,0,0,-1,1,1,1,P\n1,S,,\n",
         rate,
         1,
         0,
         0,
         {"строка 4: канал «S»: полей 4 вместо 5"}},
        {"a line frequency of 1e308",
         "1,U,,,V,1,0,0,-1,1,1,1,P\n",
         "1e308\n1\n1000,10\n",
         1,
         0,
         0,
         {"строка 4: частота сети 1e308 Гц неправдоподобна"}},
        {"a rate of 0 on a single rate line",
         "1,U,,,V,1,0,0,-1,1,1,1,P\n",
         "50\n1\n0,10\n",
         1,
         0,
         0,
         {"строка 6: частота дискретизации 0: время отсчётов взято из меток времени"}},
        {"a negative last sample",
         "1,U,,,V,1,0,0,-1,1,1,1,P\n",
         "50\n1\n1000,-5\n",
         1,
         0,
         0,
         {"строка 6: номер последнего отсчёта -5 меньше 0"}},
        {"an absurd last sample",
         "1,U,,,V,1,0,0,-1,1,1,1,P\n",
         "50\n1\n1000,99999999999\n",
         1,
         0,
         0,
         {"строка 6: номер последнего отсчёта 99999999999 неправдоподобно велик"}},
    };
    for (const auto& c : cases) {
        // The count line has to agree with the channel lines, or a different message would come
        // up. Only the case with a digital line has an "S" in its channel text, so that letter
        // decides between the two counts.
        const std::string counts =
            c.channels.find("S") != std::string::npos ? "2,1A,1D" : "1,1A,0D";
        const Parsed p = Parse(Cfg(counts, c.channels, c.rates + stamps));
        ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
        // In the first case "x", an empty field and "?" stand for a, b and the skew, and the
        // channel gets 1, 0 and 0: samples as recorded, with no shift.
        EXPECT_DOUBLE_EQ(p.config.Channels[0].A, c.a) << c.what;
        EXPECT_DOUBLE_EQ(p.config.Channels[0].B, c.b) << c.what;
        EXPECT_DOUBLE_EQ(p.config.Channels[0].TimeShift, c.shift) << c.what;
        // Exactly one warning, even where three fields of a line are bad: the faults of one
        // channel line are joined into one message, and the loop below looks for each part in that
        // same string.
        ASSERT_EQ(p.warnings.size(), 1u) << c.what;
        for (const std::string& t : c.told)
            EXPECT_NE(p.warnings[0].find(t), std::string::npos) << c.what << ": " << p.warnings[0];
    }
    // What is implausible is taken as unknown: no line frequency, no rate, no sample count.
    const Parsed lf =
        Parse(Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", "1e308\n1\n0,-5\n" + stamps));
    // Three faults at once: 1e308 as the frequency, a rate of 0 and a last sample of -5. They sit
    // on two lines but are told separately, which makes the three warnings expected below.
    ASSERT_TRUE(lf.ok);
    EXPECT_EQ(lf.config.LineFrequency, 0);
    EXPECT_EQ(lf.config.SampleCount, 0);
    // With a rate of 0 no sample interval can be computed, so the times have to come from the data
    // file's own stamps.
    EXPECT_FALSE(lf.config.TimesFromRates());
    EXPECT_EQ(lf.warnings.size(), 3u);
    // The counterpart: the same file with 50 keeps its frequency, so the 0 above comes from the
    // implausible value and not from the layout of the text.
    EXPECT_EQ(
        Parse(Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", rate + stamps)).config.LineFrequency,
        50);
}

// The number of fields alone doesn't settle how a line is read. Twelve fields under 1999 are read
// by place when just the final P/S is gone, but not when a field is lost earlier, because then a,
// b and the skew would come from the wrong columns.
TEST(ComtradeConfig, ShortAndLongChannelLinesAreJudgedByTheRevisionAndNeverReadShifted) {
    // Ia with a = 0.5, b = -1 and a skew of 100 us, written by each layout and then damaged.
    // A line read shifted keeps the defaults 1, 0 and 0 and is named by its number and
    // identifier, the fields before any that can be lost or added.
    const std::string l1991 = "1,Ia,A,,kA,0.5,-1,100,-32767,32767";
    // The three fields added are primary, secondary and P/S, which turns the 10 fields of 1991
    // into 13. The closing P or S is what shows that the fields before it stand at their places.
    const std::string l1999 = l1991 + ",600,5,S";
    // name and told are independent: a line can be read by place and still draw a warning, as with
    // a trailing comma, so a null name doesn't imply a null told.
    const struct {
        const char* what;
        const char* revision;  // the station line's third field
        std::string line;
        const char* name;  // nullptr: "Ia-A,kA", read at the fields' places
        const char* told;  // nullptr: nothing
    } cases[] = {
        {"1991, whole", "", l1991, nullptr, nullptr},
        {"1991, a field lost in the middle", "", "1,Ia,A,kA,0.5,-1,100,-32767,32767", "1 Ia",
         "полей 9 вместо 10"},
        {"1991, the last field lost", "", "1,Ia,A,,kA,0.5,-1,100,-32767", "1 Ia",
         "полей 9 вместо 10"},
        // One comma lost between the name and the phase: read by place, the channel would be
        // drawn with a = -1, b = 100 and a skew of -32767 us.
        {"1999, a field lost in the middle", ",1999", "1,IaA,,kA,0.5,-1,100,-32767,32767,600,5,S",
         "1 IaA", "полей 12 вместо 13"},
        {"1999, P/S lost at the end", ",1999", "1,Ia,A,,kA,0.5,-1,100,-32767,32767,600,5", nullptr,
         "полей 12 вместо 13 (нет поля P/S)"},
        {"1999, the secondary lost before P/S", ",1999", "1,Ia,A,,kA,0.5,-1,100,-32767,32767,600,S",
         "1 Ia", "полей 12 вместо 13"},
        {"1999, the secondary and P/S lost", ",1999", "1,Ia,A,,kA,0.5,-1,100,-32767,32767,600",
         "1 Ia", "полей 11 вместо 13"},
        // A writer that kept the 1991 channel lines (this program's own export of a record
        // with gaps did).
        {"1999, a line of the 1991 layout", ",1999", l1991, nullptr,
         "полей 10 вместо 13 (строка по редакции 1991 года)"},
        {"1999, ten fields ending in P/S", ",1999", "1,IaAkA,0.5,-1,100,-32767,32767,600,5,S",
         "1 IaAkA", "полей 10 вместо 13"},
        {"1999, whole", ",1999", l1999, nullptr, nullptr},
        {"2013, a field lost in the middle", ",2013", "1,Ia,A,kA,0.5,-1,100,-32767,32767,600,5,S",
         "1 Ia", "полей 12 вместо 13"},
        {"2013, P/S lost at the end", ",2013", "1,Ia,A,,kA,0.5,-1,100,-32767,32767,600,5", nullptr,
         "полей 12 вместо 13 (нет поля P/S)"},
        // Long lines: a field too many in the middle puts the later ones one place late (read
        // by place: a = 2, b = 0.5, a skew of -1 us).
        {"1999, a field added in the middle", ",1999",
         "3,Ia,A,Line 1,A,2,0.5,-1,100,-32767,32767,600,5,S", "3 Ia", "полей 14 вместо 13"},
        {"1999, a field added after P/S", ",1999", l1999 + ",x", nullptr,
         "полей 14 вместо 13 (лишние поля после поля P/S)"},
        {"1999, a comma at the end", ",1999", l1999 + ",", nullptr,
         "полей 14 вместо 13 (лишние поля в конце строки пусты)"},
        {"1991, a field added in the middle", "", "1,Ia,A,,kA,x,0.5,-1,100,-32767,32767", "1 Ia",
         "полей 11 вместо 10"},
        {"1991, commas at the end", "", l1991 + ", ,", nullptr,
         "полей 12 вместо 10 (лишние поля в конце строки пусты)"},
        // A writer of the later layout that left the revision off the station line.
        {"1991, a line of the later layout", "", l1999, nullptr,
         "полей 13 вместо 10 (строка по редакции 1999 года)"},
        {"1991, the later layout and more", "", l1999 + ",7", nullptr,
         "полей 14 вместо 10 (строка по редакции 1999 года, лишние поля после поля P/S)"},
        {"2013, a field added in the middle", ",2013",
         "1,Ia,A,,kA,0.5,0.5,-1,100,-32767,32767,600,5,S", "1 Ia", "полей 14 вместо 13"},
        {"1999, no identifier and no number", ",1999", ",,A,kA,0.5,-1,100,-32767,32767,600,5,S",
         "1", "полей 12 вместо 13"},
    };
    for (const auto& c : cases) {
        // The revision is appended to "Station,Device" with its own comma. An empty one leaves a
        // station line of two fields, which is read as 1991, hence "вместо 10" in those messages.
        const Parsed p =
            Parse("Station,Device" + std::string(c.revision) + "\n1,1A,0D\n" + c.line +
                  "\n50\n1\n1000,10\n01/02/2021,10:00:00\n01/02/2021,10:00:00\nASCII\n");
        ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
        const TRecordChannel& ch = p.config.Channels[0];
        // One flag drives all the expectations below: either the whole set from the line, 0.5, -1,
        // 100 us and phase A, or the whole set of defaults. A mixture of both would mean a line
        // read shifted.
        const bool read = c.name == nullptr;
        EXPECT_DOUBLE_EQ(ch.A, read ? 0.5 : 1) << c.what;
        EXPECT_DOUBLE_EQ(ch.B, read ? -1 : 0) << c.what;
        EXPECT_DOUBLE_EQ(ch.TimeShift, read ? 0.0001 : 0) << c.what;
        // For a line not read by place the name falls back to number and identifier, as in "1 Ia".
        // With the identifier empty as well only the number is left, "1".
        EXPECT_EQ(ch.Name, read ? "Ia-A,kA" : c.name) << c.what;
        // The phase is dropped along with the coefficients, since its column is just as doubtful
        // on a shifted line.
        EXPECT_EQ(ch.Labels.Phase, read ? "A" : "") << c.what;
        if (!c.told) {
            // The message after << is evaluated only when the expectation fails, so warnings[0]
            // isn't touched while the list is empty.
            EXPECT_TRUE(p.warnings.empty()) << c.what << ": " << p.warnings[0];
            continue;
        }
        ASSERT_EQ(p.warnings.size(), 1u) << c.what;
        // rfind with position 0 can match only at the start, so this is a prefix test: line
        // number, channel name and field count must open the warning, and further text may follow.
        EXPECT_EQ(p.warnings[0].rfind("строка 3: канал «" + ch.Name + "»: " + c.told, 0), 0u)
            << c.what << ": " << p.warnings[0];
        // The words naming the substituted 1, 0 and 0 must be there when the defaults were used
        // and absent when the line's own values were kept; otherwise the user would be told the
        // wrong scaling.
        EXPECT_EQ(p.warnings[0].find("приняты 1, 0 и 0") != std::string::npos, !read)
            << c.what << ": " << p.warnings[0];
    }
    // Digital lines: 3 fields in 1991, 5 later; the name is field 2 in every layout.
    for (const auto& [revision, line, told] :
         {std::tuple{"", "1,S,0", ""},
          {",1999", "1,S,,,0", ""},
          {",1999", "1,S,0", "полей 3 вместо 5 (строка по редакции 1991 года)"},
          {",2013", "1,S,,0", "полей 4 вместо 5"},
          {"", "1,S", "полей 2 вместо 3"},
          {"", "1,S,,,0", "полей 5 вместо 3 (строка по редакции 1999 года)"},
          {",1999", "1,S,,,0,", "полей 6 вместо 5 (лишние поля в конце строки пусты)"},
          {",2013", "1,S,A,,0,1", "полей 6 вместо 5"}}) {
        const Parsed p =
            Parse("Station,Device" + std::string(revision) + "\n1,0A,1D\n" + line +
                  "\n50\n1\n1000,10\n01/02/2021,10:00:00\n01/02/2021,10:00:00\nASCII\n");
        ASSERT_TRUE(p.ok) << line;
        EXPECT_EQ(p.config.Channels[0].Name, "S");
        // An empty told means that no warning is expected.
        if (*told == 0) {
            EXPECT_TRUE(p.warnings.empty()) << revision << " " << line;
        } else {
            ASSERT_EQ(p.warnings.size(), 1u) << revision << " " << line;
            // Compared in full, unlike the analog warnings: a digital line has no coefficients to
            // replace, so nothing about defaults may follow the field count.
            EXPECT_EQ(p.warnings[0], "строка 3: канал «S»: " + std::string(told));
        }
    }
}

TEST(ComtradeConfig, CountLineVariants) {
    const struct {
        const char* counts;
        int analog, digital;
        bool warns;
    } cases[] = {
        {"2,1A,1D", 1, 1, false},
        {" 2 , 1a , 1d ", 1, 1, false},
        {"2,1D,1A", 1, 1, false},  // the suffixes say which is which
        {"3,1A,1D", 1, 1, true},   // a total that is not A + D: A + D, with a warning
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(Cfg(c.counts, "1,U,,,V,1,0,0,-1,1,1,1,P\n1,S,,,0\n"));
        ASSERT_TRUE(p.ok) << c.counts << ": " << p.error;
        EXPECT_EQ(p.config.AnalogCount, c.analog) << c.counts;
        EXPECT_EQ(p.config.DigitalCount, c.digital) << c.counts;
        // Blanks, lower-case suffixes and swapped counts are accepted silently; the wrong total is
        // the one case that warns.
        EXPECT_EQ(!p.warnings.empty(), c.warns) << c.counts;
    }
}

TEST(ComtradeConfig, DamagedFilesAreRefusedWithTheReason) {
    // Ends after the second stamp, without the type line, so that a case can append a type of its
    // own.
    const std::string tail = "50\n1\n1000,10\n01/02/2021,10:00:00\n01/02/2021,10:00:00\n";
    // The cases follow the file from top to bottom: empty text, count line, channel lines, number
    // of rates, rate line, stamps and type. Each text is sound up to the place it tests, because
    // the first fault met decides the reason reported.
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "пуст"},
        {"Station\n2,1A\n", "строка 2: неверно задано число каналов"},
        {"Station\nx,1A,1D\n", "строка 2: неверно задано число каналов"},
        {"Station\n3,2A,1D\n1,U,,,V,1,0,0,-1,1,1,1,P\n", "описаны не все каналы"},
        {"Station\n2,1A,999999999999D\n1,U,,,V,1,0,0,-1,1,1,1,P\n", "описаны не все каналы"},
        // A count line that disagrees with the channel lines is named, not the line where the
        // reading by the count first fails (the rate line here).
        {Cfg("9,5A,4D",
             "1,U1,,,V,1,0,0,-1,1,1,1,P\n2,U2,,,V,1,0,0,-1,1,1,1,P\n3,U3,,,V,1,0,0,-1,1,1,1,P\n"
             "4,U4,,,V,1,0,0,-1,1,1,1,P\n1,S1,,,0\n2,S2,,,0\n3,S3,,,0\n4,S4,,,0\n"),
         "строка 2: указано каналов 5A + 4D = 9, а описаний каналов до строки частоты сети 8, в "
         "строках 3–10"},
        {Cfg("2,1A,1D", "1,U,,,V,1,0,0,-1,1,1,1,P\n1,S1,,,0\n2,S2,,,0\n"),
         "строка 2: указано каналов 1A + 1D = 2, а описаний каналов до строки частоты сети 3, в "
         "строках 3–5"},
        {Cfg("1,1A,0D", ""),
         "строка 2: указано каналов 1A + 0D = 1, а описаний каналов до строки "
         "частоты сети 0"},
        {Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", "50\nx\n"),
         "строка 5: неверно задано число частот"},
        {Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", "50\n9999\n1000,10\n"), "не все частоты"},
        {Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", "50\n1\n1000\n"),
         "строка 6: неверно задана частота"},
        {Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", "50\n1\n1000,10\n01/02/2021,10:00:00\n"),
         "нет отметок времени или типа"},
        {Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", tail + "BINARY16\n"),
         "тип файла данных \"BINARY16\" не поддерживается"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        // Looks for a part of the message only. Where a line number belongs to the reason it is
        // included, so "строка 6" also checks that the lines were counted correctly.
        EXPECT_NE(p.error.find(c.reason), std::string::npos) << c.text << " -> " << p.error;
    }
}

// Sizes are in bytes per sample: 8 for the sample number and its time, 2 or 4 for each analog
// value, and 2 for each started group of 16 digital channels. BINARY gives 8 + 2*2 + 2*2 = 16, the
// 32-bit types 8 + 2*4 + 2*2 = 20. ASCII lines have no fixed length, hence 0.
TEST(ComtradeConfig, DataFileTypesAndRecordSizes) {
    const struct {
        const char* type;
        TComtradeDataType expected;
        uint64_t recordSize;  // 2 analog, 20 digital channels
    } cases[] = {
        {"ASCII", TComtradeDataType::Ascii, 0},
        {"ascii", TComtradeDataType::Ascii, 0},
        {"BINARY", TComtradeDataType::Binary, 8 + 4 + 4},
        {" binary ", TComtradeDataType::Binary, 16},
        {"BINARY32", TComtradeDataType::Binary32, 8 + 8 + 4},
        {"FLOAT32", TComtradeDataType::Float32, 8 + 8 + 4},
    };
    // Twenty digital channels don't fit one 16-bit word, so the rounding up is tested: 20 / 16
    // gives 2 words, where a truncating division would give 1.
    std::string digital;
    for (int d = 1; d <= 20; ++d)
        digital += std::to_string(d) + ",D" + std::to_string(d) + ",,,0\n";
    for (const auto& c : cases) {
        const Parsed p =
            Parse(Cfg("22,2A,20D", "1,A,,,V,1,0,0,-1,1,1,1,P\n2,B,,,V,1,0,0,-1,1,1,1,P\n" + digital,
                      std::string("50\n1\n1000,10\n01/02/2021,10:00:00\n"
                                  "01/02/2021,10:00:00\n") +
                          c.type + "\n"));
        ASSERT_TRUE(p.ok) << c.type << ": " << p.error;
        EXPECT_EQ(p.config.DataType, c.expected) << c.type;
        // Depends on the digital channels alone, so 2 is expected for ASCII as well, although its
        // record size is 0.
        EXPECT_EQ(p.config.StatusWords(), 2);
        EXPECT_EQ(p.config.BinaryRecordSize(), c.recordSize) << c.type;
    }
}

TEST(ComtradeConfig, RatesAndTheRateCountZero) {
    const std::string ch = "1,U,,,V,1,0,0,-1,1,1,1,P\n";
    const std::string stamps = "01/02/2021,10:00:00\n01/02/2021,10:00:00\nASCII\n";
    {
        // The second field of a rate line is the number of the last sample at that rate, counted
        // from the start of the record. Samples 1 to 4 run at 1000 and 5 to 7 at 500, so the total
        // is 7 and not 4 + 7.
        const Parsed p = Parse(Cfg("1,1A,0D", ch, "50\n2\n1000,4\n500,7\n" + stamps));
        ASSERT_TRUE(p.ok) << p.error;
        ASSERT_EQ(p.config.Rates.size(), 2u);
        EXPECT_EQ(p.config.SampleCount, 7);
        EXPECT_TRUE(p.config.TimesFromRates());
    }
    {
        // A rate count of 0 is still followed by one line, "0,12", which gives the number of
        // samples but no usable rate.
        const Parsed p = Parse(Cfg("1,1A,0D", ch, "50\n0\n0,12\n" + stamps));
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.config.SampleCount, 12);
        EXPECT_FALSE(p.config.TimesFromRates());
    }
    {
        // Some writers leave out the "0,endsamp" line: the count comes from the data file.
        const Parsed p = Parse(Cfg("1,1A,0D", ch, "50\n0\n" + stamps));
        // Were the first stamp taken for the left-out line, "ASCII" would be read as the second
        // stamp and no type would remain. Acceptance together with the type below shows that the
        // lines weren't shifted.
        ASSERT_TRUE(p.ok) << p.error;
        // 0 stands for an unknown count here, not for an empty record.
        EXPECT_EQ(p.config.SampleCount, 0);
        EXPECT_EQ(p.config.DataType, TComtradeDataType::Ascii);
    }
}

TEST(ComtradeConfig, StampsGiveTheTimeOfDayAndTheDay) {
    // Day and time are judged separately: day 32 costs the date but keeps 10:00:00.5, and hour 24
    // costs the time but keeps the date. seconds counts from midnight, so 10:00:00.1 is 10 * 3600
    // + 0.1 = 36000.1.
    const struct {
        const char* line;
        int revision;
        bool hasDay, hasTime;
        double seconds;
    } cases[] = {
        {"01/02/2021,10:00:00.100000", 1999, true, true, 36000.1},
        {"01/02/2021,10:00:00", 1999, true, true, 36000},  // no fraction: whole seconds
        {"02/01/21,23:59:59.999999", 1991, true, true, 86399.999999},
        {"01/02/2021,00:00:01.123456789", 2013, true, true, 1.123456789},
        {"01/02/2021,00:00:01.", 1999, true, false, 0},
        {"01/02/2021,00:00:-1.5", 1999, true, false, 0},
        {"01/02/2021,24:00:00.000000", 1999, true, false, 0},
        {"01/02/2021,10:60:00.000000", 1999, true, false, 0},
        {"01/02/2021,10:00:60.000000", 1999, true, false, 0},
        {"32/02/2021,10:00:00.5", 1999, false, true, 36000.5},
        {"garbage", 1999, false, false, 0},
        {"01/02/2021 10:00:00.25", 1999, true, true, 36000.25},  // a blank for the comma
    };
    for (const auto& c : cases) {
        const TComtradeStamp s = ParseComtradeStamp(c.line, c.revision);
        EXPECT_EQ(s.HasDay, c.hasDay) << c.line;
        EXPECT_EQ(s.HasTime, c.hasTime) << c.line;
        // Without a readable time the 0 in the table is only a filler, so Seconds() isn't
        // compared.
        if (c.hasTime) {
            // The tolerance is fine enough to notice a fraction cut to microseconds: 1.123456789
            // would become 1.123456, off by about 8e-7.
            EXPECT_NEAR(s.Seconds(), c.seconds, 1e-9) << c.line;
        }
    }
    // 1991 writes month/day, later revisions day/month: both are the 2nd of January here.
    EXPECT_EQ(ParseComtradeStamp("01/02/21,00:00:00", 1991).Day,
              ParseComtradeStamp("02/01/2021,00:00:00", 1999).Day);
    // Day is a running day number, so neighbouring dates differ by 1. Read as month/day these two
    // would be 1 February and 1 March, 28 days apart, which makes this a check of the field order
    // as well.
    EXPECT_EQ(ParseComtradeStamp("02/01/2021,00:00:00", 1999).Day + 1,
              ParseComtradeStamp("03/01/2021,00:00:00", 1999).Day);
}

TEST(ComtradeConfig, NamesInTheCodePageOfTheSettingOrInUtf8) {
    // "Ток" in code page 866 and in 1251.
    const std::string oem = "\x92\xAE\xAA", ansi = "\xD2\xEE\xEA";
    // Neither byte string is valid UTF-8: the first begins with a continuation byte, and in the
    // second a lead byte is followed by another lead byte. That is why the charset setting decides
    // for them, while the UTF-8 name reads the same under both settings.
    const struct {
        std::string name;
        TComtradeCharset charset;
        const char* expected;
    } cases[] = {
        {oem, TComtradeCharset::Oem, "Ток"},
        {ansi, TComtradeCharset::Windows, "Ток"},
        {"Ток", TComtradeCharset::Oem, "Ток"},  // valid UTF-8 is read as such
        {"Ток", TComtradeCharset::Windows, "Ток"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(Cfg("1,0A,1D", "1," + c.name + ",,,0\n"), c.charset);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.config.Channels[0].Name, c.expected);
    }
    // The three bytes in front are the UTF-8 byte order mark. Left in place they would become part
    // of the station name and of the title.
    const Parsed bom = Parse("\xEF\xBB\xBF" + Cfg("1,0A,1D", "1,S,,,0\n"));
    ASSERT_TRUE(bom.ok) << bom.error;
    // A prefix test: the title must begin with the "S" of "Station", with no byte of the mark
    // before it.
    EXPECT_EQ(bom.config.Title.rfind("Station", 0), 0u);
}

TEST(ComtradeConfig, TimeMultiplierOfLaterRevisions) {
    // Ends right after the type line, where the multiplier may follow, so each check below appends
    // its own line or none.
    const std::string head = "50\n1\n1000,10\n01/02/2021,10:00:00\n01/02/2021,10:00:00\nBINARY\n";
    EXPECT_DOUBLE_EQ(
        Parse(Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", head + "0.001\n")).config.TimeMultiplier,
        0.001);
    // With no line after the type the multiplier is 1, which leaves the time stamps as they are.
    EXPECT_DOUBLE_EQ(
        Parse(Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", head)).config.TimeMultiplier, 1);
    // A negative multiplier would make time run backwards. It is replaced by 1 with a single
    // warning, and the file stays accepted.
    const Parsed bad = Parse(Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", head + "-5\n"));
    EXPECT_TRUE(bad.ok);
    EXPECT_DOUBLE_EQ(bad.config.TimeMultiplier, 1);
    EXPECT_EQ(bad.warnings.size(), 1u);
    // 2013 lines after the multiplier are left alone.
    EXPECT_TRUE(
        Parse(Cfg("1,1A,0D", "1,U,,,V,1,0,0,-1,1,1,1,P\n", head + "1\n+3h00,+3h00\nB,3\n")).ok);
}
