#include "app/catalogue_finder.h"

#include "app/catalogue_state.h"
#include "catalogue/sjis_to_utf8.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <numeric>

namespace orvel {
namespace {

using ::testing::ElementsAre;

TEST(CatalogueFinder, FoldingJoinsTheFormsATyperMixes)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Charlie & Co", "charlie & co"},
        // Full-width ASCII and the ideographic space.
        {"ＦＦ７　Ｏｐｅｎｉｎｇ！", "ff7 opening!"},
        // Half-width katakana, their sound marks joined.
        {"ｶﾞﾝﾀﾞﾑ", "ガンダム"},
        {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ", "パピプペポ バビブベボ"},
        {"ｳﾞｧｲｵﾘﾝ", "ヴァイオリン"},
        {"ﾁﾞﾂﾞﾃﾞﾄﾞ ｯｰ｡｢｣､･ｦﾝ", "ヂヅデド ッー。「」、・ヲン"},
        // A mark after a kana that takes none stays a mark of its own.
        {"ｱﾞﾏﾟ", "ア゛マ゜"},
        {"ﾞ", "゛"},
        // Text already full-width, kanji, hiragana and other letters stay.
        {"ガンダム 曲 きょく É", "ガンダム 曲 きょく É"},
        // Control characters never match: fields are kept apart by one.
        {"a\x1F"
         "b\tc",
         "abc"},
        // Broken UTF-8 is kept byte for byte.
        {"x\xEF\xBC", "x\xEF\xBC"},
        {"\xEF\xBD\xB6\xEF\xBE", "カ\xEF\xBE"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldForFinding(c.text), c.folded) << c.text;
}

// Title, genre, author and file of each record.
TOrvelDatabase Catalogue(std::initializer_list<std::array<const char*, 4>> rows)
{
    std::string text;
    int number = 0;
    for (const auto& row : rows)
        text += std::string(",,\"") + row[0] + "\",\"" + row[1] + "\",\"" + row[2] +
                "\",2008/01/02,\"  1:23\",\" 4\",\"  12\",\"" + std::to_string(++number) + "\"," + row[3] + "\r\n";
    TOrvelDatabase catalogue;
    catalogue.LoadFromText(text);
    return catalogue;
}

TEST(CatalogueFinder, FindsInTitleAuthorGenreAndFileAsTyped)
{
    const TOrvelDatabase catalogue = Catalogue({
        {"ガンダム OP", "Anime", "Ｓｕｇｉ", "m00001.lzh"},
        {"Opening", "Game", "Koichi", "m00002.lzh"},
        {"ab", "Folk", "cd", "m00003.lzh"},
        {"Star", "Classic", "Bach", "star.lzh"},
    });
    TCatalogueFinder finder;
    finder.Index(catalogue);
    EXPECT_EQ(finder.Indexed(), 4);
    std::vector<int> order(4);
    std::iota(order.begin(), order.end(), 0);

    const struct {
        const char* query;
        std::vector<int> found;
    } cases[] = {
        {"", {0, 1, 2, 3}},
        {"op", {0, 1}},         // any case, any field
        {"ＯＰ", {0, 1}},       // full-width as typed on a Japanese keyboard
        {"ｶﾞﾝﾀﾞﾑ", {0}},        // half-width kana find full-width ones
        {"sugi", {0}},          // the author, full-width in the catalogue
        {"game", {1}},          // the genre
        {"m00003", {2}},        // the file
        {".LZH", {0, 1, 2, 3}}, // every file
        {"bc", {}},             // never across two fields
        {"b\x1F"
         "c",
         {}},
        {"star bach", {}}, // one text, not words
        {"　", {0}},       // an ideographic space is a space
        {"zz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finder.Find(c.query, order), c.found) << c.query;
    // In the order given.
    EXPECT_THAT(finder.Find("lzh", {3, 1, 2}), ElementsAre(3, 1, 2));
}

TEST(CatalogueFinder, FindsTitlesAsWindowsWroteThem)
{
    // Fields as the listing reads them from Shift_JIS pages: half-width
    // katakana, and 髙 as Windows writes it (NEC-selected IBM) and as its
    // IBM twin.
    const std::string halfWidth = SjisToUtf8("\xB6\xDE\xDD\xC0\xDE\xD1");                        // ｶﾞﾝﾀﾞﾑ
    const std::string necAuthor = SjisToUtf8("\xEE\xE0\x8B\xB4");                                // 髙橋
    const std::string ibmAuthor = SjisToUtf8("\xFB\xFC\x8B\xB4");                                // 髙橋
    const std::string numbered = SjisToUtf8("\x8C\xF0\x8B\xBF\x8B\xC8\x91\xE6\x87\x40\x94\xD4"); // 交響曲第①番
    const TOrvelDatabase catalogue = Catalogue({
        {halfWidth.c_str(), "Anime", "Sugi", "m00001.lzh"},
        {"ガンダム", "Anime", necAuthor.c_str(), "m00002.lzh"},
        {numbered.c_str(), "Classic", ibmAuthor.c_str(), "m00003.lzh"},
        {"ガンタム", "Anime", "高橋", "m00004.lzh"},
    });
    TCatalogueFinder finder;
    finder.Index(catalogue);
    const std::vector<int> order = {0, 1, 2, 3};

    const struct {
        const char* query;
        std::vector<int> found;
    } cases[] = {
        {"ガンダム", {0, 1}}, // full-width typed, half-width stored
        {"ｶﾞﾝﾀﾞﾑ", {0, 1}},   // half-width typed finds both forms
        {"ﾀﾞﾑ", {0, 1}},      // a voiced mark joins the kana before it
        {"ﾀﾑ", {3}},          // ﾀ without its mark is another kana
        {"ｶﾞﾝﾀ", {3}},        // ﾀ stays ﾀ until its mark is typed
        {"髙橋", {1, 2}},     // both codes of 髙
        {"高橋", {3}},        // 高 is another character
        {"第①番", {2}},       // NEC row 13
    };
    for (const auto& c : cases)
        EXPECT_EQ(finder.Find(c.query, order), c.found) << c.query;
}

std::vector<std::string> ShownFiles(const TCatalogueState& state)
{
    std::vector<std::string> files;
    for (int i = 0; i < state.DisplayDatabase().Count(); ++i)
        files.emplace_back(state.DisplayDatabase().GetRecord(i).GetField(File));
    return files;
}

TEST(CatalogueFinder, ShownRecordsFollowTheCatalogueItsSortAndItsMarks)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("config"));
    QDir().mkpath(root.filePath("data"));
    TCatalogueState state;
    state.SetConfigDir(root.filePath("config"));
    state.SetDataDir(root.filePath("data"));
    std::ofstream(state.DatabaseFileName().toStdString(), std::ios::binary)
        << ",,Delta,Game,Ann,2008/01/02,\"  1:23\",\" 4\",\"  12\",\"   4\",d.lzh\r\n"
        << ",,alpha,Folk,Ann,2008/01/02,\"  1:23\",\" 4\",\"  12\",\"   3\",a.lzh\r\n"
        << ",,Charlie,Game,Bob,2008/01/02,\"  1:23\",\" 4\",\"  12\",\"   2\",c.lzh\r\n"
        << ",,Bravo,Anime,Ann,2008/01/02,\"  1:23\",\" 4\",\"  12\",\"   1\",b.lzh\r\n";
    state.Load();

    state.ShowMatching("ann", -1, true);
    EXPECT_THAT(ShownFiles(state), ElementsAre("d.lzh", "a.lzh", "b.lzh"));
    state.ShowMatching("ann", Title, true);
    EXPECT_THAT(ShownFiles(state), ElementsAre("b.lzh", "d.lzh", "a.lzh"));
    state.ShowMatching("", Title, false);
    EXPECT_THAT(ShownFiles(state), ElementsAre("a.lzh", "d.lzh", "c.lzh", "b.lzh"));

    // The first column sorts by the marks: a new mark sorts anew.
    state.ShowMatching("", State, false);
    state.SetMark("c.lzh", StateDownloaded);
    state.ShowMatching("", State, false);
    EXPECT_EQ(ShownFiles(state).front(), "c.lzh");
    EXPECT_EQ(state.DisplayDatabase().GetRecord(0).GetField(State), "+");

    // A new catalogue is found in at once.
    TOrvelDatabase merged;
    merged.LoadFromText(",,Echo,Game,Ann,2008/01/02,\"  1:23\",\" 4\",\"  12\",\"   5\",e.lzh\r\n");
    TFailure newPieces;
    state.Replace(merged, {}, newPieces);
    state.ShowMatching("ann", Title, true);
    EXPECT_THAT(ShownFiles(state), ElementsAre("e.lzh"));
}

} // namespace
} // namespace orvel
