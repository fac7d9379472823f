/*
 * Checks how window layout is corrected for the height of the frame and for scaling, how widgets
 * map to control class names, and how a file version is read from a version resource and joined to
 * a caption. The layout tests each build a fresh Form, hand AdjustFormLayout a frame height
 * through a callback, and compare the geometries it leaves behind. The version tests feed
 * FileVersionFromResource raw translation bytes and a fake query that records the paths asked for,
 * so the parsing needs no real resource.
 */
#include "app_shell/Kxtools.h"
#include "platform/anchors.h"
#include "shell_test_support.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableView>

#include <stdexcept>

using vireth::Anchor;
using vireth::Anchors;

namespace {

const Anchors LeftBottom = Anchors(Anchor::Left) | Anchor::Bottom;

// A small window: a bottom-anchored button, a top-anchored one, a bottom-anchored sheet grid (a class
// outside the correction's list of 43) and a bottom-anchored control of an unlisted class.
struct Form {
    // Declared first because the initializers below use its address as parent. It also owns the
    // children, so the raw pointers need no delete. A Form has to be built after
    // shell_test::App(), since Qt widgets need an application object.
    QWidget window;
    QPushButton *bottom = new QPushButton(&window);
    QPushButton *top = new QPushButton(&window);
    QWidget *sheet = new QWidget(&window);
    QTableView *unlisted = new QTableView(&window);
    Form() {
        window.resize(819, 603);
        bottom->setGeometry(0, 550, 89, 25);
        vireth::SetAnchors(bottom, LeftBottom);
        // Gets no SetAnchors call, so the tests also show that a control with default anchors
        // stays where it is.
        top->setGeometry(0, 10, 89, 25);
        sheet->setGeometry(0, 90, 624, 289);
        // Gives a plain QWidget the class name the layout code looks up; the table view below gets
        // none and so stays unlisted.
        sheet->setProperty("vireth_class", QStringLiteral("TF1Book"));
        vireth::SetAnchors(sheet, LeftBottom);
        unlisted->setGeometry(10, 400, 100, 50);
        vireth::SetAnchors(unlisted, LeftBottom);
    }
};

TEST(AdjustFormLayout, MovesBottomAnchoredListedControlsByTheFrameDifference) {
    shell_test::App();
    struct Case {
        int frame;
        int bottomTop;
    };
    // The expected top is 550 + 27 - frame: a frame of 27 moves nothing, 39 gives 538 and 0 gives
    // 577.
    for (const Case c : {Case{27, 550}, Case{39, 538}, Case{0, 577}}) {
        SCOPED_TRACE(c.frame);
        // The layout is changed in place, so a shared form would add up the shifts of earlier
        // cases.
        Form f;
        vireth::AdjustFormLayout(f.window, {}, [&] { return c.frame; });
        EXPECT_EQ(f.bottom->geometry(), QRect(0, c.bottomTop, 89, 25));
        EXPECT_EQ(f.top->y(), 10);
        EXPECT_EQ(f.sheet->y(), 90) << "the sheet grid is only touched by the scaled path";
        EXPECT_EQ(f.unlisted->y(), 400);
    }
}

TEST(AdjustFormLayout, ScaledNinePointWindowGrowsThenIsRefused) {
    shell_test::App();
    Form f;
    try {
        vireth::AdjustFormLayout(f.window, {true, 9}, [] { return 27; });
        FAIL() << "a scaled window must be refused";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromLatin1(e.what()), vireth::ScaledFormError);
    }
    // The exception comes after the layout was changed, so the new geometry can still be checked.
    // The numbers fit a factor of 13/12 with the fraction dropped: 550 becomes 595.83, hence 595.
    // The frame of 27 adds no shift of its own.
    EXPECT_EQ(f.bottom->geometry(), QRect(0, 595, 96, 27));
    EXPECT_EQ(f.sheet->geometry(), QRect(0, 97, 676, 313)) << "the grid is scaled (44th class)";
    EXPECT_EQ(f.unlisted->geometry(), QRect(10, 400, 100, 50));
    EXPECT_EQ(f.window.size(), QSize(887, 653));
}

TEST(AdjustFormLayout, ScaledWindowWithAnotherFontOnlyCorrectsAndIsRefused) {
    shell_test::App();
    Form f;
    EXPECT_THROW(vireth::AdjustFormLayout(f.window, {true, 8}, [] { return 39; }), std::runtime_error);
    // Sizes stay at 89 by 25 because font size 8 brings no growth; the top still moves by 27 - 39,
    // from 550 to 538.
    EXPECT_EQ(f.bottom->geometry(), QRect(0, 538, 89, 25));
}

TEST(ControlClassName, MatchesTheExactClassOnly) {
    shell_test::App();
    QLabel label;
    QPushButton button;
    QSlider slider;
    QTableView table;
    EXPECT_EQ(vireth::ControlClassName(&label), QStringLiteral("TLabel"));
    EXPECT_EQ(vireth::ControlClassName(&button), QStringLiteral("TButton"));
    EXPECT_EQ(vireth::ControlClassName(&slider), QStringLiteral("TTrackBar"));
    EXPECT_EQ(vireth::ControlClassName(&table), QString()) << "a QTableView is no QTableWidget";
    EXPECT_TRUE(vireth::IsListedControlClass(QStringLiteral("TPaintBox"), 43));
    // The second argument limits how many list entries count: the sheet grid is entry 44, so a
    // limit of 43 leaves it out.
    EXPECT_FALSE(vireth::IsListedControlClass(QStringLiteral("TF1Book"), 43));
    EXPECT_TRUE(vireth::IsListedControlClass(QStringLiteral("TF1Book"), 44));
    EXPECT_FALSE(vireth::IsListedControlClass(QStringLiteral("tlabel"), 44));
}

TEST(FileVersion, TranslationPicksTheStringTableAndMissingPartsFallBack) {
    QStringList asked;
    const auto query = [&](const QString &path) -> std::optional<QString> {
        asked << path;
        if (path == QLatin1String("\\StringFileInfo\\0c0704e4\\FileVersion"))
            return QStringLiteral("1.5.5.1");
        if (path == QLatin1String("\\StringFileInfo\\040904b0\\FileVersion"))
            return QStringLiteral("2.0");
        return std::nullopt;
    };
    // The bytes are two little-endian words, language then code page: 07 0c is 0c07 and e4 04 is
    // 04e4, which gives the key 0c0704e4.
    EXPECT_EQ(vireth::FileVersionFromResource(QByteArray("\x07\x0c\xe4\x04", 4), query),
              QStringLiteral("1.5.5.1"));
    EXPECT_EQ(vireth::FileVersionFromResource(QByteArray("\xb0\x04", 2), query), QStringLiteral("2.0"))
        << "a 2-byte translation is a code page under US English";
    EXPECT_EQ(vireth::FileVersionFromResource(QByteArray("\x07\x04\xe4\x04", 4), query),
              QStringLiteral("No Version"));
    // The failed lookup above still has to ask for the right key, or "No Version" could hide a
    // wrongly built path.
    EXPECT_EQ(asked.last(), QStringLiteral("\\StringFileInfo\\040704e4\\FileVersion"));
    asked.clear();
    // Without a translation the result is empty rather than "No Version", and the query is not
    // called.
    EXPECT_EQ(vireth::FileVersionFromResource(QByteArray(), query), QString());
    EXPECT_TRUE(asked.isEmpty());
}

TEST(FileVersion, TheRunningProgramHasItsBuildVersionOtherFilesNone) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows reads the version resource, which only the program carries: "
                    "registry_windows_test checks it";
#endif
    shell_test::App();
    EXPECT_EQ(vireth::GetProgramVersion(), QStringLiteral("1.5.5.1"));
    EXPECT_EQ(vireth::GetFileVersionText(QStringLiteral(VIRETH_SOURCE_DIR "/CMakeLists.txt")), QString());
    EXPECT_EQ(vireth::GetFileVersionText(QStringLiteral(VIRETH_SOURCE_DIR "/no such file")), QString());
    EXPECT_EQ(vireth::AppendVersion(QStringLiteral("Torvalo Vireth")),
              QStringLiteral("Torvalo Vireth V1.5.5.1"));
    EXPECT_EQ(vireth::AppendVersion(QString()), QStringLiteral(" V1.5.5.1"));
}

} // namespace
