// The small layers the window is built on: anchored placement, the up-down control with its buddy edit,
// and the file dialogs' filters and default extension.

#include "platform/anchors.h"
#include "platform/file_dialog.h"
#include "platform/up_down.h"
#include "shell_test_support.h"

#include <QLineEdit>

using vireth::Anchor;
using vireth::Anchors;

namespace {

TEST(Anchors, ChildrenKeepTheirDistanceToTheAnchoredEdges) {
    struct Case {
        const char *what;
        Anchors anchors;
        QRect after;
    };
    // The parent grows by 100 in width and loses 40 in height. A child held only on the right
    // moves by the whole change, 10 + 100 = 110, and one held only at the bottom goes to 500 - 40
    // = 460. Held on both sides it stretches instead: the width becomes 180, while the height, 25
    // - 40 = -15, stops at 0. No anchors gives the same result as left and top.
    const QRect start(10, 500, 80, 25);
    const Case cases[] = {
        {"left top", Anchors(Anchor::Left) | Anchor::Top, start},
        {"left bottom", Anchors(Anchor::Left) | Anchor::Bottom, QRect(10, 460, 80, 25)},
        {"right bottom", Anchors(Anchor::Right) | Anchor::Bottom, QRect(110, 460, 80, 25)},
        {"all sides", vireth::AllAnchors, QRect(10, 500, 180, 0)},
        {"none", Anchors(), start},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(vireth::AnchoredGeometry(start, c.anchors, 100, -40), c.after);
    }
}

TEST(Anchors, AParentResizeMovesOnlyTheAnchoredChildren) {
    shell_test::App();
    QWidget page;
    page.resize(811, 575);
    auto *button = new QWidget(&page);
    button->setGeometry(0, 550, 89, 25);
    vireth::SetAnchors(button, Anchors(Anchor::Left) | Anchor::Bottom);
    auto *memo = new QWidget(&page);
    memo->setGeometry(216, 120, 580, 439);
    vireth::SetAnchors(memo, vireth::AllAnchors);
    auto *plain = new QWidget(&page);
    plain->setGeometry(5, 5, 10, 10);
    // The size passed equals the page's size now, so the later resize counts as +100 and -30: the
    // button goes from 550 to 520, the memo becomes 680 wide and 409 high.
    vireth::AnchorLayout::Install(&page, QSize(811, 575));
    page.resize(911, 545);
    QCoreApplication::sendPostedEvents();
    page.show(); // resize events reach a hidden widget only when it is shown
    EXPECT_EQ(button->geometry(), QRect(0, 520, 89, 25));
    EXPECT_EQ(memo->geometry(), QRect(216, 120, 680, 409));
    EXPECT_EQ(plain->geometry(), QRect(5, 5, 10, 10));
    // SetAnchors was not called for this child, so the default is reported.
    EXPECT_EQ(vireth::GetAnchors(plain), vireth::DefaultAnchors);
}

TEST(UpDown, PositionStaysInRangeAndFollowsTheBuddy) {
    shell_test::App();
    QWidget parent;
    auto *edit = new QLineEdit(QStringLiteral("11"), &parent);
    auto *upDown = new TUpDown(&parent);
    upDown->SetMin(1);
    upDown->SetMax(100);
    // The text is taken over at this call, so the range is set beforehand and 11 lies within 1 to
    // 100.
    upDown->SetAssociate(edit);
    EXPECT_EQ(upDown->Position(), 11) << "starts from the buddy's text";
    int changes = 0;
    // Connected after the buddy is attached, so taking over the 11 is not counted.
    QObject::connect(upDown, &TUpDown::positionChanged, [&changes] { ++changes; });

    upDown->SetPosition(250);
    EXPECT_EQ(upDown->Position(), 100);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    upDown->SetPosition(0);
    EXPECT_EQ(upDown->Position(), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));

    edit->setText(QStringLiteral("42"));
    EXPECT_EQ(upDown->Position(), 42);
    // Empty, not a number, one below the minimum, one above the maximum, negative: typed text
    // outside the range is ignored, whereas SetPosition clamps it.
    for (const char *typed : {"", "abc", "0", "101", "-5"}) {
        edit->setText(QLatin1String(typed));
        EXPECT_EQ(upDown->Position(), 42) << typed;
    }
    // The three changes are 11 to 100, 100 to 1 and 1 to 42; the refused texts add none.
    EXPECT_EQ(changes, 3);

    upDown->setEnabled(false);
    EXPECT_FALSE(edit->isEnabled()) << "an up-down and its buddy are disabled together";
}

TEST(FileDialog, FiltersAndDefaultExtension) {
    EXPECT_EQ(vireth::TFileDialog::NameFilters(QStringLiteral("Excel Files|*.xls")),
              QStringList{QStringLiteral("Excel Files (*.xls)")});
    // Labels and patterns alternate between the bars, and *.* turns into a plain * so that names
    // without a dot match too.
    EXPECT_EQ(vireth::TFileDialog::NameFilters(QStringLiteral("Language Files|*.lng|All Files|*.*")),
              (QStringList{QStringLiteral("Language Files (*.lng)"), QStringLiteral("All Files (*)")}));
    EXPECT_TRUE(vireth::TFileDialog::NameFilters(QStringLiteral("broken")).isEmpty());

    vireth::TSaveDialog save;
    save.DefaultExt = QStringLiteral(".xls");
    EXPECT_EQ(save.WithDefaultExt(QStringLiteral("/d/start")), QStringLiteral("/d/start.xls"));
    // The extension is compared without regard to case, so no second one is appended; an empty
    // name stays empty instead of becoming ".xls".
    EXPECT_EQ(save.WithDefaultExt(QStringLiteral("/d/start.XLS")), QStringLiteral("/d/start.XLS"));
    EXPECT_EQ(save.WithDefaultExt(QString()), QString());
}

TEST(FileDialog, TheSeamAnswersAndRecordsWhatWasAsked) {
    vireth::FileDialogRecorder recorder;
    vireth::TSaveDialog save;
    save.setObjectName(QStringLiteral("SaveDataDlg"));
    save.DefaultExt = QStringLiteral(".xls");
    save.InitialDir = QStringLiteral("/docs");
    recorder.queueAnswer(QStringLiteral("/docs/class3"));
    // Answers are used in the order queued, and nullopt stands for a cancelled dialog.
    recorder.queueAnswer(std::nullopt);
    EXPECT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, QStringLiteral("/docs/class3.xls"));
    EXPECT_FALSE(save.Execute()) << "cancel";
    EXPECT_EQ(save.FileName, QStringLiteral("/docs/class3.xls")) << "a cancel keeps the name";
    ASSERT_EQ(recorder.shown().size(), 2);
    EXPECT_EQ(recorder.shown()[0].objectName, QStringLiteral("SaveDataDlg"));
    EXPECT_EQ(recorder.shown()[0].initialDir, QStringLiteral("/docs"));
    // The second dialog was offered the name the first one had left in FileName, extension
    // included.
    EXPECT_EQ(recorder.shown()[1].fileName, QStringLiteral("/docs/class3.xls"));
}

} // namespace
