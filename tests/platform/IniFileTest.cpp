/*
 * Checks how IniFile edits and reads a settings file by comparing bytes on the disk before and
 * after calls to it. Tables of cases drive the single writes, text reads, number conversions and
 * recovery of an interrupted save, while separate tests cover sequences, refusals, UTF-16 files
 * and batches. A test usually puts its starting bytes in the fixture's temporary folder, works
 * through IniFile, then looks at the file directly with readBytes, so that a wrong view inside the
 * object cannot hide a wrong file. Test order does not matter, since gtest builds a new fixture,
 * and so a new folder, for each test.
 */
#include "platform/IniFile.h"
#include "IniFileFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace ini_file_test;

// ---- Writes: the file before, one write, the file after (byte for byte) ----

struct WriteCase {
    // Becomes the last part of the gtest name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* before; // nullptr: no file
    std::function<void(IniFile&)> write;
    // Both this text and the one before the write become a QByteArray up to the first zero byte,
    // so a case cannot contain a NUL.
    const char* after;
};

class IniWriteTest : public IniFileTest, public ::testing::WithParamInterface<WriteCase> {};

// The whole file is compared, not just the changed key, so a stray change to another line, its
// order or its line ends fails the case too.
TEST_P(IniWriteTest, ChangesOnlyWhatItShould) {
    const WriteCase& c = GetParam();
    if (c.before)
        writeBytes(path(), c.before);
    IniFile ini(path());
    c.write(ini);
    EXPECT_EQ(readBytes(path()), QByteArray(c.after));
}

// The rules these rows fix: a replaced line keeps the key as the file spells it but loses the
// blanks around it, so writing X=2 over "  x = 1 " gives "x=2", while the header "[ A ]" stays
// untouched. A write that changes something brings LF and lone CR line ends to CR LF across the
// file; a delete that finds nothing leaves even LF ends alone. When a section name occurs twice,
// the first one takes the write.
const WriteCase kWriteCases[] = {
    {"CreatesMissingFile", nullptr, [](IniFile& i) { i.WriteString("VIEW", "MODE", "SIMPLE"); },
     "[VIEW]\r\nMODE=SIMPLE\r\n"},
    {"ReplacesInPlaceWhateverTheCaseOfNames", "[View]\r\nMode=SIMPLE\r\nTop_S=5\r\n[SETTINGS]\r\nLOG=1\r\n",
     [](IniFile& i) { i.WriteString("VIEW", "MODE", "ADVANCED"); },
     "[View]\r\nMode=ADVANCED\r\nTop_S=5\r\n[SETTINGS]\r\nLOG=1\r\n"},
    {"NewKeyGoesToTheEndOfItsSection", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
     [](IniFile& i) { i.WriteString("a", "z", "3"); }, "[A]\r\nx=1\r\nz=3\r\n[B]\r\ny=2\r\n"},
    {"NewKeyStaysAboveBlankLinesBeforeNextSection", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
     [](IniFile& i) { i.WriteString("A", "z", "3"); }, "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
    {"NewKeyInEmptySection", "[A]\r\n[B]\r\n", [](IniFile& i) { i.WriteString("A", "z", "3"); },
     "[A]\r\nz=3\r\n[B]\r\n"},
    {"NewSectionGoesToTheEndOfTheFile", "[A]\r\nx=1\r\n", [](IniFile& i) { i.WriteString("C", "k", "v"); },
     "[A]\r\nx=1\r\n[C]\r\nk=v\r\n"},
    {"LfInputComesBackAsCrLfWithCommentsKept", "; kept\n[A]\nx=1\ny=2\n",
     [](IniFile& i) { i.WriteString("A", "y", "3"); }, "; kept\r\n[A]\r\nx=1\r\ny=3\r\n"},
    {"LoneCrEndsALine", "[A]\rx=1\r", [](IniFile& i) { i.WriteString("A", "x", "2"); }, "[A]\r\nx=2\r\n"},
    {"LastLineWithoutLineEnd", "[A]\r\nx=1", [](IniFile& i) { i.WriteString("A", "y", "2"); },
     "[A]\r\nx=1\r\ny=2\r\n"},
    {"BlanksAroundNamesAreNotPartOfThem", "[ A ]\r\n  x = 1 \r\n",
     [](IniFile& i) { i.WriteString("A", "X", "2"); }, "[ A ]\r\nx=2\r\n"},
    {"OnlyTheFirstOfTwoSameNamedSections", "[A]\r\nx=1\r\n[a]\r\nx=2\r\n",
     [](IniFile& i) { i.WriteString("A", "x", "9"); }, "[A]\r\nx=9\r\n[a]\r\nx=2\r\n"},
    {"KeyOfAnotherSectionIsNotTouched", "[A]\r\nx=1\r\n[B]\r\n",
     [](IniFile& i) { i.WriteString("B", "x", "2"); }, "[A]\r\nx=1\r\n[B]\r\nx=2\r\n"},
    {"KeyWithoutEqualsSignIsReplaced", "[A]\r\nx\r\n", [](IniFile& i) { i.WriteString("A", "x", "1"); },
     "[A]\r\nx=1\r\n"},
    {"IntegersAsSignedDecimal", nullptr,
     [](IniFile& i) {
         // The first write makes the section and the second adds its key below, so the expected
         // text also fixes the order of the two lines.
         i.WriteInteger("S", "POWER_OFF", -1);
         i.WriteInteger("S", "UpdateState", 500);
     },
     "[S]\r\nPOWER_OFF=-1\r\nUpdateState=500\r\n"},
    {"BooleansAsOneAndZero", nullptr,
     [](IniFile& i) {
         i.WriteBool("S", "LOG", true);
         i.WriteBool("S", "AUTOHIDE", false);
     },
     "[S]\r\nLOG=1\r\nAUTOHIDE=0\r\n"},
    {"ValueWrittenAsGiven", nullptr, [](IniFile& i) { i.WriteString("S", "k", " \"a=b\" "); },
     "[S]\r\nk= \"a=b\" \r\n"},
    {"LineBreakInValueCannotAddLines", nullptr, [](IniFile& i) { i.WriteString("S", "k", "a\r\nLOG=1"); },
     "[S]\r\nk=a  LOG=1\r\n"},
    {"CyrillicInWindows1251", nullptr, [](IniFile& i) { i.WriteString("CHANNELS", "NAME_0", "Радио"); },
     "[CHANNELS]\r\nNAME_0=\xD0\xE0\xE4\xE8\xEE\r\n"},
    {"BytesWithoutACharacterSurviveInOtherLines", "[A]\r\nx=\x98\x01\r\n",
     [](IniFile& i) { i.WriteString("A", "y", "2"); }, "[A]\r\nx=\x98\x01\r\ny=2\r\n"},
    {"DeleteRemovesTheLine", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nx=3\r\n", [](IniFile& i) { i.DeleteKey("a", "X"); },
     "[A]\r\ny=2\r\n[B]\r\nx=3\r\n"},
    {"DeleteOfMissingKeyChangesNothing", "[A]\nx=1\n", [](IniFile& i) { i.DeleteKey("A", "y"); },
     "[A]\nx=1\n"},
    {"DeleteInMissingSectionChangesNothing", "[A]\nx=1\n", [](IniFile& i) { i.DeleteKey("B", "x"); },
     "[A]\nx=1\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, DeleteWithoutFileLeavesNoFile) {
    IniFile(path()).DeleteKey("A", "x");
    // Existence is asked for directly because readBytes returns empty bytes both for a missing
    // file and for an empty one.
    EXPECT_FALSE(QFileInfo::exists(path()));
}

// The order the program's first start and close produce, built key by key.
TEST_F(IniFileTest, SequenceOfWritesKeepsOrder) {
    IniFile ini(path());
    ini.WriteString("VIEW", "MODE", "SIMPLE");
    ini.WriteInteger("SETTINGS", "POWER_OFF", -1);
    // VIEW is no longer the last section here. The key must go to the end of VIEW, above
    // [SETTINGS], and not to the end of the file.
    ini.WriteInteger("VIEW", "UpdateState", 500);
    ini.WriteInteger("VIEW", "TOP_S", 100);
    ini.WriteInteger("VIEW", "LEFT_S", 100);
    ini.WriteString("CHANNELS", "NAME_0", "Радиостанция USB 1");
    ini.WriteInteger("CHANNELS", "FREQ_0", 0);
    // NAME_6 was never written, so this delete must leave the text as it is.
    ini.DeleteKey("CHANNELS", "NAME_6");
    // The Cyrillic word takes one byte a letter in Windows-1251: its 12 letters are the 12 escaped
    // bytes.
    EXPECT_EQ(readBytes(path()),
              QByteArray("[VIEW]\r\nMODE=SIMPLE\r\nUpdateState=500\r\nTOP_S=100\r\nLEFT_S=100\r\n"
                         "[SETTINGS]\r\nPOWER_OFF=-1\r\n"
                         "[CHANNELS]\r\nNAME_0=\xD0\xE0\xE4\xE8\xEE\xF1\xF2\xE0\xED\xF6\xE8\xFF"
                         " USB 1\r\nFREQ_0=0\r\n"));
}

// No cached copy: two objects on one file see each other's writes at once.
TEST_F(IniFileTest, TwoObjectsSeeEachOthersWrites) {
    IniFile first(path());
    IniFile second(path());
    first.WriteString("VIEW", "MODE", "SIMPLE");
    EXPECT_EQ(second.ReadString("VIEW", "MODE", "none"), "SIMPLE");
    second.WriteInteger("VIEW", "TOP_S", 7);
    // The first object last touched the file before TOP_S was added. If it saved from what it knew
    // then, TOP_S would be lost; the next line checks that the 7 is still there.
    first.WriteInteger("VIEW", "LEFT_S", 8);
    EXPECT_EQ(first.ReadInteger("VIEW", "TOP_S", 0), 7);
    EXPECT_EQ(second.ReadInteger("VIEW", "LEFT_S", 0), 8);
    EXPECT_EQ(second.ReadString("VIEW", "MODE", "none"), "SIMPLE");
}

TEST_F(IniFileTest, CyrillicRoundTrip) {
    IniFile ini(path());
    // The quotation marks, Ё and № lie outside the unbroken run of Windows-1251 codes that holds А
    // to я, so a conversion that only shifts letters by a fixed offset would not bring them back.
    const QString name = "Радиостанция «Ёлка» №7";
    ini.WriteString("CHANNELS", "NAME_7", name);
    EXPECT_EQ(ini.ReadString("channels", "name_7", "default"), name);
}

// ---- Reads of text ----

struct ReadCase {
    const char* name;
    const char* file; // nullptr: no file
    const char* section;
    const char* key;
    // Read as UTF-8, unlike the file column, whose Cyrillic is given as Windows-1251 bytes.
    const char* expected; // with default "DEF"
};

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, FindsTheValue) {
    const ReadCase& c = GetParam();
    if (c.file)
        writeBytes(path(), c.file);
    // The default is a text no row stores as a value, so "DEF" means that nothing was found, while
    // an empty result means that the key is there with an empty value.
    EXPECT_EQ(IniFile(path()).ReadString(c.section, c.key, "DEF"), QString::fromUtf8(c.expected));
}

// Blanks around a value go first, then at most one matching pair of quotes: `  " q "  ` becomes `"
// q "` and then ` q `, whose inner blanks stay. A pair needs two characters, so a lone quote is
// kept. The first match wins for sections and keys alike. A line such as "[B" opens no section, so
// the x=1 below it still belongs to A.
const ReadCase kReadCases[] = {
    {"NoFile", nullptr, "VIEW", "MODE", "DEF"},
    {"NamesIgnoreCase", "[VIEW]\r\nMODE=SIMPLE\r\n", "view", "Mode", "SIMPLE"},
    {"ValueKeepsItsCase", "[VIEW]\r\nMODE=simple\r\n", "VIEW", "MODE", "simple"},
    {"LfOnly", "[A]\nx=1\ny=2\n", "A", "y", "2"},
    {"LoneCr", "[A]\rx=1\ry=2", "A", "y", "2"},
    {"BlanksAroundValueDropped", "[A]\r\n x =  a b \t\r\n", "A", "x", "a b"},
    {"BlanksAroundSectionName", "  [ A ]  \r\nx=1\r\n", "a", "x", "1"},
    {"EmptyValueIsNotDefault", "[A]\r\nx=\r\n", "A", "x", ""},
    {"EqualsSignInValue", "[A]\r\nx=a=b\r\n", "A", "x", "a=b"},
    {"DoubleQuotesDropped", "[A]\r\nx=\"q\"\r\n", "A", "x", "q"},
    {"SingleQuotesDropped", "[A]\r\nx='q r'\r\n", "A", "x", "q r"},
    {"QuotesDroppedAfterBlanks", "[A]\r\nx=  \" q \"  \r\n", "A", "x", " q "},
    {"EmptyQuotedValue", "[A]\r\nx=\"\"\r\n", "A", "x", ""},
    {"OnlyOnePairDropped", "[A]\r\nx=\"\"q\"\"\r\n", "A", "x", "\"q\""},
    {"UnmatchedQuotesKept", "[A]\r\nx=\"q'\r\n", "A", "x", "\"q'"},
    {"LoneQuoteKept", "[A]\r\nx=\"\r\n", "A", "x", "\""},
    {"InnerQuotesKept", "[A]\r\nx=a \"q\"\r\n", "A", "x", "a \"q\""},
    {"MissingSection", "[A]\r\nx=1\r\n", "B", "x", "DEF"},
    {"MissingKey", "[A]\r\nx=1\r\n", "A", "y", "DEF"},
    {"KeyOfAnotherSection", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n", "A", "y", "DEF"},
    {"KeyBeforeAnySection", "x=1\r\n[A]\r\n", "A", "x", "DEF"},
    {"KeyWithoutEqualsSign", "[A]\r\nx\r\n", "A", "x", "DEF"},
    {"CommentIsNoKey", "[A]\r\n;x=1\r\n", "A", "x", "DEF"},
    {"FirstOfTwoSameNamedSections", "[A]\r\nx=1\r\n[a]\r\nx=2\r\n", "A", "x", "1"},
    {"FirstOfTwoSameNamedKeys", "[A]\r\nx=1\r\nX=2\r\n", "A", "x", "1"},
    {"HeaderWithoutClosingBracketIsNoSection", "[A]\r\n[B\r\nx=1\r\n", "A", "x", "1"},
    {"Windows1251Value", "[CHANNELS]\r\nNAME_0=\xD0\xE0\xE4\xE8\xEE\r\n", "CHANNELS", "NAME_0", "Радио"},
    {"CyrillicNamesIgnoreCase", "[\xD1\xE5\xEA\xF6\xE8\xFF]\r\n\xCA\xEB\xFE\xF7=1\r\n", "СЕКЦИЯ", "ключ",
     "1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Reads of numbers and on/off values ----

struct NumberCase {
    const char* value; // nullptr: key missing
    // Used for the integer read only; the on/off read is tried with both of its possible defaults.
    int def;
    int integer;
    // Together with the next field this tells a converted value from a fallback: "0" gives false
    // twice, while "abc" gives false and then true, following the default.
    bool onWhenDefaultOff;
    bool onWhenDefaultOn;
};

class IniNumberTest : public IniFileTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(IniNumberTest, ConvertsOrGivesDefault) {
    const NumberCase& c = GetParam();
    QByteArray text = "[S]\r\n";
    // A null value leaves the section without the key, whereas an empty string writes the line
    // "k=". Both must end in the default.
    if (c.value)
        text += QByteArray("k=") + c.value + "\r\n";
    writeBytes(path(), text);
    const IniFile ini(path());
    EXPECT_EQ(ini.ReadInteger("S", "k", c.def), c.integer);
    EXPECT_EQ(ini.ReadBool("S", "k", false), c.onWhenDefaultOff);
    EXPECT_EQ(ini.ReadBool("S", "k", true), c.onWhenDefaultOn);
}

// The whole text has to be a number: "12abc" gives the default -7, not 12. Both "0x" and "$" mark
// hexadecimal, so 0x1F4 is 256 + 240 + 4 = 500 and $10 is 16. Quotes are dropped before
// conversion, which is why "'0'" counts as off. For on/off, values other than zero count as on, -1
// and 2 included.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniNumberTest,
    ::testing::Values(NumberCase{"500", -7, 500, true, true}, NumberCase{"0x1F4", -7, 500, true, true},
                      NumberCase{"$10", -7, 16, true, true}, NumberCase{"-1", 0, -1, true, true},
                      NumberCase{" 12", -7, 12, true, true}, NumberCase{"0", -7, 0, false, false},
                      NumberCase{"1", -7, 1, true, true}, NumberCase{"2", -7, 2, true, true},
                      NumberCase{"abc", -7, -7, false, true}, NumberCase{"12abc", -7, -7, false, true},
                      NumberCase{"", 500, 500, false, true}, NumberCase{nullptr, 500, 500, false, true},
                      NumberCase{"\"700\"", -7, 700, true, true}, NumberCase{"'0'", -7, 0, false, false}));

// ---- Failures and damaged files ----

void expectWriteError(const QString& path, const std::function<void()>& write) {
    try {
        write();
        // Reached only when the write returned normally. An exception of another type is not
        // caught here and fails the test through gtest.
        ADD_FAILURE() << "no IniWriteError for " << path.toStdString();
    } catch (const IniWriteError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(error.message(), "Unable to write to " + path);
        // what() carries the same sentence as message(), but as UTF-8 bytes, so it is decoded
        // before the comparison.
        EXPECT_EQ(QString::fromUtf8(error.what()), "Unable to write to " + path);
    }
}

TEST_F(IniFileTest, FileInMissingFolderRefusesWrites) {
    const QString missing = m_dir.filePath("no/such/folder/Velkor.ini");
    // Constructing the object on an unreachable path must not throw; the refusal belongs to the
    // write, and a later read still gives its default.
    IniFile ini(missing);
    expectWriteError(missing, [&] { ini.WriteBool("VIEW", "AUTOHIDE", true); });
    EXPECT_EQ(ini.ReadString("VIEW", "AUTOHIDE", "DEF"), "DEF");
}

TEST_F(IniFileTest, FolderInPlaceOfFileRefusesWrites) {
    // A folder now bears the settings file's name, so the path exists but cannot be opened as a
    // file.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("Velkor.ini"));
    IniFile ini(path());
    expectWriteError(path(), [&] { ini.WriteString("VIEW", "MODE", "SIMPLE"); });
    EXPECT_EQ(ini.ReadString("VIEW", "MODE", "DEF"), "DEF");
}

TEST_F(IniFileTest, RandomBytesReadAsDefaultsAndCanBeWrittenTo) {
    // The seed is fixed and the standard defines what mt19937 yields, so the 65536 junk bytes are
    // the same on each run.
    std::mt19937 random(20240611);
    QByteArray junk(qsizetype{64} * 1024, '\0');
    for (char& byte : junk)
        byte = static_cast<char>(random() & 0xFF);
    writeBytes(path(), junk);
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("VIEW", "MODE", "DEF"), "DEF");
    EXPECT_EQ(ini.ReadInteger("VIEW", "UpdateState", 500), 500);
    EXPECT_TRUE(ini.ReadBool("VIEW", "MESSAGE", true));
    ini.WriteString("VIEW", "MODE", "SIMPLE");
    EXPECT_EQ(ini.ReadString("VIEW", "MODE", "DEF"), "SIMPLE");
    // Only the end is compared. The section is not found in the junk and is therefore added last,
    // while the write may also have turned lone CR or LF bytes further up into CR LF.
    EXPECT_TRUE(readBytes(path()).endsWith("[VIEW]\r\nMODE=SIMPLE\r\n"));
}

TEST_F(IniFileTest, TwoMegabyteLines) {
    const QByteArray huge(qsizetype{2} * 1024 * 1024, 'x');
    // The short key k lies between a 2 MiB line without an equals sign and a 2 MiB value, and the
    // last line is as long again and has no line end. Finding and replacing k means getting past
    // all of them.
    writeBytes(path(), "[A]\r\n" + huge + "\r\nk=1\r\nv=" + huge + "\r\n[B]" + huge);
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "k", "DEF"), "1");
    EXPECT_EQ(ini.ReadString("A", "v", "DEF").size(), huge.size());
    // The value is there but is no number, so the default 3 comes back.
    EXPECT_EQ(ini.ReadInteger("A", "v", 3), 3);
    EXPECT_EQ(ini.ReadString("A", "missing", "DEF"), "DEF");
    ini.WriteString("A", "k", "2");
    EXPECT_EQ(ini.ReadString("A", "k", "DEF"), "2");
    EXPECT_EQ(ini.ReadString("A", "v", "DEF").size(), huge.size());
}

// ---- Files a Windows editor saved as "Unicode" ----

QByteArray utf16Le(const QString& text) {
    // FF FE is the byte order mark of little-endian UTF-16.
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        // The low byte goes first: Р, U+0420, becomes 20 04. The loop takes 16-bit units, so a
        // character made of a surrogate pair would come out as its two units in order.
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

TEST_F(IniFileTest, Utf16FileIsReadAndWrittenBackAsUtf16) {
    writeBytes(path(),
               utf16Le("[VIEW]\r\nMODE=ADVANCED\r\n[CHANNELS]\r\nNAME_7=Ретро FM\r\nFREQ_7=\"700\"\r\n"));
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("view", "mode", "DEF"), "ADVANCED");
    EXPECT_EQ(ini.ReadString("CHANNELS", "NAME_7", "DEF"), "Ретро FM");
    EXPECT_EQ(ini.ReadInteger("CHANNELS", "FREQ_7", 1024), 700);

    // NAME_8 is added after FREQ_7, the last key at this point. Deleting FREQ_7 afterwards is what
    // brings NAME_8 directly below NAME_7 in the expected text.
    ini.WriteString("CHANNELS", "NAME_8", "Юность");
    ini.WriteInteger("VIEW", "TOP_S", -5);
    ini.DeleteKey("CHANNELS", "FREQ_7");
    EXPECT_EQ(
        readBytes(path()),
        utf16Le("[VIEW]\r\nMODE=ADVANCED\r\nTOP_S=-5\r\n[CHANNELS]\r\nNAME_7=Ретро FM\r\nNAME_8=Юность\r\n"));
    // A new object has only the bytes on the disk to go by, so it must recognise the encoding from
    // the mark that was written back.
    EXPECT_EQ(IniFile(path()).ReadString("CHANNELS", "name_8", "DEF"), "Юность");
}

TEST_F(IniFileTest, FileWithoutMarkStaysWindows1251) {
    // Bytes FF FE further on are Windows-1251 letters, not a mark.
    writeBytes(path(), "[A]\r\nx=\xFF\xFE\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "x", "DEF"), "яю");
    // The new letter must be saved as the single byte DF. Had the file been taken for UTF-16, both
    // the old line and this one would come out differently.
    ini.WriteString("A", "y", "Я");
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\r\nx=\xFF\xFE\r\ny=\xDF\r\n"));
}

// ---- One parse per step, and still no stale reads ----

TEST_F(IniFileTest, ChangeOfSameSizeByAnotherWriterIsSeen) {
    writeBytes(path(), "[A]\r\nx=1\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "x", "DEF"), "1");
    // Both contents are 10 bytes long, and the two writes may fall so close together that the
    // file's time does not tell them apart either. Size and time alone are therefore not enough to
    // decide that an earlier parse still holds.
    writeBytes(path(), "[A]\r\nx=2\r\n");
    EXPECT_EQ(ini.ReadString("A", "x", "DEF"), "2");
    QFile::remove(path());
    EXPECT_EQ(ini.ReadString("A", "x", "DEF"), "DEF");
    // The write has to start from the missing file and not from what was read before, or x would
    // come back along with y.
    ini.WriteString("A", "y", "3");
    EXPECT_EQ(readBytes(path()), QByteArray("[A]\r\ny=3\r\n"));
}

// What the spare folder holds names the two contents; a file that is neither
// of them nor a mix of the two was changed by someone since and is left alone.
struct SpareCase {
    const char* name;
    // The file as the next start finds it, made of the old and the new content.
    std::function<QByteArray(const QByteArray& old, const QByteArray& next)> file;
    // When false, the file must keep the bytes it was found with.
    bool finished; // the new content is what the file then holds
};

class SpareRecordTest : public IniFileTest, public ::testing::WithParamInterface<SpareCase> {};

TEST_P(SpareRecordTest, FinishesOnlyASaveThatStoppedHalfWay) {
    // The old content is 22 bytes and the new one 18, so the record's size line reads "22 18". The
    // new one must be the shorter: only then does a save written in full but not yet cut leave a
    // tail, here the old file's last 4 bytes, "=3\r\n".
    const QByteArray old = "[A]\r\nx=old\r\ny=2\r\nz=3\r\n";
    const QByteArray next = "[A]\r\nx=new value\r\n";
    const QByteArray found = GetParam().file(old, next);
    writeBytes(path(), found);
    const QString spareFolder = m_dir.filePath("spare");
    ASSERT_TRUE(QDir().mkpath(spareFolder));
    IniFile ini(path());
    // The folder is set before spareFile() is asked for the path at which the record is placed.
    ini.setSpareFolder(spareFolder);
    // The record's form: a line naming it and the two sizes, the old bytes, the new bytes.
    writeBytes(ini.spareFile(), "VELKOR-INI-IN-PLACE\n" + QByteArray::number(old.size()) + ' ' +
                                    QByteArray::number(next.size()) + '\n' + old + next);

    // The value is of no interest; the read itself is what makes the object look at the record and
    // finish the save.
    ini.ReadString("A", "x", "");
    EXPECT_EQ(readBytes(path()), GetParam().finished ? next : found);
    // The record goes in both outcomes. One left behind after a refusal could be applied later, if
    // the file ever came to match it again.
    EXPECT_FALSE(QFileInfo::exists(ini.spareFile()));
}

// HalfWritten joins the first 9 bytes of the new content to the old from byte 9 on, giving
// "[A]\r\nx=ned\r\n" and then the old y and z lines. NotYetBegun still holds the old content but
// counts as finished, because the record already has the new bytes in full. ChangedSince fits
// neither content at its start, so it stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpareRecordTest,
    ::testing::Values(
        SpareCase{"NotYetBegun", [](const QByteArray& old, const QByteArray&) { return old; }, true},
        SpareCase{"HalfWritten",
                  [](const QByteArray& old, const QByteArray& next) { return next.left(9) + old.mid(9); },
                  true},
        SpareCase{"WrittenNotCut",
                  [](const QByteArray& old, const QByteArray& next) { return next + old.mid(next.size()); },
                  true},
        SpareCase{"Done", [](const QByteArray&, const QByteArray& next) { return next; }, true},
        SpareCase{"ChangedSince",
                  [](const QByteArray&, const QByteArray&) { return QByteArray("[B]\r\nz=9\r\n"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A file its owner made read-only is read and never written, for root too;
// a write that changes nothing is no write at all, and so no refusal.
TEST_F(IniFileTest, ReadOnlyFileIsReadAndNeverWritten) {
    const QByteArray before = "[A]\r\nx=1\r\n";
    writeBytes(path(), before);
    ASSERT_TRUE(QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    IniFile ini(path());
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    // The value equals the stored one, so no save is due and the missing write permission does not
    // come into play.
    EXPECT_NO_THROW(ini.WriteString("A", "x", "1"));
    try {
        ini.WriteString("A", "x", "2");
        ADD_FAILURE() << "a read-only file took a write";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(error.why(), IniWriteError::Why::ReadOnly);
    }
    EXPECT_EQ(readBytes(path()), before);
    // Hidden files are listed too, so a temporary file left by the refused save would show up
    // here.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Velkor.ini"});
}

// ---- Batches: the writes that belong together reach the disk together ----

// The station list of a close or an import: nothing of it is on the disk until
// the commit, and then all of it, byte for byte as key-by-key writes make it.
TEST_F(IniFileTest, ABatchReachesTheDiskInOneSave) {
    const QByteArray before = "[VIEW]\r\nMODE=SIMPLE\r\n[CHANNELS]\r\nNAME_6=Old\r\nFREQ_6=100\r\n";
    writeBytes(path(), before);
    const QString single = m_dir.filePath("single.ini");
    writeBytes(single, before);
    // Runs the same 48 writes and one delete on either file. NAME_6 and FREQ_6 exist and are
    // replaced where they stand; the pairs for 7 to 29 are added below them, name before
    // frequency.
    auto writeList = [](IniFile& ini) {
        for (int n = 6; n < 30; ++n) {
            ini.WriteString("CHANNELS", QStringLiteral("NAME_%1").arg(n),
                            QStringLiteral("Станция %1").arg(n));
            ini.WriteInteger("CHANNELS", QStringLiteral("FREQ_%1").arg(n), 400 + n);
        }
        ini.DeleteKey("VIEW", "MODE");
    };
    IniFile oneByOne(single);
    writeList(oneByOne);

    IniFile ini(path());
    ini.beginBatch();
    writeList(ini);
    // Seen inside the batch, not yet on the disk (a kill now keeps the old list).
    EXPECT_EQ(ini.ReadString("CHANNELS", "NAME_29", "DEF"), QStringLiteral("Станция 29"));
    // Read past the object, straight from the disk, since the object itself already answers with
    // the batch's values.
    EXPECT_EQ(readBytes(path()), before);
    ini.commitBatch();
    // The file written key by key serves as the expected result, so the batch is held to the same
    // order and line ends without spelling them out.
    EXPECT_EQ(readBytes(path()), readBytes(single));
    // A new object sees only what was saved: 400 + 29 = 429.
    EXPECT_EQ(IniFile(path()).ReadInteger("CHANNELS", "FREQ_29", 0), 429);
}

} // namespace
